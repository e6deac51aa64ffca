// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/BitChartModel.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lumaret {

// Holds the per-tone values and view settings of the bar chart and derives its axes from them.
// When a value exceeds the bits axis, setBits raises the axis top by a rounded step and widens the
// left margin to fit the new top label. setSize and setFirstTone recompute maxTone from the width
// left after that margin. Setters pass through store and repaintIf, so a repaint is asked for only
// when something drawn changed; brush and pen are stored silently, and setView records what the
// painter computed.
BitChartModel::BitChartModel(DateTime created) : measure_(&BitChartModel::defaultMeasure), dataTime_(created)
{
}

int BitChartModel::defaultMeasure(const QString& text)
{
    // Without a QGuiApplication no font metrics exist, so the width falls back to 6 pixels per
    // character: "100" measures 18.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return 6 * static_cast<int>(text.size());
    }
    QFont font;
    font.setPointSize(8);
    return QFontMetrics(font).horizontalAdvance(text);
}

void BitChartModel::setTextMeasure(TextMeasure measure)
{
    // An empty function would throw bad_function_call when called, so it is replaced by the
    // default measure.
    measure_ = measure ? std::move(measure) : TextMeasure(&BitChartModel::defaultMeasure);
}

void BitChartModel::setBits(int tone, int value)
{
    // The value is stored before the check, so a value within the axis is kept too.
    values_[static_cast<std::size_t>(clampTone(tone))] = value;
    if (value <= yMax_) {
        return;
    }
    // Swap counts on the bitswap chart grow without bound over a long
    // recording; the next step is computed wide and capped so it cannot wrap.
    const std::int64_t v = value;
    std::int64_t next;
    // The next top is the next multiple of 20 up to 200, of 100 up to 2000, of 1000 up to 20000,
    // then of 10000. For example, 37 gives 40, 250 gives 300 and 20001 gives 30000. A value
    // already on a multiple goes a step above it, so 40 gives 60.
    if (v <= 200) {
        next = v / 20 * 20 + 20;
    } else if (v <= 2000) {
        next = v / 100 * 100 + 100;
    } else if (v > 20000) {
        next = v / 10000 * 10000 + 10000;
    } else {
        next = v / 1000 * 1000 + 1000;
    }
    const std::int64_t cap = std::numeric_limits<int>::max();
    yMax_ = static_cast<int>(next > cap ? cap : next);
    // Ten gridlines follow. The margin is the top label's width plus 30; for 300 under the
    // fallback measure that is 18 + 30 = 48.
    yIncrement_ = yMax_ / 10;
    xOffset_ = measure_(QString::number(yMax_)) + 30;
}

void BitChartModel::setSnr(int tone, float value)
{
    // A garbled reply must not put NaN or infinity into pixel arithmetic.
    snr_[static_cast<std::size_t>(clampTone(tone))] = std::isfinite(value) ? value : 0.0f;
}

Colour BitChartModel::bandColour(int tone) const
{
    if (bands_.inUp(tone)) {
        return upColour_;
    }
    if (bands_.inDown(tone)) {
        return downColour_;
    }
    return otherColour_;
}

void BitChartModel::showData(int lastTone, DateTime now)
{
    lastTone_ = clampTone(lastTone);
    dataTime_ = now;
    requestRepaint();
}

bool BitChartModel::setStartTime(DateTime time)
{
    return repaintIf(store(startTime_, time));
}

int BitChartModel::tonesInView() const
{
    // Bitswap tones take one pixel and others three. A width of 200 less a margin of 40 gives 160
    // tones on the bitswap chart, or 53 otherwise.
    const int fit = size_.width() - xOffset_;
    return bitswap_ ? fit : fit / 3;
}

void BitChartModel::updateMaxTone()
{
    maxTone_ = firstTone_ + tonesInView();
}

