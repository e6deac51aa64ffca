// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/LinediagChartWidget.h"

#include "charts/LinediagChartPainter.h"

#include <QResizeEvent>

namespace lumaret {

// Passing a null model makes the private constructor create a model of its own and own it.
LinediagChartWidget::LinediagChartWidget(QWidget* parent, const Clock* clock)
    : LinediagChartWidget(static_cast<LinediagChartModel*>(nullptr), parent, clock)
{
}

LinediagChartWidget::LinediagChartWidget(LinediagChartModel& model, QWidget* parent, const Clock* clock)
    : LinediagChartWidget(&model, parent, clock)
{
}

LinediagChartWidget::~LinediagChartWidget()
{
    // The repaint handler captures this; clearing it stops a model that outlives the widget from
    // calling update on a destroyed widget.
    model_->setRepaintHandler({});
}

// own_ is declared before model_, so it is already set when model_ reads own_.get().
LinediagChartWidget::LinediagChartWidget(LinediagChartModel* model, QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), own_(model ? nullptr : std::make_unique<LinediagChartModel>()),
      model_(model ? model : own_.get())
{
    model_->setRepaintHandler([this] { update(); });
    // A curve can be scrolled at any time; every move becomes the new
    // reference, so turning the drag round answers at once.
    setScrolling(
        {false, true}, [this](int direction) { return model_->scrollStep(direction); },
        [this](bool toStart) { toStart ? model_->setFirstTone(0) : model_->scrollToEnd(); });
}

void LinediagChartWidget::paintChart(Canvas& canvas, QSize size)
{
    // The time printed on the chart is read from the clock at each paint.
    paintLinediagChart(canvas, size, *model_, clock().now());
}

void LinediagChartWidget::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first; the model then gets the new size for its next
    // picture.
    ChartWidget::resizeEvent(event);
    model_->setSize(event->size());
}

} // namespace lumaret
