// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/BitChartWidget.h"

#include "charts/BitChartPainter.h"

#include <QPainter>
#include <QResizeEvent>

namespace lumaret {

BitChartWidget::BitChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), own_(std::make_unique<BitChartModel>(this->clock().now())),
      model_(own_.get())
{
    model_->setRepaintHandler([this] { update(); });
}

BitChartWidget::BitChartWidget(BitChartModel& model, QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), model_(&model)
{
    model_->setRepaintHandler([this] { update(); });
}

BitChartWidget::~BitChartWidget()
{
    model_->setRepaintHandler({});
}

void BitChartWidget::enableScrolling(std::function<int()> lastToneIndex, ScrollGate gate)
{
    setScrolling(
        {}, [this, lastToneIndex](int direction) { return model_->scrollStep(direction, lastToneIndex()); },
        [this, lastToneIndex](bool toStart) {
            toStart ? model_->setFirstTone(0) : model_->scrollToEnd(lastToneIndex());
        },
        std::move(gate));
}

void BitChartWidget::showData(int lastTone)
{
    model_->showData(lastTone, clock().now());
}

bool BitChartWidget::saveImageAs(const QString& fileName, bool expanded)
{
    // The snapshot borrows the view and gives it back; the screen never
    // changes, so it must not repaint (the view values of the snapshot stay
    // until the next paint).
    const auto hold = model_->holdRepaints();
    const bool shown = model_->expanded();
    model_->setExpanded(expanded);
    const bool ok = saveImage(fileName);
    model_->setExpanded(shown);
    return ok;
}

void BitChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintBitChart(canvas, size, *model_);
}

void BitChartWidget::resizeEvent(QResizeEvent* event)
{
    ChartWidget::resizeEvent(event);
    model_->setSize(event->size());
}

void BitChartWidget::setMarkedTone(std::optional<int> tone)
{
    if (markedTone_ != tone) {
        markedTone_ = tone;
        update();
    }
}

void BitChartWidget::paintOverlay(QPainter& p)
{
    if (!markedTone_) {
        return;
    }
    const int x = model_->xOfTone(*markedTone_, model_->expanded());
    // A tone scrolled out of the view keeps its read-out but has no place.
    if (x < model_->xOffset() || x >= width()) {
        return;
    }
    // Dashed, so the bar under it still shows its height.
    p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    p.drawLine(x, 0, x, height() - model_->yOffset());
}

} // namespace lumaret
