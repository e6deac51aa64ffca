// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ToneChartInstances.h"

#include <QLocale>
#include <array>
#include <charconv>
#include <string_view>

namespace lumaret {

namespace {

// Plot left margins of the bit charts and the curve charts; paintLinediagChart widens a curve
// chart's margin further when its rotated title and widest axis label need more room.
constexpr int kToneXOffset = 40;
constexpr int kCurveXOffset = 50;
// Pixels kept under the plot for the tone labels and the axis caption, which the frame code draws
// 4 and 20 pixels below the plot's bottom edge.
constexpr int kYOffset = 40;

// YMin and YMax guard each other; the order that keeps YMin below YMax at
// every step lets any valid range through.
void setRange(LinediagChartModel& chart, GraphRange r)
{
    // Example: going from 0..50 to 60..100, yMin 60 is not below the current yMax 50, so yMax
    // rises to 100 first and yMin follows; going to -20..10, yMin drops first and yMax follows.
    if (r.yMin < chart.yMax()) {
        chart.setYMin(r.yMin);
        chart.setYMax(r.yMax);
    } else {
        chart.setYMax(r.yMax);
        chart.setYMin(r.yMin);
    }
}

void setupBitCommon(BitChartModel& chart)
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

void setupCurve(LinediagChartModel& chart, GraphType type, Colour other)
{
    const Colour window = systemWindowColour();
    // The range comes from graphRange for the type just set and goes through setRange, so the two
    // bounds never cross on the way.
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

} // namespace

void setupBitchart1(BitChartModel& chart)
{
    setupBitCommon(chart);
    chart.setBitswap(false);
    chart.setExpanded(true);
    chart.setToneIncrement(20);
    chart.setOtherColour(kOtherColourDefault);
    chart.setSnrColour(kSnrColourDefault);
}

// Unlike setupBitchart1 this does not set Expanded, uses a tone increment of 50 and draws other
// and SNR in black.
void setupBitswapchart(BitChartModel& chart)
{
    setupBitCommon(chart);
    chart.setBitswap(true);
    chart.setToneIncrement(50);
    chart.setOtherColour(kBlack);
    chart.setSnrColour(kBlack);
}

void setupSNRchart(LinediagChartModel& chart)
{
    setupCurve(chart, GraphType::gtSNR, kOtherColourDefault);
}

void setupQLNchart(LinediagChartModel& chart)
{
    setupCurve(chart, GraphType::gtQLN, kSnrColourDefault);
}

void setupHLogchart(LinediagChartModel& chart)
{
    setupCurve(chart, GraphType::gtHLog, kBlack);
}

int resetBitswapChart(BitChartModel& chart, int lastToneIndex, DateTime now)
{
    chart.setYMax(20);
    chart.setYIncrement(2);
    // Counts are zeroed from tone 0 through last inclusive, so a clamped last of 511 clears 512
    // tones; the clamped value, not the argument, is returned.
    const int last = clampTone(lastToneIndex);
    for (int tone = 0; tone <= last; ++tone) {
        chart.setBits(tone, 0);
    }
    chart.setStartTime(now);
    return last;
}

QString readOutNumber(float value)
{
    // The router prints a few decimals; the single-precision value that holds
    // them is shown with the fewest decimals that read back as that value.
    std::array<char, 64> buf{};
    // With no precision given, std::to_chars writes the shortest fixed-notation text that reads
    // back as the same float, e.g. "35.1" for 35.1f, so decimals is 1; if it fails the view is
    // empty and decimals stays 0.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    const std::string_view plain(buf.data(),
                                 r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf.data()) : 0);
    const auto point = plain.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(plain.size() - point - 1);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'f', decimals);
}

std::optional<ToneDetails> toneDetails(const BitChartModel& chart, int x, const ToneReadOut& how)
{
    if (x < chart.xOffset()) {
        return std::nullopt;
    }
    // toneAtX maps the pixel to a tone using the read-out's expanded flag.
    return toneDetailsOf(chart, chart.toneAtX(x, how.expanded), how);
}

ToneDetails toneDetailsOf(const BitChartModel& chart, int tone, const ToneReadOut& how)
{
    ToneDetails d;
    d.toneNumber = QString::number(tone);
    // Both spacings are binary fractions: the product is exact in double
    // precision and prints in full (17659.6875).
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Example: tone 4095 at 4.3125 kHz gives 17659.6875; 'g' with 15 significant digits prints all
    // nine digits.
    d.frequency =
        locale.toString(tone * static_cast<double>(how.toneSpacingKHz), 'g', 15) + QStringLiteral(" kHz");
    d.numberOfBits = QString::number(chart.getBits(tone));
    // An unset snr function and a tone with no sample get different texts, so neither reads as a
    // measured value.
    if (!how.snr) {
        d.snr = QStringLiteral("Not recorded");
    } else if (const auto snr = how.snr(tone)) {
        d.snr = readOutNumber(*snr) + QStringLiteral(" dB");
    } else {
        // A zero here would read as a dead tone.
        d.snr = QStringLiteral("Not sampled yet");
    }
    return d;
}

} // namespace lumaret
