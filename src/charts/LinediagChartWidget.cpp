// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LinediagChartWidget.h"

#include "charts/LinediagChartPainter.h"

#include <QResizeEvent>

namespace lumaret {

LinediagChartWidget::LinediagChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock)
{
    model_.setRepaintHandler([this] { update(); });
    // A curve can be scrolled at any time; every move becomes the new
    // reference, so turning the drag round answers at once.
    setScrolling(
        {false, true}, [this](int direction) { return model_.scrollStep(direction); },
        [this](bool toStart) { toStart ? model_.setFirstTone(0) : model_.scrollToEnd(); });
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
