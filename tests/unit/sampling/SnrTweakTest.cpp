// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/EventMessages.h"
#include "sampling/SnrTweak.h"

#include <functional>
#include <gtest/gtest.h>

using namespace lumaret;

using lumaret::test::eventMessages;

namespace {

// Each slider step is half a decibel, as the text column shows: position 6 gives "+3 dB" and value
// 150, 30 gives "+15 dB" and 350, and the table pins -12 to value 1 while -15 goes below zero to
// -25.
TEST(SnrTweak, SliderArithmetic)
{
    const struct {
        int position;
        int value;
        const char* text;
    } cases[] = {{0, 100, "0 dB"},    {1, 108, "+0.5 dB"}, {6, 150, "+3 dB"},     {30, 350, "+15 dB"},
                 {-1, 92, "-0.5 dB"}, {-12, 1, "-6 dB"},   {-15, -25, "-7.5 dB"}, {-30, -150, "-15 dB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tweakValue(c.position), c.value) << c.position;
        // The C locale fixes the decimal point, so "+0.5" is compared exactly.
        EXPECT_EQ(tweakOffsetText(c.position, QLocale::c()), QString::fromLatin1(c.text)) << c.position;
    }
    // The text follows the given locale's decimal separator, here a comma.
    EXPECT_EQ(tweakOffsetText(1, QLocale(QLocale::German)), QStringLiteral("+0,5 dB"));
}

TEST(SnrTweak, OffsetLabelRidesBesideTheThumb)
{
    // A slider at 10 of 200 pixels: the label's top runs from 15 (+15 dB) to
    // 190 (-15 dB), rounded to the nearest pixel on the way.
    const std::pair<int, int> cases[] = {{30, 15}, {-30, 190}, {0, 103}, {1, 100}};
    // Worked numbers: 60 steps over the 175-pixel span is about 2.92 pixels each, so position 0
    // lands at 102.5 and rounds to 103, and position 1 at about 99.6 and rounds to 100.
    for (const auto& [position, top] : cases) {
        EXPECT_EQ(tweakLabelTop(10, 200, position), top) << position;
    }
}

// The router's words after a configure command: only what it says of the
// command counts, not the echo of the command itself.
TEST(SnrTweak, ConfigureRepliesThatSayTheCommandFailed)
{
    // Each case pairs a raw reply with the refusal expected from it. An empty refusal means the
    // reply carries no failure. A line that merely echoes the command is dropped, but a line that
    // starts with the command and adds an error is kept whole. A trailing "# " prompt never
    // appears in a refusal.
    const QString command = QStringLiteral("xdslctl configure --snr 350");
    const std::pair<const char*, const char*> cases[] = {
        {"xdslctl configure --snr 350\r\nxdslctl: configured, retraining the line\r\n# ", ""},
        {"", ""},
        {"-sh: Not: command not found\n# ", "-sh: Not: command not found"},
        {"xdslctl configure --snr 350\nUsage: xdslctl info [--stats]\n", "Usage: xdslctl info [--stats]"},
        {"ERROR: line is busy\n", "ERROR: line is busy"},
        {"xdslctl configure --snr 350: Invalid argument\n", "xdslctl configure --snr 350: Invalid argument"},
    };
    for (const auto& [reply, refusal] : cases) {
        EXPECT_EQ(configureRefusal(QString::fromLatin1(reply), command), QString::fromLatin1(refusal)) << reply;
    }
}

// The recording and the window as the tweak sees them.
class FakeHost : public TweakHost {
public:
    // Start, pause and stop buttons begin with only start enabled.
    bool running = false; // a sample is running
    bool isRecording = false;
    bool detailsReady = true;
    bool startHeld = false;
    int configureResult = 0;
    QString configureReply = QStringLiteral("xdslctl: configured, retraining the line\n");
    // Runs inside runConfigure, so a test can advance the timers while the configure command is
    // still in flight.
    std::function<void()> duringConfigure;
    // Records the host calls in order, so tests can check that pause comes before configure and
    // resume after.
    QStringList calls;
    std::array<bool, 3> buttons{true, false, false};
    // -1 marks that no progress has been reported yet.
    int progress = -1;
    std::optional<TweakOutcome> outcome;

    bool sampleRunning() override { return running; }
    bool recording() override { return isRecording; }
    bool loginDetailsReady() override { return detailsReady; }
    void holdStart(bool held) override { startHeld = held; }
    void pauseRecording() override
    {
        calls << QStringLiteral("pause");
        isRecording = false;
        // Pausing leaves only start enabled, the state the tweak must restore or override.
        buttons = {true, false, false};
    }
    void resumeRecording() override
    {
        calls << QStringLiteral("resume");
        isRecording = true;
    }
    ConfigureRun runConfigure() override
    {
        calls << QStringLiteral("configure");
        if (duringConfigure) {
            duringConfigure();
        }
        // The returned command is fixed, so it never matches the value the slider asks for. The
        // reply alone decides whether a refusal is found.
        return {configureResult, QStringLiteral("xdslctl configure --snr 108"), configureReply};
    }
    void setRecordingButtons(bool start, bool pause, bool stop) override { buttons = {start, pause, stop}; }
    void hideFailedLabel() override {}
    // A new run clears the last outcome, so has_value() shows whether the current run has
    // finished.
    void showTweakRunning() override { outcome.reset(); }
    void setTweakProgress(int ticks) override { progress = ticks; }
    void showTweakFinished(TweakOutcome o) override { outcome = o; }
};

class TweakTest : public ::testing::Test {
protected:
    ManualClock clock;
    EventLog log{clock};
    FakeHost host;
    SnrTweak tweak{host, log};

    // timer2 counts the reconnect minute after configure, and timer3 polls for a running sample to
    // end.
    void ticks2(int n)
    {
        for (int i = 0; i < n; ++i) {
            tweak.timer2Timer();
        }
    }
    void ticks3(int n)
    {
        for (int i = 0; i < n; ++i) {
            tweak.timer3Timer();
        }
    }
};

TEST_F(TweakTest, WhileRecordingPausesWaitsAMinuteAndResumes)
{
    host.isRecording = true;
    tweak.tweakButtonClick(6);
    // Position 6 maps to 150, as in the slider table.
    EXPECT_EQ(tweak.value(), 150);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("configure")}));
    // All three buttons stay disabled while the line retrains.
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, false, false}));
    // After 59 ticks the wait is not yet over, and progress mirrors the tick count.
    ticks2(59);
    EXPECT_EQ(tweak.state(), SnrTweak::State::Reconnecting);
    EXPECT_EQ(host.progress, 59);
    EXPECT_FALSE(host.outcome.has_value());
    EXPECT_TRUE(host.startHeld);
    // The 60th tick completes the run, releases start, resumes the recording and enables pause and
    // stop.
    ticks2(1);
    EXPECT_EQ(host.outcome, TweakOutcome::Completed);
    EXPECT_FALSE(host.startHeld);
    EXPECT_EQ(host.calls.last(), QStringLiteral("resume"));
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(eventMessages(log), QStringList{QStringLiteral("Tweaking SNR margin")});
    // Once finished, further timer2 ticks must not resume a second time.
    ticks2(5); // a late tick changes nothing
    EXPECT_EQ(host.calls.count(QStringLiteral("resume")), 1);
}

