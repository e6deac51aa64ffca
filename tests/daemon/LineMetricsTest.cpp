// SPDX-License-Identifier: GPL-3.0-or-later
// What a line's samples add up to for Prometheus: counters that never go
// down whatever the router's counters do, and an exposition a scraper
// accepts whatever text the router or the user put in a label.

#include "monitor/LineMetrics.h"
#include "sampling/Exchange.h"

#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// Each step feeds a 32-bit router count and a restart flag and expects a 64-bit total: 100, then
// 30 restarted, gives 130; 0xFFFFFFF0 then 0x10 adds 0x20; 5000 then 20 unflagged adds 20, not
// almost 2^32.
TEST(MonotonicCounter, CountsOnlyTheRises)
{
    struct Step {
        std::uint32_t value;
        bool restarted;
        std::uint64_t total;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"starts at the router's count and rises with it",
         {{100, false, 100}, {150, false, 150}, {150, false, 150}}},
        {"a restart counts from zero", {{100, false, 100}, {30, true, 130}, {40, false, 140}}},
        {"a restart that already rose past the old count", {{100, false, 100}, {500, true, 600}}},
        {"a 32-bit wrap adds the way round",
         {{0xFFFFFFF0U, false, 0xFFFFFFF0ULL}, {0x10, false, 0x100000010ULL}}},
        {"a fall without a word is a restart, not a wrap", {{5000, false, 5000}, {20, false, 5020}}},
    };
    for (const Case& c : cases) {
        // A fresh counter for each case, so no total carries over into the next case.
        MonotonicCounter counter;
        for (const Step& s : c.steps) {
            counter.feed(s.value, s.restarted);
            EXPECT_EQ(counter.total(), s.total) << c.name;
        }
    }
}

TEST(LineMetrics, SampleResultsCountSuccessesFailuresAndTheLineState)
{
    LineMetrics m;
    // Only rcOk counts as a sample and sets lastSuccessUnix; rcBusy appears neither as a sample
    // nor among the failures.
    m.sampleEnded(rcOk, 0.5, 1000);
    m.sampleEnded(rcBusy, 9.0, 1010); // a tick that found a sample running
    m.sampleEnded(rcNoShowtime, 0.25, 1020);
    m.sampleEnded(rcLoginFailed, 3.0, 1030);
    m.sampleEnded(rcLoginFailed, 3.0, 1040);
    EXPECT_EQ(m.samples, 1U);
    EXPECT_EQ(m.lastSuccessUnix, 1000);
    EXPECT_EQ(m.showtime, false);
    EXPECT_EQ(m.failures, (std::map<int, std::uint64_t>{{rcNoShowtime, 1}, {rcLoginFailed, 2}}));
    // 3.0 is the last call's duration, not the busy tick's 9.0.
    EXPECT_EQ(m.sampleSeconds, 3.0);
}

LineMetrics sampledLine()
{
    LineMetrics m;
    // The test expects t[6][2] as the upward margin 6.2 and t[5][1] = 49163 as a downward rate of
    // 49163000; the "n/a" in t[5][2] must yield no upward rate.
    StatsTable t = initialStatsTable();
    t[4][1] = QStringLiteral("37.3");
    t[4][2] = QStringLiteral("49.9");
    t[5][1] = QStringLiteral("49163");
    t[5][2] = QStringLiteral("n/a");
    t[6][1] = QStringLiteral("6.6");
    t[6][2] = QStringLiteral("6.2");
    // The DSLAM text holds a quote, a backslash and a newline to exercise label escaping.
    m.statsRead(t, QStringLiteral("VDSL2"), QStringLiteral("17a"), QStringLiteral("BD\"CM\\\n"));
    ErrorCounters e;
    e.crcDown = 10;
    e.crcUp = 2;
    // The second value of the pair is the far end's, shown as loc="far" with the value 1.
    e.es = CounterPair{7, 1};
    m.countersRead(e, false);
    m.sampleEnded(rcOk, 0.5, 1700000000);
    return m;
}

TEST(MetricsExposition, PrometheusTextNamesEachLineAndEscapesWhatItIsGiven)
{
    const LineMetrics a = sampledLine();
    const LineMetrics b;
    const QByteArray text =
        metricsExposition({{QStringLiteral("home \"A\""), &a}, {QStringLiteral("cabin"), &b}}, false);
    for (const char* line : {
             "# TYPE dsl_errors_total counter\n",
             "dsl_errors_total{line=\"home \\\"A\\\"\",err=\"crc\",loc=\"near\"} 10\n",
             "dsl_error_seconds_total{line=\"home \\\"A\\\"\",err=\"es\",loc=\"far\"} 1\n",
             "dsl_signal_to_noise_margin_db{line=\"home \\\"A\\\"\",direction=\"up\"} 6.2\n",
             "dsl_datarate{line=\"home \\\"A\\\"\",direction=\"down\"} 49163000\n",
             "dsl_info{line=\"home \\\"A\\\"\",dslam_type=\"BD\\\"CM\\\\\\n\"} 1\n",
             "lumaret_samples_total{line=\"cabin\"} 0\n",
             "lumaret_last_success_timestamp_seconds{line=\"home \\\"A\\\"\"} 1700000000\n",
         }) {
        EXPECT_TRUE(text.contains(line)) << line;
    }
    // What a sample never gave is left out, not shown as zero.
    EXPECT_FALSE(text.contains("direction=\"up\"} 0\n")) << "an unreadable rate";
    EXPECT_FALSE(text.contains("dsl_up{line=\"cabin\"}")) << "a line never sampled";
    EXPECT_FALSE(text.contains("# EOF"));
}

// In OpenMetrics a counter family drops "_total" from its TYPE name, an info family "dsl_line"
// writes samples named "dsl_line_info", and the text ends with "# EOF".
TEST(MetricsExposition, OpenMetricsNamesFamiliesAsItsFormatWants)
{
    const LineMetrics a = sampledLine();
    const QByteArray text = metricsExposition({{QStringLiteral("home"), &a}}, true);
    EXPECT_TRUE(text.contains("# TYPE dsl_errors counter\n"));
    EXPECT_TRUE(text.contains("\ndsl_errors_total{line=\"home\",err=\"crc\",loc=\"near\"} 10\n"));
    EXPECT_TRUE(text.contains("# TYPE dsl_line info\n"));
    EXPECT_TRUE(text.contains("\ndsl_line_info{line=\"home\",mode=\"VDSL2\",profile=\"17a\"} 1\n"));
    EXPECT_TRUE(text.endsWith("# EOF\n"));
}

} // namespace
