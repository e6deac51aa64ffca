// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one drawing routine of the time-series chart. The widget's paint and
// the PNG snapshot both call it, so the two pictures cannot differ.

#include "charts/Canvas.h"
#include "charts/LineChartModel.h"

#include <QSize>
#include <QString>

#include <functional>

namespace lumaret {

// Draws the whole chart into a canvas of the given size. Rewrites the
// model's XOffset (label room) and MaxYValue (settled Y range). overData
// draws marks of the caller's over the lines but under the legend (the
// report's resyncs); the legend sets its own pen, brush and font.
void paintLineChart(LineChartModel& model, Canvas& canvas, QSize size,
                    const std::function<void(Canvas&)>& overData = {});

QString lineChartTitle(LineChartType type);

} // namespace lumaret
