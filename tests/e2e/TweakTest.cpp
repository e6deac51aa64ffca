// The target SNR margin tweak against routersim, in a headless recording:
// the recording pauses, the router is configured, and after the reconnect
// wait (shortened here) the recording resumes.

#include "support/EventMessages.h"
#include "app/MainWindow.h"
#include "support/RouterSim.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;

using lumaret::test::eventMessages;

namespace {

struct HeadlessWindow {
    QTemporaryDir dir;
    SystemClock clock;
    std::unique_ptr<MainWindow> w;

    HeadlessWindow(const QString& port, const QString& password)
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
        config.headless = true;
        config.timings.silenceMs = 150;
        config.timings.stepWaitMs = 1;
        config.tweakTickMs = 10;
        config.messageHook = [](const QString&) {};
        w = std::make_unique<MainWindow>(config, clock);
    }
    template <typename T> T* find(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST(Tweak, DuringAHeadlessRecordingPausesConfiguresAndResumes)
{
    RouterSim sim({QStringLiteral("--retrain-seconds"), QStringLiteral("0")});
    ASSERT_TRUE(sim.ok());
    HeadlessWindow win(sim.port(), QStringLiteral("admin"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 1; }, 10000));
    ASSERT_TRUE(win.w->cycle().recording());

    win.find<QSlider>("TrackBar1")->setValue(30);
    win.find<QCheckBox>("Annexm")->setChecked(true);
    win.find<QPushButton>("Tweakbutton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 2; }, 10000))
        << win.w->eventLog().text().toStdString();

    const QStringList events = eventMessages(win.w->eventLog());
    const qsizetype tweaking = events.indexOf(QStringLiteral("Tweaking SNR margin"));
    const qsizetype paused = events.indexOf(QStringLiteral("Recording paused"));
    const qsizetype resumed = events.indexOf(QStringLiteral("Recording resumed"));
    EXPECT_TRUE(tweaking >= 0 && tweaking < paused && paused < resumed)
        << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sim.commands().contains(QStringLiteral("xdslctl configure --snr 350 --mod m")))
        << sim.commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(win.find<QLabel>("TweakOKlabel")->isHidden());
    EXPECT_TRUE(win.w->cycle().recording());
    EXPECT_FALSE(win.find<QWidget>("StartButton")->isEnabled());
    EXPECT_TRUE(win.find<QWidget>("Pausebutton")->isEnabled());
    EXPECT_TRUE(win.find<QWidget>("Tweakbutton")->isEnabled());
}

// A wrong password: the tweak ends at once (no reconnect wait) and the
// recording goes on.
TEST(Tweak, AFailedLoginEndsAtOnce)
{
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    HeadlessWindow win(sim.port(), QStringLiteral("wrong"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.w->samplesTaken() >= 1; }, 10000));

    win.find<QPushButton>("Tweakbutton")->click();
    const auto* timeout = win.find<QLabel>("Timeoutlabel");
    EXPECT_FALSE(timeout->isHidden());
    EXPECT_EQ(timeout->text(), QStringLiteral("Tweak process failed - check login details"));
    EXPECT_TRUE(win.find<QWidget>("ProgressBar1")->isHidden());
    EXPECT_TRUE(win.w->cycle().recording());
    const QStringList events = eventMessages(win.w->eventLog());
    const qsizetype tweaking = events.indexOf(QStringLiteral("Tweaking SNR margin"));
    ASSERT_GE(tweaking, 0);
    EXPECT_TRUE(events.mid(tweaking).contains(QStringLiteral("Incorrect login name or password")))
        << events.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sim.commands().join(QLatin1Char('\n')).contains(QStringLiteral("configure")));
}

} // namespace
