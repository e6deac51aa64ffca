// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LinediagChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumaret {

// Holds the per-tone curve chart's values and drawing rules: each graph type's default Y range and
// title, which tones count as valid, which colour each tone's segment gets, and how far the view
// can scroll at the current plot width. setValue stores values one by one, clamping the tone into
// the array, and showData then commits the set and asks for one repaint. Setters return true only
// when the stored value changed, and only then request a repaint; setGraphType also resets yMin
// and yMax to that type's range.
GraphRange graphRange(GraphType t)
{
    switch (t) {
    case GraphType::gtQLN:
        return {-180, -80};
    case GraphType::gtHLog:
        return {-200, 0};
    case GraphType::gtSNR:
        return {0, 60};
    case GraphType::gtBitswap:
        break;
    }
    // gtBitswap falls through to here, as does any value outside the enum, and gets 0 to 10.
    return {0, 10};
}

QString graphTitle(GraphType t)
{
    switch (t) {
    case GraphType::gtQLN:
        return QStringLiteral("QLN (dBm/Hz)");
    case GraphType::gtHLog:
        return QStringLiteral("HLog (dB)");
    case GraphType::gtSNR:
        return QStringLiteral("SNR per tone (dB)");
    case GraphType::gtBitswap:
        break;
    }
    return QStringLiteral("Bitswaps");
}

void LinediagChartModel::setValue(int tone, float value)
{
    values_[static_cast<std::size_t>(clampTone(tone))] = value;
}

void LinediagChartModel::showData(int lastTone)
{
    lastTone_ = clampTone(lastTone);
    hasData_ = true;
    requestRepaint();
}

bool LinediagChartModel::isValid(float v) const
{
    // Non-finite values come only from a garbled reply; they break the curve
    // like the modem's own "no measurement" markers do.
    if (!std::isfinite(v)) {
        return false;
    }
    switch (graphType_) {
    case GraphType::gtHLog:
        return v > -96.0f;
    case GraphType::gtQLN:
        return v > -160.0f;
    case GraphType::gtSNR:
    case GraphType::gtBitswap:
        break;
    }
    return true;
}

Colour LinediagChartModel::bandColour(int tone) const
{
    // A last tone below 512 is read as ADSL's fixed plan; otherwise the band table decides, and a
    // tone in neither band gets the third colour.
    if (lastTone_ < 512) {
        // ADSL band plans are fixed: upstream below tone 32.
        return tone <= 31 ? upColour_ : downColour_;
    }
    if (bands_.inUp(tone)) {
        return upColour_;
    }
    return bands_.inDown(tone) ? downColour_ : otherColour_;
}

Colour LinediagChartModel::segmentColour(int tone) const
{
    if (dslamType_ == DSLAMType::dslHuawei &&
        (graphType_ == GraphType::gtQLN || graphType_ == GraphType::gtHLog)) {
        return downColour_;
    }
    return bandColour(tone);
}

int LinediagChartModel::tonesPerDivision() const
{
    if (lastTone_ < 512) {
        return expanded_ ? 20 : 50;
    }
    return expanded_ ? 50 : 250;
}

int LinediagChartModel::visibleTones() const
{
    // Each 50 pixels right of the offset holds one division; e.g. width 400, offset 50 and 250
    // tones per division give 350 * 250 / 50 = 1750 tones.
    return std::max(0, size_.width() - xOffset_) * tonesPerDivision() / 50;
}

bool LinediagChartModel::scrollStep(int direction)
{
    // The axis only ever labels tones below the last one, so the labels
    // cannot tell when the end is reached; the plot's width can.
    constexpr int kStep = 5;
    if (direction > 0 && firstTone_ > 0) {
        return setFirstTone(std::max(0, firstTone_ - kStep));
    }
    // Moving towards the end stops once firstTone plus the visible tones reaches lastTone;
    // setFirstTone clamps the result into the tone range.
    if (direction < 0 && firstTone_ + visibleTones() < lastTone_) {
        return setFirstTone(firstTone_ + kStep);
    }
    return false;
}

bool LinediagChartModel::scrollToEnd()
{
    // When the whole range fits, the view starts at tone 0 rather than at a negative tone.
    return setFirstTone(std::max(0, lastTone_ - visibleTones()));
}

bool LinediagChartModel::setSize(QSize size)
{
    return repaintIf(store(size_, size));
}

bool LinediagChartModel::setGraphType(GraphType t)
{
    if (!store(graphType_, t)) {
        return false;
    }
    const GraphRange r = graphRange(t);
    yMin_ = r.yMin;
    yMax_ = r.yMax;
    requestRepaint();
    return true;
}

bool LinediagChartModel::setXOffset(int v)
{
    // The offset must stay under half the width. Doubling in 64 bits keeps a large v from
    // overflowing, and a rejected value leaves the offset unchanged.
    if (2 * static_cast<std::int64_t>(v) >= size_.width()) {
        return false;
    }
    return repaintIf(store(xOffset_, v));
}

bool LinediagChartModel::setYOffset(int v)
{
    if (2 * static_cast<std::int64_t>(v) >= size_.height()) {
        return false;
    }
    return repaintIf(store(yOffset_, v));
}

bool LinediagChartModel::setYMin(int v)
{
    // The bound is checked before store, so a value that would make yMin reach yMax is never
    // stored.
    return repaintIf(v < yMax_ && store(yMin_, v));
}

bool LinediagChartModel::setYMax(int v)
{
    return repaintIf(v > yMin_ && store(yMax_, v));
}

bool LinediagChartModel::setBrushColour(Colour c)
{
    return repaintIf(store(brushColour_, c));
}

bool LinediagChartModel::setPen(ChartPen pen)
{
    // The pen is always replaced, but the call returns false and asks for no repaint.
    pen_ = pen;
    return false;
}

void LinediagChartModel::setView(int yIncrement, int maxTone)
{
    // Only stored, with no repaint request, since the drawing itself supplies these values.
    yIncrement_ = yIncrement;
    maxTone_ = maxTone;
}

} // namespace lumaret
