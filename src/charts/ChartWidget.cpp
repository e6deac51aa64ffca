#include "charts/ChartWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

namespace lumaret {

QImage renderChart(QSize size, const ChartPainter& paint)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // Font point sizes are meant for a 96 dpi screen; a bare image would be
    // 72 dpi and shrink every label in the snapshot.
    constexpr int kDotsPerMetre96Dpi = 3780;
    image.setDotsPerMeterX(kDotsPerMetre96Dpi);
    image.setDotsPerMeterY(kDotsPerMetre96Dpi);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    paint(canvas, size);
    painter.end();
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
    return file.commit();
}

ChartWidget::ChartWidget(QWidget* parent, const Clock* clock)
    : QWidget(parent), clock_(clock ? clock : &systemClock_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize ChartWidget::imageSize() const
{
    const QSize s = size();
    return (s.width() < 50 || s.height() < 50 || !testAttribute(Qt::WA_Resized)) && !isVisible()
               ? kDefaultSize
               : s;
}

bool ChartWidget::saveImage(const QString& fileName)
{
    return saveChartPng(imageSize(), [this](Canvas& c, QSize s) { paintChart(c, s); }, fileName);
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    // Composed off screen and copied in one go, so lines never flicker in.
    const QImage image = renderChart(size(), [this](Canvas& c, QSize s) { paintChart(c, s); });
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void ChartWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseDown(event->button(), p.x(), p.y());
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseMove(p.x(), p.y());
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseUp(event->button(), p.x(), p.y());
}

void ChartWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Q_EMIT mouseLeave();
}

} // namespace lumaret
