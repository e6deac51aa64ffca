// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bare-bones telnet client for driving routersim in tests: it never answers
// option negotiation, strips IAC sequences from what it shows the test, and
// waits for a prompt instead of the real client's second of silence. And the
// same for routersim's one session on stdin and stdout.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace lumaret::test {

// routersim started on port 0; stopped with SIGTERM when the object goes.
class SimProcess {
public:
    explicit SimProcess(const QStringList& args)
    {
        process_.setProgram(routersimPath());
        process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + args);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(5000)) {
            return;
        }
        QElapsedTimer t;
        t.start();
        while (!process_.canReadLine() && t.elapsed() < 5000) {
            process_.waitForReadyRead(100);
        }
        firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
        const QString tag = QStringLiteral("routersim listening on 127.0.0.1:");
        if (firstLine_.startsWith(tag)) {
            port_ = firstLine_.mid(tag.size()).toUShort();
        }
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    quint16 port() const { return port_; }
    const QString& firstLine() const { return firstLine_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // Ends the process as a service manager would; returns its exit code, or
    // -1 when it did not end cleanly in time.
    int stop()
    {
        if (process_.state() == QProcess::NotRunning) {
            return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        }
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
            return -1;
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
    QString firstLine_;
    quint16 port_ = 0;
};

// Login dialogues as tables: the line sent, and the text its answer ends with.
using Steps = std::vector<std::pair<QByteArray, QByteArray>>;

// The arguments with REPLAY standing for `dir`, which then holds a captured
// VDSL2 stats reply for --replay.
inline QStringList withReplayDir(QStringList args, const QTemporaryDir& dir)
{
    QFile stats(dir.filePath(QStringLiteral("stats.txt")));
    if (stats.open(QIODevice::WriteOnly)) {
        stats.write(readFixture(QStringLiteral("router-replies/stats-vdsl2-hg612collectd-1.txt")).toUtf8());
    }
    args.replaceInStrings(QStringLiteral("REPLAY"), dir.path());
    return args;
}

inline QByteArray stripTelnet(const QByteArray& raw)
{
    QByteArray out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c != 255) {
            out += raw[i];
            continue;
        }
        if (i + 1 >= raw.size()) {
            break;
        }
        const auto cmd = static_cast<unsigned char>(raw[i + 1]);
        if (cmd == 255) {
            out += raw[i];
            ++i;
        } else if (cmd >= 251 && cmd <= 254) {
            i += 2;
        } else if (cmd == 250) {
            const qsizetype se = raw.indexOf("\xff\xf0", i);
            i = se < 0 ? raw.size() : se + 1;
        } else {
            ++i;
        }
    }
    return out;
}

class SimClient {
public:
    bool connectTo(quint16 port)
    {
        socket_ = std::make_unique<QTcpSocket>();
        socket_->connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket_->waitForConnected(3000);
    }

    void send(const QByteArray& line, const QByteArray& end = "\r\n")
    {
        socket_->write(line + end);
        socket_->waitForBytesWritten(1000);
    }

    // Everything received since the last call, IAC sequences removed, once the
    // text ends with `suffix` (or at the time-out).
    QByteArray readUntil(const QByteArray& suffix, int timeoutMs = 4000)
    {
        QElapsedTimer t;
        t.start();
        while (!stripTelnet(raw_).endsWith(suffix) && t.elapsed() < timeoutMs) {
            if (socket_->bytesAvailable() == 0 && !socket_->waitForReadyRead(50)) {
                if (socket_->state() != QAbstractSocket::ConnectedState) {
                    break;
                }
                continue;
            }
            raw_ += socket_->readAll();
        }
        return take();
    }

    // Whatever arrives within `ms` milliseconds.
    QByteArray readFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (socket_->waitForReadyRead(20)) {
                raw_ += socket_->readAll();
            } else if (socket_->state() != QAbstractSocket::ConnectedState) {
                break;
            }
        }
        raw_ += socket_->readAll();
        return take();
    }

    QByteArray command(const QByteArray& line, const QByteArray& prompt)
    {
        send(line);
        return readUntil(prompt);
    }

    // Connects and takes the steps after the welcome: the last answer, or
    // empty when an answer did not end as the step says.
    QByteArray logIn(quint16 port, const QByteArray& welcomeEnd, const Steps& steps)
    {
        if (!connectTo(port)) {
            return {};
        }
        readUntil(welcomeEnd);
        QByteArray answer;
        for (const auto& [line, answerEnd] : steps) {
            answer = command(line, answerEnd);
            if (!answer.endsWith(answerEnd)) {
                return {};
            }
        }
        return answer;
    }

    bool closedByPeer(int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (socket_->state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
            if (socket_->waitForReadyRead(50)) {
                raw_ += socket_->readAll();
            }
        }
        return socket_->state() != QAbstractSocket::ConnectedState;
    }

    const QByteArray& lastRaw() const { return lastRaw_; }
    QTcpSocket& socket() { return *socket_; }

private:
    QByteArray take()
    {
        lastRaw_ = raw_;
        raw_.clear();
        return stripTelnet(lastRaw_);
    }

    std::unique_ptr<QTcpSocket> socket_;
    QByteArray raw_;
    QByteArray lastRaw_;
};

// A program spoken to through its stdin and stdout: routersim --stdio, or
// an ssh client logged in to it.
class PipeSession {
public:
    PipeSession(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process_.setProgram(program);
        process_.setArguments(args);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        process_.waitForStarted(5000);
    }
    ~PipeSession()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
    PipeSession(const PipeSession&) = delete;
    PipeSession& operator=(const PipeSession&) = delete;

    void send(const QByteArray& line, const QByteArray& end = "\n")
    {
        process_.write(line + end);
        process_.waitForBytesWritten(1000);
    }
    void closeInput() { process_.closeWriteChannel(); }

    // Everything written since the last call, once it ends with `suffix`
    // (or at the time-out, or when the process has ended).
    QByteArray readUntil(const QByteArray& suffix, int timeoutMs = 4000)
    {
        QElapsedTimer t;
        t.start();
        QByteArray out = process_.readAllStandardOutput();
        while (!out.endsWith(suffix) && t.elapsed() < timeoutMs && process_.state() == QProcess::Running) {
            process_.waitForReadyRead(50);
            out += process_.readAllStandardOutput();
        }
        return out;
    }

    QByteArray command(const QByteArray& line, const QByteArray& prompt)
    {
        send(line);
        return readUntil(prompt);
    }

    // Waits for the process to end: its exit code, or -1 when it did not end
    // (cleanly) in time. `rest` gets what it wrote meanwhile.
    int finish(QByteArray* rest = nullptr, int timeoutMs = 5000)
    {
        const bool ended = process_.waitForFinished(timeoutMs);
        if (rest) {
            *rest = process_.readAllStandardOutput();
        }
        return ended && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    QByteArray errors() { return process_.readAllStandardError(); }

private:
    QProcess process_;
};

// routersim --stdio: one session that starts logged in, with no telnet in
// between.
class StdioSession : public PipeSession {
public:
    explicit StdioSession(const QStringList& args)
        : PipeSession(routersimPath(), QStringList{QStringLiteral("--stdio")} + args)
    {
    }
};

} // namespace lumaret::test
