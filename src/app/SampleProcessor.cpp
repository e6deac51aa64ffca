#include "app/SampleProcessor.h"

#include "app/MainWindow.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartWidget.h"

#include <QPlainTextEdit>

namespace lumaret {

namespace {

void showReply(MainWindow& w, const char* view, const QString& text)
{
    if (auto* v = w.findChild<QPlainTextEdit*>(QString::fromLatin1(view))) {
        v->setPlainText(text.isEmpty() ? QStringLiteral("blank") : text);
    }
}

} // namespace

SampleProcessor::SampleProcessor(MainWindow& window) : w_(window) {}

int SampleProcessor::process(Exchange& ex, bool, DateTime sampleTime)
{
    showReply(w_, "StatsList", ex.statsOutput);
    showReply(w_, "BitsList", ex.bitsOutput);
    showReply(w_, "PbParamsList", ex.pbParamsOutput);
    showReply(w_, "SNRList", ex.snrOutput);
    showReply(w_, "QLNList", ex.qlnOutput);
    showReply(w_, "HlogList", ex.hlogOutput);
    if (auto* stats = w_.findChild<QPlainTextEdit*>(QStringLiteral("StatsText"))) {
        stats->setPlainText(ex.statsOutput);
    }
    lastSampleTime_ = sampleTime;
    return 0;
}

void SampleProcessor::zeroGraphs(bool) {}

void SampleProcessor::resetForNewRecording(DateTime)
{
    static constexpr LineChartInstance kInstances[] = {LineChartInstance::Marginchart, LineChartInstance::Speedchart1,
                                                       LineChartInstance::CRCchart, LineChartInstance::FECchart,
                                                       LineChartInstance::Swapsperminchart};
    static constexpr TimeChart kCharts[] = {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC,
                                            TimeChart::Swap};
    for (size_t i = 0; i < 5; ++i) {
        LineChartModel& m = w_.timeChart(kCharts[i])->model();
        m.clearPoints();
        m.setMaxYValue(lineChartResetMaxYValue(kInstances[i]));
    }
}

void SampleProcessor::resetPreviousCounters(bool) {}

void SampleProcessor::setLastSampleTime(DateTime t) { lastSampleTime_ = t; }

} // namespace lumaret
