// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a LinediagChartModel through any Canvas (screen, PNG, tests).

#include "charts/Canvas.h"
#include "charts/LinediagChartModel.h"
#include "core/DateTime.h"

#include <QSize>

namespace lumaret {

// Draws the whole chart at the given size; now is the time printed at the
// top right (the time of drawing, not of the data). YIncrement and MaxTone
// are written back into the model.
void paintLinediagChart(Canvas& canvas, QSize size, LinediagChartModel& model, DateTime now);

} // namespace lumaret
