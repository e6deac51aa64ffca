// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a BitChartModel through any Canvas: the screen, a PNG snapshot and the
// recording canvas of the tests all go through this one routine.

#include "charts/BitChartModel.h"
#include "charts/Canvas.h"

#include <QSize>

namespace lumaret {

// Draws the whole chart at the given size. The view values that depend on
// the size and the view (MaxTone, ToneIncrement, Tonesperpixel) are written
// back into the model, as the mouse handlers read them off the last drawing.
void paintBitChart(Canvas& canvas, QSize size, BitChartModel& model);

} // namespace lumaret
