// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/LineChartWidget.h"

#include "charts/LineChartPainter.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

namespace lumaret {

LineChartWidget::LineChartWidget(QWidget* parent, const Clock* clock)
    : ChartWidget(parent), own_(std::make_unique<LineChartModel>(clock)), model_(own_.get())
{
    // Until a layout sizes it, the chart keeps the size it is created with;
    // a snapshot of a never-shown chart still gets a readable default size.
    model_->setControlSize(kCreatedSize);
    model_->setRepaintHandler([this] {
        showFollowing();
        update();
    });
}

LineChartWidget::LineChartWidget(LineChartModel& model, QWidget* parent, const Clock* clock)
    : ChartWidget(parent, clock), model_(&model)
{
    model_->setRepaintHandler([this] {
        showFollowing();
        update();
    });
}

LineChartWidget::~LineChartWidget()
{
    model_->setRepaintHandler({});
}

void LineChartWidget::setLiveAction(std::function<void()> live)
{
    if (!live_) {
        live_ = new QToolButton(this);
        live_->setObjectName(objectName() + QStringLiteral("Live"));
        live_->setText(QStringLiteral("Live"));
        live_->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
        live_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        live_->setIconSize(QSize(12, 12));
        live_->setToolTip(QStringLiteral("Follow the newest samples again (End)"));
        live_->setAccessibleName(QStringLiteral("Live"));
        // The chart keeps the keyboard focus for its own keys.
        live_->setFocusPolicy(Qt::NoFocus);
        live_->setCursor(Qt::ArrowCursor);
        live_->hide();
    }
    live_->disconnect(this);
    connect(live_, &QToolButton::clicked, this, [live = std::move(live)] { live(); });
    showFollowing();
}

void LineChartWidget::showFollowing()
{
    if (!live_) {
        return;
    }
    const bool wanted = !model_->following();
    if (live_->isHidden() == wanted) {
        live_->setVisible(wanted);
        if (wanted) {
            placeLiveButton();
            live_->raise();
        }
    }
}

void LineChartWidget::placeLiveButton()
{
    if (!live_) {
        return;
    }
    // The bottom right corner holds only the program's name and version,
    // away from the legend and the plot, so nothing the user reads is hidden;
    // the button covers that text whole rather than leaving a stub of it.
    QFont captionFont = font();
    captionFont.setPointSize(9);
    const int caption = model_->versionString().isEmpty()
                            ? 0
                            : QFontMetrics(captionFont).horizontalAdvance(model_->versionString()) + 16;
    const QSize hint = live_->sizeHint();
    const int w = std::max(hint.width(), caption);
    // No taller than that line of text, so the time labels above stay clear.
    const int h = std::min(hint.height(), QFontMetrics(captionFont).height() + 5);
    live_->setGeometry(width() - w - 4, height() - h - 2, w, h);
}

void LineChartWidget::setMarker(DateTime time, const QString& caption)
{
    marker_ = time;
    markerCaption_ = caption;
    update();
}

void LineChartWidget::clearMarker()
{
    if (marker_) {
        marker_.reset();
        markerCaption_.clear();
        update();
    }
}

std::optional<int> LineChartWidget::markerX() const
{
    if (!marker_) {
        return std::nullopt;
    }
    const DateTime page = model_->hoursPerPage() * kOneHour;
    const double frac = (*marker_ - model_->pageStart()) / page;
    if (!(frac >= 0.0 && frac <= 1.0)) {
        return std::nullopt;
    }
    // The time axis as the painter last laid it out: it starts five pixels
    // right of the left margin and spans the stored width.
    return model_->xOffset() + 5 + qRound(frac * model_->timeWidth());
}

void LineChartWidget::paintChart(Canvas& canvas, QSize size)
{
    paintLineChart(*model_, canvas, size);
}

void LineChartWidget::paintOverlay(QPainter& p)
{
    const auto x = markerX();
    if (!x) {
        return;
    }
    const int bottom = std::max(1, height() - model_->yOffset());
    const QColor ink = palette().color(QPalette::Highlight);
    p.setPen(QPen(ink, 2));
    p.drawLine(*x, 1, *x, bottom - 1);
    if (markerCaption_.isEmpty()) {
        return;
    }
    // The caption sits low in the plot, clear of the legend at the top
    // right, on whichever side of the line has room.
    const QFontMetrics fm = p.fontMetrics();
    QRect box(0, 0, fm.horizontalAdvance(markerCaption_) + 8, fm.height() + 4);
    const int left = *x + 4 + box.width() <= width() - 2 ? *x + 4 : *x - 4 - box.width();
    box.moveTo(std::max(0, left), std::max(0, bottom - box.height() - 4));
    p.setPen(QPen(ink, 1));
    p.setBrush(palette().color(QPalette::ToolTipBase));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(box, Qt::AlignCenter, markerCaption_);
}

void LineChartWidget::resizeEvent(QResizeEvent* event)
{
    model_->setControlSize(event->size());
    placeLiveButton();
    ChartWidget::resizeEvent(event);
}

} // namespace lumaret