TEST_F(TweakTest, WithoutRecordingNothingIsPausedAndStartComesBack)
{
    tweak.tweakButtonClick(-12);
    EXPECT_EQ(tweak.value(), 1);
    ticks2(60);
    EXPECT_EQ(host.outcome, TweakOutcome::Completed);
    // Without a recording there is nothing to pause or resume, and the buttons return to start
    // only.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("configure")});
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{true, false, false}));
}

// The minute counts from the configure command: a slow configure run leaves
// less of it to wait.
TEST_F(TweakTest, TheConfigureRunCountsTowardsTheMinute)
{
    // 45 ticks pass during configure, so 15 more finish the minute.
    host.duringConfigure = [this] { ticks2(45); };
    tweak.tweakButtonClick(2);
    EXPECT_EQ(tweak.state(), SnrTweak::State::Reconnecting);
    ticks2(15);
    EXPECT_EQ(host.outcome, TweakOutcome::Completed);

    // 70 ticks during configure overrun the minute, so the run is already complete when configure
    // returns, and progress stops at kReconnectTicks rather than 70.
    host.duringConfigure = [this] { ticks2(70); };
    tweak.tweakButtonClick(2);
    EXPECT_EQ(host.outcome, TweakOutcome::Completed);
    EXPECT_EQ(host.progress, kReconnectTicks);
}

