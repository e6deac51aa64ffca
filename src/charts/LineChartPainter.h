// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one drawing routine of the time-series chart. The widget's paint and
// the PNG snapshot both call it, so the two pictures cannot differ.

#include "charts/Canvas.h"
#include "charts/LineChartModel.h"

#include <QSize>
#include <QString>

namespace lumaret {

// Draws the whole chart into a canvas of the given size. Rewrites the
// model's XOffset (label room) and MaxYValue (settled Y range).
void paintLineChart(LineChartModel& model, Canvas& canvas, QSize size);

QString lineChartTitle(LineChartType type);

} // namespace lumaret
