// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartWidget.h"

#include "charts/LineChartPainter.h"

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

} // namespace lumaret
