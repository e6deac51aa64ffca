// SPDX-License-Identifier: GPL-3.0-or-later
// The SSH test server, proved with the system's own ssh client: it logs in
// and finds routersim's session, the same bytes as routersim --stdio gives.

#include "routersim/SimClient.h"
#include "support/SshServer.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace lumaret::test {
namespace {

// The time, in milliseconds, that ssh may take to connect and log in. It is passed to readUntil
// and finish.
constexpr int kLoginMs = 20000;

// findExecutable searches PATH and returns an empty string when ssh is not there.
QString sshPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ssh"));
}

// Returns an empty string when the test can run. A missing server prerequisite is reported before
// a missing client.
QString whySkip()
{
    const QString missing = SshServer::missing();
    if (!missing.isEmpty()) {
        return missing;
    }
    return sshPath().isEmpty() ? QStringLiteral("ssh is not installed (openssh-client)") : QString();
}

// A macro, because GTEST_SKIP must return from the test body itself. Inside a helper function it
// would only return from the helper.
#define SKIP_WITHOUT_SSH()                                                                                   \
    if (const QString why = whySkip(); !why.isEmpty()) {                                                     \
        GTEST_SKIP() << why.toStdString();                                                                   \
    }

// ssh as every login here runs it: no user configuration, a
// known_hosts of the test's own, a terminal on the far side; `extra` before
// the destination.
QStringList sshArgs(const SshServer& server, const QString& knownHosts, const QStringList& extra)
{
    // -F /dev/null ignores the user's ssh configuration. accept-new adds a key never seen before
    // to this known_hosts but refuses a changed one. IdentitiesOnly offers only the -i key, and
    // -tt forces a terminal although stdin is a pipe.
    return QStringList{QStringLiteral("-F"), QStringLiteral("/dev/null"),
                       QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts,
                       QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=accept-new"),
                       QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"),
                       QStringLiteral("-i"), server.clientKeyPath(),
                       QStringLiteral("-p"), QString::number(server.port()),
                       QStringLiteral("-tt")} +
           extra + QStringList{server.user() + QStringLiteral("@127.0.0.1")};
}

// BatchMode stops ssh from ever prompting, so only the key can log in, and a failed login exits
// instead of waiting for input.
const QStringList kKeyOnly{QStringLiteral("-o"), QStringLiteral("BatchMode=yes")};

// One SSH case: server options, the client's ssh options, the prompt to read up to and the command
// to compare.
struct ServeCase {
    const char* name;
    SshServerOptions server;
    QStringList client; // ssh options
    QByteArray prompt;
    QByteArray command;
};

std::vector<ServeCase> serveCases()
{
    const QString still = QStringLiteral("--still-line");
    // Default key types and configuration, with the ed25519 name given to the case.
    SshServerOptions modern;
    modern.routersimArgs = {still};
    SshServerOptions quoted;
    // Quotes, spaces and a comment sign reach routersim as typed.
    quoted.routersimArgs = {still, QStringLiteral("--second-stage"), QStringLiteral("--cli-prompt"),
                            QStringLiteral("it's # ")};
    // RSA keys on both sides, and a server limited to SHA-1 key exchange, ssh-rsa, CBC and
    // HMAC-SHA1.
    SshServerOptions legacy;
    legacy.routersimArgs = {still, QStringLiteral("--style"), QStringLiteral("thomson")};
    legacy.hostKeyType = QStringLiteral("rsa");
    legacy.clientKeyType = QStringLiteral("rsa");
    legacy.extraConfig = QStringLiteral("KexAlgorithms diffie-hellman-group14-sha1\n"
                                        "HostKeyAlgorithms ssh-rsa\n"
                                        "PubkeyAcceptedAlgorithms ssh-rsa\n"
                                        "Ciphers aes128-cbc\n"
                                        "MACs hmac-sha1\n");
    // Client options that match the legacy server's lines one by one, added to BatchMode, so this
    // client offers exactly what the server accepts.
    QStringList old = kKeyOnly;
    for (const char* o : {"KexAlgorithms=diffie-hellman-group14-sha1", "HostKeyAlgorithms=ssh-rsa",
                          "PubkeyAcceptedAlgorithms=ssh-rsa", "Ciphers=aes128-cbc", "MACs=hmac-sha1"}) {
        old << QStringLiteral("-o") << QString::fromLatin1(o);
    }
    return {
        {"ed25519", modern, kKeyOnly, "# ", "xdslctl info --stats"},
        {"quotedArguments", quoted, kKeyOnly, "it's # ", "xdslctl info --stats"},
        {"legacyAlgorithms", legacy, old, "{admin}=>", "xdsl info expand=enabled"},
    };
}

