// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/Numbers.h"

#include "parsing/TextScan.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace lumaret {

bool extractNumbers(QStringView line, bool skipToEquals, bool thomson, ParserState& state)
{
    qsizetype pos = 0;
    if (skipToEquals && !thomson) {
        // The search starts at the second character, so an "=" in first place never counts;
        // reading then starts on the "=" itself, which is no digit and is skipped.
        pos = line.size() > 1 ? line.indexOf(u'=', 1) : -1;
        if (pos < 0) {
            return false;
        }
    }
    int found = 0;
    double numbers[2] = {0.0, 0.0};
    const qsizetype n = line.size();
    while (pos < n && found < 2) {
        // A minus sign is skipped like any other non-digit, so "-5" reads as 5.
        if (!isDigit(line[pos])) {
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        // Digits and dots form one token, so "1.2.3" goes whole to toRouterNumber; a token it
        // rejects is passed over and does not count toward the two.
        while (pos < n && (isDigit(line[pos]) || line[pos] == u'.')) {
            ++pos;
        }
        const auto value = toRouterNumber(line.mid(start, pos - start));
        // Only the first number drops its denominator: "3817/12067 5" gives 3817 and 5.
        if (found == 0 && pos < n && line[pos] == u'/') {
            // "3817/12067" on bitswap lines: only the part before the slash counts.
            ++pos;
            while (pos < n && isDigit(line[pos])) {
                ++pos;
            }
        }
        if (value) {
            numbers[found++] = *value;
        }
    }
    if (found >= 1) {
        state.firstNumber = numbers[0];
    }
    // A line with no number keeps the old firstNumber but still sets secondNumber to -1.
    state.secondNumber = found == 2 ? numbers[1] : -1.0;
    return true;
}

QString timeString(std::uint32_t seconds)
{
    const std::uint32_t days = seconds / 86400;
    // Each unit is taken modulo the next: 93784 s gives 1 day, 26 % 24 = 2 hours, 1563 % 60 = 3
    // min, 4 sec.
    const std::uint32_t hours = (seconds / 3600) % 24;
    const std::uint32_t min = (seconds / 60) % 60;
    const std::uint32_t sec = seconds % 60;
    QStringList parts;
    if (days > 0) {
        parts << QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    }
    if (hours > 0) {
        parts << QString::number(hours) + (hours == 1 ? QStringLiteral(" hour") : QStringLiteral(" hours"));
    }
    if (min > 0) {
        parts << QString::number(min) + QStringLiteral(" min");
    }
    // Zero seconds still yields "0 sec", so the text is never empty.
    if (sec > 0 || parts.isEmpty()) {
        parts << QString::number(sec) + QStringLiteral(" sec");
    }
    return parts.join(QLatin1Char(' '));
}

QString routerDurationText(const QString& text)
{
    // The whole text must be number-unit pairs separated by spaces or commas; plurals pass because
    // the captures below stop at the singular stem.
    static const QRegularExpression units(
        QStringLiteral(R"(^\s*(?:\d{1,10}\s*(?:days?|hours?|mins?|secs?)[\s,]*)+$)"));
    static const QRegularExpression unit(QStringLiteral(R"((\d{1,10})\s*(day|hour|min|sec))"));
    static const QRegularExpression clock(QStringLiteral(R"(^\s*(\d{1,10})\s*days?,?\s*(\d{1,10}):(\d\d):(\d\d)\s*$)"));
    // At most ten digits per figure keeps each product far inside 64 bits, so the range check
    // below sees the true total.
    std::uint64_t total = 0;
    if (units.match(text).hasMatch()) {
        for (auto it = unit.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringView name = m.capturedView(2);
            const std::uint64_t scale = name == u"day" ? 86400 : name == u"hour" ? 3600 : name == u"min" ? 60 : 1;
            total += m.capturedView(1).toULongLong() * scale;
        }
    } else if (const QRegularExpressionMatch m = clock.match(text); m.hasMatch()) {
        // "1 days, 3:00:05" gives 86400 + 10800 + 0 + 5 = 97205 seconds.
        total = m.capturedView(1).toULongLong() * 86400 + m.capturedView(2).toULongLong() * 3600 +
                m.capturedView(3).toULongLong() * 60 + m.capturedView(4).toULongLong();
    } else {
        return text;
    }
    // A total past 32 bits comes back as the router wrote it rather than wrapped.
    if (total > std::numeric_limits<std::uint32_t>::max()) {
        return text;
    }
    return timeString(static_cast<std::uint32_t>(total));
}

std::uint32_t toUptimeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return 0;
    }
    // In the default rounding mode halves go to even: 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(seconds);
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    return r >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(r);
}

