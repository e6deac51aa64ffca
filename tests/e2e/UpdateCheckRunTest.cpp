// SPDX-License-Identifier: GPL-3.0-or-later
// The update check of a headless lumaret against routersim: a newer version
// is one line on stdout, in any locale, and a server that never answers does
// not hold the first sample back.

#include "support/HttpStub.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using lumaret::test::HttpStub;
using lumaret::test::RouterSim;

namespace {

const QString kOffer = QStringLiteral("is available from the update server");

struct RunResult {
    int exitCode = -1;
    QString out;
    // Since the start, until the first sample's figures were printed.
    qint64 firstSampleMs = -1;
};

// Runs lumaret while this thread's event loop keeps serving the stub.
RunResult runLumaret(const QString& configDir, const QString& locale, int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    p.setProcessEnvironment(env);
    RunResult r;
    QElapsedTimer t;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &p, [&] {
        r.out += QString::fromLocal8Bit(p.readAllStandardOutput());
        if (r.firstSampleMs < 0 && r.out.contains(QStringLiteral("DSL mode:"))) {
            r.firstSampleMs = t.elapsed();
        }
    });
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    t.start();
    p.start(QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret"),
            {QStringLiteral("--headless"), QStringLiteral("--samples"), QStringLiteral("2"),
             QStringLiteral("--config-dir"), configDir, QStringLiteral("--test-silence-ms"),
             QStringLiteral("150"), QStringLiteral("--test-interval-seconds"), QStringLiteral("2")});
    loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out += QString::fromLocal8Bit(p.readAllStandardOutput());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    return r;
}

void writeIni(const QTemporaryDir& dir, const QString& routerPort, const QString& updateServer)
{
    QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("[Login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\nTelnetPort=%1\n"
                       "[STATS]\ncommandindex=6\n[misc]\nUpdate server=%2\nDownloadDir=%3\n")
            .arg(routerPort, updateServer, dir.path())
            .toUtf8());
}

struct LocaleCase {
    const char* locale;
    const char* newest;
    bool offered;
};

// The program's own version is below 1. One version file serves every
// locale: "2.92" is a number in all of them, "2,92" only where the locale
// writes a decimal comma.
TEST(HeadlessUpdateCheck, ANewerVersionIsOneLineInAnyLocale)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    const LocaleCase cases[] = {{"C", "2.92", true},
                                {"de_DE.UTF-8", "2.92", true},
                                {"de_DE.UTF-8", "2,92", true},
                                {"C", "2,92", false},
                                {"de_DE.UTF-8", "0", false},
                                {"C", "0", false}};
    for (const LocaleCase& c : cases) {
        HttpStub server;
        server.set(QStringLiteral("/files/VERSION"), {200, QByteArray(c.newest) + "\n\n\nlumaret-3.bin\n"});
        QTemporaryDir dir;
        writeIni(dir, sim.port(), server.url());
        const RunResult r = runLumaret(dir.path(), QString::fromLatin1(c.locale));
        EXPECT_EQ(r.exitCode, 0) << c.locale << " " << c.newest;
        EXPECT_EQ(server.requests(QStringLiteral("/files/VERSION")), 1) << c.locale << " " << c.newest;
        EXPECT_EQ(r.out.count(kOffer), c.offered ? 1 : 0) << c.locale << " " << c.newest << "\n"
                                                          << r.out.toStdString();
        // Headless runs never fetch the change log or the program.
        EXPECT_EQ(server.requests(), 1);
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("lumaret-3*")}), QStringList());
    }
}

TEST(HeadlessUpdateCheck, AServerThatNeverAnswersDoesNotDelayTheFirstSample)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    HttpStub server;
    server.set(QStringLiteral("/files/VERSION"), {200, {}, true});
    QTemporaryDir dir;
    writeIni(dir, sim.port(), server.url());
    const RunResult r = runLumaret(dir.path(), QStringLiteral("C"));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(server.requests(QStringLiteral("/files/VERSION")), 1);
    // Well inside the ten seconds the check itself may wait for its answer.
    EXPECT_GE(r.firstSampleMs, 0);
    EXPECT_LT(r.firstSampleMs, 8000);
    EXPECT_EQ(r.out.count(kOffer), 0);
}

} // namespace