class SshServerHarness : public ::testing::TestWithParam<ServeCase> {};

TEST_P(SshServerHarness, ServesRoutersimsStdioSessionToTheSystemClient)
{
    SKIP_WITHOUT_SSH();
    const ServeCase& c = GetParam();
    SshServer server(c.server);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    // A direct stdio run with the same arguments gives the reference bytes: opening, reply and
    // goodbye.
    StdioSession direct(c.server.routersimArgs);
    const QByteArray opening = direct.readUntil(c.prompt);
    const QByteArray reply = direct.command(c.command, c.prompt);
    ASSERT_TRUE(reply.endsWith(c.prompt)) << reply.constData();
    // After exit, finish collects the goodbye; the SSH session must end with the same bytes.
    direct.send("exit");
    QByteArray goodbye;
    ASSERT_EQ(direct.finish(&goodbye), 0);

    // The folder belongs to this server and has no known_hosts yet, so the first login adds the
    // key through accept-new.
    const QString knownHosts = server.dir() + QStringLiteral("/known_hosts");
    PipeSession ssh(sshPath(), sshArgs(server, knownHosts, c.client));
    // Only once the prompt is there: what is typed before routersim has the
    // terminal in raw mode, the terminal itself would echo.
    EXPECT_EQ(ssh.readUntil(c.prompt, kLoginMs), opening)
        << ssh.errors().constData() << server.log().toStdString();
    // The command's reply over SSH must match the direct run byte for byte.
    EXPECT_EQ(ssh.command(c.command, c.prompt), reply);
    ssh.send("exit");
    QByteArray rest;
    EXPECT_EQ(ssh.finish(&rest), 0) << ssh.errors().constData();
    EXPECT_EQ(rest, goodbye);
    // The server log shows that the key logged in, not some other method.
    EXPECT_TRUE(server.waitForLog(QStringLiteral("Accepted publickey for %1").arg(server.user())))
        << server.log().toStdString();
}

