// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's chart handlers: the five time charts scrolled together
// within the recording, the bit charts scrolled up to the line's highest
// tone, the max/min SNR margin dialog and the tone read-out of the
// bitloading page. The arithmetic lives in the charts; this wires it to the
// window's state: when the recording started, whether a sample has come, the
// line's highest tone, the page length.

#include "charts/ChartScroll.h"
#include "core/DateTime.h"
#include "parsing/ParseTypes.h"

#include <QObject>

namespace lumaret {

class MainWindow;
class MaxMinDialog;
class LineChartModel;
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

    void showToneDetails(int x);
    void clearToneDetails();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TimeScrollBounds timeBounds() const;
    bool timeChartStep(int direction);
    void timeChartPan(const LineChartModel& dragged, int dx);
    void timeChartPage(int direction);
    DateTime leadingPageStart() const;
    // Moves the five time charts together, the leading one to wanted (kept
    // within the recording); live ones follow the samples.
    void moveTimeChartsTo(DateTime wanted);
    void timeChartJump(bool toStart);
    bool sampleSeen() const;

    MainWindow& w_;
    const Monitor& monitor_;
    const Clock& clock_;
    MaxMinDialog* dialog_;
};

} // namespace lumaret
