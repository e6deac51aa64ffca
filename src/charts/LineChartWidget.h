#pragma once
// The time-series chart control: owns one model, repaints when the model asks
// and passes its mouse events on to the main window, which scrolls and
// inspects the charts.

#include "charts/ChartWidget.h"
#include "charts/LineChartModel.h"

#include <QPoint>

namespace lumaret {

class LineChartWidget final : public ChartWidget {
    Q_OBJECT
public:
    explicit LineChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);

    LineChartModel& model() { return model_; }
    const LineChartModel& model() const { return model_; }

    static constexpr QSize kCreatedSize{200, 150};

Q_SIGNALS:
    void chartMouseDown(Qt::MouseButton button, QPoint pos);
    void chartMouseMove(QPoint pos);
    void chartMouseUp(Qt::MouseButton button, QPoint pos);
    void chartMouseLeave();

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    LineChartModel model_;
};

} // namespace lumaret