namespace {
// From here on a double no longer holds every integer.
constexpr double kExact = 9007199254740992.0; // 2^53
} // namespace

std::uint32_t toCounter(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double r = std::nearbyint(v);
    if (r >= kExact) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    // Below -2^53 the value is clamped to 0; within range, -1 passes through int64 and wraps to
    // 0xFFFFFFFF.
    if (r <= -kExact) {
        return 0;
    }
    // Integer to unsigned conversion is modulo 2^32 by definition.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(r));
}

std::optional<std::uint32_t> counterRise(std::uint32_t prev, std::uint32_t cur)
{
    // prev 0xFFFFFFF0 and cur 0x10 give 0x20, under 2^31, so a wrap; prev 1000 and cur 10 give a
    // difference above 2^31, so a reset.
    const std::uint32_t rise = cur - prev; // modulo 2^32
    if (cur >= prev || rise < 0x80000000u) {
        return rise;
    }
    return std::nullopt;
}

namespace {
QLocale plain(const QLocale& locale)
{
    // A copy, so the caller's locale keeps its grouping option.
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}
} // namespace

QString generalText(double v, const QLocale& locale)
{
    return plain(locale).toString(v, 'g', 15);
}

QString fixed1Text(double v, const QLocale& locale)
{
    return plain(locale).toString(v, 'f', 1);
}

double rateFactor(DateTime last, DateTime now)
{
    if (last == now) {
        return 1.0;
    }
    // DateTime counts days, so the difference is scaled to seconds; fabs makes the order of the
    // two times irrelevant.
    const double diff = std::fabs(now - last) * kSecondsPerDay;
    if (!std::isfinite(diff)) {
        return 1.0;
    }
    // Day fractions are not exact: 10 s apart can come out as 9.9999999 s,
    // so the difference is taken to the millisecond before truncating.
    const double secs = std::floor(std::nearbyint(diff * 1000.0) / 1000.0);
    // Counts per minute: 30 s apart gives 2, so a rise of 5 charts as 10.
    return secs >= 1.0 ? 60.0 / secs : 1.0;
}

std::optional<ChartPoint> applyCounterRule(std::uint32_t& prevDown, std::uint32_t& prevUp, double down,
                                           double up, double factor, bool afterGap, DateTime time, bool* reset)
{
    // Taken before the steps update the references: a first sample with both at 0 stores its
    // readings but charts nothing.
    const bool reference = prevDown > 0 || prevUp > 0;
    bool fell = false;
    auto step = [&fell](std::uint32_t& prev, double reading) -> double {
        // Below 0 the line held no second number; from 2^53 on the digits are
        // no count at all. Either way there is nothing to compare.
        if (!(reading >= 0 && reading < kExact)) {
            // The reference stays as it was and this direction adds 0.
            return 0;
        }
        const std::uint32_t cur = toCounter(reading);
        const auto rise = counterRise(prev, cur);
        prev = cur;
        if (!rise) {
            // Counters start again from 0 when the router resets them: all
            // it has counted since then came in this interval. Keeping the
            // old reference instead would read 0 until the new count passed
            // the old total, weeks later.
            fell = true;
            return cur;
        }
        return *rise;
    };
    const double riseDown = step(prevDown, down);
    const double riseUp = step(prevUp, up);
    if (reset && fell) {
        *reset = true;
    }
    if (!reference) {
        return std::nullopt;
    }
    return ChartPoint{afterGap, time, riseUp * factor, riseDown * factor};
}

} // namespace lumaret
