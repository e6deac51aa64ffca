// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five time-series charts of the main window and the settings each one
// starts with, so the window only names the instance.

#include "charts/LineChartModel.h"

#include <QString>

namespace lumaret {

enum class LineChartInstance { Marginchart, Speedchart1, CRCchart, FECchart, Swapsperminchart };

// The five time charts in the order the monitor and a recording keep them.
inline constexpr LineChartInstance kLineChartInstances[] = {
    LineChartInstance::Marginchart, LineChartInstance::Speedchart1, LineChartInstance::CRCchart,
    LineChartInstance::FECchart, LineChartInstance::Swapsperminchart};

// objectName of the instance's widget.
QString lineChartInstanceName(LineChartInstance instance);
LineChartType lineChartInstanceType(LineChartInstance instance);

// Applies the layout's settings: type, colours, legend and max lines, and
// the clipping and Y range each chart starts with.
void configureLineChart(LineChartModel& model, LineChartInstance instance);

// Top of the Y range a chart gets back when recording is reset.
float lineChartResetMaxYValue(LineChartInstance instance);

} // namespace lumaret
