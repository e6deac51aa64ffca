// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingTestSupport.h"

#include "charts/LineChartModel.h"

#include <gtest/gtest.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// Every sequence starts here, and kT1 is one minute later, so a change of time between calls can
// be told apart from a repeat at one time.
constexpr DateTime kT0 = 46082.5;

// What the window does to its five charts, recorded as calls.
struct Call {
    int chart; // -1: the max attainable record
    bool afterGap;
    DateTime time;
    float up, down;
    // Only the builder gets this flag; apply() ignores it, so fillers must replay into the same
    // points as real readings.
    bool filler;
};

// Each Charts has its own clock fixed at kT0, so the live and the replayed models see the same
// time and their page starts can be compared.
struct Charts {
    ManualClock clock{kT0};
    std::array<LineChartModel, kSeriesChartCount> models{LineChartModel(&clock), LineChartModel(&clock),
                                                         LineChartModel(&clock), LineChartModel(&clock),
                                                         LineChartModel(&clock)};
    // Routes calls the way the window does: a negative chart means the max record, which goes into
    // the speed model's max series.
    void apply(const Call& c)
    {
        if (c.chart < 0) {
            models[kSeriesSpeed].addMaxPoint(c.afterGap, c.time, c.up, c.down);
        } else {
            models[static_cast<std::size_t>(c.chart)].addPoint(c.afterGap, c.time, c.up, c.down);
        }
    }
    // How a continued recording feeds its rows back.
    void replay(const SampleRow& r)
    {
        // The max goes in before the row's speed point. So a max record that came after a speed
        // point at the same time has to start a later row, which is why SpeedThenMaxAtOneTime
        // expects two rows.
        if (r.max) {
            models[kSeriesSpeed].addMaxPoint(r.afterGap, r.time, r.max->up, r.max->down);
        }
        // A row's chart index is the series index, and an empty entry adds no point to that chart.
        for (std::size_t c = 0; c < r.charts.size(); ++c) {
            if (r.charts[c]) {
                models[c].addPoint(r.afterGap, r.time, r.charts[c]->up, r.charts[c]->down);
            }
        }
    }
};

// ASSERT_EQ leaves only this helper on a count mismatch. The test then goes on, but the later
// charts are not checked.
void expectSameCharts(const Charts& a, const Charts& b)
{
    for (std::size_t c = 0; c < a.models.size(); ++c) {
        const LineChartModel& x = a.models[c];
        const LineChartModel& y = b.models[c];
        ASSERT_EQ(x.pointCount(), y.pointCount()) << "chart " << c;
        for (int i = 0; i < x.pointCount(); ++i) {
            // Through pointers to members, the same loop compares the point and the max point at
            // each index i, up to pointCount().
            for (auto get : {&LineChartModel::point, &LineChartModel::maxPoint}) {
                const LineChartPoint& p = (x.*get)(i);
                const LineChartPoint& q = (y.*get)(i);
                EXPECT_EQ(p.time, q.time) << c << ":" << i;
                EXPECT_EQ(p.up, q.up) << c << ":" << i;
                EXPECT_EQ(p.down, q.down) << c << ":" << i;
                EXPECT_EQ(p.afterGap, q.afterGap) << c << ":" << i;
                EXPECT_EQ(p.present, q.present) << c << ":" << i;
            }
        }
        EXPECT_EQ(x.pageStart(), y.pageStart());
        EXPECT_EQ(x.maxYValue(), y.maxYValue());
        EXPECT_EQ(x.minYValue(), y.minYValue());
    }
}

// rows is how many rows the builder must make, which pins down how the calls are grouped, not just
// that they replay alike.
struct Sequence {
    const char* name;
    std::vector<Call> calls;
    std::size_t rows;
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const Sequence& s, std::ostream* os)
{
    *os << s.name;
}

class RowsReplay : public ::testing::TestWithParam<Sequence> {};

