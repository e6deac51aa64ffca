// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/EventMessages.h"
#include "sampling/SamplingCycle.h"

#include "support/RouterSim.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace lumaret;
using lumaret::test::RouterSim;

using lumaret::test::eventMessages;

namespace {

struct Point {
    bool afterGap;
    DateTime t;
    float up, down;
};

// Records what the cycle asks of the window.
class FakeHost : public CycleHost {
public:
    LoginSettings login;
    CycleOptions options;
    QString recordingLabel, failedLabel, activity, trayHint, message;
    bool failedVisible = false, activityVisible = false;
    std::array<bool, 3> buttons{true, false, false};
    std::map<TimeChart, std::vector<Point>> points;
    std::vector<Point> maxPoints;
    int zeroGraphsCalls = 0;
    int newRecordings = 0;
    int counterResets = 0;
    int gapCounterResets = 0; // all six counters: only a filled gap does this
    int processed = 0;
    std::vector<bool> processedAfterGap;
    std::vector<int> finished;
    DateTime pageStart = 0;

    LoginSettings loginSettings() override { return login; }
    CycleOptions cycleOptions() override { return options; }
    void setRecordingLabel(const QString& text, bool) override
    {
        if (!text.isEmpty())
            recordingLabel = text;
    }
    void setFailedLabel(const QString& text, bool visible) override
    {
        if (!text.isEmpty())
            failedLabel = text;
        failedVisible = visible;
    }
    void setActivity(const QString& text, bool visible) override
    {
        if (!text.isEmpty())
            activity = text;
        activityVisible = visible;
    }
    void setButtons(bool start, bool pause, bool stop) override { buttons = {start, pause, stop}; }
    void setTrayHint(const QString& text) override { trayHint = text; }
    void showMessage(const QString& text) override { message = text; }
    void requestClose() override {}
    bool lastValues(TimeChart chart, float& up, float& down) override
    {
        const auto& v = points[chart];
        if (v.empty())
            return false;
        up = v.back().up;
        down = v.back().down;
        return true;
    }
    bool lastMaxValues(float& up, float& down) override
    {
        if (maxPoints.empty())
            return false;
        up = maxPoints.back().up;
        down = maxPoints.back().down;
        return true;
    }
    void addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down) override
    {
        points[chart].push_back({afterGap, t, up, down});
    }
    void addMaxPoint(bool afterGap, DateTime t, float up, float down) override
    {
        maxPoints.push_back({afterGap, t, up, down});
    }
    void setPageStart(DateTime t) override { pageStart = t; }
    void setHoursPerPage(int) override {}
    void zeroGraphs(bool) override { ++zeroGraphsCalls; }
    void resetForNewRecording(DateTime) override
    {
        ++newRecordings;
        points.clear();
    }
    void resetPreviousCounters(bool bitswapsOnly) override
    {
        ++counterResets;
        if (!bitswapsOnly)
            ++gapCounterResets;
    }
    void setLastSampleTime(DateTime) override {}
    void clearStatsView() override {}
    int processSample(Exchange&, bool afterGap, DateTime) override
    {
        ++processed;
        processedAfterGap.push_back(afterGap);
        return 0;
    }
    void saveEventLog() override {}
    void sampleFinished(int result) override { finished.push_back(result); }
};

TelnetTimings fast()
{
    TelnetTimings t;
    t.silenceMs = 100;
    t.stepWaitMs = 1;
    t.connectTimeoutMs = 2000;
    return t;
}

class CycleTest : public ::testing::Test {
protected:
    ManualClock clock{45000.5};
    FakeHost host;
    EventLog log{clock};
    std::unique_ptr<SamplingCycle> cycle;

    void SetUp() override
    {
        host.login.ipAddress = QStringLiteral("127.0.0.1");
        host.login.commandIndex = 6;
        host.login.userName = QStringLiteral("admin");
        host.login.password = QStringLiteral("admin");
        host.login.port = QStringLiteral("1"); // nothing listens: a quick result 3
        host.options.diagnostics = false;
        cycle = std::make_unique<SamplingCycle>(host, log, clock, fast());
        cycle->setPollIntervalMs(5);
    }

    void useRouter(const RouterSim& sim) { host.login.port = sim.port(); }

    // Replies read up to the prompt from a router that pauses inside one:
    // the silence lasts well beyond the pause, so only a prompt ends it early.
    void readToPromptPastAPause()
    {
        TelnetTimings timings = fast();
        timings.silenceMs = 500;
        cycle = std::make_unique<SamplingCycle>(host, log, clock, timings);
        cycle->setPollIntervalMs(5);
        host.options.fastReplies = true;
    }

