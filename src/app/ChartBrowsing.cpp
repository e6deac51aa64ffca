// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ChartBrowsing.h"

#include "app/MainWindow.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/MaxMinDialog.h"
#include "charts/ToneChartInstances.h"
#include "monitor/Monitor.h"
#include "parsing/LineProfile.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <algorithm>

namespace lumaret {

namespace {

constexpr TimeChart kTimeCharts[] = {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC,
                                     TimeChart::Swap};

// The value labels of the tone read-out, in the order ToneDetails holds them.
constexpr const char* kToneDetailLabels[] = {"ToneNumber", "Frequency", "NumberOfBits", "ToneSNR"};

} // namespace

ChartBrowsing::ChartBrowsing(MainWindow& window, const Clock& clock)
    : QObject(&window), w_(window), monitor_(window.monitor()), clock_(clock),
      dialog_(new MaxMinDialog(&window))
{
    connect(dialog_, &MaxMinDialog::centreRequested, this, &ChartBrowsing::showMoment);
}

void ChartBrowsing::connectCharts()
{
    const auto seen = [this] { return sampleSeen(); };
    for (TimeChart c : kTimeCharts) {
        LineChartWidget* chart = w_.timeChart(c);
        chart->setScrolling(
            {true, false}, [this](int direction) { return timeChartStep(direction); },
            [this](bool toStart) { timeChartJump(toStart); }, seen);
        chart->setPanning([this, chart](int dx) { timeChartPan(chart->model(), dx); });
        chart->setPaging([this](int direction) { timeChartPage(direction); });
        chart->setZooming(
            [this, chart](int direction, std::optional<int> x) { timeChartZoom(*chart, direction, x); });
        chart->setLiveAction([this] { followSamples(); });
    }
    // A page that follows the samples keeps ending now whatever length the
    // box gives it, at once rather than at the next sample.
    connect(w_.config().timePerPageEdit, &QSpinBox::valueChanged, this, [this] {
        if (sampleSeen() && w_.timeChart(TimeChart::Margin)->model().following()) {
            followSamples();
        }
    });
    connect(w_.timeChart(TimeChart::Margin), &ChartWidget::mouseDown, this,
            [this](Qt::MouseButton button, int, int) {
                // Any click on the chart puts the marked moment away; a
                // right click may mark the next one from the dialog.
                w_.timeChart(TimeChart::Margin)->clearMarker();
                if (button == Qt::RightButton && sampleSeen()) {
                    dialog_->present();
                }
            });

    const auto lastToneIndex = [this] { return monitor_.parserState().lastToneIndex; };
    for (BitChartWidget* c : {w_.bitChart(), w_.bitswapChart()}) {
        c->enableScrolling(lastToneIndex, seen);
    }
    connect(w_.bitChart(), &ChartWidget::mouseDown, this, [this](Qt::MouseButton button, int x, int) {
        if (button == Qt::RightButton) {
            showToneDetails(x);
        }
    });
    // A retrain reloads the bits (and a sample the SNR): the read-out shown
    // follows, rather than keep what the line no longer has.
    connect(&monitor_, &Monitor::sampleApplied, this, [this] {
        if (readOutTone_) {
            showToneDetailsOf(*readOutTone_);
        }
    });
    // A right-click anywhere on the bitloading page but the chart clears the
    // read-out: the chart keeps its own clicks, everything else on the page
    // passes the right button on to the page.
    if (auto* page = w_.findChild<QWidget*>(QStringLiteral("BitloadingTab"))) {
        page->installEventFilter(this);
    }
}

bool ChartBrowsing::sampleSeen() const
{
    return !monitor_.noDataYet();
}

TimeScrollBounds ChartBrowsing::timeBounds() const
{
    // The box rather than the length the window keeps from it: the box's
    // change reaches this class before the window has copied it.
    return {w_.cycle().recordingStart(), clock_.now(), w_.config().timePerPageEdit->value()};
}

DateTime ChartBrowsing::leadingPageStart() const
{
    // The margin chart leads; the others keep their distance from it, so a
    // chart moved on its own (centred from the dialog) stays where it was put
    // relative to the rest.
    return w_.timeChart(TimeChart::Margin)->model().pageStart();
}

void ChartBrowsing::moveTimeChartsTo(DateTime wanted)
{
    // Never before the recording, never past the page that ends now. A page
    // that reaches the end goes live again; one moved back stays put while
    // samples arrive, so an earlier event can be studied.
    const TimeScrollBounds b = timeBounds();
    const DateTime next =
        std::clamp(wanted, b.firstPageStart(), std::max(b.firstPageStart(), b.lastPageStart()));
    const DateTime shift = next - leadingPageStart();
    for (TimeChart c : kTimeCharts) {
        LineChartModel& m = w_.timeChart(c)->model();
        m.setPageStart(m.pageStart() + shift);
        m.setFollowing(next >= b.lastPageStart());
    }
    showFollowing();
}

void ChartBrowsing::showFollowing()
{
    for (TimeChart c : kTimeCharts) {
        w_.timeChart(c)->showFollowing();
    }
}

void ChartBrowsing::timeChartPan(const LineChartModel& dragged, int dx)
{
    // One pixel of drag is one pixel of time on the chart being dragged.
    moveTimeChartsTo(leadingPageStart() - dx * timeBounds().pageDays() / dragged.timeWidth());
}

void ChartBrowsing::timeChartPage(int direction)
{
    moveTimeChartsTo(leadingPageStart() - direction * timeBounds().pageDays());
}

bool ChartBrowsing::timeChartStep(int direction)
{
    const auto next = scrolledPageStart(leadingPageStart(), direction, timeBounds());
    if (!next) {
        return false;
    }
    moveTimeChartsTo(*next);
    return true;
}

void ChartBrowsing::timeChartJump(bool toStart)
{
    const TimeScrollBounds b = timeBounds();
    const DateTime target = toStart ? b.firstPageStart() : b.lastPageStart();
    for (TimeChart c : kTimeCharts) {
        LineChartModel& m = w_.timeChart(c)->model();
        m.setPageStart(target);
        m.setFollowing(!toStart || target >= b.lastPageStart());
    }
    showFollowing();
}

void ChartBrowsing::timeChartZoom(const LineChartWidget& chart, int direction, std::optional<int> x)
{
    // The choice goes through the Graphs page's box, so the setting, the box
    // and the five charts all show the same page length.
    QSpinBox* edit = w_.config().timePerPageEdit;
    const int before = edit->value();
    const int after = zoomedHoursPerPage(before, direction, edit->minimum(), edit->maximum());
    if (after == before) {
        return;
    }
    const LineChartModel& m = chart.model();
    const bool live = m.following();
    // The moment under the pointer (the page centre for the keys) keeps its
    // place on the chart the user is looking at.
    double frac = 0.5;
    if (x) {
        frac = std::clamp((*x - m.xOffset() - 5) / static_cast<double>(m.timeWidth()), 0.0, 1.0);
    }
    const DateTime anchor = m.pageStart() + frac * before * kOneHour;
    // The leading chart keeps its distance from this one.
    const DateTime lead = leadingPageStart() - m.pageStart();
    edit->setValue(after);
    if (live && !x) {
        // The keys leave a page that follows the samples following them.
        timeChartJump(false);
        return;
    }
    moveTimeChartsTo(anchor - frac * after * kOneHour + lead);
}

void ChartBrowsing::centreMarginChart(DateTime time)
{
    LineChartModel& m = w_.timeChart(TimeChart::Margin)->model();
    m.setPageStart(centredPageStart(time, m.point(0).time, w_.config().minutesPerPage));
    // The moment asked for stays in view while samples arrive.
    m.setFollowing(false);
    showFollowing();
}

void ChartBrowsing::showMoment(DateTime time, const QString& caption)
{
    centreMarginChart(time);
    w_.timeChart(TimeChart::Margin)->setMarker(time, caption);
}

void ChartBrowsing::showExtremes(const SnrExtremes& e)
{
    dialog_->setRow(MaxMinDialog::MaxUp, e.maxUp, e.maxUpTime);
    dialog_->setRow(MaxMinDialog::MinUp, e.minUp, e.minUpTime);
    dialog_->setRow(MaxMinDialog::MaxDown, e.maxDown, e.maxDownTime);
    dialog_->setRow(MaxMinDialog::MinDown, e.minDown, e.minDownTime);
}

void ChartBrowsing::showToneDetails(int x)
{
    const BitChartModel& chart = w_.bitChart()->model();
    if (x < chart.xOffset()) {
        return;
    }
    showToneDetailsOf(chart.toneAtX(x, w_.config().expandButton->isChecked()));
}

void ChartBrowsing::showToneDetailsOf(int tone)
{
    const ConfigPages& p = w_.config();
    const ParserState& state = monitor_.parserState();
    ToneReadOut how;
    how.expanded = p.expandButton->isChecked();
    how.toneSpacingKHz = toneSpacingKHz(state.vdsl2Profile);
    if (p.doSNRpertone->isChecked()) {
        if (state.snrPerToneKnown) {
            how.snr = [&state](int t) -> std::optional<float> {
                const auto i = static_cast<std::size_t>(clampTone(t));
                return state.snrPerToneSeen[i] ? std::optional(state.snrPerTone[i]) : std::nullopt;
            };
        } else if (p.snrWithBitloading->isChecked()) {
            // Nothing sampled in this run yet: what a continued recording
            // put back on the charts.
            how.snr = [this](int t) -> std::optional<float> {
                const float v = w_.bitChart()->getSnr(t);
                return v != 0.0f ? std::optional(v) : std::nullopt;
            };
        } else {
            how.snr = [this](int t) -> std::optional<float> {
                return w_.snrChart()->model().hasData() ? std::optional(w_.snrChart()->value(t))
                                                        : std::nullopt;
            };
        }
    }
    const ToneDetails d = toneDetailsOf(w_.bitChart()->model(), tone, how);
    const QString texts[] = {d.toneNumber, d.frequency, d.numberOfBits, d.snr};
    for (size_t i = 0; i < std::size(kToneDetailLabels); ++i) {
        if (auto* l = w_.findChild<QLabel*>(QString::fromLatin1(kToneDetailLabels[i]))) {
            l->setText(texts[i]);
        }
    }
    readOutTone_ = tone;
    w_.bitChart()->setMarkedTone(tone);
}

void ChartBrowsing::clearToneDetails()
{
    for (const char* name : kToneDetailLabels) {
        if (auto* l = w_.findChild<QLabel*>(QString::fromLatin1(name))) {
            l->clear();
        }
    }
    readOutTone_.reset();
    w_.bitChart()->setMarkedTone(std::nullopt);
}

bool ChartBrowsing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        clearToneDetails();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lumaret
