// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Off-screen pictures of a chart: the one a widget keeps and paints from, and
// the PNG snapshots. Both draw through the chart's one paint routine, so the
// screen and the snapshot cannot differ but for the pixel ratio.

#include "charts/Canvas.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace lumaret {

// Every snapshot of a chart has this size, whatever the window showed.
inline constexpr QSize kChartSnapshotSize{728, 336};

// Draws a whole chart of the given logical size.
using ChartPainter = std::function<void(Canvas&, QSize)>;

// The picture a widget composes off screen and copies in one go. It is drawn
// at the screen's device pixel ratio, the painter scaling the chart's logical
// pixels, so a scaled screen shows it sharp; the image is kept and only
// reallocated when the size or the ratio changes. Every chart fills its whole
// background first, so a kept image needs no clearing.
class ChartPicture {
public:
    const QImage& render(QSize size, qreal ratio, const ChartPainter& paint);
    const QImage& image() const { return image_; }
    // Frees the image until the next render (a chart nobody sees).
    void release() { image_ = QImage(); }

private:
    QImage image_;
};

// A fresh picture at ratio 1, as snapshots keep the chart's logical size.
QImage renderChart(QSize size, const ChartPainter& paint);

// Renders and writes a PNG atomically; false when drawing or writing failed.
bool saveChartPng(QSize size, const ChartPainter& paint, const QString& fileName);

} // namespace lumaret
