// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SnapshotActions.h"

#include "app/MainWindow.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace lumaret {

// snapshotter_ is declared after w_ and log_, so both references are set before it is built with
// this object as its SnapshotTarget; every chart picture and log line it saves comes back through
// the overrides below.
SnapshotActions::SnapshotActions(MainWindow& window, EventLog& log, const Clock& clock)
    : w_(window), log_(log), snapshotter_(*this, log, clock)
{
    // A page never shown keeps whatever size its layout last gave it (or
    // none, without a screen), so the widgets' own sizes differ by chart.
    std::vector<ChartWidget*> charts{w_.bitChart(), w_.bitswapChart(), w_.qlnChart(), w_.hlogChart(),
                                     w_.snrChart()};
    // The five time charts join the five tone charts, so every chart that saveChart can reach gets
    // the same snapshot size.
    for (TimeChart c : {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        charts.push_back(w_.timeChart(c));
    }
    for (ChartWidget* chart : charts) {
        chart->setSnapshotSize(ChartWidget::kDefaultSize);
    }
}

void SnapshotActions::connectButtons()
{
    // Walks the sources from value 0 up to EventLog. A button whose design name the window never
    // built is skipped, so that source simply gets no connection.
    for (int i = 0; i <= static_cast<int>(SnapshotSource::EventLog); ++i) {
        const auto source = static_cast<SnapshotSource>(i);
        const QString name = QString::fromLatin1(snapshotKind(source).buttonName);
        if (auto* b = w_.findChild<QPushButton*>(name)) {
            // source is captured by value, so each button's lambda keeps its own source after the
            // loop moves on.
            connect(b, &QPushButton::clicked, this, [this, source] { take(source); });
        }
    }
}

// Read afresh for every snapshot, so a change on the Graphs page applies to the next one without
// any signal.
SnapshotSettings SnapshotActions::settings() const
{
    const ConfigPages& p = w_.config();
    SnapshotSettings s;
    s.directory = p.snapDirEdit->text();
    // Only dateOrder is read: when it is not checked the names put the word first, whatever
    // nameOrder shows.
    s.order = p.dateOrder->isChecked() ? NameOrder::DateFirst : NameOrder::WordFirst;
    s.expandedBitloading = p.eButton->isChecked();
    return s;
}

void SnapshotActions::take(SnapshotSource source)
{
    snapshotter_.take(source, settings());
}

// The Graphs page's nine snapshot boxes become the list of sources for this pass. The result is
// the Snapshotter's, so false reaches the sampling tick when the directory could not be written.
bool SnapshotActions::automaticPass()
{
    const ConfigPages& p = w_.config();
    AutoSnapshotChoice c;
    c.margin = p.snrSnap->isChecked();
    c.speed = p.speedSnap->isChecked();
    c.bitloading = p.bitSnap->isChecked();
    c.swapsPerTone = p.swapPtSnap->isChecked();
    c.swapsPerMin = p.swapPmSnap->isChecked();
    c.snrPerTone = p.snrPtSnap->isChecked();
    c.crc = p.crcSnap->isChecked();
    c.fec = p.fecSnap->isChecked();
    c.eventLog = p.eventlogSnap->isChecked();
    return snapshotter_.automaticPass(autoSnapshotSources(c), settings());
}

void SnapshotActions::exitSnapshots()
{
    const ConfigPages& p = w_.config();
    // The event log is saved before any chart, so it is written even when the chart snapshots that
    // follow fail.
    if (p.saveOnExitBox->isChecked()) {
        take(SnapshotSource::EventLog);
    }
    // The charts taken at exit follow the Options page's monitored items, not the Graphs page's
    // automatic-snapshot boxes.
    if (p.snapAllBox->isChecked()) {
        MonitoredCharts m;
        m.margin = p.doMargin->isChecked();
        m.speed = p.doSpeed->isChecked();
        m.crc = p.doCRC->isChecked();
        m.fec = p.doFEC->isChecked();
        m.swapsPerMin = p.doSwapspermin->isChecked();
        m.bitloading = p.doBitloading->isChecked();
        m.bitswaps = p.doBitswaps->isChecked();
        m.qln = p.doQLN->isChecked();
        m.hlog = p.doHlog->isChecked();
        m.snrPerTone = p.doSNRpertone->isChecked();
        m.snrWithBitloading = p.snrWithBitloading->isChecked();
        snapshotter_.takeAll(exitSnapshotSources(m), settings());
    }
}

bool SnapshotActions::saveChart(SnapshotSource source, const QString& path)
{
    // Each time-series source maps to its TimeChart; Swapspermin maps to TimeChart::Swap. EventLog
    // has no chart, so it falls through to false.
    switch (source) {
    case SnapshotSource::Margin:
        return w_.timeChart(TimeChart::Margin)->saveImage(path);
    case SnapshotSource::Speed:
        return w_.timeChart(TimeChart::Speed)->saveImage(path);
    case SnapshotSource::CRC:
        return w_.timeChart(TimeChart::CRC)->saveImage(path);
    case SnapshotSource::FEC:
        return w_.timeChart(TimeChart::FEC)->saveImage(path);
    case SnapshotSource::Swapspermin:
        return w_.timeChart(TimeChart::Swap)->saveImage(path);
    case SnapshotSource::Bitloading:
        return w_.bitChart()->saveImage(path);
    case SnapshotSource::Bitswap:
        return w_.bitswapChart()->saveImage(path);
    case SnapshotSource::QLN:
        return w_.qlnChart()->saveImage(path);
    case SnapshotSource::HLog:
        return w_.hlogChart()->saveImage(path);
    case SnapshotSource::SNR:
        return w_.snrChart()->saveImage(path);
    case SnapshotSource::EventLog:
        break;
    }
    return false;
}

// The expanded form is chosen by the caller, independent of how the chart is shown on screen.
bool SnapshotActions::saveBitloadingAs(const QString& path, bool expanded)
{
    return w_.bitChart()->saveImageAs(path, expanded);
}

bool SnapshotActions::bitloadingShownExpanded() const
{
    // expandButton is the chart's display option, not eButton, which picks the form of the
    // snapshot in settings().
    return w_.config().expandButton->isChecked();
}

QStringList SnapshotActions::eventLogLines() const
{
    return log_.lines();
}

void SnapshotActions::showAutosavingWarning(bool shown)
{
    // The label is found by its design name, so a window without it shows nothing. Hiding leaves
    // the last text in place; showing always resets it.
    if (auto* label = w_.findChild<QLabel*>(QStringLiteral("Autosaving"))) {
        if (shown) {
            label->setText(QStringLiteral("Unable to save snapshot"));
        }
        label->setVisible(shown);
    }
}

} // namespace lumaret
