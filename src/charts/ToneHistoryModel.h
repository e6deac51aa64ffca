// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tone history chart's data and view, free of any widget and of the
// store: the pictures of bits and SNR per tone over days (as a shared,
// finished ToneHistory a loading thread built), the resyncs, the band table
// and the line's last tone; which kind is shown, the page of time (newest at
// the top), its scroll and zoom steps, the cell under a pixel for the
// read-out and the per-tone change counts of the page.
//
// Owned and used by the user-interface thread only.

#include "charts/ChartTypes.h"
#include "charts/ToneHistorySeries.h"
#include "core/Colour.h"
#include "core/DateTime.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace lumaret {

// One load of the store: both kinds' pictures over a span of time, the
// picture in force when it began first among them.
struct ToneHistory {
    ToneSeries bits;
    ToneSeries snr;
    std::vector<DateTime> resyncs;
    // The span read. The newest picture stays in force up to `to` (pictures
    // are only stored when they change).
    DateTime from = 0.0;
    DateTime to = 0.0;

    const ToneSeries& series(ToneHistoryKind kind) const
    {
        return kind == ToneHistoryKind::Bits ? bits : snr;
    }
    bool empty() const { return bits.empty() && snr.empty(); }
};

// What a right-click on the chart reads out.
struct ToneHistoryCell {
    int tone = 0;
    // When the picture whose colour the cell shows was taken.
    DateTime pictureTime = 0.0;
    // Of the pictures in force then; empty where a kind has none.
    std::optional<int> bits;
    std::optional<float> snr;
};
// "Tone 150 at 12 Mar 2024 19:15:00: 6 bits, SNR 18.5 dB".
QString toneHistoryReadOut(const ToneHistoryCell& cell);

class ToneHistoryModel : public ChartModelNotifier {
public:
    // The lengths a page can have, in hours: the time charts' steps from an
    // hour to a day, then on to a month (the longest history loaded).
    static constexpr std::array<int, 15> kPageHours = {1,  2,  3,  4,  6,   8,   12, 16,
                                                       24, 48, 72, 96, 168, 336, 720};

    ToneHistoryModel();

    // A new load. While the page follows the newest pictures it still does;
    // a page moved back stays where it was, within the new span. The first
    // history shows whole, on the shortest page that holds it.
    void setHistory(std::shared_ptr<const ToneHistory> history);
    const std::shared_ptr<const ToneHistory>& history() const { return history_; }
    // Said in the middle of the chart while it has no picture to show (or
    // over it while a load failed): "No tone pictures recorded yet".
    bool setMessage(const QString& text) { return repaintIf(store(message_, text)); }
    const QString& message() const { return message_; }

    bool setBands(const ToneBands& bands);
    const ToneBands& bands() const { return bands_; }
    bool setLastTone(int tone) { return repaintIf(store(lastTone_, clampTone(tone))); }
    int lastTone() const { return lastTone_; }
    // Tones across the chart: to the line's last tone, or further when a
    // picture went further (the line trained in another mode).
    int toneCount() const;

    bool setKind(ToneHistoryKind kind) { return repaintIf(store(kind_, kind)); }
    ToneHistoryKind kind() const { return kind_; }
    // The pictures of the kind shown; null without a history.
    const ToneSeries* shownSeries() const;

    // The page: pageStart at the bottom, pageEnd at the top.
    DateTime pageStart() const { return pageStart_; }
    DateTime pageEnd() const { return pageStart_ + pageDays(); }
    int pageHours() const { return pageHours_; }
    DateTime pageDays() const { return pageHours_ * kOneHour; }
    bool following() const { return following_; }
    // How far the page may go: the first picture (or the span's start) to
    // the span's end.
    DateTime historyStart() const;
    DateTime historyEnd() const;

    // Moves the page, kept within the history; true when it moved.
    bool setPage(DateTime start, int hours);
    // A fiftieth of a page: +1 back in time, -1 towards now.
    bool scrollStep(int direction);
    // A whole page the same ways.
    bool pageStep(int direction);
    // The oldest page (Home) or the newest (End).
    bool jump(bool toOldest);
    // The picture follows a drag: dy pixels down show newer pictures.
    bool pan(int dy);
    // +1 shows less time, -1 more, by the steps of kPageHours. The moment at
    // row y keeps its place; without y the newest page stays the newest,
    // any other keeps its middle.
    bool zoom(int direction, std::optional<int> y);

    // Where the painter put the pictures, in the widget's pixels: the mouse
    // reads the chart off the last drawing.
    void setPlotRect(QRect rect) { plotRect_ = rect; }
    QRect plotRect() const { return plotRect_; }
    // The grid of the page over `size` pixels (device pixels for drawing,
    // the plot's own for the read-out).
    ToneViewGrid grid(QSize size) const;
    // The cell under (x, y) in the widget's pixels; nothing outside the
    // pictures or where none is in force.
    std::optional<ToneHistoryCell> cellAt(int x, int y) const;

    // For every tone across the chart, how many of the pictures on the page
    // differ there from the one before: the page is what a user hunting a
    // noise source has chosen to look at (the evenings, the days after a
    // new neighbour), and it follows every scroll and zoom.
    const std::vector<int>& changeCounts() const;

    bool setUpColour(Colour c) { return repaintIf(store(upColour_, c)); }
    bool setDownColour(Colour c) { return repaintIf(store(downColour_, c)); }
    bool setWindowColour(Colour c) { return repaintIf(store(windowColour_, c)); }
    bool setVersionString(const QString& v) { return repaintIf(store(versionString_, v)); }
    Colour upColour() const { return upColour_; }
    Colour downColour() const { return downColour_; }
    Colour windowColour() const { return windowColour_; }
    const QString& versionString() const { return versionString_; }

    // The page's picture as last composed, kept while nothing it depends on
    // changes; the painter's business.
    struct Composed {
        const ToneHistory* history = nullptr;
        ToneHistoryKind kind = ToneHistoryKind::Bits;
        DateTime start = 0.0;
        int hours = 0;
        int toneCount = 0;
        QRgb none = 0;
        QImage image;
    };
    Composed& composed() const { return composed_; }

private:
    // The page start within the history for a page of `hours`.
    DateTime clampedStart(DateTime start, int hours) const;
    DateTime newestStart(int hours) const;

    std::shared_ptr<const ToneHistory> history_;
    QString message_;
    ToneBands bands_;
    int lastTone_ = 0;
    ToneHistoryKind kind_ = ToneHistoryKind::Bits;
    DateTime pageStart_ = 0.0;
    int pageHours_ = 24;
    bool following_ = true;
    QRect plotRect_;
    Colour upColour_ = kUpColourDefault;
    Colour downColour_ = kDownColourDefault;
    Colour windowColour_ = kWhite;
    QString versionString_;

    struct CountsKey {
        const ToneHistory* history = nullptr;
        ToneHistoryKind kind = ToneHistoryKind::Bits;
        int first = 0;
        int last = -1;
        int tones = 0;
        bool operator==(const CountsKey&) const = default;
    };
    mutable CountsKey countsKey_;
    mutable std::vector<int> counts_;
    mutable Composed composed_;
};

} // namespace lumaret
