// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compares a chart drawn at pixel ratio 2 with the same chart drawn at ratio
// 1 and scaled up, line by line: where the horizontal and vertical lines of
// a colour run.

#include <QImage>
#include <QRect>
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

} // namespace lumaret::test
