// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/Demo.h"
#include "monitor/FolderLock.h"
#include "app/MainWindow.h"
#include "app/RecordingCommands.h"
#include "monitor/StopSignals.h"
#include "monitor/HeadlessRun.h"
#include "settings/PasswordStore.h"
#include "settings/ProgramDir.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace lumaret;

namespace {

void setIcon()
{
    QGuiApplication::setWindowIcon(programIcon());
}

std::unique_ptr<Demo> startDemo(const QString& filesFolder = {})
{
    auto demo = std::make_unique<Demo>();
    QString error;
    if (!demo->start(&error, filesFolder)) {
        std::fprintf(stderr, "Cannot start the demo router: %s\n", error.toLocal8Bit().constData());
        return nullptr;
    }
    return demo;
}

// The program ends here once everything of the close is written (after a
// close on a signal while a sample still runs, its worker thread cannot be
// stopped).
[[noreturn]] void exitNow(FolderLock& folderLock, int status)
{
    folderLock.release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// A recording without a window: a GUI application for the fonts of the
// snapshots, on the offscreen platform, and no widget at all.
int runHeadless(int argc, char** argv, const CommandLine& cl)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumaret"));
    StopSignals stopSignals;

    HeadlessConfig config;
    config.maxSamples = cl.samples;
    config.resume = cl.resume;
    config.monitor.json = cl.json;
    config.monitor.jsonTones = cl.jsonTones;
    config.testIntervalSeconds = cl.testIntervalSeconds;
    config.acceptHostKey = cl.acceptHostKey;
    if (cl.testSilenceMs > 0) {
        config.monitor.timings.silenceMs = cl.testSilenceMs;
    }
    std::unique_ptr<Demo> demo;
    if (cl.demo) {
        demo = startDemo();
        if (!demo) {
            return 1;
        }
        config.monitor.programDir = demo->configDir();
    } else {
        config.monitor.programDir = programDir(cl.configDir);
        if (!qEnvironmentVariableIsSet("LUMARET_NO_KEYRING")) {
            config.monitor.passwordStore = makeSystemKeyring();
        }
    }

    FolderLock folderLock(config.monitor.programDir);
    if (folderLock.take() == FolderLock::Result::HeldByAnother) {
        std::fprintf(stderr, "%s\n", folderLock.heldMessage().toLocal8Bit().constData());
        return 1;
    }

    SystemClock clock;
    auto run = std::make_unique<HeadlessRun>(config, clock);
    int exitStatus = 0;
    QObject::connect(run.get(), &HeadlessRun::finished, &app, [&](int status) {
        if (run->monitor().cycle().busy()) {
            exitNow(folderLock, status);
        }
        exitStatus = status;
        QCoreApplication::exit(status);
    });
    QObject::connect(&stopSignals, &StopSignals::received, run.get(),
                     [&run](int signal) { run->closeOnSignal(StopSignals::name(signal)); });
    run->start();
    const int rc = app.exec();
    // Everything is written once the run is gone (its recording store
    // closed): the application's own teardown writes nothing, and on the
    // offscreen platform it would load the whole font configuration only to
    // free it.
    run.reset();
    exitNow(folderLock, rc != 0 ? rc : exitStatus);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine cl = parseCommandLine(args);
    if (cl.outcome != CommandLine::Outcome::Run) {
        const QByteArray text = cl.message.toLocal8Bit();
        std::fputs(text.constData(), cl.outcome == CommandLine::Outcome::ExitOk ? stdout : stderr);
        return cl.outcome == CommandLine::Outcome::ExitOk ? 0 : 2;
    }
    if (!cl.reportPath.isEmpty() || !cl.reportDir.isEmpty()) {
        // The charts are drawn with the application's fonts: a GUI
        // application, on no screen unless one was asked for.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("lumaret"));
        return runReportCommand(cl, programDir(cl.configDir));
    }
    if (!cl.exportPath.isEmpty() || cl.listRecordings) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("lumaret"));
        return runRecordingCommand(cl, programDir(cl.configDir));
    }
    if (cl.headless) {
        return runHeadless(argc, argv, cl);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumaret"));
    // Installed before anything is written, so that a stop asked for during
    // start-up still gets the ordered close.
    StopSignals stopSignals;
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lumaret.lumaret"));
    setIcon();

    AppConfig config;
    config.startRecording = cl.startRecording;
    config.testIntervalSeconds = cl.testIntervalSeconds;
    config.testSnapshot = cl.testSnapshot;
    if (cl.testSilenceMs > 0) {
        config.timings.silenceMs = cl.testSilenceMs;
    }

    std::unique_ptr<Demo> demo;
    if (cl.demo) {
        demo = startDemo(demoFilesFolder());
        if (!demo) {
            return 1;
        }
        config.programDir = demo->configDir();
        // The demo is there to be watched: it records as "startrecording" does.
        config.startRecording = true;
        config.demo = true;
    } else {
        config.programDir = programDir(cl.configDir);
        // The demo's throw-away password stays out of the user's keyring, and
        // so does a run that is told to keep it in the owner-only file.
        if (!qEnvironmentVariableIsSet("LUMARET_NO_KEYRING")) {
            config.passwordStore = makeSystemKeyring();
        }
    }

    FolderLock folderLock(config.programDir);
    if (folderLock.take() == FolderLock::Result::HeldByAnother) {
        if (folderLock.askToRaise()) {
            return 0;
        }
        QMessageBox::warning(nullptr, QStringLiteral("lumaret"), folderLock.heldMessage());
        return 1;
    }

    SystemClock clock;
    MainWindow window(config, clock);
    int exitStatus = 0;
    QObject::connect(&window, &MainWindow::finished, &app, [&](int status) {
        if (window.cycle().busy()) {
            exitNow(folderLock, status);
        }
        exitStatus = status;
        QCoreApplication::exit(status);
    });
    QObject::connect(&stopSignals, &StopSignals::received, &window,
                     [&window](int signal) { window.closeOnSignal(StopSignals::name(signal)); });
    folderLock.listen();
    QObject::connect(&folderLock, &FolderLock::raiseRequested, &window, &MainWindow::bringToFront);
    if (cl.startMinimised) {
        window.showMinimized();
    } else {
        window.show();
    }
    if (cl.testQuitWhenShown) {
        // Runs once the events of the first show have been handled.
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    }
    const int rc = app.exec();
    return rc != 0 ? rc : exitStatus;
}
