// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartImage.h"
#include "core/SaveFile.h"

#include <QPainter>
#include <QSaveFile>

namespace lumaret {

namespace {

// Font point sizes are meant for a 96 dpi screen; a bare image would be
// 72 dpi and shrink every label.
constexpr int kDotsPerMetre96Dpi = 3780;

QImage newImage(QSize deviceSize, qreal ratio)
{
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(kDotsPerMetre96Dpi);
    image.setDotsPerMeterY(kDotsPerMetre96Dpi);
    image.fill(Qt::white);
    return image;
}

void paintInto(QImage& image, QSize size, const ChartPainter& paint)
{
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    paint(canvas, size);
}

} // namespace

const QImage& ChartPicture::render(QSize size, qreal ratio, const ChartPainter& paint)
{
    const QSize deviceSize = (QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize().expandedTo(QSize(1, 1));
    if (image_.size() != deviceSize || image_.devicePixelRatio() != ratio) {
        image_ = newImage(deviceSize, ratio);
    }
    paintInto(image_, size, paint);
    return image_;
}

QImage renderChart(QSize size, const ChartPainter& paint)
{
    QImage image = newImage(size.expandedTo(QSize(1, 1)), 1.0);
    paintInto(image, size, paint);
    return image;
}

bool saveChartPng(QSize size, const ChartPainter& paint, const QString& fileName)
{
    const QImage image = renderChart(size, paint);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace lumaret
