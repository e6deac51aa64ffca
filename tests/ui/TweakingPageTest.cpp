// SPDX-License-Identifier: GPL-3.0-or-later
// The Tweaking page as the user sees it: the slider, its offset label, and a
// tweak that cannot reach the router.

#include "support/EventMessages.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

using lumaret::test::eventMessages;

namespace {

TEST(TweakingPage, CaptionsAndTheIdlePage)
{
    SettingsWindow win;
    const std::pair<const char*, const char*> captions[] = {
        {"Label28", "Tweak the target SNR margin"},
        {"Label26", "+15 dB"},
        {"Label27", "-15 dB"},
        {"dblabel", "0 dB"},
        {"WarningLabel",
         "WARNING: If you reduce the target SNRM by\ntoo much, the connection may become unstable."},
        {"Waitlabel", "Please wait while the router reconnects..."},
        {"TweakOKlabel", "Tweak completed"},
        {"Tweaklabel",
         "Move the slider to change the target SNR margin.\n\nThe slider value is an offset in dB "
         "relative to the target SNR margin set in the exchange.\n\nAfter you press 'Reconnect', the "
         "router will drop the connection and reconnect with the new margin."},
    };
    for (const auto& [name, caption] : captions) {
        const auto* label = win.find<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_EQ(win.find<QPushButton>("Tweakbutton")->text(), QStringLiteral("Reconnect"));
    const auto* slider = win.find<QSlider>("TrackBar1");
    EXPECT_EQ(std::make_tuple(slider->orientation(), slider->minimum(), slider->maximum(), slider->value()),
              std::make_tuple(Qt::Vertical, -30, 30, 0));
    for (const char* hidden : {"Waitlabel", "ProgressBar1", "Timeoutlabel", "TweakOKlabel"}) {
        EXPECT_TRUE(win.find<QWidget>(hidden)->isHidden()) << hidden;
    }
    const auto* bar = win.find<QProgressBar>("ProgressBar1");
    EXPECT_EQ(std::make_pair(bar->minimum(), bar->maximum()), std::make_pair(0, 60));
    // The countdown stands beside the bar, never under its fill.
    EXPECT_FALSE(bar->isTextVisible());
}

TEST(TweakingPage, TheOffsetLabelFollowsTheThumb)
{
    SettingsWindow win;
    win.w->show();
    win.w->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentWidget(&win.w->config());
    win.w->config().pageControl2->setCurrentWidget(win.w->config().tweakingTab);
    QCoreApplication::processEvents();
    auto* slider = win.find<QSlider>("TrackBar1");
    auto* label = win.find<QLabel>("dblabel");
    const std::pair<int, const char*> steps[] = {
        {30, "+15 dB"}, {1, "+0.5 dB"}, {0, "0 dB"}, {-15, "-7.5 dB"}};
    int lastTop = -1;
    for (const auto& [position, text] : steps) {
        slider->setValue(position);
        EXPECT_EQ(label->text(), QString::fromLatin1(text)) << position;
        EXPECT_GT(label->y(), lastTop) << position; // lower values, lower label
        lastTop = label->y();
    }
    // Beside the slider, and within its height.
    EXPECT_GT(label->x(), slider->geometry().right());
    slider->setValue(-30);
    EXPECT_LE(label->geometry().bottom(), slider->geometry().bottom());
}

// Reconnect drops the line: it asks first, and No leaves the line and the
// page alone.
TEST(TweakingPage, ReconnectAsksFirst)
{
    SettingsWindow win(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetPort=1\n[stats]\nCommandindex=6\n"));
    const QStringList question = {
        QStringLiteral("Reconnect: This drops your DSL line for about a minute. Reconnect now?")};
    win.answer = false;
    win.find<QPushButton>("Tweakbutton")->click();
    EXPECT_EQ(win.questions, question);
    EXPECT_FALSE(eventMessages(win.w->eventLog()).contains(QStringLiteral("Tweaking SNR margin")));
    EXPECT_TRUE(win.find<QWidget>("Timeoutlabel")->isHidden());
    EXPECT_TRUE(win.find<QWidget>("StartButton")->isEnabled());

    win.answer = true;
    win.find<QPushButton>("Tweakbutton")->click();
    EXPECT_EQ(win.questions, question + question);
    EXPECT_TRUE(eventMessages(win.w->eventLog()).contains(QStringLiteral("Tweaking SNR margin")));
}

// Nothing listens on the port: the configure run fails at once, without the
// minute's wait, and the page says so. "Pause after login error" pauses only
// a running recording: a stopped one stays stopped, and the next Start
// begins a new recording rather than resuming over the stopped time.
TEST(TweakingPage, AFailedConfigureRunEndsAtOnce)
{
    for (const bool pauseAfterLoginError : {false, true}) {
        SettingsWindow win(
            QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetPort=1\n[stats]\nCommandindex=6\n"));
        win.find<QCheckBox>("PauseBox")->setChecked(pauseAfterLoginError);
        win.find<QPushButton>("Tweakbutton")->click();
        const QStringList events = eventMessages(win.w->eventLog());
        EXPECT_EQ(events.mid(events.indexOf(QStringLiteral("Tweaking SNR margin"))),
                  (QStringList{QStringLiteral("Tweaking SNR margin"),
                               QStringLiteral("Connection refused by the router")}))
            << pauseAfterLoginError;
        const auto* timeout = win.find<QLabel>("Timeoutlabel");
        EXPECT_FALSE(timeout->isHidden());
        EXPECT_EQ(timeout->text(), QStringLiteral("Tweak process failed - check login details"));
        EXPECT_TRUE(win.find<QWidget>("ProgressBar1")->isHidden());
        EXPECT_TRUE(win.find<QWidget>("TweakOKlabel")->isHidden());
        EXPECT_TRUE(win.find<QWidget>("Tweakbutton")->isEnabled());
        EXPECT_TRUE(win.find<QWidget>("TrackBar1")->isEnabled());
        EXPECT_TRUE(win.find<QWidget>("StartButton")->isEnabled());
        EXPECT_FALSE(win.find<QWidget>("Pausebutton")->isEnabled());
        EXPECT_EQ(win.find<QLabel>("FailedLabel")->text(), QStringLiteral("Connection refused"));
        EXPECT_TRUE(win.w->cycle().newRecording()) << pauseAfterLoginError;
    }
}

// Start's check comes first: without a CLI prefix or an address nothing is
// sent and the page does not pretend a tweak ran.
TEST(TweakingPage, IncompleteLoginDetailsAreToldAndNothingRuns)
{
    const char* inis[] = {"[login]\nIPaddress=127.0.0.1\nTelnetPort=1\n",
                          "[login]\nTelnetPort=1\n[stats]\nCommandindex=6\n"};
    for (const char* ini : inis) {
        SettingsWindow win(QString::fromLatin1(ini));
        win.find<QPushButton>("Tweakbutton")->click();
        EXPECT_EQ(win.messages,
                  QStringList{QStringLiteral("Please enter the router IP address and other login details as needed")})
            << ini;
        EXPECT_FALSE(eventMessages(win.w->eventLog()).contains(QStringLiteral("Tweaking SNR margin"))) << ini;
        EXPECT_TRUE(win.find<QWidget>("Timeoutlabel")->isHidden()) << ini;
        EXPECT_TRUE(win.find<QWidget>("Tweakbutton")->isEnabled()) << ini;
        EXPECT_TRUE(win.find<QWidget>("StartButton")->isEnabled()) << ini;
    }
}

// The tweak types Broadcom's configure command: another family's router is
// told so before anything is asked or paused.
TEST(TweakingPage, AnotherRouterFamilyIsToldTheTweakIsBroadcoms)
{
    SettingsWindow win(
        QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetPort=1\nRouter family=trendchip\n"));
    win.find<QPushButton>("Tweakbutton")->click();
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_TRUE(win.messages[0].contains(QStringLiteral("xdslctl"))) << win.messages[0].toStdString();
    EXPECT_TRUE(win.questions.isEmpty());
    EXPECT_FALSE(eventMessages(win.w->eventLog()).contains(QStringLiteral("Tweaking SNR margin")));
    EXPECT_TRUE(win.find<QWidget>("StartButton")->isEnabled());
}

} // namespace
