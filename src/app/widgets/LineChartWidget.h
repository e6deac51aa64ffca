// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-series chart control: owns one model, repaints when the model asks
// and passes its mouse events on to the main window, which scrolls and
// inspects the charts.

#include "app/widgets/ChartWidget.h"
#include "charts/LineChartModel.h"

#include <memory>

namespace lumaret {

class LineChartWidget final : public ChartWidget {
    Q_OBJECT
public:
    explicit LineChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);
    // Draws a model that outlives the widget.
    explicit LineChartWidget(LineChartModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);
    ~LineChartWidget() override;

    LineChartModel& model() { return *model_; }
    const LineChartModel& model() const { return *model_; }

    static constexpr QSize kCreatedSize = kLineChartCreatedSize;

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A chart built on its own owns its model; the window's charts draw
    // the monitor's.
    std::unique_ptr<LineChartModel> own_;
    LineChartModel* model_;
};

} // namespace lumaret
