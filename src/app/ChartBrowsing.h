// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's chart handlers: the five time charts scrolled together
// within the recording, the bit charts scrolled up to the line's highest
// tone, the max/min SNR margin dialog and the tone read-out of the
// bitloading page. A page moved away from the samples offers "Live" on each
// time chart; Ctrl+wheel and +/- step the time per page. The arithmetic
// lives in the charts; this wires it to the window's state: when the
// recording started, whether a sample has come, the line's highest tone, the
// page length.

#include "charts/ChartScroll.h"
#include "core/DateTime.h"
#include "parsing/ParseTypes.h"

#include <QObject>
#include <optional>

namespace lumaret {

class MainWindow;
class MaxMinDialog;
class LineChartModel;
class LineChartWidget;
class Monitor;

class ChartBrowsing : public QObject {
    Q_OBJECT
public:
    // The dialog is created here, with the window, and only shown and hidden.
    ChartBrowsing(MainWindow& window, const Clock& clock);

    // Binds the charts' mouse, wheel and keys once the pages exist.
    void connectCharts();

    MaxMinDialog* maxMinDialog() const { return dialog_; }
    // The parser found new extremes of the SNR margin.
    void showExtremes(const SnrExtremes& e);
    // Puts time half a page from the margin chart's left edge; only the
    // margin chart moves.
    void centreMarginChart(DateTime time);
    // Centres the margin chart on time and marks the moment there with a
    // line and caption, until a click on the chart or the next moment.
    void showMoment(DateTime time, const QString& caption);
    // End: the five time charts on the page that ends now, following the
    // samples.
    void followSamples() { timeChartJump(false); }

    // The read-out of the tone at x on the bitloading chart, marked there
    // and kept current with every sample until cleared.
    void showToneDetails(int x);
    void clearToneDetails();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TimeScrollBounds timeBounds() const;
    bool timeChartStep(int direction);
    void timeChartPan(const LineChartModel& dragged, int dx);
    void timeChartPage(int direction);
    void timeChartZoom(const LineChartWidget& chart, int direction, std::optional<int> x);
    // Each time chart's "Live" button by its following flag.
    void showFollowing();
    DateTime leadingPageStart() const;
    // Moves the five time charts together, the leading one to wanted (kept
    // within the recording); live ones follow the samples.
    void moveTimeChartsTo(DateTime wanted);
    void timeChartJump(bool toStart);
    bool sampleSeen() const;
    void showToneDetailsOf(int tone);

    MainWindow& w_;
    const Monitor& monitor_;
    const Clock& clock_;
    MaxMinDialog* dialog_;
    std::optional<int> readOutTone_;
};

} // namespace lumaret
