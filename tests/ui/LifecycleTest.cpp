// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up words, the version caption and the ways a close can end.

#include "app/CommandLine.h"
#include "app/Demo.h"
#include "monitor/FolderLock.h"
#include "app/MainWindow.h"
#include "settings/IniFile.h"
#include "update/Version.h"
#include "support/RouterSim.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <future>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

TEST(Version, TextFromTheFileVersion)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.9.1.0", "2.91"}, {"1.0.5.0", "1.05"}, {"3.0.0.0", "3"}, {"0.1.0", "0.1"}, {"2.10.0", "3"}};
    for (const auto& [file, text] : cases) {
        EXPECT_EQ(versionTextFrom(QString::fromLatin1(file)), QString::fromLatin1(text)) << file;
    }
}

// The start-up words are matched in any letter case and wherever they stand, even after an option
// with its value; the spelling MINIMIZED counts, while the bare word minimise is expected not to
// set startMinimised.
TEST(CommandLineWords, AnyLetterCaseAnyPosition)
{
    const CommandLine cl = parseCommandLine({QStringLiteral("lumaret"), QStringLiteral("StartRecording"),
                                             QStringLiteral("--config-dir"), QStringLiteral("/tmp"),
                                             QStringLiteral("MINIMIZED")});
    EXPECT_TRUE(cl.startMinimised);
    EXPECT_TRUE(cl.startRecording);
    EXPECT_FALSE(parseCommandLine({QStringLiteral("lumaret"), QStringLiteral("minimise")}).startMinimised);
}

// One row of the table: the arguments, the outcome the parse must give, the three flags it must
// set, and an optional pattern for its message.
struct CommandLineCase {
    QStringList args; // after the program's path
    CommandLine::Outcome outcome;
    bool headless;
    bool minimised;
    bool startRecording;
    const char* message; // a pattern the message matches; empty: none
};

TEST(CommandLineTable, ToolkitOptionsUnknownWordsVersionAndUsage)
{
    using O = CommandLine::Outcome;
    // Only the last three rows expect a message; every other row must run with the flags shown, so
    // a toolkit option or a passed-over word never ends the program.
    const CommandLineCase cases[] = {
        // The toolkit takes its own options from argv; they are no error here.
        {{QStringLiteral("-style"), QStringLiteral("fusion")}, O::Run, false, false, false, ""},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--headless")}, O::Run, true, false,
         false, ""},
        {{QStringLiteral("--style=fusion"), QStringLiteral("-reverse"), QStringLiteral("minimised")}, O::Run,
         false, true, false, ""},
        {{QStringLiteral("-stylesheet"), QStringLiteral("a.qss"), QStringLiteral("-session"),
          QStringLiteral("1234"), QStringLiteral("startrecording")},
         O::Run, false, false, true, ""},
        // A value that happens to look like a start-up word is the option's.
        {{QStringLiteral("-title"), QStringLiteral("minimised")}, O::Run, false, false, false, ""},
        // Words of older shortcuts are passed over.
        {{QStringLiteral("oldword"), QStringLiteral("MINIMIZED")}, O::Run, false, true, false, ""},
        {{QStringLiteral("--no-such-option")}, O::ExitUsage, false, false, false,
         R"(^Unknown option 'no-such-option'\.\nUsage: lumaret \[options\])"},
        {{QStringLiteral("--help")}, O::ExitOk, false, false, false, R"(^Usage: lumaret \[options\] \[minimised\])"},
        {{QStringLiteral("--version")}, O::ExitOk, false, false, false, R"(^lumaret \d+\.\d+\.\d+\n$)"},
    };
    for (const CommandLineCase& c : cases) {
        // The program's path goes in front as argv would hold it, so the parser has to pass over
        // the first entry rather than read it as a word.
        const CommandLine cl = parseCommandLine(QStringList{QStringLiteral("/opt/x/bin/lumaret")} + c.args);
        // The joined arguments label each expectation, so a failing row names itself.
        const std::string label = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(cl.outcome, c.outcome) << label << "\n" << cl.message.toStdString();
        EXPECT_EQ(cl.headless, c.headless) << label;
        EXPECT_EQ(cl.startMinimised, c.minimised) << label;
        EXPECT_EQ(cl.startRecording, c.startRecording) << label;
        // An empty pattern skips the message check; testing the first character is enough to tell
        // it is empty.
        if (*c.message) {
            // The patterns are anchored with ^, so the message must begin with the text; the
            // --version row also ends with $, so the message must be that one line with a
            // three-part number.
            EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.message)).match(cl.message).hasMatch())
                << label << "\n" << cl.message.toStdString();
        }
    }
}

