// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame both per-tone charts start from: the control's size, the plot's
// left, right and bottom edges, and the background, bordered plot area and
// text background painted before the axes.

#include "charts/Canvas.h"
#include "charts/ChartTypes.h"

namespace lumaret {

struct ToneChartFrame {
    int w, h;
    int x0, right, bottom;
};

inline void paintToneChartFrame(Canvas& c, const ToneChartFrame& f, Colour background, ChartPen pen,
                                Colour plotFill, Colour textBackground)
{
    c.setBrush(background);
    c.fillRect(0, 0, f.w - 1, f.h - 1);
    c.setFont(8, 0);
    c.setPen(pen.colour, pen.width, PenStyle::Solid);
    c.setBrush(plotFill);
    c.rectangle(f.x0, 0, f.right, f.bottom);
    c.setBrush(textBackground);
}

} // namespace lumaret
