// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-tone curve chart control: a LinediagChartModel drawn by
// paintLinediagChart. The model tells the widget when its picture changed, so
// the setters here and those of model() repaint alike.

#include "app/widgets/ChartWidget.h"
#include "charts/LinediagChartModel.h"
#include "core/DateTime.h"

#include <memory>

namespace lumaret {

class LinediagChartWidget : public ChartWidget {
    Q_OBJECT
public:
    // clock gives the time printed on the chart; the system clock when null.
    // It must outlive the widget.
    explicit LinediagChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);
    // Draws a model that outlives the widget.
    explicit LinediagChartWidget(LinediagChartModel& model, QWidget* parent = nullptr,
                                 const Clock* clock = nullptr);
    ~LinediagChartWidget() override;

    const LinediagChartModel& model() const { return *model_; }
    LinediagChartModel& model() { return *model_; }

    void setValue(int tone, float value) { model_->setValue(tone, value); }
    float value(int tone) const { return model_->value(tone); }
    void setUpBand(int index, int tone) { model_->setUpBand(index, tone); }
    void setDownBand(int index, int tone) { model_->setDownBand(index, tone); }
    void showData(int lastTone) { model_->showData(lastTone); }

    void setGraphType(GraphType t) { model_->setGraphType(t); }
    void setXOffset(int v) { model_->setXOffset(v); }
    void setYOffset(int v) { model_->setYOffset(v); }
    void setYMin(int v) { model_->setYMin(v); }
    void setYMax(int v) { model_->setYMax(v); }
    void setToneIncrement(int v) { model_->setToneIncrement(v); }
    void setFirstTone(int v) { model_->setFirstTone(v); }
    void setLastTone(int v) { model_->setLastTone(v); }
    void setUpColour(Colour c) { model_->setUpColour(c); }
    void setDownColour(Colour c) { model_->setDownColour(c); }
    void setOtherColour(Colour c) { model_->setOtherColour(c); }
    void setLinediagchartColour(Colour c) { model_->setLinediagchartColour(c); }
    void setGraphThickness(int v) { model_->setGraphThickness(v); }
    void setExpanded(bool v) { model_->setExpanded(v); }
    void setDSLAMType(DSLAMType t) { model_->setDSLAMType(t); }
    void setVersionString(const QString& v) { model_->setVersionString(v); }
    void setBrushColour(Colour c) { model_->setBrushColour(c); }
    void setPen(ChartPen pen) { model_->setPen(pen); }
    void setWindowColour(Colour c) { model_->setWindowColour(c); }

    int firstTone() const { return model_->firstTone(); }
    int lastTone() const { return model_->lastTone(); }
    int maxTone() const { return model_->maxTone(); }

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LinediagChartWidget(LinediagChartModel* model, QWidget* parent, const Clock* clock);

    // A chart built on its own owns its model; the window's charts draw
    // the monitor's.
    std::unique_ptr<LinediagChartModel> own_;
    LinediagChartModel* model_;
};

} // namespace lumaret
