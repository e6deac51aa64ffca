// SPDX-License-Identifier: GPL-3.0-or-later
// The lumaret program itself, run headless against routersim.

#include "monitor/FolderLock.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using lumaret::test::RouterSim;

namespace {

// The program binary is expected in the same build folder as the routersim binary.
QString lumaretPath()
{
    return QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret");
}

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// The process gets 5 s to start and timeoutMs to finish. On either timeout it is killed and the
// result keeps exitCode -1 with empty output. A crash gives -2, so neither case can pass for a
// real exit status.
RunResult runLumaret(const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(lumaretPath(), args);
    RunResult r;
    if (!p.waitForStarted(5000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Section and key spellings here differ in case from the other tests' ini files. The extra text is
// appended after the graphs section, so it must open with its own section header.
void writeIni(const QTemporaryDir& dir, const QString& port, const QString& password,
              const QString& extra = {})
{
    QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("[Login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=%1\nTelnetPort=%2\n"
                       "[STATS]\ncommandindex=6\n[graphs]\nShowQLN=1\n")
            .arg(password, port)
            .toUtf8() +
        extra.toUtf8());
}

// --version must print exactly one line of three dot-separated numbers. An unknown option gives
// status 2, with an error text that names --headless.
TEST(Headless, VersionAndBadOptions)
{
    const RunResult v = runLumaret({QStringLiteral("--version")});
    EXPECT_EQ(v.exitCode, 0);
    // The package's form of the version; the window keeps its short caption.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^lumaret \\d+\\.\\d+\\.\\d+\n$")).match(v.out).hasMatch())
        << v.out.toStdString();
    const RunResult bad = runLumaret({QStringLiteral("--no-such-option")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--headless")));
    // Test-only options stay out of the help text.
    EXPECT_FALSE(runLumaret({QStringLiteral("--help")}).out.contains(QStringLiteral("test-")));
}

// An empty configuration folder has no ini at all, so the run has no router address and ends with
// status 1.
TEST(Headless, MissingLoginDetailsEndWithStatusOne)
{
    QTemporaryDir dir;
    const RunResult r =
        runLumaret({QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Please enter the router IP address")));
}

// Each toolkit option set is passed with a stray word after the config folder. Exit status 1
// together with the address message shows the run reached the missing-address check, not a usage
// error, which would give status 2.
TEST(Headless, ToolkitOptionsAreLeftToTheToolkit)
{
    // The run gets as far as the missing router address, not to a usage error.
    const QStringList toolkit[] = {{QStringLiteral("-style"), QStringLiteral("fusion")},
                                   {QStringLiteral("-platform"), QStringLiteral("offscreen")},
                                   {QStringLiteral("--style=fusion"), QStringLiteral("-reverse")}};
    for (const QStringList& options : toolkit) {
        QTemporaryDir dir;
        const RunResult r = runLumaret(QStringList{QStringLiteral("--headless"), QStringLiteral("--config-dir"),
                                                   dir.path(), QStringLiteral("oldword")} +
                                       options);
        EXPECT_EQ(r.exitCode, 1) << options.join(QLatin1Char(' ')).toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Please enter the router IP address")));
    }
}

// A wrong password does not make the run fail: --samples 1 still ends it with status 0. The login
// error appears as a time-stamped event line.
TEST(Headless, WrongPasswordIsLogged)
{
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    writeIni(dir, sim.port(), QStringLiteral("wrong"));
    const RunResult r = runLumaret({QStringLiteral("--headless"), QStringLiteral("--samples"),
                                    QStringLiteral("1"), QStringLiteral("--config-dir"), dir.path(),
                                    QStringLiteral("--test-silence-ms"), QStringLiteral("150")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tRecording started")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tIncorrect login name or password"))) << r.out.toStdString();
}

// Without a --samples bound, only the pause can end this run, so the shorter 20 s timeout catches
// a run that keeps going.
TEST(Headless, PauseOnLoginErrorEndsTheRunWithStatusOne)
{
    // The router says "Login incorrect" and hangs up; no --samples bound: the
    // pause alone must end the run.
    RouterSim sim({QStringLiteral("--password"), QStringLiteral("right"), QStringLiteral("--fault"),
                   QStringLiteral("hangup")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    writeIni(dir, sim.port(), QStringLiteral("wrong"), QStringLiteral("[misc]\nPause on error=1\n"));
    const RunResult r = runLumaret({QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path(),
                                    QStringLiteral("--test-silence-ms"), QStringLiteral("150")},
                                   20000);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    // The login error line must appear after the pause line in the output.
    const qsizetype paused = r.out.indexOf(QStringLiteral("\tRecording paused"));
    EXPECT_GE(paused, 0);
    EXPECT_GT(r.out.indexOf(QStringLiteral("\tIncorrect login name or password")), paused);
}

// Two samples with a 2 s interval must send the stats command twice, while QLN is asked for only
// once.
TEST(Headless, SamplesAreTakenAndTheRunEnds)
{
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    writeIni(dir, sim.port(), QStringLiteral("admin"));
    const RunResult r =
        runLumaret({QStringLiteral("--headless"), QStringLiteral("--samples"), QStringLiteral("2"),
                    QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--test-silence-ms"),
                    QStringLiteral("150"), QStringLiteral("--test-interval-seconds"), QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tRecording started")));
    const QStringList cmds = sim.commands();
    EXPECT_EQ(cmds.count(QStringLiteral("xdslctl info --stats")), 2);
    // QLN is fetched once per program run.
    EXPECT_EQ(cmds.count(QStringLiteral("xdslctl info --QLN")), 1);
}

// The demo needs neither a configuration folder nor routersim, yet it must still print a Stats
// page.
TEST(Headless, DemoRunsAgainstTheBuiltInRouter)
{
    const RunResult r =
        runLumaret({QStringLiteral("--demo"), QStringLiteral("--headless"), QStringLiteral("--samples"),
                    QStringLiteral("1"), QStringLiteral("--test-silence-ms"), QStringLiteral("150")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tRecording started")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Showtime"))) << r.out.toStdString();
}

// A run that goes on in the background: its output is read as it comes.
struct RunningLumaret {
    // Standard output read so far builds up here across calls, so a later search also sees text
    // that arrived earlier.
    QProcess p;
    QString out;

    explicit RunningLumaret(const QStringList& args)
    {
        p.start(lumaretPath(), args);
        p.waitForStarted(5000);
    }
    // A copy still running when the test ends, for example after a failed ASSERT, is killed. It
    // then cannot hold the folder lock or outlive the test.
    ~RunningLumaret()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // One deadline covers all the waits, so the whole search is bounded by timeoutMs. When the
    // process has ended or no data comes in time, the output is read one last time and searched
    // before the call gives up.
    bool waitForOutput(const QString& text, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!out.contains(text)) {
            if (p.state() == QProcess::NotRunning ||
                !p.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                out += QString::fromLocal8Bit(p.readAllStandardOutput());
                return out.contains(text);
            }
            out += QString::fromLocal8Bit(p.readAllStandardOutput());
        }
        return true;
    }
    // The exit status, or -1 when the run did not end normally in time.
    int finish(int timeoutMs)
    {
        // Output left in the pipe is read even after a timeout, so failure messages show
        // everything the run printed.
        const bool ended = p.waitForFinished(timeoutMs);
        out += QString::fromLocal8Bit(p.readAllStandardOutput());
        return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// The end column of the last recording in the folder ("open" while it is).
QString lastRecordingEnd(const QTemporaryDir& dir)
{
    const RunResult list =
        runLumaret({QStringLiteral("--list-recordings"), QStringLiteral("--config-dir"), dir.path()});
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line of the listing is treated as a header, so fewer than two lines means no
    // recording and gives an empty string. The same happens when the last line has fewer than
    // three tab-separated columns.
    return lines.size() < 2 ? QString() : lines.constLast().split(QLatin1Char('\t')).value(2);
}

// Each case pairs a signal with the name the program is expected to print for it. resume adds
// --resume, which decides whether the recording must stay open or be closed.
struct StopSignalCase {
    const char* label;
    int signal;
    const char* name;
    bool resume;
    // The router never answers a command and the reply's silence is long:
    // the signal arrives in the middle of a sample that would last minutes.
    bool stalledSample;
};

// Test output then shows the case label instead of the struct's raw bytes.
void PrintTo(const StopSignalCase& c, std::ostream* os)
{
    *os << c.label;
}

class StopSignal : public ::testing::TestWithParam<StopSignalCase> {};

// A stop signal, sent while a run records, must close the run in order. It must leave errors.dat,
// a saved event log, a non-empty ini and the right recording end, and release the folder lock.
TEST_P(StopSignal, ClosesInOrderAndExitsZero)
{
    const StopSignalCase c = GetParam();
    QStringList simArgs;
    if (c.stalledSample) {
        simArgs << QStringLiteral("--fault") << QStringLiteral("stall");
    }
    RouterSim sim(simArgs);
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    const QString snaps = dir.filePath(QStringLiteral("snaps"));
    ASSERT_TRUE(QDir().mkpath(snaps));
    writeIni(dir, sim.port(), QStringLiteral("admin"),
             QStringLiteral("[snapshots]\nSnapshotdir=%1\n[misc]\nSaveEventLog=1\n").arg(snaps));
    // A 600 s interval means no second sample starts before the signal. In the stalled case the 20
    // s silence keeps the first sample going while the signal arrives.
    QStringList args = {QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path(),
                        QStringLiteral("--test-silence-ms"), QString::fromLatin1(c.stalledSample ? "20000" : "150"),
                        QStringLiteral("--test-interval-seconds"), QStringLiteral("600")};
    if (c.resume) {
        args << QStringLiteral("--resume");
    }
    RunningLumaret run(args);
    // Stats are printed after a sample; the start is logged before the first.
    ASSERT_TRUE(run.waitForOutput(c.stalledSample ? QStringLiteral("\tRecording started")
                                                  : QStringLiteral("Showtime")))
        << run.out.toStdString();
    // kill must succeed, and the process must then exit 0 within 20 s.
    ASSERT_EQ(::kill(static_cast<pid_t>(run.p.processId()), c.signal), 0);
    EXPECT_EQ(run.finish(20000), 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QString::fromLatin1(c.name) + QStringLiteral(" received: closing")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("errors.dat"))));
    bool logSaved = false;
    // Every txt in the snapshot folder is searched until one of them holds the closing line.
    for (const QString& name : QDir(snaps).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile log(QDir(snaps).filePath(name));
        logSaved = logSaved || (log.open(QIODevice::ReadOnly) && log.readAll().contains(" received: closing"));
    }
    EXPECT_TRUE(logSaved) << "no event log in " << snaps.toStdString();
    EXPECT_TRUE(QFile(dir.filePath(QStringLiteral("lumaret.ini"))).size() > 0);
    // A run to be continued leaves its recording open for the next start.
    const QString end = lastRecordingEnd(dir);
    // With --resume the last recording must stay open. Without it, the recording needs a real end
    // value and a stop line.
    if (c.resume) {
        EXPECT_EQ(end, QStringLiteral("open"));
    } else {
        EXPECT_FALSE(end.isEmpty() || end == QStringLiteral("open")) << end.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("\tRecording stopped")));
    }
    // The folder is free again for the next copy.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lumaret.lock"))));
}

// The case label also becomes the test name through the name generator.
INSTANTIATE_TEST_SUITE_P(Headless, StopSignal,
                         ::testing::Values(StopSignalCase{"Term", SIGTERM, "SIGTERM", false, false},
                                           StopSignalCase{"Int", SIGINT, "SIGINT", false, false},
                                           StopSignalCase{"Hup", SIGHUP, "SIGHUP", false, false},
                                           StopSignalCase{"TermWithResume", SIGTERM, "SIGTERM", true, false},
                                           StopSignalCase{"TermDuringAStalledSample", SIGTERM, "SIGTERM", false,
                                                          true}),
                         [](const ::testing::TestParamInfo<StopSignalCase>& i) { return std::string(i.param.label); });

// While a first copy records, a second copy on the same folder must exit 1 with a message naming
// the first copy's process id, and it must never start recording.
TEST(Headless, SecondCopyOnTheSameFolderStepsBack)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    writeIni(dir, sim.port(), QStringLiteral("admin"));
    RunningLumaret first({QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path(),
                          QStringLiteral("--samples"), QStringLiteral("2"), QStringLiteral("--test-silence-ms"),
                          QStringLiteral("150"), QStringLiteral("--test-interval-seconds"), QStringLiteral("2")});
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Showtime"))) << first.out.toStdString();

    const RunResult second = runLumaret({QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path(),
                                         QStringLiteral("--samples"), QStringLiteral("1")});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("Another copy of lumaret (process %1) is using the folder")
                                        .arg(first.p.processId())))
        << second.err.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("Recording started")));

    // The first copy records on undisturbed, into one recording.
    EXPECT_EQ(first.finish(60000), 0) << first.out.toStdString();
    EXPECT_EQ(first.out.count(QStringLiteral("Showtime")), 2);
    const RunResult list =
        runLumaret({QStringLiteral("--list-recordings"), QStringLiteral("--config-dir"), dir.path()});
    EXPECT_EQ(list.out.count(QLatin1Char('\n')), 2) << list.out.toStdString();
}

// A lock file written for a process that has already ended must not stop a new run on the same
// folder.
TEST(Headless, LockOfACopyThatIsGoneDoesNotBlockTheStart)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    writeIni(dir, sim.port(), QStringLiteral("admin"));
    // A process that has ended: its number names no running copy.
    QProcess gone;
    gone.start(lumaretPath(), {QStringLiteral("--version")});
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(10000));
    QFile lock(dir.filePath(QStringLiteral("lumaret.lock")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock is written as process id, program name and host name, one per line.
    lock.write(QByteArray::number(pid) + "\nlumaret\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    const RunResult r = runLumaret({QStringLiteral("--headless"), QStringLiteral("--samples"), QStringLiteral("1"),
                                    QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--test-silence-ms"),
                                    QStringLiteral("150")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Showtime")));
}

// A window copy of the program starts on the folder, and a second window copy on the same folder
// is then started.
TEST(WindowCopy, SecondCopyRaisesTheFirstAndASignalClosesIt)
{
    QTemporaryDir dir;
    // The variable is set in the test's own environment, so both started copies inherit it.
    qputenv("LUMARET_NO_KEYRING", "1");
    RunningLumaret first({QStringLiteral("--config-dir"), dir.path()});
    // The first copy is ready once it listens for later copies.
    QLocalSocket probe;
    // The first copy is polled up to 500 times, with a 20 ms connect try and a 20 ms sleep each.
    // That allows it about 20 s to begin listening.
    for (int i = 0; i < 500 && probe.state() != QLocalSocket::ConnectedState; ++i) {
        probe.connectToServer(lumaret::FolderLock::serverName(dir.path() + QLatin1Char('/')));
        if (!probe.waitForConnected(20)) {
            probe.abort();
            QThread::msleep(20);
        }
    }
    ASSERT_EQ(probe.state(), QLocalSocket::ConnectedState);
    probe.abort();

    // The second copy must exit 0 while the first keeps running, so it leaves the first in place
    // rather than taking over.
    const RunResult second = runLumaret({QStringLiteral("--config-dir"), dir.path()}, 20000);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(first.p.state(), QProcess::Running);

    // A logout's SIGTERM: no question, the settings written, status 0.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.p.processId()), SIGTERM), 0);
    // SIGTERM must end the window copy with status 0 and leave the ini on disk.
    EXPECT_EQ(first.finish(20000), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lumaret.ini"))));
    qunsetenv("LUMARET_NO_KEYRING");
}

} // namespace
