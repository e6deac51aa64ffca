// SPDX-License-Identifier: GPL-3.0-or-later
// lumaret's own SSH logins against a real sshd serving the simulated router:
// the same Stats page as over telnet, key and password logins, host keys
// never known or changed (nothing sent), old algorithms only on request, and
// the second stage inside the SSH shell.

#include "monitor/HeadlessRun.h"
#include "sampling/Exchange.h"
#include "support/RouterSim.h"
#include "support/SshServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

struct Outcome {
    int result = -1;
    QString stats;
    QString log;
};

// One sample by a run without a window, from a settings folder holding
// these login lines (the folder kept, so a second run finds its known_hosts).
Outcome sampleOnce(const QString& folder, const QString& loginLines)
{
    QFile ini(folder + QStringLiteral("lumaret.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        (QStringLiteral("[login]\nIPaddress=127.0.0.1\n") + loginLines +
         QStringLiteral("[stats]\nCommandindex=6\n[graphs]\nShowbitloading=0\n[misc]\nCheck updates=0\n"))
            .toUtf8());
    ini.close();
    SystemClock clock;
    HeadlessConfig config;
    config.monitor.programDir = folder;
    config.monitor.timings.silenceMs = 300;
    config.maxSamples = 1;
    config.testIntervalSeconds = 1;
    config.printStats = false;
    HeadlessRun run(config, clock);
    Outcome out;
    QObject::connect(&run.monitor(), &Monitor::operationFinished, [&out](int r) { out.result = r; });
    QObject::connect(&run.monitor().eventLog(), &EventLog::lineAdded,
                     [&out](const QString& l) { out.log += l + QLatin1Char('\n'); });
    bool finished = false;
    QObject::connect(&run, &HeadlessRun::finished, [&finished](int) { finished = true; });
    run.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished || out.result >= 0; }, 20000));
    out.stats = run.monitor().views().statsText;
    run.close();
    return out;
}

QString sshLogin(const SshServer& server, const QString& extra)
{
    return QStringLiteral("Telnetname=%1\nConnection=ssh\nSSH port=%2\n%3")
        .arg(server.user())
        .arg(server.port())
        .arg(extra);
}

QString keyLogin(const SshServer& server)
{
    return QStringLiteral("SSH key file=%1\nSSH host key=%2\n")
        .arg(server.clientKeyPath(), server.fingerprint());
}

class SshLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SshServer::missing().isEmpty()) {
            GTEST_SKIP() << SshServer::missing().toStdString();
        }
        folder_ = home_.path() + QLatin1Char('/');
    }
    QTemporaryDir home_;
    QString folder_;
};

TEST_F(SshLogin, AKeyLoginGivesTheStatsPageTelnetGives)
{
    // Both routers answer from the same captured statistics.
    QTemporaryDir replay;
    QFile stats(replay.filePath(QStringLiteral("stats.txt")));
    ASSERT_TRUE(stats.open(QIODevice::WriteOnly));
    stats.write(readFixture(QStringLiteral("router-replies/stats-vdsl2-hg612collectd-1.txt")).toUtf8());
    stats.close();
    const QStringList replayArgs{QStringLiteral("--replay"), replay.path()};

    SshServerOptions o;
    o.routersimArgs = replayArgs;
    SshServer server(o);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const Outcome ssh = sampleOnce(folder_, sshLogin(server, keyLogin(server)));

    RouterSim sim(replayArgs);
    ASSERT_TRUE(sim.ok());
    QTemporaryDir other;
    const Outcome telnet =
        sampleOnce(other.path() + QLatin1Char('/'),
                   QStringLiteral("Telnetname=admin\nTelnetpassword=admin\nTelnetPort=%1\n").arg(sim.port()));
    EXPECT_EQ(ssh.result, telnet.result) << ssh.log.toStdString();
    EXPECT_TRUE(ssh.stats.contains(QStringLiteral("VDSL2"))) << ssh.stats.toStdString();
    EXPECT_EQ(ssh.stats, telnet.stats);
    // The key was accepted once and is known from now on, without the
    // fingerprint in the settings.
    EXPECT_TRUE(QFile::exists(folder_ + QStringLiteral("known_hosts")));
    EXPECT_EQ(
        sampleOnce(folder_, sshLogin(server, QStringLiteral("SSH key file=%1\n").arg(server.clientKeyPath())))
            .result,
        ssh.result);
}

