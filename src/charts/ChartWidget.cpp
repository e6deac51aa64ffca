#include "charts/ChartWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumaret {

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
    const QImage& image =
        picture_.render(size(), devicePixelRatioF(), [this](Canvas& c, QSize s) { paintChart(c, s); });
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void ChartWidget::hideEvent(QHideEvent* event)
{
    // Ten charts on their pages would otherwise hold a full-window picture
    // each, four times that on a 200 % screen, while one or two are seen.
    picture_.release();
    QWidget::hideEvent(event);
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