// Whatever order the points came in, the rows fed back give every chart the
// same points, max records paired with the same speed points.
TEST_P(RowsReplay, GiveTheChartsTheSamePoints)
{
    const Sequence& seq = GetParam();
    SampleRowBuilder builder;
    Charts live;
    for (const Call& c : seq.calls) {
        live.apply(c);
        // Sends the call to the builder with its filler flag, in the same order the live charts
        // got it.
        if (c.chart < 0) {
            builder.addMaxPoint(c.afterGap, c.time, c.up, c.down, c.filler);
        } else {
            builder.addPoint(c.chart, c.afterGap, c.time, c.up, c.down, c.filler);
        }
    }
    // take() hands over the rows and leaves the builder empty, which the next check expects.
    const std::vector<SampleRow> rows = builder.take();
    EXPECT_TRUE(builder.empty());
    EXPECT_EQ(rows.size(), seq.rows);
    Charts replayed;
    for (const SampleRow& r : rows) {
        replayed.replay(r);
    }
    expectSameCharts(live, replayed);
}

constexpr DateTime kT1 = kT0 + kOneMinute;

// Expected counts, traced. NoStatsTwiceAtOneTime expects three rows: margin, speed and crc at kT0;
// then swaps to speed at kT1; then crc, fec and swaps repeating at kT1. FillersThenReading also
// expects three: margin, max and speed at kT1; a filler margin one minute later; then a reading
// repeating margin at that time. The name lambda names each test after its sequence.
INSTANTIATE_TEST_SUITE_P(Sequences, RowsReplay,
                         ::testing::Values(
                             // A parsed sample: max, then the five charts at one time.
                             Sequence{"OneSample",
                                      {{-1, false, kT0, 1100, 18000, false},
                                       {kSeriesSpeed, false, kT0, 1000, 17000, false},
                                       {kSeriesMargin, false, kT0, 6.1F, 5.9F, false},
                                       {kSeriesCrc, false, kT0, 0, 2.5F, false},
                                       {kSeriesFec, false, kT0, 0, 40, false},
                                       {kSeriesSwaps, false, kT0, 0, 1, false}},
                                      1},
                             // No data: three charts repeat, then every chart repeats at the
                             // same time; the second round needs rows of its own.
                             Sequence{"NoStatsTwiceAtOneTime",
                                      {{kSeriesMargin, false, kT0, 6, 5, false},
                                       {kSeriesSpeed, false, kT0, 1000, 17000, false},
                                       {kSeriesCrc, false, kT0, 1, 2, false},
                                       {kSeriesSwaps, true, kT1, 0, 1, true},
                                       {kSeriesCrc, true, kT1, 1, 2, true},
                                       {kSeriesFec, true, kT1, 0, 0, true},
                                       {-1, true, kT1, 1100, 18000, true},
                                       {kSeriesMargin, true, kT1, 6, 5, true},
                                       {kSeriesSpeed, true, kT1, 1000, 17000, true},
                                       {kSeriesCrc, true, kT1, 1, 2, true},
                                       {kSeriesFec, true, kT1, 0, 0, true},
                                       {kSeriesSwaps, true, kT1, 0, 1, true}},
                                      3},
                             // A max record without its speed point, overwritten by the next.
                             Sequence{"MaxWithoutSpeed",
                                      {{-1, false, kT0, 1100, 18000, false},
                                       {kSeriesMargin, false, kT0, 6, 5, false},
                                       {-1, false, kT1, 1200, 19000, false},
                                       {kSeriesSpeed, false, kT1, 1000, 17000, false}},
                                      2},
                             // A speed point before a max record: the max belongs to the next slot.
                             Sequence{"SpeedThenMaxAtOneTime",
                                      {{kSeriesSpeed, false, kT0, 1000, 17000, false},
                                       {-1, false, kT0, 1100, 18000, false},
                                       {kSeriesSpeed, false, kT0, 1001, 17001, false}},
                                      2},
                             // Gap fillers at whole minutes, then a reading.
                             Sequence{"FillersThenReading",
                                      {{kSeriesMargin, true, kT1, 6, 5, true},
                                       {-1, true, kT1, 1100, 18000, true},
                                       {kSeriesSpeed, true, kT1, 1000, 17000, true},
                                       {kSeriesMargin, true, kT1 + kOneMinute, 6, 5, true},
                                       {kSeriesMargin, false, kT1 + kOneMinute, 6.5F, 5, false}},
                                      3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
