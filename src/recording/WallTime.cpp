// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/WallTime.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace lumaret {

namespace {

// 30 Dec 1899 to 1 Jan 1970.
constexpr double kUnixEpochDays = 25569.0;
constexpr qint64 kDayMs = 86400000;

// The reading's fields taken as if they were UTC.
qint64 naiveMsecs(DateTime local)
{
    return std::llround((local - kUnixEpochDays) * kSecondsPerDay * 1000.0);
}

} // namespace

qint64 utcMsecs(const WallTime& w)
{
    return naiveMsecs(w.local) - static_cast<qint64>(w.offsetSeconds) * 1000;
}

ZoneMap::ZoneMap() : ZoneMap(QTimeZone::systemTimeZone(), {}) {}

ZoneMap::ZoneMap(QTimeZone zone, std::function<qint64()> nowUtcMs)
    : zone_(std::move(zone)), now_(std::move(nowUtcMs))
{
}

int ZoneMap::offsetAt(DateTime local) const
{
    if (!zone_.isValid()) {
        return 0;
    }
    auto offsetOf = [this](qint64 ms) { return offsetOfInstant(ms); };
    const qint64 naive = naiveMsecs(local);
    const qint64 now = now_ ? now_() : QDateTime::currentMSecsSinceEpoch();
    // The offsets in force a day either side cover any change that day; each
    // one that gives back the same reading is a candidate.
    std::optional<qint64> best;
    int bestOffset = offsetOf(naive - kDayMs);
    for (const qint64 probe : {naive - kDayMs, naive + kDayMs}) {
        const int o = offsetOf(probe);
        const qint64 instant = naive - static_cast<qint64>(o) * 1000;
        if (offsetOf(instant) != o) {
            continue;
        }
        if (!best || std::llabs(instant - now) < std::llabs(*best - now)) {
            best = instant;
            bestOffset = o;
        }
    }
    // None: a reading in the spring gap that no clock showed; the offset
    // before the change places it after the change, where it belongs.
    return bestOffset;
}

ZoneMap& ZoneMap::operator=(const ZoneMap& other)
{
    zone_ = other.zone_;
    now_ = other.now_;
    lastQuarter_.store(-1, std::memory_order_relaxed);
    return *this;
}

int ZoneMap::offsetOfInstant(qint64 utcMs) const
{
    if (!zone_.isValid()) {
        return 0;
    }
    // Zones change their offset on a quarter hour at the finest.
    constexpr qint64 kQuarterMs = 15 * 60 * 1000;
    constexpr qint64 kOffsetBias = 1 << 20;
    const qint64 quarter = utcMs >= 0 ? utcMs / kQuarterMs : -((-utcMs + kQuarterMs - 1) / kQuarterMs);
    const qint64 cached = lastQuarter_.load(std::memory_order_relaxed);
    if (quarter >= 0 && quarter < (qint64{1} << 40) && cached >= 0 && (cached >> 21) == quarter) {
        return static_cast<int>((cached & ((qint64{1} << 21) - 1)) - kOffsetBias);
    }
    const int offset = zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC));
    if (quarter >= 0 && quarter < (qint64{1} << 40)) {
        lastQuarter_.store((quarter << 21) | (offset + kOffsetBias), std::memory_order_relaxed);
    }
    return offset;
}

DateTime ZoneMap::localOf(const WallTime& w) const
{
    const int here = offsetOfInstant(utcMsecs(w));
    // The same zone gives the reading back bit for bit.
    return here == w.offsetSeconds ? w.local : w.local + (here - w.offsetSeconds) / kSecondsPerDay;
}

WallTime ZoneMap::inZone(const WallTime& w) const
{
    return {localOf(w), offsetOfInstant(utcMsecs(w))};
}

} // namespace lumaret