TEST_F(TweakTest, AFailedConfigureEndsAtOnceAndResumes)
{
    host.isRecording = true;
    // A nonzero configure result ends the run as Failed with no wait. The log check shows the
    // message this result produces.
    host.configureResult = 25;
    tweak.tweakButtonClick(4);
    EXPECT_EQ(tweak.state(), SnrTweak::State::Idle);
    EXPECT_EQ(host.outcome, TweakOutcome::Failed);
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("pause"), QStringLiteral("configure"), QStringLiteral("resume")}));
    EXPECT_EQ(eventMessages(log), (QStringList{QStringLiteral("Tweaking SNR margin"),
                                          QStringLiteral("Incorrect login name or password")}));
}

// A reply in which the router says the command failed changed nothing on
// the line: no minute's wait, and the log carries the router's words.
TEST_F(TweakTest, ARefusedCommandEndsAtOnceAndResumes)
{
    host.isRecording = true;
    // A reply that the router rejected ends the run as Refused, and the refusal text is logged
    // after the failure line.
    host.configureReply = QStringLiteral("-sh: Not: command not found\n# ");
    tweak.tweakButtonClick(1);
    EXPECT_EQ(host.outcome, TweakOutcome::Refused);
    EXPECT_EQ(tweak.refusal(), QStringLiteral("-sh: Not: command not found"));
    EXPECT_EQ(tweak.state(), SnrTweak::State::Idle);
    EXPECT_EQ(host.calls.last(), QStringLiteral("resume"));
    EXPECT_FALSE(host.startHeld);
    EXPECT_EQ(eventMessages(log), (QStringList{QStringLiteral("Tweaking SNR margin"),
                                          QStringLiteral("Attempt to tweak SNR margin failed"),
                                          QStringLiteral("-sh: Not: command not found")}));
}

// Start's check of the login details comes before anything is sent, also
// when the pages change while a running sample holds the tweak back.
TEST_F(TweakTest, IncompleteLoginDetailsSendNothing)
{
    host.isRecording = true;
    // With login details not ready, the click does nothing at all: no host calls, no log, and the
    // buttons are left as they were.
    host.detailsReady = false;
    tweak.tweakButtonClick(1);
    EXPECT_EQ(tweak.state(), SnrTweak::State::Idle);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{true, false, false})); // untouched

    host.detailsReady = true;
    // The click waits on the running sample. The details then become unready before timer3 sees
    // the sample end, so the run fails at that point, having never paused or configured.
    host.running = true;
    tweak.tweakButtonClick(1);
    host.detailsReady = false;
    host.running = false;
    ticks3(1);
    EXPECT_EQ(host.outcome, TweakOutcome::Failed);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(host.startHeld);
    EXPECT_TRUE(host.isRecording);
}

TEST_F(TweakTest, ARunningSampleDelaysTheTweak)
{
    host.isRecording = true;
    host.running = true;
    tweak.tweakButtonClick(1);
    // While waiting, every button is disabled, but nothing has been paused yet.
    EXPECT_EQ(tweak.state(), SnrTweak::State::WaitingForSample);
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, false, false}));
    ticks3(29);
    EXPECT_TRUE(host.calls.isEmpty());
    host.running = false;
    // The first poll that finds the sample ended pauses and configures, then the usual minute
    // follows.
    ticks3(1);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("configure")}));
    ticks2(60);
    EXPECT_EQ(host.outcome, TweakOutcome::Completed);
}

// Given up after 30 ticks, for good: the sample ending later starts nothing,
// and the recording goes on untouched.
TEST_F(TweakTest, ASampleThatNeverEndsTimesOutForGood)
{
    host.isRecording = true;
    host.running = true;
    tweak.tweakButtonClick(1);
    // The 30th poll gives up with TimedOut. Because the recording was never paused, pause and stop
    // are enabled again.
    ticks3(30);
    EXPECT_EQ(host.outcome, TweakOutcome::TimedOut);
    EXPECT_EQ(tweak.state(), SnrTweak::State::Idle);
    EXPECT_EQ(eventMessages(log), (QStringList{QStringLiteral("Tweaking SNR margin"),
                                          QStringLiteral("Router failed to respond")}));
    EXPECT_EQ(host.buttons, (std::array<bool, 3>{false, true, true}));
    host.running = false;
    // After the timeout, neither timer starts anything.
    ticks3(5);
    ticks2(60);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(TweakTest, ClosingTheWindowStopsEverything)
{
    host.isRecording = true;
    tweak.tweakButtonClick(1);
    // cancel stops both the reconnect wait and the resume: no outcome is reported, and the
    // recording stays paused.
    tweak.cancel();
    ticks2(60);
    EXPECT_FALSE(host.outcome.has_value());
    EXPECT_EQ(host.calls.count(QStringLiteral("resume")), 0);
}

} // namespace
