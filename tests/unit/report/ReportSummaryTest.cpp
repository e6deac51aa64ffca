// SPDX-License-Identifier: GPL-3.0-or-later
// The line report's figures from small tables of rows and events: resyncs
// and the rates around them, margins and rates per direction, error counts
// from the charts' per-minute figures, downtime and failed samples, the
// plain words (only where a rule of thumb is crossed) and the span's bounds.

#include "report/ReportSummary.h"
#include "report/ReportSpan.h"
#include "report/ReportText.h"
#include "sampling/Exchange.h"
#include "support/TestSupport.h"
#include "unit/report/ReportRows.h"

#include <gtest/gtest.h>

#include <set>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// Turns minute offsets past kReportStart into a span. The span's ends bound what counts as watched
// or down, as the early and open cases below show.
ReportSpan spanOfMinutes(double from, double to)
{
    ReportSpan s;
    s.from = atMinute(from);
    s.to = atMinute(to);
    return s;
}

// One second as a fraction of a day, the unit DateTime counts in. Times are compared to within it
// because minute arithmetic in days is not exact.
constexpr double kSecond = 1.0 / kSecondsPerDay;

} // namespace

TEST(ReportSummary, ResyncsCarryTheirTimeAndTheRatesAroundThem)
{
    const SeriesPair m{6.0F, 7.0F};
    // Each row's index is its minute. The filler at 2 repeats minute 1's rates, so if it counted
    // it would pose as the last reading before the drop.
    std::vector<SampleRow> rows{
        reading(0, m, {10000, 40000}),
        reading(1, m, {10000, 40000}),
        filler(2, m, {10000, 40000}),
        // Back with less: the first resync's rates come from its own row.
        reading(3, m, {9000, 35000}, {}, true),
        reading(4, m, {9000, 35000}),
        // A resync whose sample gave no rate: the next reading's is "after".
        reading(5, m, {9000, 35000}, {}, true),
        reading(6, m, {9500, 36000}),
    };
    // Row 5 is the second resync, at minute 5. Taking away its rate and its max leaves its "after"
    // to come from row 6.
    rows[5].charts[kSeriesSpeed].reset();
    rows[5].max.reset();
    // The arguments are the rows, the events (none here), the span, and the sample interval in
    // seconds.
    const ReportSummary s = summariseReport(rows, {}, spanOfMinutes(0, 6), 60);
    ASSERT_EQ(s.resyncs.size(), 2U);
    EXPECT_NEAR(s.resyncs[0].time, atMinute(3), kSecond);
    // These rates come from minute 1, the last true reading; the filler at minute 2 is passed
    // over. Seven rows less one filler make the six readings.
    EXPECT_EQ(s.resyncs[0].before, (SeriesPair{10000, 40000}));
    EXPECT_EQ(s.resyncs[0].after, (SeriesPair{9000, 35000}));
    EXPECT_NEAR(s.resyncs[1].time, atMinute(5), kSecond);
    EXPECT_EQ(s.resyncs[1].before, (SeriesPair{9000, 35000}));
    EXPECT_EQ(s.resyncs[1].after, (SeriesPair{9500, 36000}));
    // The fall from 40000 to 35000 down at minute 3 is the only drop, so it is the largest. Its
    // lastBefore is minute 1, again not the filler.
    ASSERT_TRUE(s.largestDrop);
    EXPECT_NEAR(s.largestDrop->lastBefore, atMinute(1), kSecond);
    EXPECT_NEAR(s.largestDrop->time, atMinute(3), kSecond);
    EXPECT_EQ(s.largestDrop->after.down, 35000.0F);
    // The filler is no reading.
    EXPECT_EQ(s.readings, 6);

    // A span opening on a resync has no "before".
    const ReportSummary late =
        summariseReport(std::vector<SampleRow>(rows.begin() + 3, rows.end()), {}, spanOfMinutes(3, 6), 60);
    // The slice starts at row 3, so the minute-3 resync has no earlier reading to give it rates
    // before.
    ASSERT_EQ(late.resyncs.size(), 2U);
    EXPECT_FALSE(late.resyncs[0].before);
}

