// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/LineChartWidget.h"

#include "charts/LineChartPainter.h"

#include <QResizeEvent>

namespace lumaret {

LineChartWidget::LineChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent), own_(std::make_unique<LineChartModel>(clock)), model_(own_.get())
{
    // Until a layout sizes it, the chart keeps the size it is created with;
    // a snapshot of a never-shown chart still gets a readable default size.
    model_->setControlSize(kCreatedSize);
    model_->setRepaintHandler([this] { update(); });
}

LineChartWidget::LineChartWidget(LineChartModel& model, QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), model_(&model)
{
    model_->setRepaintHandler([this] { update(); });
}

LineChartWidget::~LineChartWidget()
{
    model_->setRepaintHandler({});
}

void LineChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintLineChart(*model_, canvas, size);
}

void LineChartWidget::resizeEvent(QResizeEvent* event)
{
    model_->setControlSize(event->size());
    ChartWidget::resizeEvent(event);
}

} // namespace lumaret
