// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian's OpenSSH server for the length of a test: /usr/sbin/sshd run as an
// ordinary child process (-D -e) on a free port of 127.0.0.1, with a
// configuration, host key and client key pair of its own in a temporary
// folder, and `routersim --stdio ARGS` as the one command it runs for every
// session (ForceCommand). A client that logs in with clientKeyPath() as
// user() finds the simulated router at its shell (or CLI) prompt. Needs
// QtNetwork (for the free port).
//
// The configuration reads nothing from /etc/ssh:
//   ListenAddress 127.0.0.1:PORT      HostKey DIR/host_key
//   PidFile DIR/sshd.pid              StrictModes no
//   AuthorizedKeysFile DIR/authorized_keys (the client key's public half)
//   PubkeyAuthentication yes          PermitTTY yes
//   AllowUsers USER (the one running the test)
//   ForceCommand ROUTERSIM --stdio ARGS (quoted for the user's shell)
//   UsePAM no, PasswordAuthentication no, KbdInteractiveAuthentication no,
//   PermitRootLogin prohibit-password, unless password logins are asked for.
// A test's extraConfig comes before these lines; sshd keeps the first value
// it reads for a keyword, so the test's own win (KexAlgorithms, Ciphers, MACs
// and HostKeyAlgorithms for a server that speaks only old algorithms, say).
//
// Password and keyboard-interactive logins: sshd checks passwords against the
// system's accounts, and a test can neither know nor fake the password of the
// account it runs as. Creating a throw-away account (useradd, chpasswd) would
// change /etc/passwd, /etc/shadow and /etc/group of the machine, take their
// locks against other tests running at the same time, and leave a live
// account behind whenever a test dies. Instead, sshd takes its PAM service
// name from the name it is started under: with password logins the server is
// started through a symlink with a random name, and a PAM stack of that name
// in /etc/pam.d lets in exactly user() with password(), a random word checked
// by a small script (pam_exec) in the temporary folder. Nothing else on the
// machine uses that stack; it is removed when the server goes, and stacks
// whose folder is gone (a test that crashed) are removed by the next one.
// Both PasswordAuthentication and KbdInteractiveAuthentication (one
// "Password:" prompt) go through it. Writing /etc/pam.d needs root, which CI
// has; elsewhere such a server is not ok() and error() says why.
//
// As root, sshd needs its privilege separation directory /run/sshd, which is
// made when missing. As another user sshd runs without it, and can let in
// only that user, by key.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <utility>

#include <pwd.h>
#include <unistd.h>

#include "TestSupport.h"

namespace lumaret::test {

struct SshServerOptions {
    QStringList routersimArgs; // after --stdio
    // ssh-keygen's -t: "ed25519" or "rsa" (2048 bits), for a legacy server.
    QString hostKeyType = QStringLiteral("ed25519");
    QString clientKeyType = QStringLiteral("ed25519");
    // sshd_config lines put before the server's own, so they win; no Match.
    QString extraConfig;
    // Password and keyboard-interactive logins as user() with password().
    bool passwordLogins = false;
};

class SshServer {
public:
    static QString sshdPath() { return QStringLiteral("/usr/sbin/sshd"); }

    // Empty when this machine can run the server; otherwise what is missing.
    static QString missing()
    {
        if (!QFileInfo(sshdPath()).isExecutable()) {
            return sshdPath() + QStringLiteral(" is not installed (openssh-server)");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty()) {
            return QStringLiteral("ssh-keygen is not installed (openssh-client)");
        }
        return {};
    }

    explicit SshServer(SshServerOptions options = {}) : options_(std::move(options))
    {
        error_ = missing();
        if (error_.isEmpty() && !dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
        }
        if (const passwd* pw = ::getpwuid(::geteuid())) {
            user_ = QString::fromLocal8Bit(pw->pw_name);
        }
        program_ = sshdPath();
        const bool ready = error_.isEmpty() && makePrivsepDir() &&
                           makeKey(hostKeyPath(), options_.hostKeyType) &&
                           makeKey(clientKeyPath(), options_.clientKeyType) &&
                           QFile::copy(clientKeyPath() + QStringLiteral(".pub"), path("authorized_keys")) &&
                           (!options_.passwordLogins || makePamStack());
        if (ready) {
            start(0);
        } else if (error_.isEmpty()) {
            error_ = QStringLiteral("could not set the server up");
        }
    }

    ~SshServer()
    {
        stop();
        if (!pamFile_.isEmpty()) {
            QFile::remove(pamFile_);
        }
    }

    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;