// The first lock takes the folder and listens, so a second lock on the same folder is refused,
// names the holder's process and the folder in its message, and can ask the holder to come
// forward.
TEST(FolderLock, SecondHolderIsRefusedAndRaisesTheFirst)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    lumaret::FolderLock first(folder);
    ASSERT_EQ(first.take(), lumaret::FolderLock::Result::Taken);
    ASSERT_TRUE(first.listen());
    // The spy counts raiseRequested on the first lock, which is the holder's answer to askToRaise.
    QSignalSpy raised(&first, &lumaret::FolderLock::raiseRequested);

    lumaret::FolderLock second(folder);
    EXPECT_EQ(second.take(), lumaret::FolderLock::Result::HeldByAnother);
    EXPECT_TRUE(second.heldMessage().contains(
        QStringLiteral("(process %1) is using the folder %2.").arg(QCoreApplication::applicationPid()).arg(dir.path())))
        << second.heldMessage().toStdString();
    // The holder answers from its event loop; the asking copy blocks.
    auto asked = std::async(std::launch::async, [&second] { return second.askToRaise(5000); });
    // raised.wait spins this thread's event loop for up to five seconds, which is where the first
    // lock answers; calling asked.get() first would block that loop while the task waits for the
    // answer.
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_TRUE(asked.get());

    // After release the same refused object can take the folder, so a refusal leaves it usable.
    first.release();
    EXPECT_EQ(second.take(), lumaret::FolderLock::Result::Taken);
}

