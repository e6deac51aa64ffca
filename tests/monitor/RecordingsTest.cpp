// SPDX-License-Identifier: GPL-3.0-or-later
// Earlier recordings reached from a running monitor: the list of the store,
// one read back into charts of its own while the live ones go on, and the
// CSV of the one chosen.

#include "monitor/Monitor.h"
#include "monitor/RecordedCharts.h"
#include "monitor/RecordingFeed.h"
#include "unit/recording/RecordingTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::row;

namespace {

constexpr DateTime kDay1 = 46000.25; // a morning
constexpr DateTime kMinute = 1.0 / (24.0 * 60.0);

// A monitor on a folder of its own whose store holds, oldest first: one
// recording ended with Stop and one a crash left open.
struct StoreWithHistory : ::testing::Test {
    lumaret::test::StoreDir dir;
    ManualClock clock{kDay1 + 3.0};
    std::unique_ptr<Monitor> m;
    std::int64_t stopped = 0;
    std::int64_t crashed = 0;

    void SetUp() override
    {
        MonitorConfig config;
        config.programDir = dir.path();
        m = std::make_unique<Monitor>(config, clock);
        RecordingStore& store = feed().recorder().store();
        ASSERT_TRUE(store.isOpen());
        stopped = record(kDay1, 3, 10.0F);
        ASSERT_TRUE(store.endRecording(stopped, kDay1 + 10 * kMinute, EndReason::Stopped));
        crashed = record(kDay1 + 1.0, 2, 20.0F);
    }

    // Start: a new recording, with one sample written.
    std::int64_t begin()
    {
        RecordingHeader h;
        h.start = kDay1 + 2.0;
        feed().recorder().begin(h);
        const std::int64_t id = feed().currentId().value_or(0);
        EXPECT_TRUE(feed().recorder().store().writeSample(
            id, {row(h.start + kMinute, {{kSeriesMargin, {5, 6}}})}, {}));
        return id;
    }

    RecordingFeed& feed() { return m->recording(); }

    // A recording of `count` rows a minute apart, margins counting up from
    // `base`, the rate row with its max record.
    std::int64_t record(DateTime start, int count, float base)
    {
        RecordingStore& store = feed().recorder().store();
        RecordingHeader h;
        h.start = start;
        const auto id = store.beginRecording(h);
        EXPECT_TRUE(id);
        for (int i = 0; i < count; ++i) {
            const DateTime t = start + (i + 1) * kMinute;
            const float v = base + static_cast<float>(i);
            EXPECT_TRUE(
                store.writeSample(*id,
                                  {row(t, {{kSeriesMargin, {v, v + 0.5F}}, {kSeriesSpeed, {1000, 8000}}},
                                       SeriesPair{1100, 9000})},
                                  {}));
        }
        return id.value_or(0);
    }
};

} // namespace

TEST_F(StoreWithHistory, ListsEveryRecordingNewestFirstWithItsEnd)
{
    std::vector<RecordingInfo> list = feed().recordingList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, crashed);
    EXPECT_EQ(list[1].id, stopped);
    EXPECT_EQ(list[0].sampleCount, 2);
    EXPECT_EQ(list[1].sampleCount, 3);
    EXPECT_EQ(recordingEndText(list[0], false), QStringLiteral("not ended"));
    EXPECT_EQ(recordingEndText(list[1], false), formatDateTime(kDay1 + 10 * kMinute));

    // A new recording is the one being made; the one the crash left open
    // then ends where its last sample stands.
    const std::int64_t current = begin();
    list = feed().recordingList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, current);
    EXPECT_EQ(list[0].sampleCount, 1);
    EXPECT_EQ(recordingEndText(list[0], true), QStringLiteral("recording"));
    EXPECT_EQ(recordingEndText(list[1], false), formatDateTime(kDay1 + 1.0 + 2 * kMinute));

    // What the running recording gathered but has not written yet counts.
    feed().recorder().addPoint(kSeriesMargin, false, kDay1 + 2.0 + 2 * kMinute, 1, 2);
    EXPECT_EQ(feed().recordingList()[0].sampleCount, 2);
}

TEST_F(StoreWithHistory, ReadsOneIntoChartsOfItsOwnWhileTheLiveOnesGoOn)
{
    const std::int64_t current = begin();
    m->timeModel(TimeChart::Margin).addPoint(false, clock.now(), 7, 7);
    m->timeModel(TimeChart::Margin).setUpColour(Colour{0x123456U});

    RecordedCharts charts(&clock);
    charts.copyLook({&m->timeModel(TimeChart::Margin), &m->timeModel(TimeChart::Speed),
                     &m->timeModel(TimeChart::CRC), &m->timeModel(TimeChart::FEC),
                     &m->timeModel(TimeChart::Swap)});
    bool cancelled = false;
    ASSERT_EQ(feed().readInto(stopped, charts, &cancelled), QString());
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(charts.info().id, stopped);
    EXPECT_TRUE(charts.wholeRecording());

    const LineChartModel& margin = charts.model(TimeChart::Margin);
    ASSERT_EQ(margin.pointCount(), 3);
    EXPECT_FLOAT_EQ(margin.point(0).up, 10.0F);
    EXPECT_FLOAT_EQ(margin.point(2).down, 12.5F);
    EXPECT_EQ(margin.upColour(), Colour{0x123456U});
    EXPECT_FALSE(margin.following());
    ASSERT_EQ(charts.model(TimeChart::Speed).pointCount(), 3);
    EXPECT_FLOAT_EQ(charts.model(TimeChart::Speed).maxPoint(0).down, 9000.0F);
    EXPECT_EQ(charts.model(TimeChart::CRC).pointCount(), 0);

    // The live charts and the recording under way are as they were.
    EXPECT_EQ(m->timeModel(TimeChart::Margin).pointCount(), 1);
    EXPECT_EQ(feed().currentId(), current);

    // A recording shorter than a page shows from its start; the pages keep
    // within it.
    EXPECT_DOUBLE_EQ(charts.pageStart(), kDay1);
    EXPECT_FALSE(charts.step(1));
    EXPECT_FALSE(charts.step(-1));
    charts.page(-1);
    EXPECT_DOUBLE_EQ(charts.pageStart(), kDay1);

    EXPECT_FALSE(feed().readInto(current + 100, charts).isEmpty());
    EXPECT_EQ(charts.info().id, stopped);
}