TEST(ReportSummary, MarginsAndRatesPerDirectionLeaveFillersOut)
{
    // down holds one downstream margin per reading. The same figure times 1000 becomes that
    // reading's downstream rate, so the rate and max statistics follow the margin's.
    struct Case {
        const char* name;
        std::vector<float> down;
        FigureStats expected;
    };
    // The even case sorts 4, 9, 6, 7 to 4, 6, 7, 9, so its median is (6 + 7) / 2 = 6.5.
    const Case cases[] = {
        {"one reading", {6.5F}, {6.5F, 6.5F, 6.5F, 1}},
        {"odd count", {7.0F, 5.0F, 6.0F}, {5.0F, 6.0F, 7.0F, 3}},
        {"even count takes the mean of the middle two", {4.0F, 9.0F, 6.0F, 7.0F}, {4.0F, 6.5F, 9.0F, 4}},
    };
    for (const Case& c : cases) {
        std::vector<SampleRow> rows;
        for (std::size_t i = 0; i < c.down.size(); ++i) {
            // Every reading has an upstream margin of 3. reading() sets max to the rate times
            // 1.2F, so a downstream margin d gives a max of d * 1200.
            rows.push_back(reading(static_cast<double>(i), {3.0F, c.down[i]}, {1000, c.down[i] * 1000}));
            // A filler with wild values between the readings counts for nothing.
            rows.push_back(filler(i + 0.5, {0.0F, 99.0F}, {0, 99000}));
        }
        const ReportSummary s = summariseReport(rows, {}, spanOfMinutes(0, 10), 60);
        ASSERT_TRUE(s.marginDown && s.rateDown) << c.name;
        EXPECT_EQ(s.marginDown->min, c.expected.min) << c.name;
        EXPECT_EQ(s.marginDown->median, c.expected.median) << c.name;
        EXPECT_EQ(s.marginDown->max, c.expected.max) << c.name;
        EXPECT_EQ(s.marginDown->count, c.expected.count) << c.name;
        EXPECT_EQ(s.marginUp->max, 3.0F) << c.name;
        EXPECT_EQ(s.rateDown->median, c.expected.median * 1000) << c.name;
        EXPECT_EQ(s.rateDown->min, c.expected.min * 1000) << c.name;
        // The max is a float product, so it is compared with a tolerance: a median of 6.5 gives
        // 7800.
        EXPECT_FLOAT_EQ(s.maxDown->median, c.expected.median * 1200) << c.name;
    }
    // With no rows, every statistic is left empty rather than set to zero.
    const ReportSummary none = summariseReport({}, {}, spanOfMinutes(0, 60), 60);
    EXPECT_FALSE(none.marginDown);
    EXPECT_FALSE(none.crcDown);
}

