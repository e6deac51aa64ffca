// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Lantiq readers share (their JSON and their text side): the
// bounds of a believable figure, and how one reply's figures are handed on.
// Internal to the parsing folder.

#include "parsing/LineReading.h"

#include <QString>
#include <QStringView>
#include <cmath>
#include <cstdint>
#include <optional>

namespace lumaret::lantiq {

// What a line can report at all; a figure beyond is a broken reply, not a reading.
struct Range {
    double lo, hi;
    bool holds(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
};
inline constexpr Range kBitRate{0.0, 1e10}; // bit/s; G.fast tops out near 2 Gbit/s
inline constexpr Range kMarginDb{-64.0, 64.0};
inline constexpr Range kAttenuationDb{0.0, 127.0};
inline constexpr Range kPowerDbm{-40.0, 40.0};
inline constexpr Range kDelayMs{0.0, 255.0};
inline constexpr Range kUptimeSeconds{0.0, 3.2e9}; // a century
// Past 2^53 a double holds no exact count, so no router counted there.
inline constexpr double kCounterMax = 9007199254740992.0;

inline constexpr qsizetype kTextMax = 160; // state, mode, vendor
inline constexpr qsizetype kShortMax = 16; // profile, annex
inline constexpr int kJsonStartAttempts = 4;

using Side = std::optional<double> DirectionFigures::*;
using CounterSide = std::optional<std::uint32_t> DirectionCounters::*;

struct Direction {
    Side figure;
    CounterSide counter;
};
inline constexpr Direction kDown{&DirectionFigures::down, &DirectionCounters::down};
inline constexpr Direction kUp{&DirectionFigures::up, &DirectionCounters::up};

// A router's text as one plain line: nothing when empty, too long to be a
// name or holding control characters.
QString plainText(QStringView s, qsizetype maxLength);

std::optional<double> within(std::optional<double> v, Range r);

std::optional<double> countValue(std::optional<double> v);

std::optional<std::uint32_t> asCounter(std::optional<double> v);

// The non-preemptive and preemptive CRC counts are one count of damaged blocks.
void addCount(std::optional<double>& sum, std::optional<double> v);

// The line type as the Broadcom and Thomson readers give it, from the
// standard the mode names, else from the family's word in it: ADSL2
// (G.992.3, G.992.4) has the tones of ADSL and counts as ADSL (0), only
// ADSL2+ (G.992.5) doubles them (1), VDSL2 and vectoring (G.993.x) are 2.
std::optional<int> lineTypeOfMode(const QString& mode);

void setMode(LineReading& r, const QString& mode);

// The state in the router's words; "showtime" in them, or the dsl_control
// "UP", means the line is trained.
void setState(LineReading& r, const QString& state);

template <typename T> void take(const std::optional<T>& from, std::optional<T>& into)
{
    if (from) {
        into = from;
    }
}

void take(const QString& from, QString& into);

void take(const DirectionFigures& from, DirectionFigures& into);

void take(const DirectionCounters& from, DirectionCounters& into);

// Hands what one reply gave on, without the figures of a trained line when
// the reply says the line is not (they are the driver's zeros then).
void finish(LineReading r, LineReading& into);

void setUptime(LineReading& r, std::optional<double> seconds);

} // namespace lumaret::lantiq
