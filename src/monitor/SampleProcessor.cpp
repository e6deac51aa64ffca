// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SampleProcessor.h"

#include "charts/LineChartInstances.h"
#include "charts/ToneChartInstances.h"
#include "monitor/Monitor.h"
#include "parsing/BandPlan.h"
#include "parsing/RouterFamily.h"
#include "parsing/SampleParser.h"
#include "parsing/XdslctlForm.h"

namespace lumaret {

namespace {

// The five time charts. resetForNewRecording pairs entry i here with entry i of
// kLineChartInstances, so reordering this list would give a chart another chart's reset maximum.
constexpr TimeChart kTimeCharts[] = {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC,
                                     TimeChart::Swap};

// An absent value leaves the field as it was, so a sample whose replies lack, say, the upstream
// speed keeps showing the previous one.
void setIf(QString& field, const std::optional<QString>& text)
{
    if (text) {
        field = *text;
    }
}

// Visits every tone from 0 to kToneCount - 1 but calls set only for tones the parser marked
// present; the chart keeps its earlier value for any other tone.
template <typename T, typename Set> void setTones(const ToneValues<T>& values, Set set)
{
    for (int tone = 0; tone < kToneCount; ++tone) {
        if (values.present[static_cast<size_t>(tone)]) {
            set(tone, values.values[static_cast<size_t>(tone)]);
        }
    }
}

// Translates the parser's DSLAM type into the chart models' type; None, and any value not listed,
// falls through to dslNone.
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

SampleProcessor::SampleProcessor(Monitor& monitor, DateTime now) : m_(monitor)
{
    resetAtProgramStart(state_, now);
}

// The Thomson option only takes effect for the Broadcom family; the other options copy the login
// setting and the chart selection, so a chart that is switched off is not parsed.
ParseOptions SampleProcessor::options(bool afterGap) const
{
    const AppSettings& s = m_.settings();
    const AppSettings::Items& items = s.graphs.items;
    ParseOptions o;
    o.thomson = s.login.thomson && s.login.family == RouterFamily::Broadcom;
    o.annexM = s.login.annexM;
    o.doBitloading = items.bitloading;
    o.doBitswaps = items.bitswaps;
    o.doSnrPerTone = items.snrPerTone;
    o.snrWithBitloading = items.snrWithBitloading;
    o.doQln = items.qln;
    o.doHlog = items.hlog;
    o.afterGap = afterGap;
    return o;
}

// Replies from non-Broadcom routers are first read per family and then rewritten into the xdslctl
// form, so one parser handles every family. Broadcom replies are used as they came. The result is
// the parser's: 0, or else non-zero.
int SampleProcessor::process(Exchange& ex, bool afterGap, DateTime sampleTime)
{
    SampleReplies replies;
    const bool family = ex.family != RouterFamily::Broadcom;
    LineReading reading;
    if (family) {
        reading = readFamilyReplies(ex.family, ex.familyReplies);
        replies = xdslctlForm(reading);
    } else {
        replies.stats = ex.statsOutput;
        replies.bits = ex.bitsOutput;
        replies.pbParams = ex.pbParamsOutput;
        replies.snr = ex.snrOutput;
        replies.qln = ex.qlnOutput;
        replies.hlog = ex.hlogOutput;
        replies.vendor = ex.vendorOutput;
        replies.uptime = ex.uptimeOutput;
    }
    noDataYet_ = false;
    SampleParse r = parseSample(replies, options(afterGap), state_, sampleTime);
    // The per-tone views are cleared and the system uptime gets a fixed text. The interleave
    // figure comes from the family reading only when the parser found none in the rewritten stats.
    if (family) {
        // The views show what the router said, not the form it was read in.
        r.statsView = QString(ex.statsOutput).remove(QLatin1Char('\r'));
        r.bitsView.clear();
        r.snrView.clear();
        r.qlnView.clear();
        r.hlogView.clear();
        r.sysUptime = QStringLiteral("System uptime: Not available");
        if (!r.interleave && reading.interleaved) {
            r.interleave =
                *reading.interleaved ? QStringLiteral("Interleave: ON") : QStringLiteral("Interleave: OFF");
        }
    }
    // The line watch is fed only on a successful parse and before apply(), so applyMetrics() can
    // already ask it whether a resync was seen in this same sample.
    if (r.result == 0) {
        m_.lineWatch_.statsRead(r.uptime ? uptimeSeconds(*r.uptime) : std::nullopt, r.errorCountersReset,
                                sampleTime);
    }
    apply(r, ex);
    return r.result;
}

// Metrics come only from successful samples. A missing or unparsable uptime keeps the previous
// value rather than clearing it.
void SampleProcessor::applyMetrics(const SampleParse& r)
{
    LineMetrics& lm = m_.metrics_;
    if (r.result != 0) {
        return;
    }
    if (const std::optional<qint64> uptime = r.uptime ? uptimeSeconds(*r.uptime) : std::nullopt) {
        lm.uptimeSeconds = uptime;
    }
    lm.statsRead(state_.statsTable, state_.modeText, state_.vdsl2Profile, state_.vendorId);
    if (r.errors) {
        // A line that trained again started the router's counters from zero
        // with it; the line watch has just read the same statistics.
        lm.countersRead(*r.errors, r.errorCountersReset || m_.lineWatch_.resyncSeen());
    }
    // ChartPoint holds (up, down) while DirectionPair is built as (down, up), hence the swapped
    // order. A missing point leaves the previous per-minute value in place.
    const auto pair = [](const std::optional<ChartPoint>& p, DirectionPair& out) {
        if (p) {
            out = {p->down, p->up};
        }
    };
    pair(r.crc, lm.crcPerMinute);
    pair(r.fec, lm.fecPerMinute);
    pair(r.swaps, lm.bitswapsPerMinute);
    if (r.speedMax) {
        // Both directions are scaled by 1000, so a parsed maximum of 16.5 is stored as 16500.
        lm.maxRate = {r.speedMax->maxDown * 1000.0, r.speedMax->maxUp * 1000.0};
    }
}

// Views and figures are filled before the charts and metrics are, and viewsChanged and
// figuresChanged are emitted last, so listeners see the whole sample applied.
void SampleProcessor::apply(const SampleParse& r, Exchange& ex)
{
    ReplyViews& views = m_.views_;
    views.stats = r.statsView;
    views.bits = r.bitsView;
    views.pbParams = r.paramsView;
    views.snr = r.snrView;
    views.qln = r.qlnView;
    views.hlog = r.hlogView;

    // When the band check ran and found no band page, the per-band statistics setting is switched
    // off in the settings themselves, not only for this sample.
    if (r.bandCheck.ran) {
        if (!r.bandCheck.pageShown) {
            m_.settings_.graphs.items.statsPerBand = false;
        }
        Q_EMIT m_.bandPageChecked(r.bandCheck.pageShown);
    }
    applyBands(r.bandUpdates);
    // The worker decides from these which commands the next sample needs.
    ex.lineType = state_.lineType;
    ex.bandPlanKnown = state_.bandPlanKnown;

    if (r.activityLightHidden) {
        m_.setActivity(QString(), false);
    }
    LineFigures& f = m_.figures_;
    setIf(f.downspeed, r.downspeed);
    setIf(f.upspeed, r.upspeed);
    setIf(f.downSnrMargin, r.downSnrMargin);
    setIf(f.upSnrMargin, r.upSnrMargin);
    setIf(f.interleave, r.interleave);
    setIf(f.uptime, r.uptime);
    if (r.trayHint) {
        m_.setTrayHint(*r.trayHint);
    }

    // addMaxPoint takes up before down, so maxUp is passed first.
    if (r.speedMax) {
        m_.addMaxPoint(r.speedMax->afterGap, r.speedMax->time, static_cast<float>(r.speedMax->maxUp),
                       static_cast<float>(r.speedMax->maxDown));
    }
    auto add = [this](TimeChart chart, const std::optional<ChartPoint>& p) {
        if (p) {
            m_.addPoint(chart, p->afterGap, p->time, static_cast<float>(p->up), static_cast<float>(p->down));
        }
    };
    add(TimeChart::Speed, r.speed);
    add(TimeChart::Margin, r.margin);
    add(TimeChart::CRC, r.crc);
    add(TimeChart::FEC, r.fec);
    add(TimeChart::Swap, r.swaps);
    if (r.errors) {
        m_.errors_.checkpointUpdate(*r.errors);
    }
    applyMetrics(r);
    if (r.errorCountersReset) {
        m_.log_.logEvent(kEventErrorCountersReset, QStringLiteral("Error counters were reset by the router"));
    }

    if (r.extremes) {
        Q_EMIT m_.extremesFound(*r.extremes);
    }
    applyToneData(r);
    if (r.dslamType) {
        m_.qln_.setDSLAMType(chartDslamType(*r.dslamType));
        m_.hlog_.setDSLAMType(chartDslamType(*r.dslamType));
    }
    if (r.statsText) {
        views.statsText = r.statsText->join(QLatin1Char('\n'));
    }
    setIf(f.sysUptime, r.sysUptime);
    Q_EMIT m_.viewsChanged();
    Q_EMIT m_.figuresChanged();
}

void SampleProcessor::annexMChanged(bool annexM, const QString& paramsView)
{
    if (const auto update = modeChange(splitLines(paramsView), annexM, state_)) {
        applyBands({*update});
    }
}

// A full update sets 8 band entries on all five tone charts. A partial one sets only entries 0 and
// 1, and only on the bits and bitswaps charts; the SNR, QLN and Hlog bands stay as they were.
void SampleProcessor::applyBands(const std::vector<BandUpdate>& updates)
{
    for (const BandUpdate& u : updates) {
        const int entries = u.allCharts ? 8 : 2;
        for (int i = 0; i < entries; ++i) {
            const int up = u.tables.up[static_cast<size_t>(i)];
            const int down = u.tables.down[static_cast<size_t>(i)];
            for (BitChartModel* c : {&m_.bits_, &m_.bitswaps_}) {
                c->setUpBand(i, up);
                c->setDownBand(i, down);
            }
            if (u.allCharts) {
                for (LinediagChartModel* c : {&m_.snr_, &m_.qln_, &m_.hlog_}) {
                    c->setUpBand(i, up);
                    c->setDownBand(i, down);
                }
            }
        }
    }
}

void SampleProcessor::applyToneData(const SampleParse& r)
{
    // The tone charts are stamped with the monitor clock's current time, not with the sample's
    // time.
    const DateTime now = m_.clock_.now();
    // Colours are taken from the settings again only when the bits step ran, so a colour change
    // shows with the next bit loading.
    if (r.bitsStepRan) {
        for (BitChartModel* c : {&m_.bits_, &m_.bitswaps_}) {
            c->setUpColour(m_.settings_.colours.up);
            c->setDownColour(m_.settings_.colours.down);
        }
    }
    auto setBits = [](BitChartModel& c) { return [&c](int tone, int v) { c.setBits(tone, v); }; };
    if (r.bits) {
        setTones(*r.bits, setBits(m_.bits_));
        m_.bits_.showData(r.bits->lastTone, now);
    }
    if (r.bitswaps) {
        setTones(*r.bitswaps, setBits(m_.bitswaps_));
        m_.bitswaps_.showData(r.bitswaps->lastTone, now);
    }
    // The SNR overlay is drawn into the bits chart, with its own y maximum set before its values.
    if (r.snrOverlay) {
        m_.bits_.setYMax(r.snrOverlayYMax);
        setTones(*r.snrOverlay, [this](int tone, float v) { m_.bits_.setSnr(tone, v); });
        m_.bits_.showData(r.snrOverlay->lastTone, now);
    }
    auto setValues = [](LinediagChartModel& c, const ToneValues<float>& values) {
        setTones(values, [&c](int tone, float v) { c.setValue(tone, v); });
        c.showData(values.lastTone);
    };
    if (r.snr) {
        setValues(m_.snr_, *r.snr);
    }
    // QLN is shown on a fixed range from -180 to -80, and Hlog on one from -200 to 0, whatever the
    // values are.
    if (r.qln) {
        m_.qln_.setYMax(-80);
        m_.qln_.setYMin(-180);
        setValues(m_.qln_, *r.qln);
    }
    if (r.hlog) {
        m_.hlog_.setYMax(0);
        m_.hlog_.setYMin(-200);
        setValues(m_.hlog_, *r.hlog);
    }
}

void SampleProcessor::zeroGraphs(bool repeatLast, DateTime now)
{
    // Whether any chart has enough history is judged by the margin chart alone: it needs at least
    // two points before repeating is possible.
    const bool repeat = repeatLast && m_.timeModel(TimeChart::Margin).pointCount() >= 2;
    if (repeat) {
        float up = 0;
        float down = 0;
        if (m_.lastMaxValues(up, down)) {
            // Repeated points are marked as after a gap, while the zero points below are not. In
            // both branches the parser's previous counters are reset afterwards.
            m_.addMaxPoint(true, now, up, down);
        }
        for (TimeChart c : kTimeCharts) {
            // A chart that has never had a sample has nothing to repeat.
            if (m_.lastValues(c, up, down)) {
                m_.addPoint(c, true, now, up, down);
            }
        }
    } else {
        m_.addMaxPoint(false, now, 0, 0);
        for (TimeChart c : kTimeCharts) {
            m_.addPoint(c, false, now, 0, 0);
        }
    }
    lumaret::resetPreviousCounters(state_);
}

void SampleProcessor::restoreBitswapCounts(const std::vector<int>& counts)
{
    // Copies only as many counts as both sizes allow; extra saved counts are ignored, and tones
    // beyond the saved list keep their current count.
    for (std::size_t t = 0; t < counts.size() && t < state_.bitswapCounts.size(); ++t) {
        state_.bitswapCounts[t] = counts[t];
    }
    // Forgetting the previous bits means the next bit loading is taken as the reference, not
    // compared with a loading from before the restart.
    state_.previousBits.clear();
    state_.bitsKnown = false;
}

void SampleProcessor::resetBitswapGraph(DateTime now)
{
    // The parser's counting is reset first; the chart reset then returns the tone that showData
    // receives.
    const ToneValues<int> zeros = resetBitswapCounting(state_);
    m_.bitswaps_.showData(resetBitswapChart(m_.bitswaps_, zeros.lastTone, now), now);
}

void SampleProcessor::resetForNewRecording(DateTime now)
{
    // The fixed 5 is the length of kTimeCharts. Each chart loses its points and gets the starting
    // y maximum of its instance.
    for (size_t i = 0; i < 5; ++i) {
        LineChartModel& m = m_.timeModel(kTimeCharts[i]);
        m.clearPoints();
        m.setMaxYValue(lineChartResetMaxYValue(kLineChartInstances[i]));
    }
    resetBitswapGraph(now);
    noDataYet_ = true;
    // The SNR chart returns to a range of 0 to 60 before the parser's own state is reset for the
    // new recording.
    m_.snr_.setYMax(60);
    m_.snr_.setYMin(0);
    lumaret::resetForNewRecording(state_, now);
}

void SampleProcessor::resetPreviousCounters(bool bitswapsOnly)
{
    // With bitswapsOnly, only the swap reference is reset; otherwise every previous counter is
    // reset, as zeroGraphs does.
    if (bitswapsOnly) {
        resetPreviousSwaps(state_);
    } else {
        lumaret::resetPreviousCounters(state_);
    }
}

} // namespace lumaret
