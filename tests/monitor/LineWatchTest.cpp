// SPDX-License-Identifier: GPL-3.0-or-later
// What the monitor says when the line or the way to the router changes: one
// notice per change, from the samples' results and the line's uptime.

#include "monitor/LineWatch.h"
#include "monitor/Monitor.h"
#include "sampling/Exchange.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

QString fixture(const char* name)
{
    QFile f(QStringLiteral(LUMARET_FIXTURES_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(LineWatch, UptimeCaptionsInEveryFormTheParsersGive)
{
    const std::pair<const char*, qint64> cases[] = {
        {"DSL uptime: 2 days 39 min 7 sec", 2 * 86400 + 39 * 60 + 7},
        {"AS uptime: 1 day 1 hour 0 min 5 sec", 86400 + 3600 + 5},
        {"DSL uptime: 0 days, 5:35:21", 5 * 3600 + 35 * 60 + 21},
        {"DSL uptime: 6 days, 16:17:26", 6 * 86400 + 16 * 3600 + 17 * 60 + 26},
    };
    for (const auto& [caption, seconds] : cases) {
        EXPECT_EQ(uptimeSeconds(QString::fromLatin1(caption)), seconds) << caption;
    }
    EXPECT_FALSE(uptimeSeconds(QStringLiteral("DSL uptime: unknown")).has_value());
}

// One step of a recording: a sample's result and, for a good one, the
// line's uptime the stats gave (-1: none) and whether the counters restarted.
struct Step {
    double secondsLater;
    int result;
    qint64 uptime;
    bool countersReset;
    std::vector<LineChange> news;
};

struct WatchCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const WatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Watch, OneNoticePerChange)
{
    LineWatch watch;
    DateTime t = 45000.5;
    int n = 0;
    for (const Step& s : GetParam().steps) {
        t += s.secondsLater / kSecondsPerDay;
        if (s.result == rcOk) {
            watch.statsRead(s.uptime >= 0 ? std::optional<qint64>(s.uptime) : std::nullopt, s.countersReset, t);
        }
        std::vector<LineChange> kinds;
        for (const LineNews& news : watch.sampleEnded(s.result)) {
            kinds.push_back(news.kind);
            EXPECT_FALSE(news.text.isEmpty());
        }
        EXPECT_EQ(kinds, s.news) << "step " << n;
        ++n;
    }
}

using LC = LineChange;
INSTANTIATE_TEST_SUITE_P(
    LineWatch, Watch,
    ::testing::Values(
        WatchCase{"UptimeGoingOnIsNoNews", {{0, rcOk, 600, false, {}}, {30, rcOk, 630, false, {}}}},
        // Shown to the minute, an uptime may seem to stand still.
        WatchCase{"UptimeShownToTheMinute", {{0, rcOk, 600, false, {}}, {59, rcOk, 600, false, {}}}},
        WatchCase{"UptimeStartedAgain",
                  {{0, rcOk, 7200, false, {}}, {30, rcOk, 20, false, {LC::Resynced}}, {30, rcOk, 50, false, {}}}},
        // Ten minutes apart, a line that trained again five minutes ago.
        WatchCase{"ResyncWithinALongInterval", {{0, rcOk, 7200, false, {}}, {600, rcOk, 300, false, {LC::Resynced}}}},
        WatchCase{"CountersRestartedWithoutAnUptime",
                  {{0, rcOk, -1, false, {}}, {30, rcOk, -1, true, {LC::Resynced}}}},
        WatchCase{"LineDownThenBackUp",
                  {{0, rcOk, 7200, false, {}},
                   {30, rcNoShowtime, -1, false, {LC::LineDown}},
                   {30, rcNoShowtime, -1, false, {}},
                   {30, rcOk, 10, false, {LC::Resynced}},
                   {30, rcOk, 40, false, {}}}},
        WatchCase{"RouterLostAndBack",
                  {{0, rcOk, 7200, false, {}},
                   {30, rcNoResponse, -1, false, {LC::RouterLost}},
                   {30, rcNoResponse, -1, false, {}},
                   {30, rcOk, 7290, false, {LC::RouterBack}}}},
        // A restarted router: back, and its line trained again meanwhile.
        WatchCase{"RouterBackWithTheLineResynced",
                  {{0, rcOk, 7200, false, {}},
                   {30, rcNoResponse, -1, false, {LC::RouterLost}},
                   {90, rcOk, 30, false, {LC::RouterBack, LC::Resynced}}}},
        WatchCase{"RefusedConnectionIsTheRouterLost",
                  {{0, rcOk, 7200, false, {}},
                   {30, rcConnectionRefused, -1, false, {LC::RouterLost}},
                   {30, rcOk, 7260, false, {LC::RouterBack}}}},
        // Never reached in this recording: nothing was lost.
        WatchCase{"FirstSampleFails", {{0, rcNoResponse, -1, false, {}}, {30, rcOk, 100, false, {}}}},
        // A login refused still means the router answers.
        WatchCase{"WrongPasswordAfterLossIsTheRouterBack",
                  {{0, rcOk, 100, false, {}},
                   {30, rcNoResponse, -1, false, {LC::RouterLost}},
                   {30, rcWrongPassword, -1, false, {LC::RouterBack}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The monitor says it through its signal, from the samples it applies.
TEST(LineWatch, TheMonitorSignalsResyncLossAndRecovery)
{
    QTemporaryDir dir;
    ManualClock clock;
    MonitorConfig config;
    config.programDir = dir.path() + QLatin1Char('/');
    Monitor m(config, clock);
    std::vector<std::pair<LineChange, QString>> seen;
    QObject::connect(&m, &Monitor::lineChanged,
                     [&seen](LineChange kind, const QString& text) { seen.emplace_back(kind, text); });

    const QString stats = fixture("router-replies/stats-vdsl2-xdsl2mqtt-1.txt");
    ASSERT_TRUE(stats.contains(QStringLiteral("Since Link time = 2 days 39 min 7 sec")));
    auto sample = [&](const QString& sinceLink) {
        Exchange ex;
        ex.statsOutput = QString(stats).replace(QStringLiteral("2 days 39 min 7 sec"), sinceLink);
        const int result = m.processSample(ex, false, clock.now());
        m.sampleFinished(result);
        clock.advanceSeconds(30);
    };
    sample(QStringLiteral("2 days 39 min 7 sec"));
    sample(QStringLiteral("2 days 39 min 37 sec"));
    EXPECT_TRUE(seen.empty());
    sample(QStringLiteral("25 sec"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, LineChange::Resynced);
    EXPECT_TRUE(seen[0].second.contains(QStringLiteral("resynced"))) << seen[0].second.toStdString();
    // The log keeps it, and so the recording does.
    EXPECT_TRUE(m.eventLog().lines().last().contains(seen[0].second)) << m.eventLog().text().toStdString();

    m.sampleFinished(rcNoResponse);
    m.sampleFinished(rcNoResponse);
    sample(QStringLiteral("2 min 25 sec"));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].first, LineChange::RouterLost);
    EXPECT_EQ(seen[2].first, LineChange::RouterBack);
}

} // namespace