    // One tick after the given time has passed (plus a millisecond, so an
    // exact interval is not lost to rounding of day fractions).
    void tickAfter(double seconds)
    {
        clock.advanceSeconds(seconds + 0.001);
        cycle->timer1Timer();
    }
};

TEST_F(CycleTest, StartRefusedWithoutLoginDetails)
{
    for (auto change : std::vector<std::function<void(LoginSettings&)>>{
             [](LoginSettings& l) { l.commandIndex = kNotConfigured; },
             [](LoginSettings& l) { l.ipAddress.clear(); },
             [](LoginSettings& l) {
                 l.specialLogin = true;
                 l.specialIp = QStringLiteral("10.0.0.1");
                 l.specialCommandIndex = kNotConfigured;
             }}) {
        FakeHost fresh;
        fresh.login = host.login;
        change(fresh.login);
        SamplingCycle c(fresh, log, clock, fast());
        c.startButtonClick();
        EXPECT_EQ(fresh.message,
                  QStringLiteral("Please enter the router IP address and other login details as needed"));
        EXPECT_FALSE(c.recording());
        EXPECT_TRUE(log.lines().isEmpty());
    }
}

TEST_F(CycleTest, StartPauseResumeStop)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.options.sampleRateSeconds = 30;

    cycle->startButtonClick();
    EXPECT_TRUE(cycle->recording());
    EXPECT_FALSE(cycle->newRecording());
    EXPECT_EQ(host.processed, 1);
    EXPECT_TRUE(host.recordingLabel.startsWith(QStringLiteral("Recording started ")));
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, true, true}));
    EXPECT_DOUBLE_EQ(host.pageStart, clock.now());
    host.addPoint(TimeChart::CRC, false, clock.now(), 1, 2);

    cycle->stopButtonClick(true);
    EXPECT_FALSE(cycle->recording());
    EXPECT_EQ(host.recordingLabel, QStringLiteral("Recording paused"));
    EXPECT_EQ(host.trayHint, QStringLiteral("Recording paused"));
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{true, false, false}));

    clock.advanceSeconds(600);
    cycle->startButtonClick();
    EXPECT_TRUE(host.recordingLabel.startsWith(QStringLiteral("Recording resumed ")));
    // The resumed chart repeats its last values at the resume time; an empty
    // chart stays empty.
    ASSERT_EQ(host.points[TimeChart::CRC].size(), 2u);
    EXPECT_TRUE(host.points[TimeChart::CRC][1].afterGap);
    EXPECT_FLOAT_EQ(host.points[TimeChart::CRC][1].down, 2);
    EXPECT_TRUE(host.points[TimeChart::Swap].empty());
    // The first sample after a pause carries the gap mark.
    EXPECT_EQ(host.processedAfterGap, (std::vector<bool>{false, true}));

    cycle->stopButtonClick(false);
    EXPECT_TRUE(cycle->newRecording());
    EXPECT_EQ(host.recordingLabel, QStringLiteral("Not recording"));
    EXPECT_EQ(eventMessages(log),
              (QStringList{QStringLiteral("Recording started"), QStringLiteral("Recording paused"),
                           QStringLiteral("Recording resumed"), QStringLiteral("Recording stopped")}));

    // Start after Stop empties the charts: the log says another recording
    // begins, stamped with its start, and that the stopped one is kept.
    clock.advanceSeconds(60);
    cycle->startButtonClick();
    EXPECT_TRUE(host.recordingLabel.startsWith(QStringLiteral("Recording started ")));
    const QString line = log.lines().filter(QStringLiteral("new recording")).value(0);
    EXPECT_TRUE(line.startsWith(formatDateTime(clock.now()) + QStringLiteral("\tA new recording begins")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("Recordings..."))) << line.toStdString();
    cycle->stopButtonClick(false);
}

TEST_F(CycleTest, TickWaitsForTheIntervalWithFractionKept)
{
    host.options.sampleRateSeconds = 15;
    cycle->startButtonClick(); // refused, logged
    const int samples = static_cast<int>(host.finished.size());
    tickAfter(14.99);
    EXPECT_EQ(static_cast<int>(host.finished.size()), samples);
    tickAfter(0.02);
    EXPECT_EQ(static_cast<int>(host.finished.size()), samples + 1);
    // Nothing listens on the port: said as it is, with where.
    EXPECT_EQ(host.failedLabel, QStringLiteral("Connection refused"));
    EXPECT_EQ(eventMessages(log).count(QStringLiteral("Connection refused by the router at 127.0.0.1:1")), 2);
}

