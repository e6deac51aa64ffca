// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/Numbers.h"
#include "ParsingTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumaret {
namespace {

// Each row gives extractNumbers' two flags, its expected return and the first and second number
// expected afterwards. A row still expecting 42 or 99 asserts that the call left that field
// untouched.
struct ExtractCase {
    const char* name;
    QString line;
    bool skipToEquals;
    bool thomson;
    bool ok;
    double first;
    double second;
};

TEST(ExtractNumbers, ReadsTheFirstTwoNumbersTheRouterWay)
{
    // In these rows the minus sign is dropped, so "-6.9" reads as 6.9 and a lone "-3.5" as 3.5. A
    // second of -1 means no second number was found. A run with two points ("12.5.3") or a
    // trailing point ("5.") is skipped, and the next number moves up to first. With skipToEquals,
    // an "=" in the first column does not count, and no later "=" makes the call return false. The
    // "bearer" rows show the thomson flag ignoring skipToEquals.
    const ExtractCase cases[] = {
        {"two values with tabs", QStringLiteral("SNR (dB):\t6.1\t\t12.0"), false, false, true, 6.1, 12.0},
        {"bearer 0 skipped after =", QStringLiteral("Bearer: 0, Upstream rate = 1023 Kbps, Downstream rate = 19999 Kbps"),
         true, false, true, 1023, 19999},
        {"bearer 0 read without skip", QStringLiteral("Bearer: 0, Upstream rate = 1023 Kbps, Downstream rate = 19999 Kbps"),
         false, false, true, 0, 1023},
        {"Thomson never skips", QStringLiteral("Bearer: 0, Upstream rate = 1023 Kbps"), true, true, true, 0, 1023},
        {"minus sign dropped", QStringLiteral("Pwr(dBm): 12.8 -6.9"), false, false, true, 12.8, 6.9},
        {"lone negative", QStringLiteral("-3.5"), false, false, true, 3.5, -1},
        {"slash form keeps the part before", QStringLiteral("Bitswap: 3817/12067 1253/1257"), false, false, true, 3817,
         1253},
        {"no digits keeps first", QStringLiteral("Status: Showtime"), false, false, true, 42, -1},
        {"skip without = finds nothing", QStringLiteral("Max: 5 6"), true, false, false, 42, 99},
        {"= in first column does not count", QStringLiteral("=5 6"), true, false, false, 42, 99},
        {"two points rejected", QStringLiteral("x 12.5.3 7"), false, false, true, 7, -1},
        {"point at the end rejected", QStringLiteral("x 5. 6"), false, false, true, 6, -1},
        {"comma splits like the router never writes", QStringLiteral("6,1"), false, false, true, 6, 1},
        {"overflowing digit run rejected", QStringLiteral("x ") + QString(400, u'9') + QStringLiteral(" 8"), false, false,
         true, 8, -1},
    };
    for (const auto& c : cases) {
        ParserState s;
        // These are seeded before every call, so a field the call never writes keeps a value no
        // row could produce by reading the line.
        s.firstNumber = 42;
        s.secondNumber = 99;
        EXPECT_EQ(extractNumbers(c.line, c.skipToEquals, c.thomson, s), c.ok) << c.name;
        EXPECT_DOUBLE_EQ(s.firstNumber, c.first) << c.name;
        EXPECT_DOUBLE_EQ(s.secondNumber, c.second) << c.name;
    }
}

// timeString leaves out units whose count is zero and drops the plural for a count of one. For
// example, 261660 = 3·86400 + 2460 gives "3 days 41 min". Only an input of 0 prints "0 sec". The
// uint32 maximum 4294967295 is 49710·86400 + 23295, and 23295 s is 6 h 28 min 15 s, so the largest
// input formats without overflow.
TEST(TimeString, FormatsDaysHoursMinutesSeconds)
{
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, "0 sec"},
        {7322, "2 hours 2 min 2 sec"},
        {3600, "1 hour"},
        {86400, "1 day"},
        {200000, "2 days 7 hours 33 min 20 sec"},
        {93785, "1 day 2 hours 3 min 5 sec"},
        {261660, "3 days 41 min"},
        {345540, "3 days 23 hours 59 min"},
        {90061, "1 day 1 hour 1 min 1 sec"},
        {59, "59 sec"},
        {std::numeric_limits<std::uint32_t>::max(), "49710 days 6 hours 28 min 15 sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeString(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

// The router's own uptime text reads like the program's, whatever form the
// firmware gives it; anything else is left as the router wrote it.
TEST(TimeString, RouterDurationsReadLikeOurs)
{
    // The firmware's "D days, h:mm:ss" form is converted too: "0 days, 5:35:21" becomes 5 h 35 min
    // 21 s, and "1 day, 0:00:00" collapses to "1 day". Text with extra words, or with a day count
    // as large as 99999999999, comes back exactly as given.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"2 days 39 min 7 sec", "2 days 39 min 7 sec"},
        {"1 days 0 hours 0 min 5 sec", "1 day 5 sec"},
        {"3 days 0 hour 41 min 0 sec", "3 days 41 min"},
        {"0 days, 5:35:21", "5 hours 35 min 21 sec"},
        {"1 day, 0:00:00", "1 day"},
        {"11 min 55 sec", "11 min 55 sec"},
        {"since reboot", "since reboot"},
        {"5 min and more", "5 min and more"},
        {"99999999999 days", "99999999999 days"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routerDurationText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 93784.52 is past the half
// and gives 93785. Negative and NaN inputs give 0, and 1e12 clamps to the uint32 maximum rather
// than wrapping.
TEST(TimeString, UptimeSecondsRoundHalfToEvenAndStayInRange)
{
    const struct {
        double in;
        std::uint32_t out;
    } cases[] = {
        {93784.52, 93785}, {2.5, 2}, {3.5, 4}, {-1.0, 0},
        {std::nan(""), 0}, {1e12, std::numeric_limits<std::uint32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUptimeSeconds(c.in), c.out) << c.in;
    }
}

// rateFactor divides 60 by the whole seconds between the times, so 10 s gives 6 and 90.9 s
// truncates to 90, giving 0.667. Gaps under one second, including equal times, give 1 rather than
// a division by zero. A clock stepped back 10 s gives the same 6 as a step forward. A span of
// 1e300 days still yields a finite value within 1e-12 of 0.
TEST(RateFactor, SixtyOverWholeSecondsAndNeverInfinite)
{
    using test::kT0;
    using test::secondsAfter;
    const struct {
        const char* name;
        DateTime last;
        DateTime now;
        double factor;
    } cases[] = {
        {"equal times", kT0, kT0, 1.0},
        {"10 s apart", kT0, secondsAfter(kT0, 10), 6.0},
        {"90 s apart truncates nothing", kT0, secondsAfter(kT0, 90), 60.0 / 90.0},
        {"90.9 s truncates to 90", kT0, secondsAfter(kT0, 90.9), 60.0 / 90.0},
        {"under a second", kT0, secondsAfter(kT0, 0.4), 1.0},
        {"clock stepped back 10 s", kT0, secondsAfter(kT0, -10), 6.0},
        {"far apart is finite", 0.0, 1e300, 0.0},
    };
    for (const auto& c : cases) {
        const double f = rateFactor(c.last, c.now);
        EXPECT_TRUE(std::isfinite(f)) << c.name;
        EXPECT_NEAR(f, c.factor, 1e-12) << c.name;
    }
}

TEST(CounterRule, RatesFromRisesAndFromResets)
{
    constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();
    // In the worked rows, three CRCs in 10 s (factor 6) give 3·6 = 18 per minute. A falling down
    // counter (100 to 50) counts its new 50 whole, giving 50·6 = 300, while up still rises 20 to
    // 30 for 10·6 = 60. A wrap from 2^32-6 to 5 is a rise of 11, giving 66, and is no reset. A
    // fall by less than half the range, such as 3e9 to 1e9, is a reset. Both previous values at
    // zero give no point but store the references.
    const struct {
        const char* name;
        std::uint32_t prevDown, prevUp;
        double down, up, factor;
        bool point;
        double rateDown, rateUp;
        std::uint32_t newPrevDown, newPrevUp;
        bool reset;
    } cases[] = {
        {"first sample after reset adds no point", 0, 0, 100, 20, 6, false, 0, 0, 100, 20, false},
        {"three CRCs in 10 s", 100, 20, 103, 20, 6, true, 18, 0, 103, 20, false},
        // A router restart: what it counted since is the interval's count,
        // and the new reading is the reference from now on.
        {"falling counter is a reset", 100, 20, 50, 30, 6, true, 300, 60, 50, 30, true},
        {"reset to zero", 5000, 700, 0, 0, 1, true, 0, 0, 0, 0, true},
        {"one previous above zero is enough", 0, 5, 3, 7, 1, true, 3, 2, 3, 7, false},
        {"missing second number never goes negative", 4, 4, 6, -1, 1, true, 2, 0, 6, 4, false},
        {"past 2^31 the counter keeps counting", 2147483000u, 0, 2147484000.0, 0, 6, true, 6000, 0,
         2147484000u, 0, false},
        {"wrap past 2^32 gives the rate across it", kTop - 5, 7, 5, 7, 6, true, 66, 0, 5, 7, false},
        {"a 64-bit counter keeps its low 32 bits", 1000, 0, 4294968896.0, 0, 1, true, 600, 0, 1600, 0, false},
        {"fall by less than half the range is a reset", 3000000000u, 9, 1000000000, 9, 1, true, 1000000000, 0,
         1000000000u, 9, true},
        {"missing number above 2^31 is no wrap", 1, 3000000000u, 2, -1, 1, true, 1, 0, 2, 3000000000u, false},
        {"digits past 2^53 are no count", 1000, 0, 1e30, 0, 1, true, 0, 0, 1000, 0, false},
        {"reference taken whatever its size", 0, 0, 4000000000.0, 0, 1, false, 0, 0, 4000000000u, 0, false},
    };
    // More rows: a missing second number (-1) gives rate 0 and keeps the old reference, even one
    // above 2^31. The value 2^32+1600 keeps only its low bits, 1600, for a rise of 600. A reading
    // of 1e30 gives rate 0 and leaves the reference at 1000.
    for (const auto& c : cases) {
        std::uint32_t pd = c.prevDown, pu = c.prevUp;
        bool reset = false;
        // The true flag and the time 5.0 come back unchanged in every point as afterGap and time.
        // reset is written by the call, and the local starts false so a missing write would show.
        const auto p = applyCounterRule(pd, pu, c.down, c.up, c.factor, true, 5.0, &reset);
        ASSERT_EQ(p.has_value(), c.point) << c.name;
        if (p) {
            EXPECT_DOUBLE_EQ(p->down, c.rateDown) << c.name;
            EXPECT_DOUBLE_EQ(p->up, c.rateUp) << c.name;
            EXPECT_TRUE(p->afterGap) << c.name;
            EXPECT_EQ(p->time, 5.0) << c.name;
        }
        EXPECT_EQ(pd, c.newPrevDown) << c.name;
        EXPECT_EQ(pu, c.newPrevUp) << c.name;
        EXPECT_EQ(reset, c.reset) << c.name;
    }
}

// Both formatters follow the locale's decimal separator but never insert a group separator, so
// 19999 and 123456789 print as plain digits. fixed1Text always shows one decimal, so 12 prints as
// "12,0" in German.
TEST(DisplayNumbers, FollowTheLocaleWithoutGrouping)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(generalText(19999, german), QStringLiteral("19999"));
    EXPECT_EQ(generalText(6.25, german), QStringLiteral("6,25"));
    EXPECT_EQ(fixed1Text(12, german), QStringLiteral("12,0"));
    EXPECT_EQ(fixed1Text(6.1, QLocale::c()), QStringLiteral("6.1"));
    EXPECT_EQ(generalText(123456789, QLocale::c()), QStringLiteral("123456789"));
}

} // namespace
} // namespace lumaret

namespace lumaret {
namespace {

// toCounter rounds half to even and then reduces modulo 2^32: 5.5 and 6.5 both give 6, and 2^32+5
// gives 5. NaN and large negatives give 0, while values from 2^53 up saturate to the maximum. The
// literal 9007199254740993.0 already rounds to 2^53 as a double.
TEST(ToCounter, HalvesToEvenModulo2To32)
{
    constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();
    const struct {
        double in;
        std::uint32_t out;
    } cases[] = {
        {5.5, 6},
        {6.5, 6},
        {1265727805, 1265727805},
        {3844298508.0, 3844298508u}, // past 2^31: still the router's count
        {4294967296.0, 0},
        {4294967301.0, 5},
        {-1, kTop}, // the reader's "no second number": the record's old -1
        {std::nan(""), 0},
        {9007199254740993.0, kTop}, // beyond exact doubles no counter is real
        {1e300, kTop},
        {-1e30, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCounter(c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace lumaret
