// SPDX-License-Identifier: GPL-3.0-or-later
// The target SNR margin tweak against routersim, during a recording:
// the recording pauses, the router is configured, and after the reconnect
// wait (shortened here) the recording resumes.

#include "app/pages/ConfigPages.h"
#include "app/MainWindow.h"
#include "app/pages/TweakingPage.h"
#include "support/EventMessages.h"
#include "support/RouterSim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

using namespace lumaret;
using lumaret::test::RouterSim;

using lumaret::test::eventMessages;

namespace {

// Settings are written to a fresh temporary directory for each window; the clock is the real one,
// and every message is kept for the tests.
struct TweakWindow {
    QTemporaryDir dir;
    SystemClock clock;
    QStringList messages;
    std::unique_ptr<MainWindow> w;

    // The window records at once, as Start would, unless told to wait for
    // Start.
    TweakWindow(const QString& port, const QString& password, bool recordAtOnce = true, int tweakTickMs = 10)
    {
        QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral(
                    "[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=%1\nTelnetPort=%2\n"
                    "[stats]\nCommandindex=6\n")
                    .arg(password, port)
                    .toUtf8());
        f.close();
        AppConfig config;
        config.programDir = dir.path() + QLatin1Char('/');
        config.timings.silenceMs = 150;
        config.timings.stepWaitMs = 1;
        // The tweak's timer interval. 10 ms keeps the reconnect wait short, and a test that drives
        // the ticks itself passes 60000 so none fire on their own.
        config.tweakTickMs = tweakTickMs;
        config.messageHook = [this](const QString& m) { messages << m; };
        // Reconnect is confirmed; an open recording is not continued.
        config.questionHook = [](const QString& title, const QString&) {
            return title == QStringLiteral("Reconnect");
        };
        w = std::make_unique<MainWindow>(config, clock);
        if (recordAtOnce) {
            // Takes the first sample straight away.
            w->startButtonClick();
        }
    }
    // Assumes the window holds a TweakingPage.
    SnrTweak& tweak() const { return w->findChild<TweakingPage*>()->tweak(); }
    template <typename T> T* find(const char* name) const
    {
        // Looks up a child by object name; null if there is none.
        return w->findChild<T*>(QString::fromLatin1(name));
    }
};