TEST_F(CycleTest, StopDuringASampleIsHonouredAfterItAndItsResultIsNotLogged)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("stall")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.options.sampleRateSeconds = 15;
    cycle->startButtonClick(); // result 8 logged: "No stats received"
    ASSERT_TRUE(cycle->recording());
    log.addPlainLine(QStringLiteral("-- tick --"));

    QTimer::singleShot(20, [this] {
        EXPECT_TRUE(cycle->busy());
        cycle->stopButtonClick(false);
        EXPECT_EQ(host.activity, QStringLiteral("Stopping..."));
        EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, false, false}));
    });
    tickAfter(15);
    EXPECT_FALSE(cycle->busy());
    EXPECT_TRUE(cycle->newRecording());
    const QStringList m = eventMessages(log);
    const qsizetype tick = m.indexOf(QStringLiteral("-- tick --"));
    EXPECT_EQ(m.mid(tick + 1).size(), 1);
    EXPECT_EQ(m.last(), QStringLiteral("Recording stopped"));
}

TEST_F(CycleTest, TickArrivingDuringALongSampleLeavesItAlone)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("stall")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.options.sampleRateSeconds = 15;
    QTimer::singleShot(20, [this] {
        cycle->stopButtonClick(true); // Pause requested mid-sample
        tickAfter(16);                // a tick comes due inside the wait loop
        EXPECT_TRUE(cycle->busy());
    });
    cycle->startButtonClick();
    const QStringList m = eventMessages(log);
    EXPECT_TRUE(m.contains(QStringLiteral("Previous sample still being processed")));
    // The pause asked during the sample survived the nested tick.
    EXPECT_EQ(m.last(), QStringLiteral("Recording paused"));
    EXPECT_FALSE(cycle->recording());
}

TEST_F(CycleTest, PauseAfterLoginErrorLogsThePauseFirst)
{
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.login.password = QStringLiteral("wrong");

    host.options.pauseAfterLoginError = true;
    cycle->startButtonClick();
    EXPECT_EQ(eventMessages(log),
              (QStringList{QStringLiteral("Recording started"), QStringLiteral("Recording paused"),
                           QStringLiteral("Incorrect login name or password")}));
    EXPECT_FALSE(cycle->recording());
    EXPECT_EQ(host.failedLabel, QStringLiteral("Incorrect login name or password"));

    // Unticked: recording goes on and the login is tried again later.
    host.options.pauseAfterLoginError = false;
    cycle->startButtonClick();
    tickAfter(60);
    EXPECT_TRUE(cycle->recording());
    EXPECT_EQ(eventMessages(log).count(QStringLiteral("Incorrect login name or password")), 3);
}

// A wrong password is tried ever more seldom, so that a router which locks
// an account out after repeated failures is not driven there: twice the
// interval after the first failure, doubling up to a quarter of an hour,
// each wait logged and no gap filled over it. The password put right while
// waiting is tried an interval after the change.
TEST_F(CycleTest, FailedLoginsAreTriedAgainEverMoreSeldom)
{
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.login.password = QStringLiteral("wrong");
    host.options.sampleRateSeconds = 30;
    const auto tries = [this] {
        return eventMessages(log).count(QStringLiteral("Incorrect login name or password"));
    };
    cycle->startButtonClick();
    host.addPoint(TimeChart::CRC, false, clock.now(), 1, 2);
    EXPECT_EQ(tries(), 1);
    const std::pair<int, const char*> waits[] = {{60, "1 min"},  {120, "2 min"}, {240, "4 min"},
                                                 {480, "8 min"}, {900, "15 min"}, {900, "15 min"}};
    for (const auto& [seconds, text] : waits) {
        EXPECT_EQ(eventMessages(log).last(), QStringLiteral("Login failed; next try in ") + QLatin1String(text));
        EXPECT_EQ(cycle->nextTryAfterSeconds(), seconds);
        const auto before = tries();
        tickAfter(seconds - 1);
        EXPECT_EQ(tries(), before) << seconds;
        tickAfter(1);
        EXPECT_EQ(tries(), before + 1) << seconds;
    }
    EXPECT_EQ(host.points[TimeChart::CRC].size(), 1u);
    EXPECT_TRUE(cycle->recording());

    tickAfter(100);
    host.login.password = QStringLiteral("right");
    tickAfter(1); // noticed: tried an interval from now
    tickAfter(28.9);
    EXPECT_EQ(host.processed, 0);
    tickAfter(1.2);
    EXPECT_EQ(host.processed, 1);
    EXPECT_EQ(cycle->nextTryAfterSeconds(), 30);
    EXPECT_EQ(host.points[TimeChart::CRC].size(), 1u);

    // The longest interval is never shortened by the cap.
    EXPECT_EQ(loginRetrySeconds(0, 600), 600);
    EXPECT_EQ(loginRetrySeconds(1, 600), 900);
    EXPECT_EQ(loginRetrySeconds(3, 15), 120);
}