bool BitChartModel::setSize(QSize size)
{
    const bool changed = store(size_, size);
    // maxTone is recomputed even for an unchanged size, which picks up a margin moved by setBits
    // or setXOffset in the meantime.
    updateMaxTone();
    return repaintIf(changed);
}

bool BitChartModel::setXOffset(int v)
{
    // The margin must stay below half the width (the height for yOffset), worked in 64 bits so 2 x
    // v cannot overflow. With width 200, 99 is taken and 100 refused.
    if (2 * static_cast<std::int64_t>(v) >= size_.width()) {
        return false;
    }
    return repaintIf(store(xOffset_, v));
}

bool BitChartModel::setYOffset(int v)
{
    if (2 * static_cast<std::int64_t>(v) >= size_.height()) {
        return false;
    }
    return repaintIf(store(yOffset_, v));
}

bool BitChartModel::setYMin(int v)
{
    // A bound that would meet or cross the other is refused without storing: yMin must stay below
    // yMax, and yMax above yMin.
    return repaintIf(v < yMax_ && store(yMin_, v));
}

bool BitChartModel::setYMax(int v)
{
    return repaintIf(v > yMin_ && store(yMax_, v));
}

bool BitChartModel::setYIncrement(int v)
{
    return repaintIf(store(yIncrement_, v));
}

bool BitChartModel::setToneIncrement(int v)
{
    return repaintIf(store(toneIncrement_, v));
}

bool BitChartModel::setFirstTone(int v)
{
    // The tone is clamped to the arrays; an unchanged tone returns false without recomputing
    // maxTone.
    if (!store(firstTone_, clampTone(v))) {
        return false;
    }
    updateMaxTone();
    requestRepaint();
    return true;
}

bool BitChartModel::setBrushColour(Colour c)
{
    brushColour_ = c;
    // Always false, even for a new colour, so no repaint is asked.
    return false;
}

bool BitChartModel::setPen(ChartPen pen)
{
    pen_ = pen;
    return false;
}

void BitChartModel::setView(int maxTone, int toneIncrement, int tonesperpixel)
{
    maxTone_ = maxTone;
    toneIncrement_ = toneIncrement;
    tonesperpixel_ = tonesperpixel;
}

bool BitChartModel::scrollStep(int direction, int lastToneIndex)
{
    const int step = scrollStepTones();
    // A negative direction moves towards higher tones while the view's end is below lastToneIndex.
    // A positive one moves back and stops at 0, so firstTone 3 with step 5 goes to 0.
    if (direction < 0 && maxTone_ < lastToneIndex) {
        return setFirstTone(firstTone_ + step);
    }
    if (direction > 0 && firstTone_ > 0) {
        return setFirstTone(firstTone_ < step ? 0 : firstTone_ - step);
    }
    return false;
}

bool BitChartModel::scrollToEnd(int lastToneIndex)
{
    // Places the last tone at the view's end, never before tone 0: 1000 with 160 tones in view
    // gives 840.
    return setFirstTone(std::max(0, lastToneIndex - tonesInView()));
}

int BitChartModel::toneAtX(int x, bool expanded) const
{
    const std::int64_t column = static_cast<std::int64_t>(x) - xOffset_;
    // Expanded, the bars stand three pixels apart and a click counts for the
    // nearest; compressed, column c holds the tones from c x Tonesperpixel.
    const std::int64_t tone = expanded ? (column + 1) / 3 + firstTone_ : column * tonesperpixel_;
    // The 64-bit result is pinned to 0..kChartHighestTone, so clicks left of the plot or past the
    // last bar still give an index.
    return static_cast<int>(tone < 0 ? 0 : (tone > kChartHighestTone ? kChartHighestTone : tone));
}

int BitChartModel::xOfTone(int tone, bool expanded) const
{
    // max(1, …) keeps a tonesperpixel of 0 from dividing by zero; each tone then gets its own
    // column.
    const int column = expanded ? 3 * (tone - firstTone_) : tone / std::max(1, tonesperpixel_);
    return xOffset_ + column;
}

} // namespace lumaret
