// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of charts compared: one drawn at pixel ratio 2 against the same
// chart drawn at ratio 1 and scaled up, line by line (where the horizontal
// and vertical lines of a colour run); and two drawings of one chart pixel
// for pixel, the canvas's quick drawing against one call per item.

#include "charts/Canvas.h"
#include "charts/ChartImage.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <vector>

namespace lumaret::test {

// Rows (or, with columns set, columns) of region in which at least a quarter
// of the pixels have the colour: the horizontal (vertical) lines drawn in it,
// dotted ones included.
inline std::vector<int> linesOf(const QImage& image, QRect region, QRgb colour, bool columns = false)
{
    std::vector<int> out;
    const int outer = columns ? region.width() : region.height();
    const int inner = columns ? region.height() : region.width();
    for (int i = 0; i < outer; ++i) {
        int n = 0;
        for (int j = 0; j < inner; ++j) {
            const int x = region.left() + (columns ? i : j);
            const int y = region.top() + (columns ? j : i);
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
        if (4 * n >= inner) {
            out.push_back((columns ? region.left() : region.top()) + i);
        }
    }
    return out;
}

// The ratio-1 picture scaled to the ratio-2 one's device pixels, each pixel
// becoming a 2 x 2 block.
inline QImage scaledTwice(const QImage& ratio1)
{
    return ratio1.scaled(ratio1.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// A chart drawn afresh, as the widget's picture would be, with the canvas
// drawing the given way.
inline QImage drawnWith(QSize size, qreal ratio, PainterCanvas::Drawing drawing, const ChartPainter& paint,
                        QImage::Format format = QImage::Format_RGB32)
{
    QImage image((QSizeF(size) * ratio).toSize(), format);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(3780); // 96 dpi, as the widget's picture
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter p(&image);
    PainterCanvas canvas(p, drawing);
    paint(canvas, size);
    return image;
}

// Where two pictures first differ, for a failure message; empty when they
// are the same.
inline QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) {
        return QStringLiteral("sizes differ");
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return QStringLiteral("first at %1,%2").arg(x).arg(y);
            }
        }
    }
    return {};
}

} // namespace lumaret::test
