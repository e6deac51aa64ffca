#pragma once
// The thin widget every chart uses: the screen paint and saveImage call the
// same paint routine through a Canvas, so the picture on screen and the PNG
// written for a snapshot cannot differ.

#include "charts/Canvas.h"
#include "charts/ChartImage.h"
#include "core/DateTime.h"

#include <QSize>
#include <QWidget>

namespace lumaret {

class ChartWidget : public QWidget {
    Q_OBJECT
public:
    // clock gives "now" for what a chart stamps or prints; the system clock
    // when null. It must outlive the widget.
    explicit ChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);

    // Snapshot of the chart at its current size (a default size when it has
    // never been laid out, so an unseen chart still renders).
    bool saveImage(const QString& fileName);
    QSize imageSize() const;

    static constexpr QSize kDefaultSize{728, 336};

Q_SIGNALS:
    // Mouse events for the main window, which scrolls and inspects charts.
    void mouseDown(Qt::MouseButton button, int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(Qt::MouseButton button, int x, int y);
    void mouseLeave();

protected:
    const Clock& clock() const { return *clock_; }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Draws the whole chart at the given size.
    virtual void paintChart(Canvas& canvas, QSize size) = 0;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SystemClock systemClock_;
    const Clock* clock_;
    ChartPicture picture_;
};

} // namespace lumaret