TEST(ReportSummary, ErrorCountsComeFromThePerMinuteFiguresTimesTheirInterval)
{
    // The charts hold 60 / seconds times each interval's rise.
    struct Case {
        const char* name;
        std::vector<SampleRow> rows;
        // sampleSeconds is both the interval credited to the first reading and the scale from a
        // per-minute figure to a count: figure * seconds / 60.
        double sampleSeconds;
        double total;
        // Only readings that carry a CRC figure add their interval here. In the second case the
        // reading at minute 0 has none, so the total is 0.5 + 2 minutes.
        double watchedHours;
        // This is the largest count inside one clock hour. In the last case minute 60.5 covers the
        // 1.5 minutes back to minute 59 at 30 a minute, which is 45. All 45 land in the hour that
        // starts at minute 60, and with minute 61.5's 3 that hour holds 48, beating hour 0's 10.
        double worstHour;
    };
    const SeriesPair m{6, 6};
    const SeriesPair r{1000, 4000};
    // First case: 2 a minute over 30 s is 1 per reading. Three readings give 3 errors over three
    // half-minutes, 1.5 minutes in all.
    const Case cases[] = {
        {"every 30 s at 2 a minute is one per reading",
         {reading(0, m, r, SeriesPair{0, 2}), reading(0.5, m, r, SeriesPair{0, 2}),
          reading(1, m, r, SeriesPair{0, 2})},
         30,
         3.0,
         1.5 / 60,
         3.0},
        {"failed samples between stretch the interval back to the last reading",
         {reading(0, m, r), reading(0.5, m, r, SeriesPair{0, 2}), reading(2.5, m, r, SeriesPair{0, 2})},
         30,
         5.0,
         2.5 / 60,
         5.0},
        {"fillers count nothing and are not the reading before",
         {reading(0, m, r, SeriesPair{0, 1}), filler(1, m, r, SeriesPair{0, 500}),
          reading(2, m, r, SeriesPair{0, 1})},
         60,
         3.0,
         3.0 / 60,
         3.0},
        {"the worst clock hour",
         {reading(59, m, r, SeriesPair{0, 10}), reading(60.5, m, r, SeriesPair{0, 30}),
          reading(61.5, m, r, SeriesPair{0, 3})},
         60,
         58.0,
         3.5 / 60,
         48.0},
    };
    for (const Case& c : cases) {
        // Second case: the reading at 2.5 reaches back 2 minutes to 0.5, so 2 * 2 = 4, plus 1 from
        // 0.5, for 5 in all.
        const ReportSummary s = summariseReport(c.rows, {}, spanOfMinutes(0, 120), c.sampleSeconds);
        ASSERT_TRUE(s.crcDown) << c.name;
        EXPECT_NEAR(s.crcDown->total, c.total, 1e-6) << c.name;
        EXPECT_NEAR(s.crcDown->watchedHours, c.watchedHours, 1e-9) << c.name;
        EXPECT_NEAR(s.crcDown->perHour(), c.total / c.watchedHours, 1e-6) << c.name;
        EXPECT_NEAR(s.crcDown->perDay(), 24 * c.total / c.watchedHours, 1e-6) << c.name;
        EXPECT_NEAR(s.crcDown->worstHour, c.worstHour, 1e-6) << c.name;
        // The upstream figures are all 0, so the upstream total exists but is zero. No FEC chart
        // is filled anywhere, so fecDown stays empty.
        EXPECT_NEAR(s.crcUp->total, 0.0, 1e-9) << c.name;
        EXPECT_FALSE(s.fecDown) << c.name;
    }
}

TEST(ReportSummary, DowntimeRunsFromNoConnectionToTheNextReadingAndFailuresAreCounted)
{
    const SeriesPair m{6, 6};
    const SeriesPair r{1000, 4000};
    std::vector<SampleRow> rows;
    // The readings leave gaps at 2..6, 7..9 and 10..30.
    for (double minute : {0.0, 1.0, 2.0, 6.0, 7.0, 9.0, 10.0, 30.0}) {
        rows.push_back(reading(minute, m, r));
    }
    auto event = [](double minute, int code) {
        return RecordingStore::EventRow{atMinute(minute), code, QStringLiteral("text")};
    };
    const std::vector<RecordingStore::EventRow> events{
        event(3, rcNoShowtime), event(4, rcNoShowtime), event(5, rcNoShowtime), // down 3..6
        event(8, rcNoResponse),                                                 // nothing known 8..9
        event(8.5, rcBusy),                                                     // says nothing
        event(9, rcNoBits),                                                     // read, partly
        event(9.5, 21),                                                         // not a sample
    };
    const ReportSummary s = summariseReport(rows, events, spanOfMinutes(0, 30), 60);
    // The line is down from the first no-connection event at 3 to the reading at 6. That is 180 s
    // and a single period, though three events fell inside it.
    EXPECT_NEAR(s.downSeconds, 180.0, 0.01);
    EXPECT_EQ(s.downPeriods, 1);
    // 8..9 after the failed sample, and the 20 minutes nothing was sampled.
    EXPECT_NEAR(s.unwatchedSeconds, 60.0 + 1200.0, 0.01);
    EXPECT_EQ(s.readings, 8);
    // The failures are the three no-connection samples, the no-response sample and the busy one.
    // The no-bits sample is a partial, and code 21 is no sample at all.
    EXPECT_EQ(s.failed, 5);
    // There are 5 failed out of 13 tries: 8 readings plus 5 failures.
    EXPECT_NEAR(s.failedPercent(), 100.0 * 5 / 13, 1e-9);
    // There is one entry per failing code, three codes here. The text comes from the code, not
    // from the event's own text.
    ASSERT_EQ(s.failures.size(), 3U);
    EXPECT_EQ(s.failures[0].code, rcNoShowtime);
    EXPECT_EQ(s.failures[0].count, 3);
    EXPECT_EQ(s.failures[0].text, QStringLiteral("No DSL connection"));
    ASSERT_EQ(s.partials.size(), 1U);
    EXPECT_EQ(s.partials[0].text, QStringLiteral("No bitloading data received"));

    // A span reaching back before the first sample was not watched then.
    const ReportSummary early = summariseReport(rows, {}, spanOfMinutes(-30, 30), 60);
    // With no events, the 2..6 gap counts as unwatched rather than down. The total is 30 minutes
    // before the first sample, 4 minutes there, and the 20 minutes up to minute 30.
    EXPECT_NEAR(early.unwatchedSeconds, 1800.0 + 240.0 + 1200.0, 0.01);

    // Still down when the span ends: down to its end.
    const ReportSummary open = summariseReport(std::vector<SampleRow>(rows.begin(), rows.begin() + 3),
                                               {event(3, rcNoShowtime)}, spanOfMinutes(0, 13), 60);
    // The line is down from 3 to the span's end at 13, which is ten minutes.
    EXPECT_NEAR(open.downSeconds, 600.0, 0.01);
}

