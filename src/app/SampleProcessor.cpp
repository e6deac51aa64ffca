// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SampleProcessor.h"

#include "app/AveragesPage.h"
#include "app/ChartBrowsing.h"
#include "app/MainWindow.h"
#include "app/widgets/BitChartWidget.h"
#include "charts/LineChartInstances.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/ToneChartSetup.h"
#include "parsing/BandPlan.h"
#include "parsing/SampleParser.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace lumaret {

namespace {

// The five time charts, in the same order as kInstances in resetForNewRecording, which pairs the
// two by index.
constexpr TimeChart kTimeCharts[] = {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC,
                                     TimeChart::Swap};

// A view that cannot be found by object name is skipped without error.
void setView(MainWindow& w, const char* name, const QString& text)
{
    if (auto* v = w.findChild<QPlainTextEdit*>(QString::fromLatin1(name))) {
        v->setPlainText(text);
    }
}

// A missing value leaves the label as it was, so a sample lacking, say, the uptime keeps the
// previous text; an empty string, by contrast, clears it.
void setLabel(MainWindow& w, const char* name, const std::optional<QString>& text)
{
    if (!text) {
        return;
    }
    if (auto* l = w.findChild<QLabel*>(QString::fromLatin1(name))) {
        l->setText(*text);
    }
}

// Writes only the tones marked present; tones absent from this sample keep what the chart held.
// showData then takes the last tone the parse reported.
template <typename Chart, typename T, typename Set>
void commitTones(Chart* chart, const ToneValues<T>& values, Set set)
{
    for (int tone = 0; tone < kToneCount; ++tone) {
        if (values.present[static_cast<size_t>(tone)]) {
            set(chart, tone, values.values[static_cast<size_t>(tone)]);
        }
    }
    chart->showData(values.lastTone);
}

// Maps the parser's DSLAM type onto the chart widgets' own enum; None, and any value outside the
// cases, gives dslNone.
DSLAMType chartDslamType(DslamType t)
{
    switch (t) {
    case DslamType::Huawei:
        return DSLAMType::dslHuawei;
    case DslamType::Eci:
        return DSLAMType::dslECI;
    case DslamType::None:
        break;
    }
    return DSLAMType::dslNone;
}

} // namespace

// The parser state starts from program-start values with the given time.
SampleProcessor::SampleProcessor(MainWindow& window, DateTime now) : w_(window)
{
    resetAtProgramStart(state_, now);
}

// The check boxes are read on every sample, so a change on the settings pages applies from the
// next sample on.
ParseOptions SampleProcessor::options(bool afterGap) const
{
    const ConfigPages& p = w_.config();
    ParseOptions o;
    o.thomson = p.thomBox->isChecked();
    o.annexM = p.annexM->isChecked();
    o.doBitloading = p.doBitloading->isChecked();
    o.doBitswaps = p.doBitswaps->isChecked();
    o.doSnrPerTone = p.doSNRpertone->isChecked();
    o.snrWithBitloading = p.snrWithBitloading->isChecked();
    o.doQln = p.doQLN->isChecked();
    o.doHlog = p.doHlog->isChecked();
    o.afterGap = afterGap;
    return o;
}

// Copies each reply text into the parser's input, parses it against state_ carried over from
// earlier samples, applies the result to the window and returns the parse result code.
int SampleProcessor::process(Exchange& ex, bool afterGap, DateTime sampleTime)
{
    SampleReplies replies;
    replies.stats = ex.statsOutput;
    replies.bits = ex.bitsOutput;
    replies.pbParams = ex.pbParamsOutput;
    replies.snr = ex.snrOutput;
    replies.qln = ex.qlnOutput;
    replies.hlog = ex.hlogOutput;
    replies.vendor = ex.vendorOutput;
    replies.uptime = ex.uptimeOutput;
    // Cleared before parsing; resetForNewRecording sets it again.
    noDataYet_ = false;
    const SampleParse r = parseSample(replies, options(afterGap), state_, sampleTime);
    apply(r, ex);
    return r.result;
}

