// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame both per-tone charts start from: the control's size, the plot's
// left, right and bottom edges, and the background, bordered plot area and
// text background painted before the axes.

#include "charts/Canvas.h"
#include "charts/ChartTypes.h"

#include <QString>
#include <algorithm>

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

// The tone labels under the plot, left to right. Each stands centred under
// its tick; one that would run past the picture's edge moves inside it, and
// is left out when it would then cover the label before it: a label cut in
// half ("16" for 160) misleads more than a missing one.
class ToneLabels {
public:
    ToneLabels(Canvas& c, int y, int width) : c_(c), y_(y), width_(width) {}

    void add(int centreX, const QString& text)
    {
        const int w = c_.textWidth(text);
        const int x = std::max(0, std::min(centreX - w / 2, width_ - 1 - w));
        if (x < nextFree_) {
            return;
        }
        c_.textOut(x, y_, text);
        nextFree_ = x + w + kGap;
    }

private:
    static constexpr int kGap = 3;
    Canvas& c_;
    int y_;
    int width_;
    int nextFree_ = 0;
};

// The tones between two labels of a squeezed tone axis: the smallest step of
// 1, 2 or 5 times a power of ten that keeps labels at least minPixels apart.
inline int niceToneStep(int tonesPerPixel, int minPixels)
{
    return static_cast<int>(
        niceStepAtLeast(static_cast<long long>(std::max(1, tonesPerPixel)) * std::max(1, minPixels)));
}

// The axis caption centred under the plot, and the program's name at the
// right edge when the two do not meet: in a narrow chart the caption wins.
inline void drawToneAxisCaption(Canvas& c, const ToneChartFrame& f, const QString& version)
{
    c.setFontSize(9);
    const QString caption = QStringLiteral("Tone number");
    const int captionX = (f.right - f.x0) / 2 + f.x0 - c.textWidth(caption) / 2;
    c.textOut(captionX, f.bottom + 20, caption);
    const int versionX = f.w - c.textWidth(version) - 10;
    if (versionX > captionX + c.textWidth(caption) + 8) {
        c.textOut(versionX, f.bottom + 20, version);
    }
}

} // namespace lumaret
