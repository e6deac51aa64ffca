#include "charts/BitChartWidget.h"

#include "charts/BitChartPainter.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace lumaret {

BitChartWidget::BitChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent), clock_(clock ? clock : &systemClock_), model_(clock_->now())
{
    setMouseTracking(true);
}

void BitChartWidget::showData(int lastTone)
{
    model_.showData(lastTone, clock_->now());
    update();
}

bool BitChartWidget::saveImageAs(const QString& fileName, bool expanded)
{
    const bool saved = model_.expanded();
    model_.setExpanded(expanded);
    const bool ok = saveImage(fileName);
    model_.setExpanded(saved);
    return ok;
}

void BitChartWidget::paintChart(Canvas& canvas, QSize size) { paintBitChart(canvas, size, model_); }

void BitChartWidget::resizeEvent(QResizeEvent* event)
{
    ChartWidget::resizeEvent(event);
    model_.setSize(event->size());
    update();
}

void BitChartWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseDown(event->button(), p.x(), p.y());
}

void BitChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseMove(p.x(), p.y());
}

void BitChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    Q_EMIT mouseUp(event->button(), p.x(), p.y());
}

void BitChartWidget::leaveEvent(QEvent* event)
{
    ChartWidget::leaveEvent(event);
    Q_EMIT mouseLeave();
}

} // namespace lumaret
