// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored tone pictures of one kind (bits or SNR per tone) as the tone
// history chart draws them: one row per picture in time order, each tone's
// value turned into a colour level once, in a QImage the painter only has to
// sample. Built by ToneSeriesBuilder, which runs on any thread; a finished
// series is never changed, so the window and a loading thread can share it.
//
// A 30-day VDSL2 history holds about 2900 pictures of 4096 tones per kind:
// the levels take a byte per tone, the SNR values two more, about 36 MB in
// all, where the floats the store hands out would take 95 MB.

#include "core/DateTime.h"

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lumaret {

enum class ToneHistoryKind { Bits, Snr };

// The colour scale. Bits keep their own value as level (0..15); SNR goes in
// quarter dB from 0 to kSnrTopDb, a value above it showing as the top.
inline constexpr int kBitsTopLevel = 15;
inline constexpr double kSnrTopDb = 60.0;
inline constexpr int kSnrLevelsPerDb = 4;
inline constexpr int kSnrTopLevel = static_cast<int>(kSnrTopDb) * kSnrLevelsPerDb;
// A tone the picture did not cover (or a value that was no number).
inline constexpr std::uint8_t kNoLevel = 255;
inline constexpr std::int16_t kNoSnr = INT16_MIN;

// An SNR moves by a few tenths of a dB from one picture to the next on any
// line; only a move of about a bit's worth (3 dB) counts as a change.
inline constexpr int kSnrChangeCentiDb = 300;

int topLevel(ToneHistoryKind kind);
// What a level stands for on the scale: bits, or dB for SNR.
double levelValue(ToneHistoryKind kind, int level);
// The colour of a level: dark violet through blue and green to yellow,
// readable for the common colour blindnesses; kNoLevel takes `none`.
QRgb levelColour(ToneHistoryKind kind, int level, QRgb none);

class ToneSeries {
public:
    ToneHistoryKind kind() const { return kind_; }
    int pictureCount() const { return static_cast<int>(times_.size()); }
    bool empty() const { return times_.empty(); }
    // Values per picture: the widest picture's.
    int toneCount() const { return tones_; }
    DateTime time(int row) const { return times_[static_cast<std::size_t>(row)]; }
    const std::vector<DateTime>& times() const { return times_; }

    // The picture in force at t (the newest not after it); -1 before the first.
    int pictureAt(DateTime t) const;
    // The newest picture taken before t; -1 when none was.
    int pictureBefore(DateTime t) const;

    // One level per tone of a picture (kNoLevel past its last tone).
    const std::uint8_t* levels(int row) const { return raster_.constScanLine(row); }
    std::uint8_t level(int row, int tone) const;
    // The value as stored: whole bits, SNR to a hundredth of a dB.
    std::optional<float> value(int row, int tone) const;

    // Level per tone on x, one picture per row, coloured by the scale; null
    // when there are no pictures.
    const QImage& raster() const { return raster_; }

    // For each of `tones` tones, how many of the pictures firstRow..lastRow
    // differ there from the picture before them (a bit, or kSnrChangeCentiDb).
    std::vector<int> changes(int firstRow, int lastRow, int tones) const;

private:
    friend class ToneSeriesBuilder;
    bool changedAt(int row, int tone) const;
    // Changes at rows 1..row-1 of one tone.
    std::uint32_t changesBefore(int row, int tone) const;

    ToneHistoryKind kind_ = ToneHistoryKind::Bits;
    std::vector<DateTime> times_;
    int tones_ = 0;
    QImage raster_;
    // SNR only: hundredths of a dB, kNoSnr where the level is kNoLevel.
    std::vector<std::int16_t> centiDb_;
    // Running change counts per tone at every kChangeBlock-th row, so the
    // counts of any run of rows need only its two ends walked.
    static constexpr int kChangeBlock = 64;
    std::vector<std::uint32_t> changeMarks_;
};

// Gathers pictures one at a time as the store hands them out, so no float
// copy of the whole history is ever held.
class ToneSeriesBuilder {
public:
    explicit ToneSeriesBuilder(ToneHistoryKind kind);
    // A picture older than the one before (a clock stepped back) is taken as
    // of that one's time, so the rows stay in time order.
    void add(DateTime time, const float* values, int count);
    void add(DateTime time, const std::vector<float>& values)
    {
        add(time, values.data(), static_cast<int>(values.size()));
    }
    int pictureCount() const { return static_cast<int>(times_.size()); }
    ToneSeries finish();

private:
    void widen(int tones);

    ToneHistoryKind kind_;
    std::vector<DateTime> times_;
    int stride_ = 0;
    std::vector<std::uint8_t> levels_;
    std::vector<std::int16_t> centiDb_;
};

// The pictures of both in one series in time order, of a's kind: SNR per
// tone is kept as its own chart's or as the curve over the bits, whichever
// the user had chosen at the time.
ToneSeries mergeToneSeries(const ToneSeries& a, const ToneSeries& b);

// Several pictures and several tones can share a pixel. A pixel shows the
// lowest level among them, so a dip of a few tones or a quarter of an hour,
// which is what noise leaves, never falls between pixels.
//
// Which pictures and tones a pixel covers: rows top to bottom from `top` to
// `bottom` in time, columns tones 0..toneCount-1 left to right.
struct ToneViewGrid {
    DateTime bottom = 0.0;
    DateTime top = 0.0;
    // The last moment the pictures tell of (the newest sample read): the
    // newest picture is in force up to here, and nothing is known after.
    DateTime known = std::numeric_limits<DateTime>::infinity();
    int toneCount = 1;
    int width = 1;
    int height = 1;

    // Tones firstTone..endTone-1 of column x.
    int firstTone(int x) const;
    int endTone(int x) const;
    // The pictures in force at some moment of row y, first..last; nothing
    // when no picture is in force then.
    std::optional<std::pair<int, int>> rows(const ToneSeries& s, int y) const;
    // The row that time t falls in (may lie outside 0..height-1).
    double yOf(DateTime t) const;
};

// The picture of the grid in `out` (resized to width x height, RGB32).
void composeToneView(const ToneSeries& s, const ToneViewGrid& grid, QRgb none, QImage& out);

// The picture and tone whose level pixel (x, y) shows (the lowest; the
// newest picture and the lowest tone among equals).
struct ShownTone {
    int row = 0;
    int tone = 0;
};
std::optional<ShownTone> shownTone(const ToneSeries& s, const ToneViewGrid& grid, int x, int y);

} // namespace lumaret
