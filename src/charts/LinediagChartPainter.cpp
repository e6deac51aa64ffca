// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LinediagChartPainter.h"

#include "charts/ToneChartFrame.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cstdint>

namespace lumaret {

namespace {

using Frame = ToneChartFrame;

int drawXAxis(Canvas& c, const LinediagChartModel& m, const Frame& f, int tpd)
{
    int maxTone = m.maxTone();
    int x = f.x0;
    int t = m.firstTone();
    ToneLabels labels(c, f.bottom + 4, f.w);
    while (t < m.lastTone() && x <= f.right) {
        for (int i = 0; i < 5; ++i) {
            c.setPenStyle(PenStyle::Solid);
            c.moveTo(x + 10 * i, i == 0 ? f.bottom + 4 : f.bottom + 2);
            c.lineTo(x + 10 * i, f.bottom - 2);
            if (i == 0 && t > 0) {
                c.setPenStyle(PenStyle::Dotted);
                c.lineTo(x, 0);
            }
        }
        labels.add(x, QString::number(t));
        maxTone = t;
        x += 50;
        t += tpd;
    }
    return maxTone;
}

void drawYAxis(Canvas& c, const Frame& f, int division, std::int64_t yMin, std::int64_t yIncrement)
{
    int y = f.bottom - 1;
    std::int64_t label = yMin;
    c.setFontSize(8);
    const int stride = labelStride(division, c.textHeight());
    int n = 0;
    do {
        c.setPenStyle(PenStyle::Solid);
        c.moveTo(f.x0 - 2, y - division / 2);
        c.lineTo(f.x0 + 2, y - division / 2);
        c.moveTo(f.x0 - 4, y);
        c.lineTo(f.x0 + 4, y);
        if (n++ % stride == 0) {
            c.setPenStyle(PenStyle::Dotted);
            c.lineTo(f.right, y);
            const QString text = QString::number(label);
            c.textOut(f.x0 - c.textWidth(text) - 4, y - 6, text);
        }
        y -= division;
        label += yIncrement;
    } while (y >= 0);
}

void drawCurve(Canvas& c, const LinediagChartModel& m, const Frame& f, int tpd, int span)
{
    const double yMax = m.yMax();
    const double range = static_cast<double>(m.yMax()) - m.yMin();
    const int top = f.bottom - span - 1;
    c.setPen(m.pen().colour, m.graphThickness(), PenStyle::Solid);
    Colour current = m.pen().colour;
    bool havePrev = false;
    for (int k = m.firstTone(); k < m.lastTone(); ++k) {
        const int x = f.x0 + nearest((k - m.firstTone()) * 50.0 / tpd);
        if (x > f.right) {
            break;
        }
        const float v = m.value(k);
        if (!m.isValid(v)) {
            havePrev = false;
            continue;
        }
        const int y = clampPixel(static_cast<long long>(top) + nearest((yMax - v) / range * span));
        if (havePrev) {
            const Colour colour = m.segmentColour(k);
            if (colour != current) {
                c.setPenColour(colour);
                current = colour;
            }
            c.lineTo(x, y);
        } else {
            c.moveTo(x, y);
        }
        // A point on the top pixel row is the modem's clipped value, not a
        // measurement worth joining to.
        havePrev = y != 0;
    }
}

} // namespace

void paintLinediagChart(Canvas& c, QSize size, LinediagChartModel& m, DateTime now)
{
    Frame f{};
    f.w = size.width();
    f.h = size.height();
    f.right = f.w;
    f.bottom = f.h - m.yOffset();
    const int tpd = m.tonesPerDivision();
    const std::int64_t yIncrement = (static_cast<std::int64_t>(m.yMax()) - m.yMin()) / 10;
    // A very short control would give zero-pixel divisions and an axis loop
    // that never climbs; one pixel is the least a division can be.
    const int division = std::max(1, (f.bottom - 6) / 10);
    const int span = 10 * division;

    // The rotated title fills its background over whatever it meets: the
    // plot moves right when the margin is too narrow for the title and the
    // longest axis label side by side (a large font, "-200").
    c.setFont(9, 0);
    const int titleBand = 6 + c.textHeight() + 3;
    c.setFont(8, 0);
    const std::int64_t topLabel = m.yMin() + static_cast<std::int64_t>((f.bottom - 1) / division) * yIncrement;
    const int widest = std::max(c.textWidth(QString::number(static_cast<std::int64_t>(m.yMin()))),
                                c.textWidth(QString::number(topLabel)));
    f.x0 = std::max(m.xOffset(), titleBand + widest + 4);

    paintToneChartFrame(c, f, m.linediagchartColour(), m.pen(), m.brushColour(), m.windowColour());

    const int maxTone = drawXAxis(c, m, f, tpd);
    m.setView(static_cast<int>(yIncrement), maxTone);

    drawToneAxisCaption(c, f, m.versionString());

    drawYAxis(c, f, division, m.yMin(), yIncrement);

    c.setFont(9, 90);
    const QString title = fittedText(c, graphTitle(m.graphType()), f.bottom);
    c.textOut(6, f.bottom / 2 + c.textWidth(title) / 2, title);
    c.setFont(8, 0);

    // The time is new with every paint and goes with the curve; the title in
    // the left margin never meets it, so drawing the title first changes no
    // pixel.
    c.beginDataLayer();
    const QString time = formatDateTime(now);
    c.textOut(f.right - c.textWidth(time) - 10, 10, time);

    if (m.hasData()) {
        drawCurve(c, m, f, tpd, span);
    }
}

} // namespace lumaret
