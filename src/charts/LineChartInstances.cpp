// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartInstances.h"

#include "charts/ChartTypes.h"

namespace lumaret {

// Gives each of the five time-chart instances its widget name, chart type, starting settings and
// reset Y top, so the main window only names an instance. configureLineChart sets the type first,
// then colours, legend, max lines and Y scale, then the clipping and Y range that differ per
// instance, all through the model's setters.
QString lineChartInstanceName(LineChartInstance instance)
{
    switch (instance) {
    case LineChartInstance::Marginchart: return QStringLiteral("Marginchart");
    case LineChartInstance::Speedchart1: return QStringLiteral("Speedchart1");
    case LineChartInstance::CRCchart: return QStringLiteral("CRCchart");
    case LineChartInstance::FECchart: return QStringLiteral("FECchart");
    case LineChartInstance::Swapsperminchart: return QStringLiteral("Swapsperminchart");
    }
    // Reached only for a value outside the enum, such as an int cast to it; the name is then
    // empty.
    return {};
}

LineChartType lineChartInstanceType(LineChartInstance instance)
{
    switch (instance) {
    case LineChartInstance::Marginchart: return ltMargin;
    case LineChartInstance::Speedchart1: return ltSpeed;
    case LineChartInstance::CRCchart: return ltCRC;
    case LineChartInstance::FECchart: return ltFEC;
    case LineChartInstance::Swapsperminchart: return ltSwap;
    }
    return ltMargin;
}

void configureLineChart(LineChartModel& model, LineChartInstance instance)
{
    model.setChartType(lineChartInstanceType(instance));
    model.setUpColour(kUpColourDefault);
    model.setDownColour(kDownColourDefault);
    model.setLineChartColour(systemWindowColour());
    model.setGraphColour(kWhite);
    model.setShowLegend(true);
    model.setShowMaxUp(true);
    model.setShowMaxDown(true);
    model.setLogYScale(false);
    // Line rates are never clipped: a resync to a faster rate must show.
    model.setUseClipping(instance != LineChartInstance::Speedchart1);
    // FECchart ends with Y top and clip both 100; Speedchart1 with clipping off and Y top 10000.
    // The other three keep whatever Y top and clip the model already held.
    if (instance == LineChartInstance::FECchart) {
        model.setMaxYValue(100.0F);
        // setClipValue lifts maxYValue to the clip when the clip is higher; with both at 100 that
        // changes nothing.
        model.setClipValue(100.0F);
    } else if (instance == LineChartInstance::Speedchart1) {
        model.setMaxYValue(10000.0F);
    }
}

float lineChartResetMaxYValue(LineChartInstance instance)
{
    switch (instance) {
    case LineChartInstance::Speedchart1: return 10000.0F;
    case LineChartInstance::Swapsperminchart: return 20.0F;
    case LineChartInstance::Marginchart:
    case LineChartInstance::CRCchart:
    case LineChartInstance::FECchart: return 10.0F;
    }
    // A value outside the enum gets the Y top shared by the margin, CRC and FEC charts.
    return 10.0F;
}

} // namespace lumaret
