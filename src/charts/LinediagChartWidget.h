/*
 * A Qt widget that owns one LinediagChartModel and forwards its setters and getters to it. Most
 * styling setters pass the model's result to repaintIf. The constructor also gives the model a
 * repaint handler that calls update(), so changes made straight on the model can schedule a paint
 * too. paintChart hands the canvas, size, model and the clock's current time to
 * paintLinediagChart. resizeEvent lets the base class run first and then gives the new size to the
 * model.
 */
#pragma once
// The per-tone curve chart control: a LinediagChartModel drawn by
// paintLinediagChart, repainting only when the model reports a change.

#include "charts/ChartWidget.h"
#include "charts/LinediagChartModel.h"
#include "core/DateTime.h"

namespace lumaret {

class LinediagChartWidget : public ChartWidget {
    Q_OBJECT
public:
    // clock gives the time printed on the chart; the system clock when null.
    // It must outlive the widget.
    explicit LinediagChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);

    // The mutable overload lets callers change the model without going through repaintIf; the
    // screen then follows only through the model's own repaint handler.
    const LinediagChartModel& model() const { return model_; }
    LinediagChartModel& model() { return model_; }

    void setValue(int tone, float value) { model_.setValue(tone, value); }
    float value(int tone) const { return model_.value(tone); }
    void setUpBand(int index, int tone) { model_.setUpBand(index, tone); }
    void setDownBand(int index, int tone) { model_.setDownBand(index, tone); }
    void showData(int lastTone);

    // The bool each model setter returns goes to repaintIf, which decides whether this widget
    // repaints.
    void setGraphType(GraphType t) { repaintIf(model_.setGraphType(t)); }
    void setXOffset(int v) { repaintIf(model_.setXOffset(v)); }
    void setYOffset(int v) { repaintIf(model_.setYOffset(v)); }
    void setYMin(int v) { repaintIf(model_.setYMin(v)); }
    void setYMax(int v) { repaintIf(model_.setYMax(v)); }
    void setToneIncrement(int v) { repaintIf(model_.setToneIncrement(v)); }
    void setFirstTone(int v) { repaintIf(model_.setFirstTone(v)); }
    void setLastTone(int v) { repaintIf(model_.setLastTone(v)); }
    void setUpColour(Colour c) { repaintIf(model_.setUpColour(c)); }
    void setDownColour(Colour c) { repaintIf(model_.setDownColour(c)); }
    void setOtherColour(Colour c) { repaintIf(model_.setOtherColour(c)); }
    void setLinediagchartColour(Colour c) { repaintIf(model_.setLinediagchartColour(c)); }
    void setGraphThickness(int v) { repaintIf(model_.setGraphThickness(v)); }
    void setExpanded(bool v) { repaintIf(model_.setExpanded(v)); }
    void setDSLAMType(DSLAMType t) { repaintIf(model_.setDSLAMType(t)); }
    void setVersionString(const QString& v) { repaintIf(model_.setVersionString(v)); }
    void setBrushColour(Colour c) { repaintIf(model_.setBrushColour(c)); }
    void setPen(ChartPen pen) { model_.setPen(pen); }
    void setWindowColour(Colour c) { repaintIf(model_.setWindowColour(c)); }

    // maxTone follows the last paint: paintLinediagChart hands the last tone labelled on the axis
    // to the model's setView.
    int firstTone() const { return model_.firstTone(); }
    int lastTone() const { return model_.lastTone(); }
    int maxTone() const { return model_.maxTone(); }


protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LinediagChartModel model_;
};

} // namespace lumaret
