// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ToneHistoryChart.h"

#include "charts/ToneHistoryPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace lumaret {

// Turns mouse, wheel and key input into ToneHistoryModel calls, and paints the model with a ringed
// mark on the cell last read. The model asks for repaints through a handler set here; the
// destructor clears it, so the model never updates a destroyed widget. A left press starts a drag
// that pans by each vertical move until release or leave. A right press marks the cell and emits
// cellRead. The mark is kept as a moment and a tone, so paintEvent finds it again after the page
// scrolls or zooms.
ToneHistoryChart::ToneHistoryChart(QWidget* parent) : QWidget(parent)
{
    // Opaque painting lets Qt skip erasing the background, so paintToneHistory is relied on to
    // cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    model_.setWindowColour(systemWindowColour());
    model_.setRepaintHandler([this] { update(); });
}

ToneHistoryChart::~ToneHistoryChart()
{
    model_.setRepaintHandler({});
}

bool ToneHistoryChart::saveImage(const QString& fileName, QSize size)
{
    // The screen's layout is noted in the model for the mouse; the snapshot's
    // own size must not leave its layout there.
    const QRect shown = model_.plotRect();
    const bool ok = saveToneHistoryPng(size.isValid() ? size : this->size(), model_, fileName);
    model_.setPlotRect(shown);
    return ok;
}

void ToneHistoryChart::setMarkedCell(std::optional<QPoint> at)
{
    std::optional<std::pair<DateTime, int>> next;
    if (at) {
        if (const auto cell = model_.cellAt(at->x(), at->y())) {
            const QRect plot = model_.plotRect();
            // The +0.5 takes the middle of the pixel row. Dividing by the plot height (at least 1,
            // so an empty plot cannot divide by zero) gives the fraction of the page from its top.
            // For example, 100 pixels down a 400-pixel plot gives about 0.25, so the moment is
            // pageEnd minus a quarter of pageDays.
            const double fromTop = (at->y() - plot.top() + 0.5) / std::max(1, plot.height());
            next = std::pair(model_.pageEnd() - fromTop * model_.pageDays(), cell->tone);
        }
    }
    // A nullopt, or a point off the pictures, clears the mark; a repaint happens only when the
    // mark really changed.
    if (next != marked_) {
        marked_ = next;
        update();
    }
}

void ToneHistoryChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintToneHistory(p, size(), model_);
    if (!marked_) {
        return;
    }
    const QRect plot = model_.plotRect();
    const ToneViewGrid g = model_.grid(plot.size());
    const double y = g.yOf(marked_->first);
    // A mark whose moment has scrolled above or below the page is simply not drawn.
    if (y < 0 || y >= plot.height()) {
        return;
    }
    // The cell's column, whatever its width; ringed twice so it shows on
    // light and dark cells alike.
    int column = 0;
    // Stops at the first column whose endTone lies above the marked tone, or at the last column
    // for any tone beyond.
    while (column + 1 < g.width && g.endTone(column) <= marked_->second) {
        ++column;
    }
    const QPoint centre(plot.left() + column, plot.top() + static_cast<int>(y));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    // Squares of 11 and 9 pixels are centred on the cell, white outside and black inside.
    p.drawRect(QRect(centre - QPoint(5, 5), QSize(11, 11)));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRect(centre - QPoint(4, 4), QSize(9, 9)));
}

void ToneHistoryChart::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const auto cell = model_.cellAt(at.x(), at.y());
        setMarkedCell(cell ? std::optional(at) : std::nullopt);
        Q_EMIT cellRead(cell);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Storing the press height starts a drag; mouseMoveEvent ignores moves while dragY_ is
        // empty.
        dragY_ = at.y();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ToneHistoryChart::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragY_) {
        return;
    }
    const int y = event->position().toPoint().y();
    if (y != *dragY_) {
        // The picture follows the pointer; a move refused at an end is not
        // owed back.
        model_.pan(y - *dragY_);
        dragY_ = y;
    }
}

void ToneHistoryChart::mouseReleaseEvent(QMouseEvent*)
{
    endDrag();
}

void ToneHistoryChart::leaveEvent(QEvent* event)
{
    // Leaving the widget also ends the drag and restores the open hand.
    endDrag();
    QWidget::leaveEvent(event);
}

void ToneHistoryChart::endDrag()
{
    if (dragY_) {
        dragY_.reset();
        setCursor(Qt::OpenHandCursor);
    }
}

void ToneHistoryChart::wheelEvent(QWheelEvent* event)
{
    constexpr int kNotch = 120;
    const QPoint angle = event->angleDelta();
    // Wheels or touchpads that report only horizontal travel still scroll and zoom.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers() & Qt::ControlModifier) {
        // Wheel up (away from the user) zooms in, as in most programs.
        zoomRest_ += delta;
        // One step is taken per 120 units, the standard notch, and the rest carries over. For
        // example, deltas of 50, 50 and 50 give one step on the third and leave 30.
        while (zoomRest_ >= kNotch || zoomRest_ <= -kNotch) {
            const int direction = zoomRest_ > 0 ? 1 : -1;
            zoomRest_ -= direction * kNotch;
            model_.zoom(direction, qRound(event->position().y()));
        }
    } else {
        // Wheel up shows what lies above: newer pictures.
        wheelRest_ += delta;
        while (wheelRest_ >= kNotch || wheelRest_ <= -kNotch) {
            const int direction = wheelRest_ > 0 ? 1 : -1;
            wheelRest_ -= direction * kNotch;
            // Wheel up gives a positive delta and direction 1, hence scrollStep(-1), the same as
            // the Up key.
            if (!model_.scrollStep(-direction)) {
                // At the bound: travel beyond it is not saved up for later.
                wheelRest_ = 0;
            }
        }
    }
    event->accept();
}

void ToneHistoryChart::keyPressEvent(QKeyEvent* event)
{
    // Shift, Ctrl and keypad are ignored so that Shift+= and keypad keys work. Alt or Meta sends
    // the key on to the parent.
    const Qt::KeyboardModifiers extra =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::ControlModifier);
    if (extra != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        model_.scrollStep(-1);
        break;
    case Qt::Key_Down:
        model_.scrollStep(1);
        break;
    case Qt::Key_PageUp:
        model_.pageStep(-1);
        break;
    case Qt::Key_PageDown:
        model_.pageStep(1);
        break;
    case Qt::Key_Home:
        model_.jump(true);
        break;
    case Qt::Key_End:
        model_.jump(false);
        break;
    // "+" needs Shift on many layouts; "=" shares its key.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        model_.zoom(1, std::nullopt);
        break;
    case Qt::Key_Minus:
        model_.zoom(-1, std::nullopt);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace lumaret