// What the login pages say while recording counts from the next sample: a
// port put right, then a password changed, each used at once and logged.
TEST_F(CycleTest, LoginChangedWhileRecordingIsUsedByTheNextSample)
{
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    host.login.password = QStringLiteral("right");
    cycle->startButtonClick(); // port 1: refused
    EXPECT_EQ(host.failedLabel, QStringLiteral("Connection refused"));
    useRouter(sim);
    tickAfter(30);
    EXPECT_EQ(host.processed, 1);
    host.login.password = QStringLiteral("wrong");
    tickAfter(30);
    EXPECT_EQ(host.failedLabel, QStringLiteral("Incorrect login name or password"));
    EXPECT_EQ(eventMessages(log).count(QStringLiteral("Login details changed: this sample uses the new ones")), 2);
    // Put right during the wait that follows a login error: tried an
    // interval after the change.
    host.login.password = QStringLiteral("right");
    tickAfter(1);
    tickAfter(30);
    EXPECT_EQ(host.processed, 2);
    EXPECT_EQ(eventMessages(log).count(QStringLiteral("Login details changed: this sample uses the new ones")), 3);
    // The Annex M choice shapes only the configure command: no login change.
    host.login.annexM = true;
    tickAfter(30);
    EXPECT_EQ(host.processed, 3);
    EXPECT_EQ(eventMessages(log).count(QStringLiteral("Login details changed: this sample uses the new ones")), 3);
}

TEST_F(CycleTest, NoStatsRepeatsErrorChartsThenZeroes)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("short-stats")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    cycle->startButtonClick();
    host.addPoint(TimeChart::FEC, false, clock.now(), 3, 4);
    tickAfter(30);
    EXPECT_EQ(host.failedLabel, QStringLiteral("No data returned in latest sample"));
    ASSERT_EQ(host.points[TimeChart::FEC].size(), 2u);
    EXPECT_TRUE(host.points[TimeChart::FEC][1].afterGap);
    EXPECT_EQ(host.zeroGraphsCalls, 2);
}

struct GapCase {
    const char* name;
    int interval;
    double gapSeconds;
    int fillers;
    double firstFillerSeconds; // after the last tick; the rest a minute apart
};

void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.name;
}