void SampleProcessor::apply(const SampleParse& r, Exchange& ex)
{
    setView(w_, "StatsList", r.statsView);
    setView(w_, "BitsList", r.bitsView);
    setView(w_, "PbParamsList", r.paramsView);
    setView(w_, "SNRList", r.snrView);
    setView(w_, "QLNList", r.qlnView);
    setView(w_, "HlogList", r.hlogView);

    // Only when the band check ran this sample; hiding the per-band page also unchecks its option,
    // so the option cannot stay on while disabled.
    if (r.bandCheck.ran) {
        ConfigPages& p = w_.config();
        p.doStatsperband->setEnabled(r.bandCheck.pageShown);
        if (!r.bandCheck.pageShown) {
            p.doStatsperband->setChecked(false);
        }
        w_.showPage("TelnetParamsTab", r.bandCheck.pageShown);
    }
    applyBands(r.bandUpdates);
    // The worker decides from these which commands the next sample needs.
    ex.lineType = state_.lineType;
    ex.bandPlanKnown = state_.bandPlanKnown;

    // Only a hide is done here; a parse that leaves the light alone does not touch it.
    if (r.activityLightHidden) {
        w_.setActivity(QString(), false);
    }
    setLabel(w_, "Downspeed", r.downspeed);
    setLabel(w_, "Upspeed", r.upspeed);
    setLabel(w_, "DownSNRMargin", r.downSnrMargin);
    setLabel(w_, "UpSNRMargin", r.upSnrMargin);
    setLabel(w_, "Interleave", r.interleave);
    setLabel(w_, "Uptime", r.uptime);
    if (r.trayHint) {
        w_.setTrayHint(*r.trayHint);
    }

    // The maximum-speed point is added before the speed point of the same sample.
    if (r.speedMax) {
        w_.addMaxPoint(r.speedMax->afterGap, r.speedMax->time, static_cast<float>(r.speedMax->maxUp),
                       static_cast<float>(r.speedMax->maxDown));
    }
    // Charts with no point in this parse get nothing, so a missing value adds no zero point.
    auto add = [this](TimeChart chart, const std::optional<ChartPoint>& p) {
        if (p) {
            w_.addPoint(chart, p->afterGap, p->time, static_cast<float>(p->up), static_cast<float>(p->down));
        }
    };
    add(TimeChart::Speed, r.speed);
    add(TimeChart::Margin, r.margin);
    add(TimeChart::CRC, r.crc);
    add(TimeChart::FEC, r.fec);
    add(TimeChart::Swap, r.swaps);
    // Error totals go to the averages page as a checkpoint.
    if (r.errors) {
        w_.averages()->checkpointUpdate(*r.errors);
    }
    if (r.errorCountersReset) {
        w_.eventLog().logEvent(kEventErrorCountersReset, QStringLiteral("Error counters were reset by the router"));
    }

    if (r.extremes) {
        w_.inspection().showExtremes(*r.extremes);
    }
    applyToneData(r);
    // QLN and Hlog charts both take the same DSLAM type.
    if (r.dslamType) {
        w_.qlnChart()->setDSLAMType(chartDslamType(*r.dslamType));
        w_.hlogChart()->setDSLAMType(chartDslamType(*r.dslamType));
    }
    if (r.statsText) {
        setView(w_, "StatsText", r.statsText->join(QLatin1Char('\n')));
    }
    setLabel(w_, "SysUptime", r.sysUptime);
}

// Re-evaluates the band plan from the text already shown in the PbParams view, under the new Annex
// M setting; modeChange gives no update when nothing changes.
void SampleProcessor::annexMChanged(bool annexM)
{
    const QPlainTextEdit* params = w_.findChild<QPlainTextEdit*>(QStringLiteral("PbParamsList"));
    // The views must outlive the lines cut from them.
    const QString text = params ? params->toPlainText() : QString();
    if (const auto update = modeChange(splitLines(text), annexM, state_)) {
        applyBands({*update});
    }
}

// Applies each band update in turn: with allCharts, eight band entries go to all five tone charts;
// otherwise only entries 0 and 1 go, and only to the bit and bitswap charts.
void SampleProcessor::applyBands(const std::vector<BandUpdate>& updates)
{
    for (const BandUpdate& u : updates) {
        const int entries = u.allCharts ? 8 : 2;
        for (int i = 0; i < entries; ++i) {
            const int up = u.tables.up[static_cast<size_t>(i)];
            const int down = u.tables.down[static_cast<size_t>(i)];
            for (BitChartWidget* c : {w_.bitChart(), w_.bitswapChart()}) {
                c->setUpBand(i, up);
                c->setDownBand(i, down);
            }
            if (u.allCharts) {
                for (LinediagChartWidget* c : {w_.snrChart(), w_.qlnChart(), w_.hlogChart()}) {
                    c->setUpBand(i, up);
                    c->setDownBand(i, down);
                }
            }
        }
    }
}

