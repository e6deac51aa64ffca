/*
 * Keeps a BitChartModel in step with the widget: new data and resizes go into the model and
 * schedule a repaint, and each paint hands the model to paintBitChart, which writes the view
 * values back into it.
 */
#include "charts/BitChartWidget.h"

#include "charts/BitChartPainter.h"

#include <QResizeEvent>

namespace lumaret {

BitChartWidget::BitChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), model_(this->clock().now())
{
    setMouseTracking(true);
}

void BitChartWidget::showData(int lastTone)
{
    model_.showData(lastTone, clock().now());
    update();
}

bool BitChartWidget::saveImageAs(const QString& fileName, bool expanded)
{
    // The screen's mode is saved and restored around the save, so the image may use either view
    // without changing the displayed one.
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





} // namespace lumaret