    bool ok() const { return error_.isEmpty() && process_.state() == QProcess::Running; }
    // Why the server is not ok(); with the end of sshd's log when it failed.
    QString error() const { return error_; }
    quint16 port() const { return port_; }
    QString user() const { return user_; }
    QString hostKeyPath() const { return path("host_key"); }
    // The host key's public line: "ssh-ed25519 AAAA… comment".
    QString hostPublicKey() const { return readText(hostKeyPath() + QStringLiteral(".pub")).trimmed(); }
    // The host key's "SHA256:..." fingerprint, as ssh-keygen shows it.
    QString fingerprint() const
    {
        QProcess p;
        p.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                                                QStringLiteral("-f"), hostKeyPath() + QStringLiteral(".pub")});
        p.waitForFinished(5000);
        return QRegularExpression(QStringLiteral("(SHA256:\\S+)")).match(QString::fromLatin1(p.readAll())).captured(1);
    }
    // The line a known_hosts file holds for this server.
    QString knownHostsLine() const
    {
        const QStringList fields = hostPublicKey().split(QLatin1Char(' '));
        return QStringLiteral("[127.0.0.1]:%1 %2 %3").arg(port_).arg(fields.value(0), fields.value(1));
    }
    QString clientKeyPath() const { return path("client_key"); }
    QString password() const { return password_; }
    // sshd's own log (its stderr), from its first start on.
    QString log() const { return readText(path("sshd.log")); }
    // Whether sshd's log comes to hold `text` within `timeoutMs`: the server
    // writes a connection's lines from its own processes, possibly after the
    // client has gone.
    bool waitForLog(const QString& text, int timeoutMs = 10000) const
    {
        QElapsedTimer t;
        t.start();
        while (!log().contains(text)) {
            if (t.elapsed() > timeoutMs) {
                return false;
            }
            QThread::msleep(20);
        }
        return true;
    }
    // The temporary folder, for a test's own files (known_hosts, …).
    QString dir() const { return dir_.path(); }

    // Stops the server, gives it a fresh host key and starts it again on the
    // same port: a client that knows the old key sees it change.
    bool restartWithNewHostKey()
    {
        stop();
        if (!makeKey(hostKeyPath(), options_.hostKeyType)) {
            return false;
        }
        error_.clear();
        start(port_);
        return ok();
    }

