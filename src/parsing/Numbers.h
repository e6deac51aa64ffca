// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number reader every parser shares, the duration text, and the per-minute
// rate arithmetic of the error and bitswap charts.

#include "core/DateTime.h"
#include "parsing/ParseTypes.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace lumaret {

// Reads the first two numbers of a line into state.firstNumber/secondNumber.
// A minus sign is never part of a number; "a/b" as the first number yields a.
// With skipToEquals (and not Thomson) reading starts at the first "=" from the
// second character on; a line without one returns false and changes nothing.
// Fewer than two numbers leave secondNumber at -1; none leaves firstNumber as
// it was (the router's quirk the uptime label relies on).
bool extractNumbers(QStringView line, bool skipToEquals, bool thomson, ParserState& state);

// "N days N hours N min N sec", leaving out the parts that are zero ("2 days
// 39 min 7 sec", as routers print it; "0 sec" for none), "1 day", "1 hour".
QString timeString(std::uint32_t seconds);

// A router's own duration text in the form above, so that every uptime reads
// alike: "1 days 3 hours 0 min 5 sec" and "1 days, 3:00:05" both give "1 day
// 3 hours 5 sec". A text that is not a plain duration comes back unchanged.
QString routerDurationText(const QString& text);

// Whole seconds of a value, halves to even, clamped to what timeString takes.
std::uint32_t toUptimeSeconds(double seconds);

// A counter reading as the router's 32-bit counter: nearest integer, halves to
// even, modulo 2^32. A router that prints a 64-bit counter thus gives its low
// 32 bits, whose differences stay right; -1 (the reader's "no second number")
// becomes 0xFFFFFFFF, the bits the signed record field always held for it.
// From 2^53 on a double no longer holds every integer, so such a number is no
// count any router reached: it is clamped to 0xFFFFFFFF rather than wrapped.
std::uint32_t toCounter(double v);

// How far a counter went from `prev` to `cur` modulo 2^32, or empty when it
// fell. A counter below its previous value has wrapped when the way round
// through 2^32 is the shorter one (under 2^31); a smaller fall is a reset.
std::optional<std::uint32_t> counterRise(std::uint32_t prev, std::uint32_t cur);

// Shortest text up to 15 significant digits, locale decimal separator, no grouping.
QString generalText(double v, const QLocale& locale);
// One decimal, locale decimal separator, no grouping.
QString fixed1Text(double v, const QLocale& locale);

// 60 / whole seconds between the two sample times; 1.0 when they are less
// than a whole second apart, so a rate is never infinite or NaN.
double rateFactor(DateTime last, DateTime now);

// The counter rule on one pair of readings. A counter that rose gives its
// rise; one that fell was reset by the router (a restart, some resyncs), so
// the new reading is the reference at once and counts what came since the
// reset, and *reset (when given) is set. A missing reading (below 0) or one
// past 2^53 keeps the previous value. A point only when one of the previous
// counters is above 0. Afterwards prevDown/prevUp hold the counters the error
// record takes.
std::optional<ChartPoint> applyCounterRule(std::uint32_t& prevDown, std::uint32_t& prevUp, double down,
                                           double up, double factor, bool afterGap, DateTime time,
                                           bool* reset = nullptr);

} // namespace lumaret