TEST(ReportWords, AreSaidOnlyWhereARuleOfThumbIsCrossed)
{
    struct Case {
        const char* name;
        double spanDays;
        // set alters a blank summary. words is a fragment expected in the joined text, or nullptr
        // when none is checked.
        std::function<void(ReportSummary&)> set;
        std::set<ReportRule> rules;
        const char* words;
    };
    // Min, median and max sit a dB apart over three readings. The words quote the minimum, as in
    // "fell to 6.0 dB".
    auto stats = [](float low) { return FigureStats{low, low + 1, low + 2, 3}; };
    // n errors over one watched hour, which is n an hour.
    auto perHour = [](double n) { return ErrorCounts{n, 1.0, n, 0.0}; };
    const Case cases[] = {
        {"a quiet day", 1.0, [](ReportSummary&) {}, {}, nullptr},
        {"one resync a day", 3.0, [](ReportSummary& s) { s.resyncs.resize(3); }, {}, nullptr},
        {"four in three days",
         3.0,
         [](ReportSummary& s) { s.resyncs.resize(4); },
         {ReportRule::ResyncsPerDay},
         "4 resyncs in 3 days: a stable line has none or one a day."},
        {"two in an hour",
         1.0 / 24,
         [](ReportSummary& s) { s.resyncs.resize(2); },
         {ReportRule::ResyncsPerDay},
         "2 resyncs in 1 h:"},
        {"margin 6.5 dB", 1.0, [&](ReportSummary& s) { s.marginDown = stats(6.5F); }, {}, nullptr},
        {"margin 6 dB",
         1.0,
         [&](ReportSummary& s) { s.marginUp = stats(6.0F); },
         {ReportRule::MarginLow},
         "The upstream SNR margin fell to 6.0 dB"},
        {"margin 2.5 dB, the stronger words alone",
         1.0,
         [&](ReportSummary& s) { s.marginDown = stats(2.5F); },
         {ReportRule::MarginVeryLow},
         "The downstream SNR margin fell to 2.5 dB: 3 dB or less"},
        {"30 CRC an hour", 1.0, [&](ReportSummary& s) { s.crcDown = perHour(30); }, {}, nullptr},
        {"120 CRC an hour",
         1.0,
         [&](ReportSummary& s) { s.crcUp = perHour(120); },
         {ReportRule::CrcPerHour},
         "Upstream: 120 CRC errors an hour"},
        {"2 % failed", 1.0, [](ReportSummary& s) { s.readings = 98, s.failed = 2; }, {}, nullptr},
        {"10 % failed",
         1.0,
         [](ReportSummary& s) { s.readings = 90, s.failed = 10; },
         {ReportRule::FailedShare},
         "10.0 % of the samples failed"},
        {"back 5 % slower",
         1.0,
         [](ReportSummary& s) {
             // A resync at time 0.5, given its before rates then its after rates. Going from 40000
             // to 38000 down is 5 % slower, which crosses no rule.
             s.resyncs = {{0.5, SeriesPair{1000, 40000}, SeriesPair{1000, 38000}}};
         },
         {},
         nullptr},
        {"back 20 % slower",
         1.0,
         [](ReportSummary& s) {
             // Going from 40000 to 32000 is 20 % slower, which crosses the rule.
             s.resyncs = {{0.5, SeriesPair{1000, 40000}, SeriesPair{1000, 32000}}};
         },
         {ReportRule::RateDropAtResync},
         "Resync 1 came back 20 % slower downstream."},
        {"down a minute",
         1.0,
         [](ReportSummary& s) { s.downSeconds = 60, s.downPeriods = 1; },
         {ReportRule::LineDown},
         "no DSL connection for 1 min in all"},
    };
    for (const Case& c : cases) {
        ReportSummary s;
        // With 100 readings and no failures the failed share is 0 % unless a case sets it. The 10
        // % case sets 90 readings and 10 failures, 10 of 100 tries.
        s.readings = 100;
        c.set(s);
        ReportSpan span;
        // to is fixed, so only the span's length in days changes the outcome.
        span.to = 46100.0;
        span.from = span.to - c.spanDays;
        const std::vector<SummaryLine> lines = summaryLines(s, span);
        std::set<ReportRule> rules;
        QString words;
        for (const SummaryLine& l : lines) {
            rules.insert(l.rules.begin(), l.rules.end());
            words += l.words;
            // A line carries words exactly when it names a rule.
            EXPECT_EQ(l.words.isEmpty(), l.rules.empty()) << c.name;
        }
        EXPECT_EQ(rules, c.rules) << c.name;
        if (c.words != nullptr) {
            EXPECT_TRUE(words.contains(QString::fromUtf8(c.words))) << c.name << ": " << words.toStdString();
        }
        // Every rule crossed is named with where it is commonly used.
        EXPECT_EQ(rulesOfThumbUsed(lines).isEmpty(), c.rules.empty()) << c.name;
    }
    // Even an empty summary over an empty span yields labelled lines, and the largest downstream
    // rate drop comes last.
    EXPECT_EQ(summaryLines({}, {}).back().label, QStringLiteral("Largest downstream rate drop"));
}

