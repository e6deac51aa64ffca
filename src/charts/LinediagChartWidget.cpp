#include "charts/LinediagChartWidget.h"

#include "charts/LinediagChartPainter.h"

#include <QResizeEvent>

namespace lumaret {

LinediagChartWidget::LinediagChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock)
{
    setMouseTracking(true);
    model_.setRepaintHandler([this] { update(); });
}

void LinediagChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintLinediagChart(canvas, size, model_, clock().now());
}

void LinediagChartWidget::resizeEvent(QResizeEvent* event)
{
    ChartWidget::resizeEvent(event);
    model_.setSize(event->size());
}





} // namespace lumaret
