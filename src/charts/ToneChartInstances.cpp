#include "charts/ToneChartInstances.h"

#include <QLocale>

namespace lumaret {

namespace {

constexpr int kToneXOffset = 40;
constexpr int kCurveXOffset = 50;
constexpr int kYOffset = 40;

// YMin and YMax guard each other; the order that keeps YMin below YMax at
// every step lets any valid range through.
void setRange(LinediagChartWidget& chart, GraphRange r)
{
    if (r.yMin < chart.model().yMax()) {
        chart.setYMin(r.yMin);
        chart.setYMax(r.yMax);
    } else {
        chart.setYMax(r.yMax);
        chart.setYMin(r.yMin);
    }
}

void setupBitCommon(BitChartWidget& chart)
{
    const Colour window = systemWindowColour();
    chart.setXOffset(kToneXOffset);
    chart.setYOffset(kYOffset);
    chart.setFirstTone(0);
    chart.setYMax(20);
    chart.setYIncrement(2);
    chart.setUpColour(kUpColourDefault);
    chart.setDownColour(kDownColourDefault);
    chart.setBitchartColour(window);
    chart.setWindowColour(window);
    chart.setBrushColour(kChartBackgroundDefault);
    chart.setDoSNRpertone(false);
    chart.setDoBitloading(false);
}

void setupCurve(LinediagChartWidget& chart, const char* name, GraphType type, Colour other)
{
    const Colour window = systemWindowColour();
    chart.setObjectName(QString::fromLatin1(name));
    chart.setGraphType(type);
    setRange(chart, graphRange(type));
    chart.setXOffset(kCurveXOffset);
    chart.setYOffset(kYOffset);
    chart.setFirstTone(0);
    chart.setLastTone(511);
    chart.setExpanded(false);
    chart.setUpColour(kUpColourDefault);
    chart.setDownColour(kDownColourDefault);
    chart.setOtherColour(other);
    chart.setLinediagchartColour(window);
    chart.setWindowColour(window);
    chart.setBrushColour(kChartBackgroundDefault);
    chart.setDSLAMType(DSLAMType::dslNone);
}

// Numbers of the read-out as the program has always shown them: general
// format, up to 15 significant digits, the locale's decimal point.
QString generalNumber(float v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(v), 'g', 15);
}

} // namespace

void setupBitchart1(BitChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("Bitchart1"));
    setupBitCommon(chart);
    chart.setBitswap(false);
    chart.setExpanded(true);
    chart.setToneIncrement(20);
    chart.setOtherColour(kOtherColourDefault);
    chart.setSnrColour(kSnrColourDefault);
}

void setupBitswapchart(BitChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("Bitswapchart"));
    setupBitCommon(chart);
    chart.setBitswap(true);
    chart.setToneIncrement(50);
    chart.setOtherColour(kBlack);
    chart.setSnrColour(kBlack);
}

void setupSNRchart(LinediagChartWidget& chart)
{
    setupCurve(chart, "SNRchart", GraphType::gtSNR, kOtherColourDefault);
}

void setupQLNchart(LinediagChartWidget& chart)
{
    setupCurve(chart, "QLNchart", GraphType::gtQLN, kSnrColourDefault);
}

void setupHLogchart(LinediagChartWidget& chart)
{
    setupCurve(chart, "HLogchart", GraphType::gtHLog, kBlack);
}

void resetBitswapChart(BitChartWidget& chart, int lastToneIndex, DateTime now)
{
    chart.setYMax(20);
    chart.setYIncrement(2);
    const int last = clampTone(lastToneIndex);
    for (int tone = 0; tone <= last; ++tone) {
        chart.setBits(tone, 0);
    }
    chart.setStartTime(now);
    chart.showData(last);
}

std::optional<ToneDetails> toneDetails(const BitChartModel& chart, int x, bool expanded, bool snrMonitored)
{
    if (x < chart.xOffset()) {
        return std::nullopt;
    }
    const int tone = chart.toneAtX(x, expanded);
    ToneDetails d;
    d.toneNumber = QString::number(tone);
    d.frequency = generalNumber(static_cast<float>(tone) * 4.3125f) + QStringLiteral(" kHz");
    d.numberOfBits = QString::number(chart.getBits(tone));
    d.snr = snrMonitored ? generalNumber(chart.getSnr(tone)) + QStringLiteral(" dB")
                         : QStringLiteral("Not recorded");
    return d;
}

} // namespace lumaret