TEST(ReportSpan, StaysBetweenAnHourAndThirtyDays)
{
    // DateTime counts days, so first + 40 is forty days later.
    const DateTime first = 46000.0;
    struct Case {
        const char* name;
        std::optional<DateTime> from;
        std::optional<DateTime> to;
        DateTime last;
        DateTime expectFrom;
        DateTime expectTo;
        const char* note; // nullptr: none
    };
    // A span under an hour is widened back from its end. A span over 30 days is cut to the 30 days
    // before its end. Either change adds one note, while exactly an hour or exactly 30 days is
    // left unchanged.
    const Case cases[] = {
        {"the whole recording", {}, {}, first + 2, first, first + 2, nullptr},
        {"the last 30 days of a longer one",
         {},
         {},
         first + 40,
         first + 10,
         first + 40,
         "recording is longer"},
        {"a recording under an hour",
         {},
         {},
         first + kOneMinute * 10,
         first + kOneMinute * 10 - kOneHour,
         first + kOneMinute * 10,
         "recording is shorter than an hour"},
        {"ten minutes asked for", first + 1, first + 1 + 10 * kOneMinute, first + 5,
         first + 1 + 10 * kOneMinute - kOneHour, first + 1 + 10 * kOneMinute,
         "span asked for is shorter than an hour"},
        {"31 days asked for", first, first + 31, first + 40, first + 1, first + 31,
         "span asked for is longer"},
        {"only a start", first + 3, {}, first + 5, first + 3, first + 5, nullptr},
        {"only an end", {}, first + 3, first + 5, first, first + 3, nullptr},
        {"exactly an hour", first + 1, first + 1 + kOneHour, first + 5, first + 1, first + 1 + kOneHour,
         nullptr},
        {"exactly 30 days", first, first + 30, first + 40, first, first + 30, nullptr},
    };
    for (const Case& c : cases) {
        // The arguments are the asked-for start and end, each optional, then the recording's first
        // and last times. A missing end becomes last, and a missing start becomes first unless
        // that would exceed 30 days.
        const ReportSpan s = chooseReportSpan(c.from, c.to, first, c.last);
        EXPECT_NEAR(s.from, c.expectFrom, 1e-9) << c.name;
        EXPECT_NEAR(s.to, c.expectTo, 1e-9) << c.name;
        if (c.note == nullptr) {
            EXPECT_TRUE(s.notes.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(s.notes.size(), 1) << c.name;
            EXPECT_TRUE(s.notes[0].contains(QLatin1String(c.note)))
                << c.name << ": " << s.notes[0].toStdString();
        }
    }
}