class FillGapTest : public CycleTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(FillGapTest, FillsBetweenTheLastTickAndNow)
{
    const GapCase& c = GetParam();
    host.options.sampleRateSeconds = c.interval;
    host.options.doSwapspermin = true;
    cycle->startButtonClick();
    tickAfter(c.interval); // sets LastTickTime
    const DateTime lastTick = cycle->lastTickTime();
    for (TimeChart t :
         {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        host.addPoint(t, false, lastTick, 5, 6);
    }
    host.addMaxPoint(false, lastTick, 50, 60);
    const int resetsBefore = host.counterResets;
    clock.advanceSeconds(c.gapSeconds);
    cycle->fillGap();
    for (TimeChart t :
         {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        const auto& pts = host.points[t];
        ASSERT_EQ(static_cast<int>(pts.size()), 1 + c.fillers);
        for (int i = 1; i <= c.fillers; ++i) {
            const Point& p = pts[static_cast<size_t>(i)];
            EXPECT_NEAR((p.t - lastTick) * kSecondsPerDay, c.firstFillerSeconds + 60.0 * (i - 1), 1e-3);
            // Never beyond the sample that follows.
            EXPECT_LT(p.t, clock.now());
            EXPECT_TRUE(p.afterGap);
            EXPECT_FLOAT_EQ(p.up, 5);
        }
    }
    EXPECT_EQ(static_cast<int>(host.maxPoints.size()), 1 + c.fillers);
    EXPECT_EQ(host.counterResets - resetsBefore, c.fillers > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Gaps, FillGapTest,
                         ::testing::Values(GapCase{"TenMinutes", 30, 610, 10, 60},
                                           GapCase{"ExactlyTwice", 30, 60, 0, 0},
                                           GapCase{"JustOverTwice", 30, 61, 1, 60},
                                           GapCase{"WholeMinutesEndBeforeNow", 30, 180, 2, 60},
                                           // Under a minute: the one filler lies halfway.
                                           GapCase{"ShortInterval", 15, 40, 1, 20},
                                           GapCase{"SecondsAfterTheLastSample", 1, 5, 1, 2.5}),
                         [](const ::testing::TestParamInfo<GapCase>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(CycleTest, NoFillingBeforeTheFirstTick)
{
    cycle->startButtonClick();
    host.addPoint(TimeChart::Margin, false, clock.now(), 1, 1);
    clock.advanceSeconds(3600);
    cycle->fillGap();
    EXPECT_EQ(host.points[TimeChart::Margin].size(), 1u);
}

} // namespace

namespace {

TEST_F(CycleTest, ConfigureCommandCarriesTheAnnexMChoiceOfTheActiveLogin)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    cycle->exchange().loginPort = sim.port();
    cycle->client().targetHost = QStringLiteral("127.0.0.1");
    cycle->client().userName = QStringLiteral("admin");
    cycle->client().password = QStringLiteral("admin");
    host.options.tweakValue = 250;
    host.login.annexM = true;
    EXPECT_EQ(cycle->processOperation(1), 0);
    host.login.annexM = false;
    host.login.specialAnnexM = true; // belongs to the special login, not in force
    EXPECT_EQ(cycle->processOperation(1), 0);
    EXPECT_EQ(sim.commands(), (QStringList{QStringLiteral("xdslctl configure --snr 250 --mod m"),
                                           QStringLiteral("xdslctl configure --snr 250")}));
    EXPECT_EQ(host.processed, 0); // mode 1 parses nothing
}

} // namespace

namespace {

TEST_F(CycleTest, PlainLoginAfterAThomsonRunUsesItsOwnPrompts)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    host.login.thomson = true; // wrong kind of router: its prompts are never seen
    cycle->startButtonClick();
    cycle->stopButtonClick(false);
    EXPECT_EQ(host.processed, 0);

    host.login.thomson = false;
    cycle->startButtonClick();
    EXPECT_EQ(host.processed, 1);
    EXPECT_EQ(host.finished.back(), 0);
}

} // namespace

namespace {

TEST_F(CycleTest, WallClockStepsNeitherStallNorHurryTheTicks)
{
    host.options.sampleRateSeconds = 30;
    cycle->startButtonClick();
    tickAfter(30);
    host.addPoint(TimeChart::Margin, false, clock.now(), 5, 6);
    size_t samples = host.finished.size();

    // Daylight saving ends: the wall clock goes back an hour.
    clock.set(clock.now() - kOneHour);
    tickAfter(29);
    EXPECT_EQ(host.finished.size(), samples);
    tickAfter(1);
    EXPECT_EQ(host.finished.size(), ++samples);
    EXPECT_EQ(host.points[TimeChart::Margin].size(), 1u); // nothing to fill going back

    // Forward a day: no early tick, and the day is filled by the wall clock.
    clock.set(clock.now() + 1.0);
    tickAfter(10);
    EXPECT_EQ(host.finished.size(), samples);
    tickAfter(20);
    EXPECT_EQ(host.finished.size(), ++samples);
    EXPECT_EQ(host.points[TimeChart::Margin].size(), 1u + 24 * 60);
    EXPECT_EQ(host.gapCounterResets, 1);
}

TEST_F(CycleTest, StartLeavesARunningOrRecordingSampleAlone)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("stall")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    // The automatic start meets the user's Start while the first sample runs.
    QTimer::singleShot(20, [this] {
        ASSERT_TRUE(cycle->busy());
        host.login.port = QStringLiteral("1");
        cycle->startButtonClick();
    });
    cycle->startButtonClick();
    EXPECT_EQ(host.newRecordings, 1);
    EXPECT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(cycle->exchange().loginPort, sim.port()); // the running sample's settings stayed

    // Recording and idle: Start is not a resume.
    cycle->startButtonClick();
    EXPECT_EQ(eventMessages(log),
              (QStringList{QStringLiteral("Recording started"), QStringLiteral("No stats received")}));
    EXPECT_EQ(host.finished.size(), 1u);
}

TEST_F(CycleTest, SamplesLongerThanTheIntervalLeaveNoGap)
{
    RouterSim sim({QStringLiteral("--delay-ms"), QStringLiteral("100")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    TelnetTimings timings = fast();
    timings.silenceMs = 400; // the router thinks for 100 ms before each answer
    cycle = std::make_unique<SamplingCycle>(host, log, clock, timings);
    cycle->setPollIntervalMs(5);
    host.options.sampleRateSeconds = 15;
    // Time runs sixty times fast, so every sample outlasts the interval and
    // the cycle's own ticks come late.
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout, [this] { clock.advanceSeconds(0.6); });
    clockTimer.start(10);
    cycle->startButtonClick();
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (host.processed >= 4)
            wait.quit();
    });
    poll.start(10);
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    cycle->stopButtonClick(false);

    ASSERT_GE(host.processed, 4);
    EXPECT_EQ(host.gapCounterResets, 0);
    for (const auto& [chart, points] : host.points) {
        EXPECT_TRUE(points.empty()); // no fillers in any chart
    }
    for (bool afterGap : host.processedAfterGap) {
        EXPECT_FALSE(afterGap);
    }
}

TEST_F(CycleTest, ALongPauseFillsTheMostRecentMonthInTimeOrder)
{
    host.options.sampleRateSeconds = 30;
    cycle->startButtonClick();
    tickAfter(30);
    host.addPoint(TimeChart::Margin, false, clock.now(), 5, 6);
    host.addPoint(TimeChart::CRC, false, clock.now(), 1, 2);
    cycle->stopButtonClick(true);
    clock.advanceSeconds(40 * 86400.0);
    const DateTime resume = clock.now();
    cycle->startButtonClick();

    const auto& margin = host.points[TimeChart::Margin];
    constexpr size_t kMonth = 31 * 24 * 60;
    ASSERT_EQ(margin.size(), 1 + kMonth);
    EXPECT_NEAR((resume - margin[1].t) / kOneMinute, kMonth, 1.0);
    EXPECT_LT(margin.back().t, resume);
    EXPECT_GE(margin.back().t, resume - kOneMinute - 1e-9);
    for (size_t i = 1; i < margin.size(); ++i) {
        ASSERT_LT(margin[i - 1].t, margin[i].t) << i;
    }
    // The resume repeats the error charts after the last filler.
    const auto& crc = host.points[TimeChart::CRC];
    EXPECT_DOUBLE_EQ(crc.back().t, resume);
    EXPECT_LT(crc[crc.size() - 2].t, resume);
}

TEST_F(CycleTest, StopOrCloseHandledBeforeTheTickSamplesTakesNoSample)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    // Each request is queued before the tick and handled while the tick lets
    // the window live, before its sample.
    const std::pair<std::function<void()>, const char*> requests[] = {
        {[this] { cycle->stopTimer(); }, "Recording started"}, // the window closed
        {[this] { cycle->stopButtonClick(true); }, "Recording paused"},
        {[this] { cycle->stopButtonClick(false); }, "Recording stopped"},
    };
    for (const auto& [request, lastMessage] : requests) {
        cycle->stopButtonClick(false);
        cycle->startButtonClick();
        const qsizetype commands = sim.commands().size();
        const size_t samples = host.finished.size();
        QTimer::singleShot(0, request);
        tickAfter(30);
        EXPECT_EQ(host.finished.size(), samples) << lastMessage;
        EXPECT_EQ(sim.commands().size(), commands) << lastMessage;
        const QStringList m = eventMessages(log);
        EXPECT_EQ(m.last(), QString::fromLatin1(lastMessage));
    }
}

} // namespace