private:
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    static QString readText(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static bool writeText(const QString& file, const QString& text, QFileDevice::Permissions perms)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 &&
               f.setPermissions(perms);
    }

    // One word for sh -c, whatever it holds.
    static QString shellQuote(QString word)
    {
        return QLatin1Char('\'') + word.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
               QLatin1Char('\'');
    }

    static QString randomWord(int length)
    {
        static const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        QString word;
        for (int i = 0; i < length; ++i) {
            word += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof(kChars) - 1))]);
        }
        return word;
    }

    bool makePrivsepDir()
    {
        if (::geteuid() != 0 || QFileInfo::exists(QStringLiteral("/run/sshd"))) {
            return true;
        }
        QDir().mkpath(QStringLiteral("/run/sshd"));
        return QFile::setPermissions(QStringLiteral("/run/sshd"),
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    }

    bool makeKey(const QString& file, const QString& type)
    {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral(".pub"));
        QStringList args{QStringLiteral("-q"),
                         QStringLiteral("-t"),
                         type,
                         QStringLiteral("-N"),
                         QString(),
                         QStringLiteral("-C"),
                         QStringLiteral("lumaret-test"),
                         QStringLiteral("-f"),
                         file};
        if (type == QLatin1String("rsa")) {
            args << QStringLiteral("-b") << QStringLiteral("2048");
        }
        QProcess keygen;
        keygen.start(QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")), args);
        if (!keygen.waitForFinished(60000) || keygen.exitStatus() != QProcess::NormalExit ||
            keygen.exitCode() != 0) {
            error_ = QStringLiteral("ssh-keygen -t %1 failed: %2")
                         .arg(type, QString::fromLocal8Bit(keygen.readAllStandardError()));
            return false;
        }
        return true;
    }

    bool makePamStack()
    {
        if (::geteuid() != 0) {
            error_ = QStringLiteral("password logins need root: they use a PAM stack in /etc/pam.d");
            return false;
        }
        const QString pamDir = QStringLiteral("/etc/pam.d");
        const QString prefix = QStringLiteral("lumaret-test-sshd-");
        // Stacks left by servers that died with their folder.
        for (const QString& name : QDir(pamDir).entryList({prefix + QLatin1Char('*')}, QDir::Files)) {
            const QString text = readText(pamDir + QLatin1Char('/') + name);
            const qsizetype at = text.indexOf(QStringLiteral("expose_authtok "));
            const QString script =
                at < 0 ? QString() : text.mid(at + 15).section(QLatin1Char('\n'), 0, 0).trimmed();
            if (!QFileInfo::exists(script)) {
                QFile::remove(pamDir + QLatin1Char('/') + name);
            }
        }
        // Linux-PAM looks the service up in lower case.
        const QString service = prefix + randomWord(10).toLower();
        program_ = dir_.filePath(service);
        password_ = randomWord(20);
        const QString script = path("check-password");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // pam_exec hands the typed password on stdin, ended by a NUL.
        const QString check = QStringLiteral("#!/bin/sh\n"
                                             "[ \"$PAM_USER\" = %1 ] && [ \"$(/usr/bin/tr -d '\\000')\" = "
                                             "\"$(/bin/cat %2)\" ]\n")
                                  .arg(shellQuote(user_), shellQuote(path("password")));
        // The second auth line only gives pam_setcred() a module that agrees.
        const QString stack = QStringLiteral("# lumaret's tests: one sshd's logins, removed with it.\n"
                                             "auth required pam_exec.so quiet expose_authtok %1\n"
                                             "auth optional pam_permit.so\n"
                                             "account required pam_permit.so\n"
                                             "session required pam_permit.so\n"
                                             "password required pam_deny.so\n")
                                  .arg(script);
        if (!QFile::link(sshdPath(), program_) || !writeText(path("password"), password_, owner) ||
            !writeText(script, check, owner | QFileDevice::ExeOwner) ||
            !writeText(pamDir + QLatin1Char('/') + service, stack,
                       owner | QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
            error_ = QStringLiteral("could not write the PAM stack %1").arg(service);
            return false;
        }
        pamFile_ = pamDir + QLatin1Char('/') + service;
        return true;
    }

    bool writeConfig()
    {
        QString command = shellQuote(routersimPath()) + QStringLiteral(" --stdio");
        for (const QString& arg : options_.routersimArgs) {
            if (arg.contains(QLatin1Char('\n')) || arg.contains(QLatin1Char('\r'))) {
                error_ = QStringLiteral("a routersim argument holds a line end");
                return false;
            }
            command += QLatin1Char(' ') + shellQuote(arg);
        }
        const bool pw = options_.passwordLogins;
        const QString yesNo = pw ? QStringLiteral("yes") : QStringLiteral("no");
        QString config = options_.extraConfig + QLatin1Char('\n');
        config += QStringLiteral("ListenAddress 127.0.0.1:%1\n").arg(port_);
        config += QStringLiteral("HostKey %1\n").arg(hostKeyPath());
        config += QStringLiteral("PidFile %1\n").arg(path("sshd.pid"));
        config += QStringLiteral("AuthorizedKeysFile %1\n").arg(path("authorized_keys"));
        config += QStringLiteral("StrictModes no\nPubkeyAuthentication yes\nPermitTTY yes\n");
        config += QStringLiteral("UsePAM %1\nPasswordAuthentication %1\nKbdInteractiveAuthentication %1\n")
                      .arg(yesNo);
        config += QStringLiteral("PermitRootLogin %1\n")
                      .arg(pw ? QStringLiteral("yes") : QStringLiteral("prohibit-password"));
        config += QStringLiteral("AllowUsers %1\n").arg(user_);
        config += QStringLiteral("PrintMotd no\nPrintLastLog no\nX11Forwarding no\nAllowTcpForwarding no\n"
                                 "AllowAgentForwarding no\nPermitUserEnvironment no\nLogLevel VERBOSE\n");
        // The rest of its line is the command, as the user's shell runs it.
        config += QStringLiteral("ForceCommand %1\n").arg(command);
        return writeText(path("sshd_config"), config, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }

    // On `fixedPort`, or on a free one (tried again when another process
    // took it first).
    void start(quint16 fixedPort)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = fixedPort != 0 ? fixedPort : freePort();
            if (port_ == 0 || !writeConfig()) {
                break;
            }
            const qsizetype logStart = log().size();
            process_.setProgram(program_);
            process_.setArguments(
                {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), path("sshd_config")});
            process_.setStandardOutputFile(path("sshd.log"), QIODevice::Append);
            process_.setStandardErrorFile(path("sshd.log"), QIODevice::Append);
            process_.start();
            const QString listening = QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(port_);
            for (int waited = 0; waited < 10000 && process_.state() != QProcess::NotRunning; waited += 20) {
                if (log().mid(logStart).contains(listening)) {
                    error_.clear();
                    return;
                }
                process_.waitForFinished(20);
            }
            stop();
            error_ = QStringLiteral("sshd did not start: ") + log().mid(logStart).right(2000);
            if (fixedPort != 0 || !error_.contains(QStringLiteral("Address already in use"))) {
                return;
            }
        }
        if (error_.isEmpty()) {
            error_ = QStringLiteral("no free port or no configuration");
        }
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    SshServerOptions options_;
    QTemporaryDir dir_;
    QString user_;
    QString program_;
    QString password_;
    QString pamFile_;
    QString error_;
    quint16 port_ = 0;
    QProcess process_;
};

} // namespace lumaret::test