TEST_F(SshLogin, AnUnknownOrChangedHostKeyIsRefusedAndNothingIsSent)
{
    SshServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString key = QStringLiteral("SSH key file=%1\n").arg(server.clientKeyPath());
    const Outcome unknown = sampleOnce(folder_, sshLogin(server, key));
    EXPECT_EQ(unknown.result, rcHostKeyUnknown);
    EXPECT_TRUE(unknown.log.contains(QStringLiteral("The router's SSH host key is not known: ") +
                                     server.fingerprint()))
        << unknown.log.toStdString();
    EXPECT_FALSE(server.waitForLog(QStringLiteral("Accepted publickey"), 500)) << "it logged in regardless";

    ASSERT_EQ(sampleOnce(folder_, sshLogin(server, keyLogin(server))).result, rcOk);
    ASSERT_TRUE(server.restartWithNewHostKey());
    // Even with the new key's fingerprint offered, a changed key is refused.
    const Outcome changed = sampleOnce(folder_, sshLogin(server, keyLogin(server)));
    EXPECT_EQ(changed.result, rcHostKeyChanged);
    EXPECT_TRUE(changed.log.contains(QStringLiteral("The router's SSH host key has changed")));
}

TEST_F(SshLogin, PasswordsRightAndWrong)
{
    SshServerOptions o;
    o.passwordLogins = true;
    SshServer server(o);
    if (!server.ok()) {
        GTEST_SKIP() << server.error().toStdString();
    }
    const QString host = QStringLiteral("SSH host key=%1\n").arg(server.fingerprint());
    EXPECT_EQ(
        sampleOnce(folder_,
                   sshLogin(server, host + QStringLiteral("Telnetpassword=%1\n").arg(server.password())))
            .result,
        rcOk);
    const Outcome wrong =
        sampleOnce(folder_, sshLogin(server, host + QStringLiteral("Telnetpassword=wrong\n")));
    EXPECT_EQ(wrong.result, rcWrongPassword) << wrong.log.toStdString();
}

TEST_F(SshLogin, OldAlgorithmsOnlyWhenAskedAndTheFailureSaysWhatTheRouterOffered)
{
    SshServerOptions o;
    // The router's side is all old: SHA-1 key exchange, an ssh-rsa host key,
    // CBC and HMAC-SHA1; the user's own key stays a modern one.
    o.hostKeyType = QStringLiteral("rsa");
    o.extraConfig = QStringLiteral("KexAlgorithms diffie-hellman-group14-sha1\nHostKeyAlgorithms ssh-rsa\n"
                                   "Ciphers aes128-cbc\nMACs hmac-sha1\n");
    SshServer server(o);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const Outcome modern = sampleOnce(folder_, sshLogin(server, keyLogin(server)));
    EXPECT_NE(modern.result, rcOk);
    EXPECT_TRUE(modern.log.contains(QStringLiteral("diffie-hellman-group14-sha1")))
        << modern.log.toStdString();
    const Outcome old =
        sampleOnce(folder_, sshLogin(server, keyLogin(server) + QStringLiteral("SSH old algorithms=1\n")));
    EXPECT_EQ(old.result, rcOk) << old.log.toStdString();
}

TEST_F(SshLogin, TheSecondStageRunsInsideTheShell)
{
    SshServerOptions o;
    o.routersimArgs = {QStringLiteral("--second-stage")};
    SshServer server(o);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const Outcome r =
        sampleOnce(folder_, sshLogin(server, keyLogin(server) + QStringLiteral("Usesecondstage=1\n")));
    EXPECT_EQ(r.result, rcOk) << r.log.toStdString();
}

} // namespace
