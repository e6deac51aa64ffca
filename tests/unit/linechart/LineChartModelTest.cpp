// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartInstances.h"
#include "charts/LineChartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace lumaret;

namespace {

constexpr DateTime kStart = 45356.0 + 10.0 * kOneHour; // 05 Mar 2024 10:00

// Fixture whose model reports each repaint request by bumping the repaints counter, so a test can
// check whether a call asked for a repaint.
class LineChartModelTest : public ::testing::Test {
protected:
    LineChartModelTest()
    {
        model.setRepaintHandler([this] { ++repaints; });
    }

    // Declared before the model because members are built in declaration order and the model reads
    // this clock when built: a new model's page start equals kStart.
    ManualClock clock{kStart};
    LineChartModel model{&clock};
    int repaints = 0;
};

// Defaults of a model that has not been configured: capacity 1000, a 0 to 10 range, and margins of
// 40 and 60.
TEST_F(LineChartModelTest, NewChartIsEmptyAndStartsNow)
{
    EXPECT_EQ(model.pointCount(), 0);
    EXPECT_EQ(model.capacity(), 1000);
    EXPECT_EQ(model.pageStart(), kStart);
    EXPECT_FALSE(model.lastPoint().has_value());
    EXPECT_FALSE(model.lastMaxPoint().has_value());
    EXPECT_EQ(model.maxYValue(), 10.0F);
    EXPECT_EQ(model.minYValue(), 0.0F);
    EXPECT_EQ(model.xOffset(), 40);
    EXPECT_EQ(model.yOffset(), 60);
}

// The page shows the oldest data until more than one page exists, then
// keeps the newest sample at the right edge.
TEST_F(LineChartModelTest, PageStartFollowsTheNewestSample)
{
    // Each case builds its own model and expects the page start given in hours after kStart.
    struct Case {
        const char* name;
        int hoursPerPage;
        std::vector<double> hoursAfterStart;
        double expectedPageStartHours;
    };
    // Worked case "past one page": 2-hour pages and a newest sample at hour 3 give a start of 3 -
    // 2 = 1. "Long history" gives 24.5 - 1 = 23.5, and a 30-hour page ending at hour 40 starts at
    // hour 10. The last case starts at the first sample, 1.5, because 2.0 still fits on that page.
    const Case cases[] = {
        {"first sample", 2, {0.0}, 0.0},
        {"within first page", 2, {0.0, 0.5, 1.9}, 0.0},
        {"past one page", 2, {0.0, 1.0, 3.0}, 1.0},
        {"long history", 1, {0.0, 5.0, 10.0, 24.5}, 23.5},
        {"page longer than a day", 30, {0.0, 40.0}, 10.0},
        {"first sample later than its page start", 2, {1.5, 2.0}, 1.5},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setHoursPerPage(c.hoursPerPage);
        for (double h : c.hoursAfterStart) {
            m.addPoint(false, kStart + h * kOneHour, 1.0F, 2.0F);
        }
        EXPECT_NEAR(m.pageStart(), kStart + c.expectedPageStartHours * kOneHour, 1e-9) << c.name;
        // Whatever the case, the page never starts before the oldest stored sample.
        EXPECT_GE(m.pageStart(), m.point(0).time) << c.name;
    }
}

TEST_F(LineChartModelTest, YRangeGrowsWithTheData)
{
    // One sample per case; the expected fields are the return value of addPoint and the range
    // afterwards.
    struct Case {
        const char* name;
        float up, down;
        bool expectedOverClip;
        float expectedMaxY, expectedHighest, expectedMinY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // addPoint returns true only when a value is above the clip value of 20 (20 itself is not). A
    // value above the top lifts it to 1.05 times that value: 30 gives 31.5 and 20 gives 21.
    // Negative values put the bottom a whole unit below the lowest value: -1.3 gives -2, -0.2
    // gives -1, and a whole -1 also gives -2. NaN and infinity are skipped, and 3.4e38 times 1.05
    // is held at the largest float.
    const Case cases[] = {
        {"above the top grows by 5 %", 12.0F, 30.0F, true, 31.5F, 30.0F, 0.0F},
        {"inside the range", 3.0F, 8.0F, false, 10.0F, 8.0F, 0.0F},
        {"equal values", 20.0F, 20.0F, false, 21.0F, 20.0F, 0.0F},
        {"just above clip", 20.5F, 1.0F, true, 21.525F, 20.5F, 0.0F},
        {"negative rounds down past half", 4.0F, -1.3F, false, 10.0F, 4.0F, -2.0F},
        {"small negative", -0.2F, 1.0F, false, 10.0F, 1.0F, -1.0F},
        {"whole negative goes one lower", -1.0F, 1.0F, false, 10.0F, 1.0F, -2.0F},
        {"unreadable values leave the range alone", nan, inf, false, 10.0F, 0.0F, 0.0F},
        {"one unreadable value", nan, 15.0F, false, 15.75F, 15.0F, 0.0F},
        {"largest float does not overflow", 3.4e38F, 0.0F, true, std::numeric_limits<float>::max(), 3.4e38F, 0.0F},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        // The sample is stored even when its values are NaN or infinite.
        EXPECT_EQ(m.addPoint(false, kStart, c.up, c.down), c.expectedOverClip) << c.name;
        EXPECT_FLOAT_EQ(m.maxYValue(), c.expectedMaxY) << c.name;
        EXPECT_FLOAT_EQ(m.highestValue(), c.expectedHighest) << c.name;
        EXPECT_FLOAT_EQ(m.minYValue(), c.expectedMinY) << c.name;
        EXPECT_EQ(m.pointCount(), 1) << c.name;
    }
}

TEST_F(LineChartModelTest, YRangeSettlesBeforeDrawing)
{
    struct Case {
        const char* name;
        bool clipping;
        float clip;
        float maxY;
        float sample; // 0: no sample
        float expected;
    };
    // With clipping on, the settled top is the highest value held to the range 10 to clip (25, or
    // 20 when 80 passes a clip of 20, or 10 when the highest is 4). An empty chart takes the clip.
    // With clipping off, the top is the largest of the current top, the highest value and 10: 500
    // stays 500, and 3 becomes 10.
    const Case cases[] = {
        {"clipped to the highest value", true, 50.0F, 30.0F, 25.0F, 25.0F},
        {"clipped to the ceiling", true, 20.0F, 10.0F, 80.0F, 20.0F},
        {"never below ten", true, 20.0F, 10.0F, 4.0F, 10.0F},
        {"empty chart keeps clip ceiling", true, 20.0F, 60.0F, 0.0F, 20.0F},
        {"unclipped follows the highest", false, 20.0F, 10.0F, 0.0F, 10.0F},
        {"unclipped keeps a larger top", false, 20.0F, 500.0F, 80.0F, 500.0F},
        {"unclipped raised to at least ten", false, 20.0F, 3.0F, 2.0F, 10.0F},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setClipValue(c.clip);
        m.setUseClipping(c.clipping);
        m.setMaxYValue(c.maxY);
        // A sample of 80 added here already lifts the top to 84 before settling, so the "keeps a
        // larger top" case needs 500 to stay above that.
        if (c.sample > 0.0F) {
            m.addPoint(false, kStart, c.sample, 0.0F);
        }
        m.settleMaxYValue();
        EXPECT_FLOAT_EQ(m.maxYValue(), c.expected) << c.name;
    }
}

TEST_F(LineChartModelTest, RaisingClipValueLiftsTheTopUntilSettled)
{
    // The clip is raised while clipping is on: the top goes straight up to the new clip, 50.
    // Settling then brings it down to the highest value, 25.
    model.setMaxYValue(30.0F);
    model.setUseClipping(true);
    EXPECT_TRUE(model.setClipValue(50.0F));
    EXPECT_FLOAT_EQ(model.maxYValue(), 50.0F);
    model.addPoint(false, kStart, 25.0F, 10.0F);
    model.settleMaxYValue();
    EXPECT_FLOAT_EQ(model.maxYValue(), 25.0F);
}

// Capacity grows by 1000 as soon as fewer than 50 slots are free, and
// growing never disturbs what is already stored.
TEST_F(LineChartModelTest, GrowsAheadOfTheDataKeepingEarlierSamples)
{
    struct Case {
        LineChartType type;
        int samples;
        int expectedCapacity;
        int expectedMaxCapacity;
    };
    // With 50 free slots kept, 950 samples fit in 1000 slots exactly. Sample 951 would leave 49
    // free, so capacity grows to 2000, and 1951 grows it to 3000. Margin charts store no max
    // records, so their max capacity stays at 1000 while the samples reach 4000.
    const Case cases[] = {
        {ltSpeed, 950, 1000, 1000},
        {ltSpeed, 951, 2000, 2000},
        {ltSpeed, 1951, 3000, 3000},
        {ltMargin, 951, 2000, 1000},
        {ltMargin, 2951, 4000, 1000},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setChartType(c.type);
        for (int i = 0; i < c.samples; ++i) {
            const DateTime t = kStart + i * kOneMinute;
            if (c.type == ltSpeed) {
                m.addMaxPoint(false, t, 1000.0F + i, 2000.0F + i);
            }
            // Every seventh sample is marked as after a gap, and down is the negated index. This
            // lets the loop below tell each stored field apart after growth.
            m.addPoint(i % 7 == 0, t, static_cast<float>(i), static_cast<float>(-i));
        }
        EXPECT_EQ(m.capacity(), c.expectedCapacity) << c.samples;
        EXPECT_EQ(m.maxPointCapacity(), c.expectedMaxCapacity) << c.samples;
        // After any number of samples, at least kFreeSlots slots beyond the count stay free.
        EXPECT_LE(m.pointCount(), m.capacity() - LineChartModel::kFreeSlots);
        for (int i = 0; i < c.samples; ++i) {
            const LineChartPoint& p = m.point(i);
            ASSERT_EQ(p.up, static_cast<float>(i)) << i;
            ASSERT_EQ(p.down, static_cast<float>(-i)) << i;
            ASSERT_EQ(p.afterGap, i % 7 == 0) << i;
            ASSERT_DOUBLE_EQ(p.time, kStart + i * kOneMinute) << i;
            if (c.type == ltSpeed) {
                ASSERT_EQ(m.maxPoint(i).up, 1000.0F + i) << i;
            }
        }
        // The slot after the last sample can be read because capacity always exceeds the count. An
        // unused slot reads as zero.
        EXPECT_EQ(m.point(c.samples).time, 0.0) << "slot after the last sample stays zero";
    }
}

TEST_F(LineChartModelTest, MaxPointPairsWithTheNextSample)
{
    // repaints is reset after setChartType, so only the calls below are counted.
    model.setChartType(ltSpeed);
    repaints = 0;
    // The max record counts for the range but not as a sample.
    EXPECT_TRUE(model.addMaxPoint(false, kStart, 1100.0F, 24000.0F));
    EXPECT_EQ(model.pointCount(), 0);
    EXPECT_FLOAT_EQ(model.highestValue(), 24000.0F);
    // 24000 times 1.05 gives 25200. The max record lifts the range, and the return is true because
    // 24000 is above the clip, yet it asks for no repaint.
    EXPECT_FLOAT_EQ(model.maxYValue(), 25200.0F);
    EXPECT_EQ(repaints, 0);
    model.addPoint(false, kStart, 1000.0F, 20000.0F);
    ASSERT_TRUE(model.lastMaxPoint().has_value());
    EXPECT_EQ(model.lastMaxPoint()->down, 24000.0F);
    EXPECT_EQ(model.lastPoint()->down, 20000.0F);
}

// A sample without max rates has no max record to be out of order: the
// painter may still take its shortcuts through the max line.
TEST_F(LineChartModelTest, SamplesWithoutMaxRecordsKeepTheMaxOrder)
{
    // Samples added without a max record just before them have no lastMaxPoint. The time order of
    // max records is checked only across the records themselves.
    model.setChartType(ltSpeed);
    model.addMaxPoint(false, kStart, 1.0F, 2.0F);
    model.addPoint(false, kStart, 1.0F, 1.0F);
    model.addPoint(false, kStart + kOneMinute, 1.0F, 1.0F);
    EXPECT_FALSE(model.lastMaxPoint().has_value());
    model.addMaxPoint(false, kStart + 2 * kOneMinute, 1.0F, 2.0F);
    model.addPoint(false, kStart + 2 * kOneMinute, 1.0F, 1.0F);
    EXPECT_TRUE(model.maxTimesNonDecreasing());
    EXPECT_TRUE(model.lastMaxPoint().has_value());
    // This sample has no max record. The next max record is one minute older than the one held at
    // two minutes, and that breaks the order once the following sample pairs with it.
    model.addPoint(false, kStart + 3 * kOneMinute, 1.0F, 1.0F);
    model.addMaxPoint(false, kStart + kOneMinute, 1.0F, 2.0F);
    model.addPoint(false, kStart + 4 * kOneMinute, 1.0F, 1.0F);
    EXPECT_FALSE(model.maxTimesNonDecreasing()) << "older than the last max record held";
}

TEST_F(LineChartModelTest, ClearPoints)
{
    struct Case {
        const char* name;
        int samples;
    };
    // The 1200-sample case has grown capacity to 2000, which lets the test show that clearing
    // drops it back to 1000.
    for (const Case c : {Case{"empty chart", 0}, Case{"chart with history", 1200}}) {
        LineChartModel m(&clock);
        int count = 0;
        m.setRepaintHandler([&count] { ++count; });
        for (int i = 0; i < c.samples; ++i) {
            m.addPoint(false, kStart + i * kOneMinute, 40.0F, 5.0F);
        }
        const float maxY = m.maxYValue();
        // The clock is moved on, so the page start can be seen to follow the clock at clear time.
        clock.set(kStart + 2.0);
        count = 0;
        m.clearPoints();
        EXPECT_EQ(m.pageStart(), kStart + 2.0) << c.name;
        EXPECT_EQ(m.pointCount(), 0) << c.name;
        EXPECT_EQ(m.capacity(), 1000) << c.name;
        EXPECT_EQ(m.highestValue(), 0.0F) << c.name;
        // Clearing resets the highest value but leaves the top of the range as it was.
        EXPECT_EQ(m.maxYValue(), maxY) << c.name << ": the caller resets the top";
        EXPECT_FALSE(m.lastPoint().has_value()) << c.name;
        EXPECT_EQ(m.point(0).up, 0.0F) << c.name;
        // Clearing an empty chart asks for no repaint; clearing stored samples asks for one.
        EXPECT_EQ(count, c.samples == 0 ? 0 : 1) << c.name;
        // The clock is a fixture member shared by all cases, so it is set back for the next case.
        clock.set(kStart);
    }
}

// Setters store and repaint only on a change; the offsets refuse margins of
// half the control or more.
TEST_F(LineChartModelTest, SetterRules)
{
    model.setControlSize(QSize(700, 300));
    struct Case {
        const char* name;
        std::function<bool(LineChartModel&)> set;
        bool expectedChange;
    };
    // On 700 by 300, an x offset of 350 or more, or a y offset of 150 or more, is refused, and so
    // is a negative offset. Setting the current offset again is still reported as a change and
    // repaints. NaN, infinity, zero hours and a chart type of 9 are all refused without a repaint.
    const Case cases[] = {
        {"x offset of half the width", [](LineChartModel& m) { return m.setXOffset(350); }, false},
        {"x offset 400 on 700", [](LineChartModel& m) { return m.setXOffset(400); }, false},
        {"x offset below half", [](LineChartModel& m) { return m.setXOffset(349); }, true},
        {"x offset equal still repaints", [](LineChartModel& m) { return m.setXOffset(40); }, true},
        {"negative x offset", [](LineChartModel& m) { return m.setXOffset(-1); }, false},
        {"y offset of half the height", [](LineChartModel& m) { return m.setYOffset(150); }, false},
        {"y offset equal still repaints", [](LineChartModel& m) { return m.setYOffset(60); }, true},
        {"same colour", [](LineChartModel& m) { return m.setUpColour(kBlack); }, false},
        {"new colour", [](LineChartModel& m) { return m.setUpColour(kUpColourDefault); }, true},
        {"same graph colour", [](LineChartModel& m) { return m.setGraphColour(kWhite); }, false},
        {"same hours", [](LineChartModel& m) { return m.setHoursPerPage(2); }, false},
        {"zero hours refused", [](LineChartModel& m) { return m.setHoursPerPage(0); }, false},
        {"24 hours", [](LineChartModel& m) { return m.setHoursPerPage(24); }, true},
        {"same max y", [](LineChartModel& m) { return m.setMaxYValue(10.0F); }, false},
        {"nan max y refused", [](LineChartModel& m) { return m.setMaxYValue(std::nanf("")); }, false},
        {"same clip", [](LineChartModel& m) { return m.setClipValue(20.0F); }, false},
        {"same page start", [](LineChartModel& m) { return m.setPageStart(kStart); }, false},
        {"new page start", [](LineChartModel& m) { return m.setPageStart(kStart - kOneHour); }, true},
        {"infinite page start refused",
         [](LineChartModel& m) { return m.setPageStart(std::numeric_limits<double>::infinity()); }, false},
        {"same version", [](LineChartModel& m) { return m.setVersionString(QString()); }, false},
        {"new version", [](LineChartModel& m) { return m.setVersionString(QStringLiteral("lumaret v1")); }, true},
        {"same type", [](LineChartModel& m) { return m.setChartType(ltMargin); }, false},
        {"out of range type refused", [](LineChartModel& m) { return m.setChartType(static_cast<LineChartType>(9)); }, false},
    };
    // Each case gets a fresh model of the same size, so no setter sees the state left by an
    // earlier one.
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setControlSize(QSize(700, 300));
        int count = 0;
        m.setRepaintHandler([&count] { ++count; });
        EXPECT_EQ(c.set(m), c.expectedChange) << c.name;
        EXPECT_EQ(count, c.expectedChange ? 1 : 0) << c.name;
    }
}

TEST_F(LineChartModelTest, GraphColourFollowsTheBrush)
{
    // The colour page changes only the brush of the bitswap chart; setting the
    // graph colour afterwards compares with that brush.
    model.assignBrushColour(0x123456);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(model.graphColour(), kWhite);
    // setGraphColour compares with the brush assigned just above, not with the graph colour. So
    // this is no change, and setting white again counts as one and resets the brush.
    EXPECT_FALSE(model.setGraphColour(0x123456));
    EXPECT_TRUE(model.setGraphColour(kWhite));
    EXPECT_EQ(model.brushColour(), kWhite);
    EXPECT_EQ(model.graphColour(), kWhite);
}

TEST_F(LineChartModelTest, TimeOrderIsTracked)
{
    // Two samples with equal times still count as non-decreasing.
    model.addPoint(false, kStart, 1.0F, 1.0F);
    model.addPoint(false, kStart, 1.0F, 1.0F);
    EXPECT_TRUE(model.timesNonDecreasing());
    model.addPoint(false, kStart - kOneMinute, 1.0F, 1.0F);
    EXPECT_FALSE(model.timesNonDecreasing());
    model.clearPoints();
    EXPECT_TRUE(model.timesNonDecreasing());
    // A NaN time breaks the order but must not leak into the page start.
    model.addPoint(false, std::nan(""), 1.0F, 1.0F);
    EXPECT_FALSE(model.timesNonDecreasing());
    EXPECT_TRUE(std::isfinite(model.pageStart()));
}

TEST(LineChartInstances, SettingsPerInstance)
{
    struct Case {
        LineChartInstance instance;
        LineChartType type;
        bool clipping;
        float maxY;
        float clip;
        float resetMaxY;
    };
    // The configured top can differ from the reset top: the FEC chart starts at 100 and resets to
    // 10, and the bitswap chart starts at 10 and resets to 20.
    const Case cases[] = {
        {LineChartInstance::Marginchart, ltMargin, true, 10.0F, 20.0F, 10.0F},
        {LineChartInstance::Speedchart1, ltSpeed, false, 10000.0F, 20.0F, 10000.0F},
        {LineChartInstance::CRCchart, ltCRC, true, 10.0F, 20.0F, 10.0F},
        {LineChartInstance::FECchart, ltFEC, true, 100.0F, 100.0F, 10.0F},
        {LineChartInstance::Swapsperminchart, ltSwap, true, 10.0F, 20.0F, 20.0F},
    };
    // The time is never read by these checks, so the clock keeps its default.
    ManualClock clock;
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        configureLineChart(m, c.instance);
        const QString name = lineChartInstanceName(c.instance);
        EXPECT_EQ(m.chartType(), c.type) << name.toStdString();
        EXPECT_EQ(m.useClipping(), c.clipping) << name.toStdString();
        EXPECT_EQ(m.maxYValue(), c.maxY) << name.toStdString();
        EXPECT_EQ(m.clipValue(), c.clip) << name.toStdString();
        EXPECT_EQ(lineChartResetMaxYValue(c.instance), c.resetMaxY) << name.toStdString();
        EXPECT_EQ(m.upColour(), kUpColourDefault);
        EXPECT_EQ(m.downColour(), kDownColourDefault);
        EXPECT_EQ(m.graphColour(), kWhite);
        // Every instance starts with the same colours, legend and max lines, and a linear scale.
        EXPECT_TRUE(m.showLegend() && m.showMaxUp() && m.showMaxDown());
        EXPECT_FALSE(m.logYScale());
    }
}

} // namespace