// Each instance is named by its name field, for example
// Ssh/SshServerHarness.ServesRoutersimsStdioSessionToTheSystemClient/ed25519.
INSTANTIATE_TEST_SUITE_P(Ssh, SshServerHarness, ::testing::ValuesIn(serveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The server offers only SHA-1 key exchange and an ssh-rsa host key. The client keeps ssh's
// defaults, so the connection must fail before any login.
TEST(SshServerHarness, LegacyServerRefusesTodaysDefaults)
{
    SKIP_WITHOUT_SSH();
    SshServerOptions legacy;
    legacy.hostKeyType = QStringLiteral("rsa");
    legacy.extraConfig =
        QStringLiteral("KexAlgorithms diffie-hellman-group14-sha1\nHostKeyAlgorithms ssh-rsa\n");
    SshServer server(legacy);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    PipeSession ssh(sshPath(), sshArgs(server, server.dir() + QStringLiteral("/known_hosts"), kKeyOnly));
    // 255 is ssh's own exit code for an error; the output is not needed.
    EXPECT_EQ(ssh.finish(nullptr, kLoginMs), 255);
    EXPECT_TRUE(server.waitForLog(QStringLiteral("no matching key exchange method found")))
        << server.log().toStdString();
}

TEST(SshServerHarness, RestartWithANewHostKeyIsSeenAsAChangedKey)
{
    SKIP_WITHOUT_SSH();
    SshServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString knownHosts = server.dir() + QStringLiteral("/known_hosts");
    {
        // The first login has its own scope, so its PipeSession has ended before the server
        // restarts.
        PipeSession ssh(sshPath(), sshArgs(server, knownHosts, kKeyOnly));
        ASSERT_TRUE(ssh.readUntil("# ", kLoginMs).endsWith("# ")) << ssh.errors().constData();
        ssh.send("exit");
        EXPECT_EQ(ssh.finish(), 0);
    }
    QFile known(knownHosts);
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    // accept-new wrote exactly one line, the same as the server's own known_hosts line.
    EXPECT_EQ(QString::fromUtf8(known.readAll()).trimmed(), server.knownHostsLine());

    const QString oldKey = server.hostPublicKey();
    const quint16 oldPort = server.port();
    // The port stays the same, so the entry already stored for this host and port no longer
    // matches the new key.
    ASSERT_TRUE(server.restartWithNewHostKey()) << server.error().toStdString();
    EXPECT_EQ(server.port(), oldPort);
    EXPECT_NE(server.hostPublicKey(), oldKey);
    PipeSession again(sshPath(), sshArgs(server, knownHosts, kKeyOnly));
    // accept-new refuses a changed key: ssh exits with 255 and reports it on stderr.
    EXPECT_EQ(again.finish(nullptr, kLoginMs), 255);
    EXPECT_TRUE(again.errors().contains("Host key verification failed"));
}

// Password logins go through the server's own PAM stack, which only root
// may install.
struct PasswordCase {
    const char* name;
    // The value given to PreferredAuthentications.
    const char* method;
    // Whether the script below answers with the server's password or with "wrong".
    bool right;
    // Start of the server log line; the user name is appended when it is searched for.
    const char* logged;
};

class PasswordLogins : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordLogins, LetInTheRightPasswordOnly)
{
    SKIP_WITHOUT_SSH();
    // The password cases are skipped unless the effective user is root.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "password logins need root";
    }
    const PasswordCase& c = GetParam();
    SshServerOptions options;
    options.passwordLogins = true;
    SshServer server(options);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();

    // ssh asks this program for the password instead of a terminal.
    const QString askpass = server.dir() + QStringLiteral("/askpass");
    QFile script(askpass);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The password is written inside single quotes, so the shell does not expand it.
    script.write("#!/bin/sh\necho '" + (c.right ? server.password() : QStringLiteral("wrong")).toUtf8() +
                 "'\n");
    script.close();
    // Only the owner may read and run the script; ssh runs it as the same user.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSH_ASKPASS"), askpass);
    // force makes ssh ask the askpass program even though a terminal is allocated.
    env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));

    // With public keys off, only the chosen method can log in. One prompt makes a wrong password
    // end the attempt at once instead of asking again.
    PipeSession ssh(
        sshPath(),
        sshArgs(server, server.dir() + QStringLiteral("/known_hosts"),
                {QStringLiteral("-o"), QStringLiteral("PubkeyAuthentication=no"), QStringLiteral("-o"),
                 QStringLiteral("PreferredAuthentications=") + QLatin1String(c.method), QStringLiteral("-o"),
                 QStringLiteral("NumberOfPasswordPrompts=1")}),
        env);
    // Only the right password reaches the shell prompt; a wrong one ends the connection.
    if (c.right) {
        EXPECT_TRUE(ssh.readUntil("# ", kLoginMs).endsWith("# ")) << ssh.errors().constData();
        ssh.send("exit");
    }
    // 0 after the exit command, 255 when the login was refused.
    EXPECT_EQ(ssh.finish(nullptr, kLoginMs), c.right ? 0 : 255);
    EXPECT_TRUE(server.waitForLog(QString::fromLatin1(c.logged) + server.user()))
        << server.log().toStdString();
}

// Two methods, password and keyboard-interactive through PAM, each with the right and a wrong
// password.
INSTANTIATE_TEST_SUITE_P(
    Ssh, PasswordLogins,
    ::testing::Values(PasswordCase{"password", "password", true, "Accepted password for "},
                      PasswordCase{"wrongPassword", "password", false, "Failed password for "},
                      PasswordCase{"keyboardInteractive", "keyboard-interactive", true,
                                   "Accepted keyboard-interactive/pam for "},
                      PasswordCase{"wrongKeyboardInteractive", "keyboard-interactive", false,
                                   "Failed keyboard-interactive/pam for "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumaret::test