// What the user saves in the demo goes to a folder of their own, made when
// missing, not to the temporary folder that goes at exit; without one (the
// headless demo) the temporary folder keeps it.
TEST(Demo, SavedFilesGoToTheUsersFolder)
{
    EXPECT_TRUE(lumaret::demoFilesFolder().endsWith(QStringLiteral("/lumaret demo")));
    QTemporaryDir home;
    // The chosen folder sits two levels inside a fresh, empty temporary home, so its Pictures
    // parent does not exist yet and start has to make both.
    const QString folder = home.filePath(QStringLiteral("Pictures/lumaret demo"));
    for (const QString& chosen : {folder, QString()}) {
        lumaret::Demo demo;
        QString error;
        ASSERT_TRUE(demo.start(&error, chosen)) << error.toStdString();
        IniFile ini;
        ASSERT_TRUE(ini.load(demo.configDir() + QStringLiteral("lumaret.ini")));
        // The Snapshotdir written to the demo's settings is the chosen folder with a trailing
        // slash, or empty when none was chosen.
        EXPECT_EQ(ini.readString(QStringLiteral("snapshots"), QStringLiteral("Snapshotdir"), QString()),
                  chosen.isEmpty() ? QString() : chosen + QLatin1Char('/'));
    }
    // Checked after both passes: the folder made in the first pass is still there once its Demo
    // has gone out of scope.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A shown main window on a settings folder of its own; the question hook counts questions, keeps
// the last text and answers with answer, and finished counts the window's finished signal.
struct ClosingWindow {
    QTemporaryDir dir;
    ManualClock clock;
    int questions = 0;
    QString lastQuestion;
    bool answer = true;
    int finished = 0;
    std::unique_ptr<MainWindow> w;

    explicit ClosingWindow(const QString& ini = {}, TelnetTimings timings = {})
    {
        // The settings file is written only when text is given, so by default the folder starts
        // empty and the file's presence afterwards shows whether the close wrote the settings.
        if (!ini.isEmpty()) {
            QFile f(iniPath());
            f.open(QIODevice::WriteOnly);
            f.write(ini.toUtf8());
        }
        AppConfig config;
        config.programDir = dir.path() + QLatin1Char('/');
        config.timings = timings;
        config.messageHook = [](const QString&) {};
        config.questionHook = [this](const QString& title, const QString& text) {
            ++questions;
            lastQuestion = text;
            // Any question other than the close question fails the test through this title check.
            EXPECT_EQ(title, QStringLiteral("Close program"));
            return answer;
        };
        w = std::make_unique<MainWindow>(config, clock);
        QObject::connect(w.get(), &MainWindow::finished, [this](int) { ++finished; });
        w->show();
    }
    QString iniPath() const { return dir.path() + QStringLiteral("/lumaret.ini"); }
    // An ASSERT here only leaves this helper, so a missing box is reported but the test goes on.
    void setBox(const char* name, bool on)
    {
        auto* box = w->findChild<QCheckBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setChecked(on);
    }
};

// The four ways a close can begin, each taken in the switch below.
enum class Via { CloseButton, ExitButton, QuitItem, StopSignal };

// The inputs are the two options, the way and the answer to give; the rest are what must follow:
// questions asked, whether the program finished, and whether the window ended minimised.
struct CloseCase {
    const char* name;
    bool confirm, minimiseOnClose;
    Via via;
    bool answer;
    int questions;
    bool closed, minimised;
};

// Lets gtest print a failing case by its name.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseWays : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseWays, AskMinimiseOrClose)
{
    const CloseCase& c = GetParam();
    ClosingWindow win;
    // Both options are set through their check boxes, as a user would, before the close begins.
    win.setBox("ConfirmCloseBox", c.confirm);
    win.setBox("MinimiseoncloseBox", c.minimiseOnClose);
    win.answer = c.answer;
    switch (c.via) {
    case Via::CloseButton:
        win.w->close();
        break;
    case Via::ExitButton:
        win.w->findChild<QPushButton*>(QStringLiteral("ExitButton"))->click();
        break;
    case Via::QuitItem:
        win.w->findChild<QAction*>(QStringLiteral("QuitItem"))->trigger();
        break;
    case Via::StopSignal:
        win.w->closeOnSignal(QStringLiteral("SIGTERM"));
        break;
    }
    EXPECT_EQ(win.questions, c.questions);
    if (c.questions > 0) {
        // Nothing recorded, nothing to say about a recording.
        EXPECT_EQ(win.lastQuestion, QStringLiteral("Do you want to close the program?"));
    }
    EXPECT_EQ(win.finished, c.closed ? 1 : 0);
    // The fresh folder has no settings file, so the file exists afterwards exactly when the close
    // ended the program and wrote it.
    EXPECT_EQ(QFile::exists(win.iniPath()), c.closed);
    EXPECT_EQ(win.w->isMinimized(), c.minimised);
}

// The last argument names each instance after its case, so the case names must stay unique and
// usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Options, CloseWays,
    ::testing::Values(CloseCase{"ConfirmedYes", true, false, Via::CloseButton, true, 1, true, false},
                      CloseCase{"ConfirmedNo", true, false, Via::CloseButton, false, 1, false, false},
                      // The question comes first; Yes closes even with minimise-on-close.
                      CloseCase{"BothOptionsYes", true, true, Via::CloseButton, true, 1, true, false},
                      CloseCase{"OnlyMinimiseOnClose", false, true, Via::CloseButton, true, 0, false, true},
                      CloseCase{"ExitButtonMinimises", true, true, Via::ExitButton, true, 0, false, true},
                      CloseCase{"ExitButtonAsks", true, false, Via::ExitButton, true, 1, true, false},
                      CloseCase{"QuitNeverAsks", true, true, Via::QuitItem, false, 0, true, false},
                      // A logout or a service manager has nobody to ask.
                      CloseCase{"SignalNeverAsksNorMinimises", true, true, Via::StopSignal, false, 0, true, false}),
    [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

// The tip starts from the value read from the settings file and follows the box as it changes.
TEST(Close, ExitButtonHintSaysWhatItWillDo)
{
    ClosingWindow win(QStringLiteral("[misc]\nMinimise on close=1\n"));
    auto* exit = win.w->findChild<QPushButton*>(QStringLiteral("ExitButton"));
    EXPECT_EQ(exit->toolTip(), QStringLiteral("Minimise"));
    win.setBox("MinimiseoncloseBox", false);
    EXPECT_EQ(exit->toolTip(), QStringLiteral("Exit"));
}

TEST(Close, DuringASampleWaitsForItAndWritesTheSettingsOnce)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("stall")});
    ASSERT_TRUE(sim.ok());
    TelnetTimings timings;
    timings.silenceMs = 400; // the stalled stats reply ends after this
    timings.stepWaitMs = 1;
    ClosingWindow win(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                     "TelnetPort=%1\n[stats]\nCommandindex=6\n")
                          .arg(sim.port()),
                      timings);
    win.setBox("ConfirmCloseBox", true);
    auto* activity = win.w->findChild<QLabel*>(QStringLiteral("Activitylight"));
    bool sawClosing = false;
    // After 100 ms the first sample is under way against the stalled router; the close must then
    // show Closing... at once and leave ending and writing the settings until the sample is over.
    QTimer::singleShot(100, [&] {
        ASSERT_TRUE(win.w->cycle().busy());
        QFile::remove(win.iniPath()); // read at start; the close writes it anew
        win.w->close();
        sawClosing = activity->isVisible() && activity->text() == QStringLiteral("Closing...");
        EXPECT_FALSE(QFile::exists(win.iniPath())) << "written while the sample ran";
    });
    // The timer set above fires from the loop below, inside the sample this click starts.
    win.w->startButtonClick();
    // Up to 100 passes of at most 20 ms give about two seconds for the stalled reply, which ends
    // after silenceMs, and for the deferred close to finish.
    for (int i = 0; i < 100 && win.finished == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(sawClosing);
    EXPECT_EQ(win.questions, 1); // the repeated close after the sample does not ask again
    EXPECT_EQ(win.finished, 1);
    ASSERT_TRUE(QFile::exists(win.iniPath()));
    // A later close does not write again.
    QFile::remove(win.iniPath());
    win.w->close();
    EXPECT_FALSE(QFile::exists(win.iniPath()));
}

