// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartModel.h"

#include "core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumaret {

namespace {

const SystemClock kSystemClock;

// A page longer than a year is of no use and would only push the tick
// arithmetic towards overflow.
constexpr int kMaxHoursPerPage = 24 * 366;

template <typename T>
bool assign(T& field, const T& value)
{
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

LineChartModel::LineChartModel(const Clock* clock)
    : clock_(clock != nullptr ? clock : &kSystemClock),
      points_(kGrowthStep),
      maxPoints_(kGrowthStep),
      pageStart_(clock_->now())
{
}

const LineChartPoint& LineChartModel::point(int index) const
{
    return points_[static_cast<std::size_t>(std::clamp(index, 0, capacity() - 1))];
}

const LineChartPoint& LineChartModel::maxPoint(int index) const
{
    return maxPoints_[static_cast<std::size_t>(std::clamp(index, 0, maxPointCapacity() - 1))];
}

std::optional<LineChartPoint> LineChartModel::lastPoint() const
{
    if (pointCount_ == 0) {
        return std::nullopt;
    }
    return points_[static_cast<std::size_t>(pointCount_ - 1)];
}

std::optional<LineChartPoint> LineChartModel::lastMaxPoint() const
{
    if (pointCount_ == 0 || pointCount_ > maxPointCapacity()) {
        return std::nullopt;
    }
    const LineChartPoint& p = maxPoints_[static_cast<std::size_t>(pointCount_ - 1)];
    if (!p.present) {
        return std::nullopt;
    }
    return p;
}

std::size_t LineChartModel::memoryBytes() const
{
    return (points_.capacity() + maxPoints_.capacity()) * sizeof(LineChartPoint);
}

bool LineChartModel::applyRangeRules(float up, float down)
{
    // A reading the parser could not make sense of must not drag the Y range
    // to infinity; it is kept in the list but ignored here.
    const bool upOk = std::isfinite(up);
    const bool downOk = std::isfinite(down);
    if (!upOk && !downOk) {
        return false;
    }
    const float hi = !upOk ? down : (!downOk ? up : std::max(up, down));
    const float lo = !upOk ? down : (!downOk ? up : std::min(up, down));

    const bool overClip = hi > clipValue_;
    if (hi > highestValue_) {
        highestValue_ = hi;
    }
    if (hi > maxYValue_) {
        const double grown = static_cast<double>(hi) * 1.05;
        maxYValue_ = static_cast<float>(std::min(grown, static_cast<double>(std::numeric_limits<float>::max())));
    }
    if (lo < minYValue_) {
        minYValue_ = static_cast<float>(nearest(static_cast<double>(lo) - 0.5));
    }
    return overClip;
}

void LineChartModel::grow()
{
    const std::size_t newSize = points_.size() + kGrowthStep;
    // std::vector grows its storage geometrically underneath, so a tick never
    // copies the whole history even though the visible capacity steps by 1000.
    points_.resize(newSize);
    if (chartType_ == ltSpeed) {
        maxPoints_.resize(newSize);
    }
}

bool LineChartModel::addPoint(bool afterGap, DateTime time, float up, float down)
{
    if (pointCount_ > 0) {
        const DateTime previous = points_[static_cast<std::size_t>(pointCount_ - 1)].time;
        if (!(time >= previous)) {
            timesOrdered_ = false;
        }
    } else if (!std::isfinite(time)) {
        timesOrdered_ = false;
    }
    points_[static_cast<std::size_t>(pointCount_)] = LineChartPoint{time, up, down, afterGap, true};
    noteMaxTimeOrder(pointCount_);
    ++pointCount_;

    const bool overClip = applyRangeRules(up, down);

    if (capacity() - pointCount_ < kFreeSlots) {
        grow();
    }

    DateTime start = time - hoursPerPage_ * kOneHour;
    const DateTime first = points_[0].time;
    if (start < first) {
        start = first;
    }
    // A broken time stamp must not carry the page (and every tick label) off
    // to nowhere; the page simply stays where it was.
    if (following_ && std::isfinite(start)) {
        pageStart_ = start;
    }
    requestRepaint();
    return overClip;
}

void LineChartModel::noteMaxTimeOrder(int index)
{
    // The max record of a sample is final once the sample itself is stored,
    // so the order can be checked here once and for all. A sample without
    // one leaves nothing to order.
    if (index >= maxPointCapacity()) {
        return;
    }
    const LineChartPoint& p = maxPoints_[static_cast<std::size_t>(index)];
    if (!p.present) {
        return;
    }
    const bool ordered = lastMaxTime_ ? p.time >= *lastMaxTime_ : std::isfinite(p.time);
    if (!ordered) {
        maxTimesOrdered_ = false;
    }
    lastMaxTime_ = p.time;
}

bool LineChartModel::addMaxPoint(bool afterGap, DateTime time, float maxUp, float maxDown)
{
    // Normally only the speed chart pairs max records with its samples; should
    // another chart be asked, its list is widened rather than written past.
    if (pointCount_ >= maxPointCapacity()) {
        maxPoints_.resize(points_.size());
    }
    maxPoints_[static_cast<std::size_t>(pointCount_)] = LineChartPoint{time, maxUp, maxDown, afterGap, true};
    return applyRangeRules(maxUp, maxDown);
}

void LineChartModel::clearPoints()
{
    pageStart_ = clock_->now();
    // A new recording is watched live.
    following_ = true;
    if (pointCount_ != 0) {
        points_ = std::vector<LineChartPoint>(kGrowthStep);
        maxPoints_ = std::vector<LineChartPoint>(kGrowthStep);
        pointCount_ = 0;
        highestValue_ = 0.0F;
        timesOrdered_ = true;
        maxTimesOrdered_ = true;
        lastMaxTime_.reset();
        requestRepaint();
    }
}

bool LineChartModel::setPageStart(DateTime time)
{
    if (!std::isfinite(time) || time == pageStart_) {
        return false;
    }
    pageStart_ = time;
    requestRepaint();
    return true;
}

void LineChartModel::settleMaxYValue()
{
    if (useClipping_) {
        if (maxYValue_ > clipValue_) {
            maxYValue_ = clipValue_;
        }
        if (highestValue_ > 0.0F && maxYValue_ > highestValue_) {
            maxYValue_ = highestValue_;
        }
    } else if (highestValue_ > maxYValue_) {
        maxYValue_ = highestValue_;
    }
    if (maxYValue_ < 10.0F) {
        maxYValue_ = 10.0F;
    }
}

bool LineChartModel::setXOffset(int value)
{
    if (value < 0 || value >= controlSize_.width() / 2.0) {
        return false;
    }
    xOffset_ = value;
    requestRepaint();
    return true;
}

bool LineChartModel::setYOffset(int value)
{
    if (value < 0 || value >= controlSize_.height() / 2.0) {
        return false;
    }
    yOffset_ = value;
    requestRepaint();
    return true;
}

bool LineChartModel::setUseClipping(bool value)
{
    return repaintIf(assign(useClipping_, value));
}
bool LineChartModel::setLogYScale(bool value)
{
    return repaintIf(assign(logYScale_, value));
}
bool LineChartModel::setShowLegend(bool value)
{
    return repaintIf(assign(showLegend_, value));
}
bool LineChartModel::setShowMaxUp(bool value)
{
    return repaintIf(assign(showMaxUp_, value));
}
bool LineChartModel::setShowMaxDown(bool value)
{
    return repaintIf(assign(showMaxDown_, value));
}
bool LineChartModel::setGraphThickness(int value)
{
    return repaintIf(assign(graphThickness_, value));
}
bool LineChartModel::setUpColour(Colour value)
{
    return repaintIf(assign(upColour_, value));
}
bool LineChartModel::setDownColour(Colour value)
{
    return repaintIf(assign(downColour_, value));
}
bool LineChartModel::setLineChartColour(Colour value)
{
    return repaintIf(assign(lineChartColour_, value));
}
bool LineChartModel::setVersionString(const QString& value)
{
    return repaintIf(assign(versionString_, value));
}

bool LineChartModel::setChartType(LineChartType value)
{
    if (value < ltMargin || value > ltSwap || !assign(chartType_, value)) {
        return false;
    }
    // A chart turned into a speed chart must pair a max record with every
    // sample slot from now on; the samples it already holds have none.
    if (chartType_ == ltSpeed && maxPoints_.size() < points_.size()) {
        maxPoints_.resize(points_.size());
    }
    requestRepaint();
    return true;
}

bool LineChartModel::setHoursPerPage(int value)
{
    // A page of zero hours would divide by zero when times become X
    // positions; settings never offer less than one hour.
    if (value < 1 || value > kMaxHoursPerPage || !assign(hoursPerPage_, value)) {
        return false;
    }
    requestRepaint();
    return true;
}

bool LineChartModel::setMaxYValue(float value)
{
    if (!std::isfinite(value) || !assign(maxYValue_, value)) {
        return false;
    }
    requestRepaint();
    return true;
}

bool LineChartModel::setMinYValue(float value)
{
    if (!std::isfinite(value) || !assign(minYValue_, value)) {
        return false;
    }
    requestRepaint();
    return true;
}

bool LineChartModel::setClipValue(float value)
{
    if (!std::isfinite(value) || !assign(clipValue_, value)) {
        return false;
    }
    if (clipValue_ > maxYValue_) {
        maxYValue_ = clipValue_;
    }
    requestRepaint();
    return true;
}

bool LineChartModel::setGraphColour(Colour value)
{
    if (value == brushColour_) {
        return false;
    }
    brushColour_ = value;
    graphColour_ = value;
    requestRepaint();
    return true;
}

void LineChartModel::setBrushColour(Colour value)
{
    brushColour_ = value;
    requestRepaint();
}

} // namespace lumaret
