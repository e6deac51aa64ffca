// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-series chart's data and property rules, free of any widget: the
// sample history (kept whole since the last clear), the visible page, the Y
// range that follows the data, and setters that tell the caller whether
// anything changed so the widget repaints only then.
//
// Owned and used by the user-interface thread only.

#include "charts/ChartTypes.h"
#include "core/Colour.h"
#include "core/DateTime.h"

#include <QSize>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace lumaret {

// A chart never laid out keeps this size, so a snapshot of a never-shown
// chart still gets a readable picture.
inline constexpr QSize kLineChartCreatedSize{200, 150};

// The ordinal picks the chart title. A fixed underlying type keeps an
// ordinal read from elsewhere a valid value, so the setter can refuse it.
enum LineChartType : int { ltMargin, ltSpeed, ltCRC, ltFEC, ltSwap };

struct LineChartPoint {
    DateTime time = 0.0;
    float up = 0.0F;
    float down = 0.0F;
    // The segment ending at this sample is drawn dotted (data line) or left
    // out (max attainable line): recording broke off before it.
    bool afterGap = false;
    // Set in every slot a sample or max record was stored in. A max slot left
    // unset belongs to a sample that came without max attainable rates.
    bool present = false;
};

class LineChartModel : public ChartModelNotifier {
public:
    static constexpr int kGrowthStep = 1000;
    static constexpr int kFreeSlots = 50;

    // clock may be null: the system clock is used then. It must outlive the
    // model.
    explicit LineChartModel(const Clock* clock = nullptr);

    // Appends one sample; true when the larger value exceeds ClipValue.
    bool addPoint(bool afterGap, DateTime time, float up, float down);
    // Stores the max attainable rates paired with the sample the next
    // addPoint appends. Only meaningful on an ltSpeed chart.
    bool addMaxPoint(bool afterGap, DateTime time, float maxUp, float maxDown);
    void clearPoints();
    // True when the page start moved (and a repaint was requested).
    bool setPageStart(DateTime time);
    // Following, each new point moves the page so that it ends with the
    // point (the live view). A page the user moved back stays where it is
    // while points arrive, until the view is brought back to now.
    void setFollowing(bool following) { following_ = following; }
    bool following() const { return following_; }

    int pointCount() const { return pointCount_; }
    // Slots allocated in the sample list.
    int capacity() const { return static_cast<int>(points_.size()); }
    int maxPointCapacity() const { return static_cast<int>(maxPoints_.size()); }
    // Index is clamped into the allocated slots, so a stray index reads a
    // zero slot instead of foreign memory.
    const LineChartPoint& point(int index) const;
    const LineChartPoint& maxPoint(int index) const;
    // The newest sample and its max attainable record; empty on an empty
    // chart, and the max record also when the newest sample came without one.
    std::optional<LineChartPoint> lastPoint() const;
    std::optional<LineChartPoint> lastMaxPoint() const;
    // False once a sample arrived earlier than the one before it (clock
    // stepped back): the painter then cannot use a binary search.
    bool timesNonDecreasing() const { return timesOrdered_; }
    // The same for the max attainable records the samples held came with.
    bool maxTimesNonDecreasing() const { return maxTimesOrdered_; }
    // Bytes held by both sample lists.
    std::size_t memoryBytes() const;

    DateTime pageStart() const { return pageStart_; }
    float highestValue() const { return highestValue_; }

    // The size the chart is shown at; the offset setters refuse margins of
    // half of it or more.
    void setControlSize(QSize size) { controlSize_ = size; }
    QSize controlSize() const { return controlSize_; }

    int hoursPerPage() const { return hoursPerPage_; }
    float maxYValue() const { return maxYValue_; }
    float minYValue() const { return minYValue_; }
    float clipValue() const { return clipValue_; }
    bool useClipping() const { return useClipping_; }
    bool logYScale() const { return logYScale_; }
    LineChartType chartType() const { return chartType_; }
    bool showLegend() const { return showLegend_; }
    bool showMaxUp() const { return showMaxUp_; }
    bool showMaxDown() const { return showMaxDown_; }
    int xOffset() const { return xOffset_; }
    int yOffset() const { return yOffset_; }
    int graphThickness() const { return graphThickness_; }
    Colour upColour() const { return upColour_; }
    Colour downColour() const { return downColour_; }
    Colour lineChartColour() const { return lineChartColour_; }
    Colour graphColour() const { return graphColour_; }
    // Fills the plot area; normally equal to graphColour.
    Colour brushColour() const { return brushColour_; }
    const QString& versionString() const { return versionString_; }

    // Each setter returns true when it stored a new value and asked for a
    // repaint.
    bool setXOffset(int value);
    bool setYOffset(int value);
    bool setHoursPerPage(int value);
    bool setMaxYValue(float value);
    bool setMinYValue(float value);
    bool setClipValue(float value);
    bool setUseClipping(bool value);
    bool setLogYScale(bool value);
    bool setChartType(LineChartType value);
    bool setShowLegend(bool value);
    bool setShowMaxUp(bool value);
    bool setShowMaxDown(bool value);
    bool setGraphThickness(int value);
    bool setUpColour(Colour value);
    bool setDownColour(Colour value);
    bool setLineChartColour(Colour value);
    bool setGraphColour(Colour value);
    bool setVersionString(const QString& value);
    // The brush takes the colour and the chart repaints.
    void setBrushColour(Colour value);
    // Changes the brush's colour in place: the picture keeps the old colour
    // until the next sample or page move repaints it.
    void assignBrushColour(Colour value) { brushColour_ = value; }

    // Y range settling done at the start of every drawing; the settled value
    // stays in maxYValue.
    void settleMaxYValue();
    // The drawing recomputes the left margin from the label width.
    void storeDrawnXOffset(int value) { xOffset_ = value; }
    // ... and says how many pixels the page's time spans, so that a drag can
    // move the picture with the pointer.
    void storeDrawnTimeWidth(int pixels) { timeWidth_ = pixels; }
    int timeWidth() const
    {
        return timeWidth_ > 0 ? timeWidth_ : std::max(1, controlSize_.width() - xOffset_ - 20);
    }

private:
    bool applyRangeRules(float up, float down);
    void grow();
    void noteMaxTimeOrder(int index);

    const Clock* clock_;
    std::vector<LineChartPoint> points_;
    std::vector<LineChartPoint> maxPoints_;
    int pointCount_ = 0;
    bool timesOrdered_ = true;
    bool maxTimesOrdered_ = true;
    std::optional<DateTime> lastMaxTime_;
    float highestValue_ = 0.0F;
    DateTime pageStart_ = 0.0;
    bool following_ = true;
    int hoursPerPage_ = 2;
    float maxYValue_ = 10.0F;
    float minYValue_ = 0.0F;
    float clipValue_ = 20.0F;
    bool useClipping_ = false;
    bool logYScale_ = false;
    LineChartType chartType_ = ltMargin;
    bool showLegend_ = true;
    bool showMaxUp_ = true;
    bool showMaxDown_ = true;
    int xOffset_ = 40;
    int timeWidth_ = 0;
    int yOffset_ = 60;
    int graphThickness_ = 1;
    Colour upColour_ = kBlack;
    Colour downColour_ = kBlack;
    Colour lineChartColour_ = kBlack;
    Colour graphColour_ = kWhite;
    Colour brushColour_ = kWhite;
    QString versionString_;
    QSize controlSize_{200, 150};
};

} // namespace lumaret