// A tweak during a recording logs its start, pauses the recording, configures the router and
// resumes, in that order. Afterwards the buttons are as they are during a recording.
TEST(Tweak, DuringARecordingPausesConfiguresAndResumes)
{
    RouterSim sim({QStringLiteral("--retrain-seconds"), QStringLiteral("0")});
    ASSERT_TRUE(sim.ok());
    TweakWindow win(sim.port(), QStringLiteral("admin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 1; }, 10000));
    ASSERT_TRUE(win.w->cycle().recording());

    win.find<QSlider>("TrackBar1")->setValue(30);
    win.find<QCheckBox>("Annexm")->setChecked(true);
    win.find<QPushButton>("Tweakbutton")->click();
    // A second sample can only come after the resume, so it marks the tweak's end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 2; }, 10000))
        << win.w->eventLog().text().toStdString();

    const QStringList events = eventMessages(win.w->eventLog());
    const qsizetype tweaking = events.indexOf(QStringLiteral("Tweaking SNR margin"));
    const qsizetype paused = events.indexOf(QStringLiteral("Recording paused"));
    const qsizetype resumed = events.indexOf(QStringLiteral("Recording resumed"));
    // indexOf gives -1 for a missing message, so every event has to be present and in this order.
    EXPECT_TRUE(tweaking >= 0 && tweaking < paused && paused < resumed)
        << events.join(QLatin1Char('\n')).toStdString();
    // The router must have received this exact configure command, built from the slider and the
    // Annex M box.
    EXPECT_TRUE(sim.commands().contains(QStringLiteral("xdslctl configure --snr 350 --mod m")))
        << sim.commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(win.find<QLabel>("TweakOKlabel")->isHidden());
    EXPECT_TRUE(win.w->cycle().recording());
    // Start stays disabled while Pause and Tweak are enabled, as in a running recording.
    EXPECT_FALSE(win.find<QWidget>("StartButton")->isEnabled());
    EXPECT_TRUE(win.find<QWidget>("Pausebutton")->isEnabled());
    EXPECT_TRUE(win.find<QWidget>("Tweakbutton")->isEnabled());
}

// A wrong password: the tweak ends at once (no reconnect wait) and the
// recording goes on.
TEST(Tweak, AFailedLoginEndsAtOnce)
{
    // The simulator expects "right" while the window sends "wrong", so the tweak's login fails.
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    TweakWindow win(sim.port(), QStringLiteral("wrong"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 1; }, 10000));

    win.find<QPushButton>("Tweakbutton")->click();
    // Checked right after the click, with no wait: the failure is shown before click returns.
    const auto* timeout = win.find<QLabel>("Timeoutlabel");
    EXPECT_FALSE(timeout->isHidden());
    EXPECT_EQ(timeout->text(), QStringLiteral("Tweak process failed - check login details"));
    EXPECT_TRUE(win.find<QWidget>("ProgressBar1")->isHidden());
    EXPECT_TRUE(win.w->cycle().recording());
    const QStringList events = eventMessages(win.w->eventLog());
    const qsizetype tweaking = events.indexOf(QStringLiteral("Tweaking SNR margin"));
    ASSERT_GE(tweaking, 0);
    // Searched only from the tweak's own event on, so an earlier login message cannot satisfy it.
    EXPECT_TRUE(events.mid(tweaking).contains(QStringLiteral("Incorrect login name or password")))
        << events.join(QLatin1Char('\n')).toStdString();
    // No configure command reached the router.
    EXPECT_FALSE(sim.commands().join(QLatin1Char('\n')).contains(QStringLiteral("configure")));
}

// A tweak before the first Start of the run logs in exactly as Start would:
// the second stage's shell command, or the whole special login.
TEST(Tweak, BeforeTheFirstStartLogsInAsStartWould)
{
    // Each case gives the simulator's flags, the config pages' setup, and the commands the router
    // must receive before the configure command.
    const struct {
        const char* name;
        QStringList simArgs;
        std::function<void(ConfigPages&, const QString& port)> setUp;
        QStringList before; // commands the router gets ahead of the configure command
    } cases[] = {
        {"second stage",
         {QStringLiteral("--second-stage")},
         [](ConfigPages& p, const QString&) { p.secondStage->setChecked(true); },
         {QStringLiteral("sh")}},
        {"special login",
         {QStringLiteral("--style"), QStringLiteral("special")},
         [](ConfigPages& p, const QString& port) {
             p.specialLogin->setChecked(true);
             p.sIpEdit->setText(QStringLiteral("127.0.0.1"));
             p.sPortEdit->setText(port);
             p.sCommandBox->setCurrentIndex(6);
             // The command index is set on the page as well as on the combo box.
             p.sCommandIndex = 6;
             // Seven prompt and response pairs in the order the login goes; the loop fills the
             // first seven rows of edits.
             const char* rows[][2] = {{"Username:", "admin"}, {"Password:", "admin"}, {"CLI>", "enable"},
                                      {"Password:", "admin"}, {"CLI#", "shell"},      {"Login: ", "admin"},
                                      {"Password:", "admin"}};
             for (size_t n = 0; n < std::size(rows); ++n) {
                 p.promptEdits[n]->setText(QString::fromLatin1(rows[n][0]));
                 p.responseEdits[n]->setText(QString::fromLatin1(rows[n][1]));
             }
         },
         {QStringLiteral("enable"), QStringLiteral("shell")}},
    };
    for (const auto& c : cases) {
        // Each case gets its own simulator and window, with no wait for the retrain.
        RouterSim sim(c.simArgs + QStringList{QStringLiteral("--retrain-seconds"), QStringLiteral("0")});
        ASSERT_TRUE(sim.ok()) << c.name;
        // false: the window does not start recording.
        TweakWindow win(sim.port(), QStringLiteral("admin"), false);
        // The login setup is applied to the window's own config pages before the tweak.
        c.setUp(win.w->config(), sim.port());

        win.find<QPushButton>("Tweakbutton")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !win.find<QLabel>("TweakOKlabel")->isHidden(); }, 10000))
            << c.name << ": " << win.w->eventLog().text().toStdString();
        // The first commands the router receives must be the case's list, then the configure
        // command.
        EXPECT_EQ(sim.commands().mid(0, c.before.size() + 1),
                  c.before + QStringList{QStringLiteral("xdslctl configure --snr 100")})
            << c.name << ": " << sim.commands().join(QLatin1Char('\n')).toStdString();
        // The tweak does not start a recording that was never running.
        EXPECT_FALSE(win.w->cycle().recording()) << c.name;
    }
}

// A Start asked while the router retrains (the command line's delayed start)
// begins nothing then: the tweak resumes the recording it paused once the
// wait is over, and only then.
TEST(Tweak, AStartDuringTheReconnectWaitWaitsForTheTweak)
{
    RouterSim sim({QStringLiteral("--retrain-seconds"), QStringLiteral("0")});
    ASSERT_TRUE(sim.ok());
    // With a 60 s tick nothing fires during the test, so the test drives the reconnect wait
    // itself.
    TweakWindow win(sim.port(), QStringLiteral("admin"), true, 60000); // ticks come from the test
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 1; }, 10000));

    win.find<QPushButton>("Tweakbutton")->click();
    // The click has already brought the tweak to its reconnect wait when it returns.
    ASSERT_EQ(win.tweak().state(), SnrTweak::State::Reconnecting);
    // Start during the wait starts nothing, and no sample is taken.
    win.w->startButtonClick();
    EXPECT_FALSE(win.w->cycle().recording());
    EXPECT_EQ(win.w->samplesTaken(), 1);

    // kReconnectTicks ticks complete the wait; the tweak then resumes and takes a sample.
    for (int i = 0; i < kReconnectTicks; ++i) {
        win.tweak().timer2Timer();
    }
    EXPECT_TRUE(win.w->cycle().recording());
    EXPECT_EQ(win.w->samplesTaken(), 2);
    // Exactly one resume, so the Start during the wait added none of its own.
    EXPECT_EQ(eventMessages(win.w->eventLog()).count(QStringLiteral("Recording resumed")), 1);
}

} // namespace
