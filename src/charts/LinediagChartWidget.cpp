#include "charts/LinediagChartWidget.h"

#include "charts/LinediagChartPainter.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace lumaret {

LinediagChartWidget::LinediagChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent), clock_(clock ? clock : &systemClock_)
{
    setMouseTracking(true);
}

void LinediagChartWidget::showData(int lastTone)
{
    model_.showData(lastTone);
    update();
}

void LinediagChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintLinediagChart(canvas, size, model_, clock_->now());
}

void LinediagChartWidget::resizeEvent(QResizeEvent* event)
{
    ChartWidget::resizeEvent(event);
    model_.setSize(event->size());
    update();
}

void LinediagChartWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseDown(event->button(), p.x(), p.y());
}

void LinediagChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseMove(p.x(), p.y());
}

void LinediagChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseUp(event->button(), p.x(), p.y());
}

void LinediagChartWidget::leaveEvent(QEvent* event)
{
    ChartWidget::leaveEvent(event);
    Q_EMIT mouseLeave();
}

} // namespace lumaret
