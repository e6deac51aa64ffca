#include "charts/LineChartWidget.h"

#include "charts/LineChartPainter.h"

#include <QMouseEvent>
#include <QResizeEvent>

namespace lumaret {

LineChartWidget::LineChartWidget(QWidget* parent, const Clock* clock) : ChartWidget(parent), model_(clock)
{
    // Until a layout sizes it, the chart keeps the size it is created with;
    // a snapshot of a never-shown chart still gets a readable default size.
    model_.setControlSize(kCreatedSize);
    model_.setRepaintHandler([this] { update(); });
}

void LineChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintLineChart(model_, canvas, size);
}

void LineChartWidget::resizeEvent(QResizeEvent* event)
{
    model_.setControlSize(event->size());
    ChartWidget::resizeEvent(event);
}

void LineChartWidget::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT chartMouseDown(event->button(), event->position().toPoint());
}

void LineChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    Q_EMIT chartMouseMove(event->position().toPoint());
}

void LineChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Q_EMIT chartMouseUp(event->button(), event->position().toPoint());
}

void LineChartWidget::leaveEvent(QEvent* event)
{
    Q_EMIT chartMouseLeave();
    ChartWidget::leaveEvent(event);
}

} // namespace lumaret