namespace {

const QString kSilenceFallbackLine =
    QStringLiteral("No prompt ended the router's replies in three sessions in a row: replies end after a second "
                   "of silence, and the prompt is looked for again in an hour");

struct FallbackCase {
    const char* name;
    QStringList simArgs;
    bool special;
    bool fallsBack;
};

class CycleFastReplies : public CycleTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CycleFastReplies, FallBackToSilenceAfterThreeSessionsWithoutPrompt)
{
    const FallbackCase& c = GetParam();
    RouterSim sim(c.simArgs);
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    if (c.special) {
        // The special login's script reaches the worker with its prompts,
        // each ending the reply to the response before it.
        LoginSettings& l = host.login;
        l.specialLogin = true;
        l.specialIp = QStringLiteral("127.0.0.1");
        l.specialPort = sim.port();
        l.specialCommandIndex = 6;
        l.prompts = {QStringLiteral("Username:"),
                     QStringLiteral("Password:"),
                     QStringLiteral("CLI>"),
                     QStringLiteral("Password:"),
                     QStringLiteral("CLI#"),
                     QStringLiteral("Login: "),
                     QStringLiteral("Password:"),
                     {},
                     {},
                     {}};
        l.responses = {QStringLiteral("admin"),
                       QStringLiteral("admin"),
                       QStringLiteral("enable"),
                       QStringLiteral("admin"),
                       QStringLiteral("shell"),
                       QStringLiteral("admin"),
                       QStringLiteral("admin"),
                       {},
                       {},
                       {}};
    }
    host.options.fastReplies = true;
    host.options.sampleRateSeconds = 30;

