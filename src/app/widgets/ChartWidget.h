// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The thin widget every chart uses: the screen paint and saveImage call the
// same paint routine through a Canvas, so the picture on screen and the PNG
// written for a snapshot cannot differ. It also turns drags, the mouse wheel
// and the arrow, Home and End keys into scroll steps (Ctrl+wheel and +/- into
// zoom steps); what a step does to the
// view is the business of whoever sets the handlers.

#include "charts/Canvas.h"
#include "charts/ChartImage.h"
#include "charts/ChartScroll.h"
#include "core/DateTime.h"

#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace lumaret {

class ChartWidget : public QWidget {
    Q_OBJECT
public:
    // clock gives "now" for what a chart stamps or prints; the system clock
    // when null. It must outlive the widget.
    explicit ChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);

    // Snapshot of the chart at its current size (a default size when it has
    // never been laid out, so an unseen chart still renders), or at the
    // snapshot size when one is set.
    bool saveImage(const QString& fileName);
    QSize imageSize() const;

    static constexpr QSize kDefaultSize = kChartSnapshotSize;

    // Every snapshot at this size whatever the widget's own (a page never
    // shown keeps an old layout's size, or none). An invalid size goes back
    // to the widget's.
    void setSnapshotSize(QSize size) { snapshotSize_ = size; }

    // One step of the view (+1 towards the start, -1 towards the end);
    // true when the view moved.
    using StepHandler = std::function<bool(int direction)>;
    // Home (true) or End (false).
    using JumpHandler = std::function<void(bool toStart)>;
    // Whether the view may be scrolled at the moment.
    using ScrollGate = std::function<bool()>;
    struct ScrollRules {
        // The time charts drag with any button but the right one, which
        // opens a read-out; the per-tone charts with the left one only.
        bool anyButtonButRight = false;
        // See DragTracker.
        bool followRefused = false;
    };
    void setScrolling(ScrollRules rules, StepHandler step, JumpHandler jump, ScrollGate gate = {});
    // A drag that moves the picture with the pointer: the handler gets how
    // far the pointer went since the last move, in pixels (to the right
    // positive). It replaces the drag's steps; the wheel and keys still step.
    using PanHandler = std::function<void(int dx)>;
    void setPanning(PanHandler pan) { pan_ = std::move(pan); }
    // Page Up (+1, towards the start) and Page Down (-1): a whole page.
    using PageHandler = std::function<void(int direction)>;
    void setPaging(PageHandler page) { page_ = std::move(page); }
    // Ctrl+wheel and the + and - keys: +1 shows less time (zooms in), -1
    // more. The wheel passes the pointer's x, the keys pass nothing (the
    // page centre is meant).
    using ZoomHandler = std::function<void(int direction, std::optional<int> x)>;
    void setZooming(ZoomHandler zoom) { zoom_ = std::move(zoom); }
    bool dragging() const { return drag_.active(); }

Q_SIGNALS:
    // Every button press, for the read-outs the main window offers (a drag
    // it starts is handled here).
    void mouseDown(Qt::MouseButton button, int x, int y);

protected:
    const Clock& clock() const { return *clock_; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Draws the whole chart at the given size.
    virtual void paintChart(Canvas& canvas, QSize size) = 0;
    void paintEvent(QPaintEvent* event) override;
    // What only the screen shows, drawn over the finished picture in widget
    // coordinates; a snapshot leaves it out.
    virtual void paintOverlay(QPainter&) {}
    void hideEvent(QHideEvent* event) override;

private:
    bool scrollAllowed() const { return step_ && (!gate_ || gate_()); }
    void endDrag();
    void showScrollCursor();

    SystemClock systemClock_;
    const Clock* clock_;
    ChartPicture picture_;
    QSize snapshotSize_;
    ScrollRules rules_;
    StepHandler step_;
    PanHandler pan_;
    PageHandler page_;
    ZoomHandler zoom_;
    JumpHandler jump_;
    ScrollGate gate_;
    DragTracker drag_;
    // Wheel travel not yet worth a whole step (touchpads send small deltas).
    int wheelRest_ = 0;
    // The same for Ctrl+wheel, kept apart so a scroll never turns into a zoom.
    int zoomRest_ = 0;
};

} // namespace lumaret