void SampleProcessor::applyToneData(const SampleParse& r)
{
    // The colours are set again whenever the bits step ran, so colour changes in the settings
    // reach both bit charts.
    if (r.bitsStepRan) {
        for (BitChartWidget* c : {w_.bitChart(), w_.bitswapChart()}) {
            c->setUpColour(w_.upColour());
            c->setDownColour(w_.downColour());
        }
    }
    auto setBits = [](BitChartWidget* c, int tone, int v) { c->setBits(tone, v); };
    if (r.bits) {
        commitTones(w_.bitChart(), *r.bits, setBits);
    }
    if (r.bitswaps) {
        commitTones(w_.bitswapChart(), *r.bitswaps, setBits);
    }
    // The SNR overlay is drawn on the bit chart with its own Y maximum, set before the values.
    if (r.snrOverlay) {
        w_.bitChart()->setYMax(r.snrOverlayYMax);
        commitTones(w_.bitChart(), *r.snrOverlay, [](BitChartWidget* c, int tone, float v) { c->setSnr(tone, v); });
    }
    auto setValue = [](LinediagChartWidget* c, int tone, float v) { c->setValue(tone, v); };
    if (r.snr) {
        commitTones(w_.snrChart(), *r.snr, setValue);
    }
    if (r.qln) {
        // QLN is shown on a fixed scale of -180 to -80 and Hlog on 0 down to -200, whatever the
        // data.
        w_.qlnChart()->setYMax(-80);
        w_.qlnChart()->setYMin(-180);
        commitTones(w_.qlnChart(), *r.qln, setValue);
    }
    if (r.hlog) {
        w_.hlogChart()->setYMax(0);
        w_.hlogChart()->setYMin(-200);
        commitTones(w_.hlogChart(), *r.hlog, setValue);
    }
}

void SampleProcessor::zeroGraphs(bool repeatLast, DateTime now)
{
    // Repeating needs at least two points on the margin chart; for example, with one point, the
    // zero branch runs even when repeatLast is set.
    const bool repeat = repeatLast && w_.timeChart(TimeChart::Margin)->model().pointCount() >= 2;
    if (repeat) {
        float up = 0;
        float down = 0;
        // When no maximum has ever been recorded, no max point is added.
        if (w_.lastMaxValues(up, down)) {
            w_.addMaxPoint(true, now, up, down);
        }
        for (TimeChart c : kTimeCharts) {
            // A chart that has never had a sample has nothing to repeat.
            if (w_.lastValues(c, up, down)) {
                w_.addPoint(c, true, now, up, down);
            }
        }
    } else {
        // Without repeating, every chart gets a zero point that is not marked as after a gap.
        w_.addMaxPoint(false, now, 0, 0);
        for (TimeChart c : kTimeCharts) {
            w_.addPoint(c, false, now, 0, 0);
        }
    }
    // Runs after either branch, so the carried counters are reset whether the charts got repeated
    // values or zeros.
    lumaret::resetPreviousCounters(state_);
}

void SampleProcessor::restoreBitswapCounts(const std::vector<int>& counts)
{
    // Copies up to the shorter of the two lengths; extra counts are ignored and extra tones keep
    // their counts.
    for (std::size_t t = 0; t < counts.size() && t < state_.bitswapCounts.size(); ++t) {
        state_.bitswapCounts[t] = counts[t];
    }
    // The remembered bits and the known flag are cleared too, so the next bits sample is not
    // compared with bits held before the restore.
    state_.previousBits.clear();
    state_.bitsKnown = false;
}

void SampleProcessor::resetBitswapGraph(DateTime now)
{
    // The counts are reset in state_ first; the zero values it returns give the last tone that the
    // chart reset uses.
    const ToneValues<int> zeros = resetBitswapCounting(state_);
    resetBitswapChart(*w_.bitswapChart(), zeros.lastTone, now);
}

void SampleProcessor::resetForNewRecording(DateTime now)
{
    // Indexed together with kTimeCharts: the margin chart pairs with Marginchart, speed with
    // Speedchart1, and so on.
    static constexpr LineChartInstance kInstances[] = {LineChartInstance::Marginchart, LineChartInstance::Speedchart1,
                                                       LineChartInstance::CRCchart, LineChartInstance::FECchart,
                                                       LineChartInstance::Swapsperminchart};
    // Each time model loses its points and gets its instance's reset Y maximum back.
    for (size_t i = 0; i < 5; ++i) {
        LineChartModel& m = w_.timeChart(kTimeCharts[i])->model();
        m.clearPoints();
        m.setMaxYValue(lineChartResetMaxYValue(kInstances[i]));
    }
    resetBitswapGraph(now);
    // Stays set until process runs for the next sample.
    noDataYet_ = true;
    w_.snrChart()->setYMax(60);
    w_.snrChart()->setYMin(0);
    // The parser state is reset last, after the charts it feeds.
    lumaret::resetForNewRecording(state_, now);
}

void SampleProcessor::resetPreviousCounters(bool bitswapsOnly)
{
    // bitswapsOnly resets just the bitswap comparison; otherwise all carried counters are reset.
    if (bitswapsOnly) {
        resetPreviousSwaps(state_);
    } else {
        lumaret::resetPreviousCounters(state_);
    }
}

} // namespace lumaret