    cycle->startButtonClick();
    tickAfter(30);
    EXPECT_EQ(eventMessages(log).count(kSilenceFallbackLine), 0);
    EXPECT_TRUE(cycle->client().fastReplies);
    tickAfter(30);
    EXPECT_EQ(host.processed, 3);
    EXPECT_EQ(eventMessages(log).count(kSilenceFallbackLine), c.fallsBack ? 1 : 0);

    // Pause and resume keep the recording; Stop and Start begin a new one,
    // which reads up to the prompt again.
    cycle->stopButtonClick(true);
    cycle->startButtonClick();
    EXPECT_EQ(cycle->client().fastReplies, !c.fallsBack);
    cycle->stopButtonClick(false);
    cycle->startButtonClick();
    EXPECT_TRUE(cycle->client().fastReplies);
    EXPECT_EQ(host.processed, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Routers, CycleFastReplies,
    ::testing::Values(FallbackCase{"PromptFound", {}, false, false},
                      FallbackCase{"SpecialLoginPromptsFound",
                                   {QStringLiteral("--style"), QStringLiteral("special")},
                                   true,
                                   false},
                      FallbackCase{"NoPrompt", {QStringLiteral("--prompt"), QString()}, false, true}),
    [](const ::testing::TestParamInfo<FallbackCase>& i) { return std::string(i.param.name); });

// Sessions in a row on routers that answer at their prompt, stall or lack
// it: only a prompt missing three times running means reading by silence,
// and only for an hour at a time.
TEST_F(CycleTest, OnlyARouterThatKeepsLackingItsPromptIsReadBySilence)
{
    RouterSim good({});
    RouterSim stall({QStringLiteral("--fault"), QStringLiteral("stall")});
    RouterSim noPrompt({QStringLiteral("--prompt"), QString()});
    ASSERT_TRUE(good.ok() && stall.ok() && noPrompt.ok());
    host.options.fastReplies = true;
    host.options.sampleRateSeconds = 30;
    const struct {
        const RouterSim* router;
        double secondsBefore;
        bool readToPrompt; // how this session was read
    } sessions[] = {
        {&good, 0, true},      {&stall, 30, true},    {&stall, 30, true},     {&good, 30, true},
        {&stall, 30, true},    {&stall, 30, true},    {&good, 30, true},      {&noPrompt, 30, true},
        {&noPrompt, 30, true}, {&noPrompt, 30, true}, {&good, 30, false},     {&good, 3600, true},
    };
    int n = 0;
    for (const auto& s : sessions) {
        useRouter(*s.router);
        cycle->exchange().loginPort = s.router->port(); // the router behind the line changes
        if (n == 0) {
            cycle->startButtonClick();
        } else {
            tickAfter(s.secondsBefore);
        }
        EXPECT_EQ(cycle->client().fastReplies, s.readToPrompt) << "session " << n;
        ++n;
    }
    EXPECT_EQ(eventMessages(log).count(kSilenceFallbackLine), 1);
}

// A line of the stats reply that looks like the prompt and waits for its
// line end ends that reply early when read up to the prompt. The sample is
// taken again at once by silence, which the rest of the recording keeps. A
// line that gives no stats either way is not retaken at every sample.
struct CutShortCase {
    const char* name;
    const char* fault;
    int processed;      // after Start and one tick
    int statsCommands;  // sent to the router meanwhile
    bool readToPrompt;  // how the tick's sample was read
    int diagnostics;
};

void PrintTo(const CutShortCase& c, std::ostream* os)
{
    *os << c.name;
}

class CycleCutShortStats : public CycleTest, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(CycleCutShortStats, RetakesTheSampleBySilence)
{
    const CutShortCase& c = GetParam();
    RouterSim sim({QStringLiteral("--fault"), QString::fromLatin1(c.fault)});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    readToPromptPastAPause();
    host.options.sampleRateSeconds = 30;

