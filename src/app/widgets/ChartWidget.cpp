// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ChartWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace lumaret {

ChartWidget::ChartWidget(QWidget* parent, const Clock* clock)
    : QWidget(parent), clock_(clock ? clock : &systemClock_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves matter only while a button is held, and Qt delivers those
    // without tracking; hovering costs nothing.
    setMouseTracking(false);
}

QSize ChartWidget::imageSize() const
{
    if (snapshotSize_.isValid()) {
        return snapshotSize_;
    }
    const QSize s = size();
    return (s.width() < 50 || s.height() < 50 || !testAttribute(Qt::WA_Resized)) && !isVisible()
               ? kDefaultSize
               : s;
}

bool ChartWidget::saveImage(const QString& fileName)
{
    return saveChartPng(
        imageSize(), [this](Canvas& c, QSize s) { paintChart(c, s); }, fileName);
}

void ChartWidget::paintEvent(QPaintEvent*)
{
    // Composed off screen and copied in one go, so lines never flicker in.
    const QImage& image =
        picture_.render(size(), devicePixelRatioF(), [this](Canvas& c, QSize s) { paintChart(c, s); });
    QPainter p(this);
    p.drawImage(0, 0, image);
    paintOverlay(p);
}

void ChartWidget::hideEvent(QHideEvent* event)
{
    // Ten charts on their pages would otherwise hold a full-window picture
    // each, four times that on a 200 % screen, while one or two are seen.
    picture_.release();
    endDrag();
    QWidget::hideEvent(event);
}

void ChartWidget::setScrolling(ScrollRules rules, StepHandler step, JumpHandler jump, ScrollGate gate)
{
    rules_ = rules;
    step_ = std::move(step);
    jump_ = std::move(jump);
    gate_ = std::move(gate);
    drag_ = DragTracker(rules.followRefused);
    setFocusPolicy(step_ ? Qt::StrongFocus : Qt::NoFocus);
    showScrollCursor();
}

void ChartWidget::showScrollCursor()
{
    if (drag_.active()) {
        setCursor(Qt::ClosedHandCursor);
    } else if (scrollAllowed()) {
        setCursor(Qt::OpenHandCursor);
    } else {
        unsetCursor();
    }
}

void ChartWidget::endDrag()
{
    if (drag_.active()) {
        drag_.end();
        // A drag was allowed a moment ago; the gate is not asked again here,
        // as this also runs while the window is being taken down.
        setCursor(Qt::OpenHandCursor);
    }
}

void ChartWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    const bool drags = rules_.anyButtonButRight ? button != Qt::RightButton : button == Qt::LeftButton;
    if (drags && scrollAllowed()) {
        drag_.begin(p.x());
        showScrollCursor();
    }
    Q_EMIT mouseDown(button, p.x(), p.y());
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (pan_ && drag_.active()) {
        if (const int dx = p.x() - drag_.dragX(); dx != 0) {
            pan_(dx);
            // The picture follows the pointer, not the other way round: a
            // move refused at an end is not owed back.
            drag_.moved(p.x(), true);
        }
        return;
    }
    if (const int direction = drag_.direction(p.x()); direction != 0 && step_) {
        drag_.moved(p.x(), step_(direction));
    }
}

void ChartWidget::mouseReleaseEvent(QMouseEvent*)
{
    endDrag();
}

void ChartWidget::leaveEvent(QEvent* event)
{
    endDrag();
    QWidget::leaveEvent(event);
}

void ChartWidget::enterEvent(QEnterEvent* event)
{
    // The chart may have become scrollable (its first data) since the cursor
    // was last chosen.
    showScrollCursor();
    QWidget::enterEvent(event);
}

void ChartWidget::wheelEvent(QWheelEvent* event)
{
    if (!scrollAllowed()) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    if (zoom_ && (event->modifiers() & Qt::ControlModifier)) {
        // Wheel up (away from the user) zooms in, as in most programs.
        zoomRest_ += angle.y() != 0 ? angle.y() : angle.x();
        constexpr int kNotch = 120;
        while (zoomRest_ >= kNotch || zoomRest_ <= -kNotch) {
            const int direction = zoomRest_ > 0 ? 1 : -1;
            zoomRest_ -= direction * kNotch;
            zoom_(direction, qRound(event->position().x()));
        }
        event->accept();
        return;
    }
    // Wheel up or left goes back, as a drag to the right does.
    wheelRest_ += angle.y() != 0 ? angle.y() : angle.x();
    constexpr int kNotch = 120;
    while (wheelRest_ >= kNotch || wheelRest_ <= -kNotch) {
        const int direction = wheelRest_ > 0 ? 1 : -1;
        wheelRest_ -= direction * kNotch;
        if (!step_(direction)) {
            // At the bound: travel beyond it must not be saved up for later.
            wheelRest_ = 0;
        }
    }
    event->accept();
}

void ChartWidget::keyPressEvent(QKeyEvent* event)
{
    if (zoom_ && scrollAllowed()) {
        // "+" needs Shift on many layouts and Ctrl+"+" is the usual zoom
        // elsewhere; "=" shares the "+" key where Shift is not held.
        const Qt::KeyboardModifiers extra =
            event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::ControlModifier);
        const int key = event->key();
        if (extra == Qt::NoModifier && (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)) {
            zoom_(key == Qt::Key_Minus ? -1 : 1, std::nullopt);
            event->accept();
            return;
        }
    }
    if (!scrollAllowed() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        step_(1);
        break;
    case Qt::Key_Right:
        step_(-1);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (jump_) {
            jump_(event->key() == Qt::Key_Home);
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!page_) {
            QWidget::keyPressEvent(event);
            return;
        }
        page_(event->key() == Qt::Key_PageUp ? 1 : -1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace lumaret
