// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-series chart control: owns one model, repaints when the model asks
// and passes its mouse events on to the main window, which scrolls and
// inspects the charts.

#include "charts/ChartWidget.h"
#include "charts/LineChartModel.h"

namespace lumaret {

class LineChartWidget final : public ChartWidget {
    Q_OBJECT
public:
    explicit LineChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);

    LineChartModel& model() { return model_; }
    const LineChartModel& model() const { return model_; }

    static constexpr QSize kCreatedSize{200, 150};

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LineChartModel model_;
};

} // namespace lumaret