TEST_F(StoreWithHistory, ALongRecordingOpensOnItsLastPageAndScrollsBackToItsStart)
{
    // Three days of a row every ten minutes, with one-hour pages.
    RecordingStore& store = feed().recorder().store();
    RecordingHeader h;
    h.start = kDay1 - 10.0;
    const auto id = store.beginRecording(h);
    ASSERT_TRUE(id);
    std::vector<SampleRow> rows;
    for (int i = 1; i <= 3 * 144; ++i) {
        rows.push_back(row(h.start + i * 10 * kMinute, {{kSeriesCrc, {1, 2}}}));
    }
    ASSERT_TRUE(store.writeSample(*id, rows, {}));

    RecordedCharts charts(&clock);
    charts.setHoursPerPage(1);
    ASSERT_EQ(feed().readInto(*id, charts), QString());
    const DateTime last = rows.back().time;
    EXPECT_NEAR(charts.pageStart(), last - kOneHour, 1e-9);
    EXPECT_TRUE(charts.step(1));
    EXPECT_LT(charts.pageStart(), last - kOneHour);
    charts.page(-1);
    EXPECT_NEAR(charts.pageStart(), last - kOneHour, 1e-9);
    charts.moveTo(0.0);
    EXPECT_DOUBLE_EQ(charts.pageStart(), h.start);
    // A longer page keeps the end of the page in view.
    charts.moveTo(h.start + 1.0);
    charts.setHoursPerPage(4);
    EXPECT_NEAR(charts.pageStart() + 4 * kOneHour, h.start + 1.0 + kOneHour, 1e-9);
    // A zoom step keeps the moment at the page's centre where it was.
    const DateTime centre = charts.pageStart() + 2 * kOneHour;
    EXPECT_TRUE(charts.zoom(1));
    EXPECT_EQ(charts.hoursPerPage(), 3);
    EXPECT_EQ(charts.model(TimeChart::Swap).hoursPerPage(), 3);
    EXPECT_NEAR(charts.pageStart() + 1.5 * kOneHour, centre, 1e-9);
    charts.setHoursPerPage(1);
    EXPECT_FALSE(charts.zoom(1)) << "an hour is the shortest page";
}

TEST_F(StoreWithHistory, AVeryLongRecordingIsReadAsFarBackAsAResumeWould)
{
    RecordingStore& store = feed().recorder().store();
    RecordingHeader h;
    h.start = kDay1 - 60.0;
    const auto id = store.beginRecording(h);
    ASSERT_TRUE(id);
    std::vector<SampleRow> rows;
    for (int day = 1; day <= 50; ++day) {
        rows.push_back(row(h.start + day, {{kSeriesMargin, {1, 2}}}));
    }
    ASSERT_TRUE(store.writeSample(*id, rows, {}));

    RecordedCharts charts(&clock);
    ASSERT_EQ(feed().readInto(*id, charts), QString());
    EXPECT_FALSE(charts.wholeRecording());
    const LineChartModel& margin = charts.model(TimeChart::Margin);
    EXPECT_EQ(margin.pointCount(), 32);
    charts.moveTo(0.0);
    EXPECT_DOUBLE_EQ(charts.pageStart(), rows.back().time - RecordingFeed::kResumeDays);
}

TEST_F(StoreWithHistory, ExportsTheChosenRecordingNotTheCurrentOne)
{
    const std::int64_t current = begin();
    const QString out = dir.path() + QStringLiteral("chosen.csv");
    ASSERT_EQ(feed().exportTo(out, crashed), QString());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Header, two rows, and the empty text after the last line end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(",20.5,20,")) << lines[1].constData();
    EXPECT_TRUE(lines[2].contains(",21.5,21,")) << lines[2].constData();

    EXPECT_FALSE(feed().exportTo(out, current + 100).isEmpty());
}

TEST_F(StoreWithHistory, ASecondReadWaitsForTheFirst)
{
    // The read's progress view runs while the first read waits; a second
    // read begun from there is refused rather than ending the first's wait.
    QString nested;
    RecordedCharts inner(&clock);
    feed().setProgressView([&](const QString&, bool, ProgressWatch) {
        nested = feed().readInto(stopped, inner);
        return std::unique_ptr<QObject>();
    });
    RecordedCharts charts(&clock);
    EXPECT_EQ(feed().readInto(crashed, charts), QString());
    EXPECT_TRUE(nested.contains(QStringLiteral("being read"))) << nested.toStdString();
    EXPECT_EQ(charts.model(TimeChart::Margin).pointCount(), 2);
    EXPECT_EQ(inner.model(TimeChart::Margin).pointCount(), 0);

    // Cancelled from its view: no charts, and said so.
    feed().setProgressView([](const QString&, bool, ProgressWatch watch) {
        watch.cancel();
        return std::unique_ptr<QObject>();
    });
    bool cancelled = false;
    RecordedCharts third(&clock);
    EXPECT_FALSE(feed().readInto(stopped, third, &cancelled).isEmpty());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(third.model(TimeChart::Margin).pointCount(), 0);
}
