// The lumaret program itself, run headless against routersim.

#include "support/RouterSim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumaret::test::RouterSim;

namespace {

QString lumaretPath()
{
    return QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret");
}

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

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

TEST(Headless, VersionAndBadOptions)
{
    const RunResult v = runLumaret({QStringLiteral("--version")});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_TRUE(v.out.startsWith(QStringLiteral("lumaret v"))) << v.out.toStdString();
    const RunResult bad = runLumaret({QStringLiteral("--no-such-option")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("--headless")));
    // Test-only options stay out of the help text.
    EXPECT_FALSE(runLumaret({QStringLiteral("--help")}).out.contains(QStringLiteral("test-")));
}

TEST(Headless, MissingLoginDetailsEndWithStatusOne)
{
    QTemporaryDir dir;
    const RunResult r =
        runLumaret({QStringLiteral("--headless"), QStringLiteral("--config-dir"), dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Please enter the router IP address")));
}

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
    const qsizetype paused = r.out.indexOf(QStringLiteral("\tRecording paused"));
    EXPECT_GE(paused, 0);
    EXPECT_GT(r.out.indexOf(QStringLiteral("\tIncorrect login name or password")), paused);
}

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

TEST(Headless, DemoRunsAgainstTheBuiltInRouter)
{
    const RunResult r =
        runLumaret({QStringLiteral("--demo"), QStringLiteral("--headless"), QStringLiteral("--samples"),
                    QStringLiteral("1"), QStringLiteral("--test-silence-ms"), QStringLiteral("150")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\tRecording started")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Showtime"))) << r.out.toStdString();
}

} // namespace
