// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-tone bar chart control: a BitChartModel drawn by paintBitChart. The
// model tells the widget when its picture changed, so the setters here and
// those of model() repaint alike; the mouse signals are for the main window's
// tone read-out and dragging.

#include "app/widgets/ChartWidget.h"
#include "charts/BitChartModel.h"
#include "core/DateTime.h"

#include <functional>
#include <optional>

#include <memory>

namespace lumaret {

class BitChartWidget : public ChartWidget {
    Q_OBJECT
public:
    // clock is where ShowData takes "now" from; the system clock when null.
    // It must outlive the widget.
    explicit BitChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);
    // Draws a model that outlives the widget.
    explicit BitChartWidget(BitChartModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);
    ~BitChartWidget() override;

    const BitChartModel& model() const { return *model_; }
    BitChartModel& model() { return *model_; }

    void setBits(int tone, int value) { model_->setBits(tone, value); }
    int getBits(int tone) const { return model_->getBits(tone); }
    int getBitswaps(int tone) const { return model_->getBitswaps(tone); }
    void setSnr(int tone, float value) { model_->setSnr(tone, value); }
    float getSnr(int tone) const { return model_->getSnr(tone); }
    void setUpBand(int index, int tone) { model_->setUpBand(index, tone); }
    void setDownBand(int index, int tone) { model_->setDownBand(index, tone); }
    void showData(int lastTone);
    void setStartTime(DateTime time) { model_->setStartTime(time); }

    void setXOffset(int v) { model_->setXOffset(v); }
    void setYOffset(int v) { model_->setYOffset(v); }
    void setYMin(int v) { model_->setYMin(v); }
    void setYMax(int v) { model_->setYMax(v); }
    void setYIncrement(int v) { model_->setYIncrement(v); }
    void setToneIncrement(int v) { model_->setToneIncrement(v); }
    void setFirstTone(int v) { model_->setFirstTone(v); }
    void setUpColour(Colour c) { model_->setUpColour(c); }
    void setDownColour(Colour c) { model_->setDownColour(c); }
    void setOtherColour(Colour c) { model_->setOtherColour(c); }
    void setSnrColour(Colour c) { model_->setSnrColour(c); }
    void setBitchartColour(Colour c) { model_->setBitchartColour(c); }
    void setExpanded(bool v) { model_->setExpanded(v); }
    void setDoBitloading(bool v) { model_->setDoBitloading(v); }
    void setDoSNRpertone(bool v) { model_->setDoSNRpertone(v); }
    void setBitswap(bool v) { model_->setBitswap(v); }
    void setVersionString(const QString& v) { model_->setVersionString(v); }
    void setBrushColour(Colour c) { model_->setBrushColour(c); }
    void setPen(ChartPen pen) { model_->setPen(pen); }
    void setWindowColour(Colour c) { model_->setWindowColour(c); }

    int xOffset() const { return model_->xOffset(); }
    int firstTone() const { return model_->firstTone(); }
    int maxTone() const { return model_->maxTone(); }
    int tonesperpixel() const { return model_->tonesperpixel(); }
    int lastTone() const { return model_->lastTone(); }
    bool expanded() const { return model_->expanded(); }

    // Drags, the wheel and the keys scroll the expanded and bitswap views up
    // to lastToneIndex (the line's highest tone, asked at every step), and
    // only while gate allows.
    void enableScrolling(std::function<int()> lastToneIndex, ScrollGate gate);

    // The tone the read-out describes, marked on screen (never in a
    // snapshot); nullopt takes the mark away.
    void setMarkedTone(std::optional<int> tone);
    std::optional<int> markedTone() const { return markedTone_; }

    // Picture with Expanded swapped for this one drawing only; the on-screen
    // setting is restored afterwards without a repaint.
    bool saveImageAs(const QString& fileName, bool expanded);

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void paintOverlay(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A chart built on its own owns its model; the window's charts draw
    // the monitor's.
    std::unique_ptr<BitChartModel> own_;
    BitChartModel* model_;
    std::optional<int> markedTone_;
};

} // namespace lumaret
