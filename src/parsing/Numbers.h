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

// "[N day[s]] H hour[s] M min S sec"; without days the text starts with a blank.
QString timeString(std::uint32_t seconds);

// Whole seconds of a value, halves to even, clamped to what timeString takes.
std::uint32_t toUptimeSeconds(double seconds);

// Nearest integer, halves to even, clamped to the signed 32-bit range of the
// error record (routers print 64-bit counters that wrap far above it).
int roundCounter(double v);

// Shortest text up to 15 significant digits, locale decimal separator, no grouping.
QString generalText(double v, const QLocale& locale);
// One decimal, locale decimal separator, no grouping.
QString fixed1Text(double v, const QLocale& locale);

// 60 / whole seconds between the two sample times; 1.0 when they are less
// than a whole second apart, so a rate is never infinite or NaN.
double rateFactor(DateTime last, DateTime now);

// The counter rule: a falling counter keeps the previous value; a point only
// when one of the previous counters is above 0; previous := current.
std::optional<ChartPoint> applyCounterRule(double& prevDown, double& prevUp, double& down, double& up,
                                           double factor, bool afterGap, DateTime time);

} // namespace lumaret
