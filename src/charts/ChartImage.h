// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Off-screen pictures of a chart: the one a widget keeps and paints from, and
// the PNG snapshots. Both draw through the chart's one paint routine, so the
// screen and the snapshot cannot differ but for the pixel ratio.

#include "charts/Canvas.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

namespace lumaret {

// Every snapshot of a chart has this size, whatever the window showed.
inline constexpr QSize kChartSnapshotSize{728, 336};

// Draws a whole chart of the given logical size.
using ChartPainter = std::function<void(Canvas&, QSize)>;

// The picture a widget composes off screen and copies in one go. It is drawn
// at the screen's device pixel ratio, the painter scaling the chart's logical
// pixels, so a scaled screen shows it sharp; the image is kept and only
// reallocated when the size or the ratio changes.
//
// A new sample changes the bars and curves but seldom the axes, labels and
// titles, whose text is the dearest part of a picture. The picture keeps the
// chart's frame (all it draws before Canvas::beginDataLayer) in an image of
// its own with the list of calls that drew it. Each render runs the whole
// paint routine, but the frame's calls are only recorded and compared: while
// they are the same, at the same size, ratio and font, the kept frame is
// copied back under what the last data layer drew and only the data layer
// is painted. Any difference (a new size or ratio, an option, an axis range,
// a label) paints the frame again, so a stale axis cannot show.
class ChartPicture {
public:
    ChartPicture();
    ~ChartPicture();
    ChartPicture(const ChartPicture&) = delete;
    ChartPicture& operator=(const ChartPicture&) = delete;

    const QImage& render(QSize size, qreal ratio, const ChartPainter& paint);
    const QImage& image() const { return image_; }
    // Frees the images and the kept frame until the next render (a chart
    // nobody sees).
    void release();
    // Whether the last render drew the data layer over the kept frame
    // rather than the whole chart.
    bool reusedFrame() const { return reusedFrame_; }

    struct Recording;

private:
    QImage image_;
    QImage frame_;
    QFont frameFont_;
    std::unique_ptr<Recording> frameCalls_;
    // What the last data layer drew, in chart pixels: the part of image_
    // that differs from frame_.
    QRect dataTouched_;
    bool reusedFrame_ = false;
};

// A fresh picture; snapshots keep the chart's logical size (ratio 1), a
// browser asks for its screen's ratio.
QImage renderChart(QSize size, const ChartPainter& paint, qreal ratio = 1.0);

// Renders and writes a PNG atomically; false when drawing or writing failed.
bool saveChartPng(QSize size, const ChartPainter& paint, const QString& fileName);
// Writes a picture as PNG atomically: the old file stays until the new one is whole.
bool savePng(const QImage& image, const QString& fileName);

} // namespace lumaret