// A paused recording can be stopped without resuming it, and the close
// question says what becomes of a recording that is running or paused: No
// leaves everything as it was.
TEST(Close, TheQuestionNamesTheRecordingAndStopWorksWhilePaused)
{
    // An answering router with a short silence, so each sample ends quickly and the recording
    // state can be stepped through.
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    TelnetTimings timings;
    timings.silenceMs = 150;
    timings.stepWaitMs = 1;
    ClosingWindow win(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                     "TelnetPort=%1\n[stats]\nCommandindex=6\n")
                          .arg(sim.port()),
                      timings);
    win.setBox("ConfirmCloseBox", true);
    auto* stop = win.w->findChild<QPushButton*>(QStringLiteral("Stopbutton"));
    auto* start = win.w->findChild<QPushButton*>(QStringLiteral("StartButton"));
    const QString plain = QStringLiteral("Do you want to close the program?");
    const QString withRecording =
        plain + QStringLiteral("\n\nThe recording in progress stops here and is kept; the next start offers "
                               "to continue it.");

    // While recording, the question adds the sentence about the recording, and No leaves it
    // running.
    win.w->startButtonClick();
    ASSERT_TRUE(win.w->cycle().recording());
    win.answer = false;
    win.w->close();
    EXPECT_EQ(win.lastQuestion, withRecording);
    EXPECT_TRUE(win.w->cycle().recording());

    // Pausing ends recording(), yet the question still names the recording, and both Stop and
    // Start stay usable.
    win.w->findChild<QPushButton*>(QStringLiteral("Pausebutton"))->click();
    ASSERT_FALSE(win.w->cycle().recording());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(start->isEnabled());
    win.w->close();
    EXPECT_EQ(win.lastQuestion, withRecording);
    EXPECT_EQ(win.finished, 0);

    // Stop while paused ends the recording without resuming it: the next start is a new recording,
    // Stop greys, and the event log's last line ends with a tab and Recording stopped.
    stop->click();
    EXPECT_TRUE(win.w->cycle().newRecording());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_TRUE(win.w->eventLog().lines().last().endsWith(QStringLiteral("\tRecording stopped")));
    // With no recording left, the plain question comes back and Yes ends the program.
    win.answer = true;
    win.w->close();
    EXPECT_EQ(win.lastQuestion, plain);
    EXPECT_EQ(win.finished, 1);
}

} // namespace