    cycle->startButtonClick();
    tickAfter(30);
    EXPECT_EQ(host.processed, c.processed);
    EXPECT_EQ(sim.commands().count(QStringLiteral("xdslctl info --stats")), c.statsCommands);
    EXPECT_EQ(cycle->client().fastReplies, c.readToPrompt);
    const QString line = QStringLiteral("A line like the router's prompt cut its stats reply short: replies end "
                                        "after a second of silence for the rest of this recording");
    EXPECT_EQ(eventMessages(log).count(line), c.diagnostics);
    if (c.processed == 2) {
        EXPECT_EQ(host.finished, (std::vector<int>{0, 0}));
        EXPECT_FALSE(eventMessages(log).contains(QStringLiteral("No stats received")));
    }
}

INSTANTIATE_TEST_SUITE_P(Routers, CycleCutShortStats,
                         ::testing::Values(CutShortCase{"PromptLookAlike", "prompt-in-stats", 2, 3, false, 1},
                                           CutShortCase{"NoShowtime", "no-showtime", 0, 3, true, 0}),
                         [](const ::testing::TestParamInfo<CutShortCase>& i) {
                             return std::string(i.param.name);
                         });

// A per-tone reply that went on after a line that was the prompt to the
// letter: the worker took the sample again by silence, so the cycle
// records it as any other, tells the log each time the wait after a prompt
// grows, and goes on reading up to the prompt.
TEST_F(CycleTest, CutReplyIsRecordedOnceAndTheLearnedWaitLogged)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("prompt-in-bits")});
    ASSERT_TRUE(sim.ok());
    useRouter(sim);
    readToPromptPastAPause();
    host.options.doBitloading = true;
    host.options.sampleRateSeconds = 30;

    cycle->startButtonClick();
    tickAfter(30);
    EXPECT_EQ(host.finished, (std::vector<int>{0, 0}));
    EXPECT_EQ(sim.commands().count(QStringLiteral("xdslctl info --Bits")), 4);
    EXPECT_TRUE(cycle->client().fastReplies);
    const QStringList messages = eventMessages(log);
    const int grace = cycle->client().timings().promptGraceMs;
    for (int ms : {grace, 2 * grace}) {
        EXPECT_EQ(messages.count(
                      QStringLiteral("A reply from the router went on after a line like its prompt: the "
                                     "sample was taken again, and replies now end %1 ms after the prompt")
                          .arg(ms)),
                  1);
    }
}

// Connections refused or dropped, a wrong password: nothing is known of the
// line until the next good sample, which starts a new segment.
struct FailedCase {
    const char* name;
    QStringList simArgs;
    const char* password;
};

void PrintTo(const FailedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CycleFailedSamples : public CycleTest, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(CycleFailedSamples, TheNextGoodSampleStartsANewSegment)
{
    const FailedCase& c = GetParam();
    RouterSim good({});
    RouterSim bad(c.simArgs);
    ASSERT_TRUE(good.ok() && bad.ok());
    host.options.sampleRateSeconds = 30;
    useRouter(good);
    cycle->startButtonClick();
    tickAfter(30);
    // What the router does changes while recording.
    host.login.port = c.simArgs.isEmpty() ? QStringLiteral("1") : bad.port();
    host.login.password = QString::fromLatin1(c.password);
    tickAfter(30);
    tickAfter(30);
    EXPECT_EQ(host.processed, 2);
    host.login.port = good.port();
    host.login.password = QStringLiteral("admin");
    tickAfter(1); // a login put right is tried an interval later
    tickAfter(30);
    tickAfter(30);
    EXPECT_EQ(host.processedAfterGap, (std::vector<bool>{false, false, true, false}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CycleFailedSamples,
    ::testing::Values(FailedCase{"NothingListening", {}, "admin"},
                      FailedCase{"Refused", {QStringLiteral("--fault"), QStringLiteral("refuse")}, "admin"},
                      FailedCase{"Dropped", {QStringLiteral("--fault"), QStringLiteral("drop")}, "admin"},
                      FailedCase{"WrongPassword", {QStringLiteral("--password"), QStringLiteral("admin")}, "wrong"}),
    [](const ::testing::TestParamInfo<FailedCase>& i) { return std::string(i.param.name); });

} // namespace
