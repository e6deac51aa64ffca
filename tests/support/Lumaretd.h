// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// lumaretd as a test runs it: its lines' settings folders written against
// simulated routers, the program started with whatever else a test asks
// (a web view, a login), its ports read from what it says on stderr, and
// raw HTTP to talk to it as a scraper, a browser or an attacker would.

#include "RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace lumaret::test {

// Answers one request written raw; whatever came back before the server
// closed or the wait ended.
inline QByteArray exchange(quint16 port, const QByteArray& request, int waitMs = 3000)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(3000)) {
        return {};
    }
    s.write(request);
    s.waitForBytesWritten(3000);
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs && s.state() == QAbstractSocket::ConnectedState) {
        if (s.waitForReadyRead(100)) {
            reply += s.readAll();
            if (reply.contains("\r\n\r\n") && !reply.startsWith("HTTP/1.1 200")) {
                break;
            }
            const auto m = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"),
                                              QRegularExpression::CaseInsensitiveOption)
                               .match(QString::fromLatin1(reply));
            const qsizetype head = reply.indexOf("\r\n\r\n");
            if (m.hasMatch() && head >= 0 && reply.size() - head - 4 >= m.captured(1).toLongLong()) {
                break;
            }
        }
    }
    return reply + s.readAll();
}

// An answer taken apart: its status, headers and body.
struct HttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;

    // The value of the first header of this name (any case), or empty.
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
    }
};

inline HttpReply replyOf(const QByteArray& raw)
{
    HttpReply r;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    r.head = end >= 0 ? raw.left(end) : raw;
    r.body = end >= 0 ? raw.mid(end + 4) : QByteArray();
    const QList<QByteArray> statusLine = r.head.left(r.head.indexOf("\r\n")).split(' ');
    if (statusLine.size() >= 2 && statusLine[0].startsWith("HTTP/")) {
        r.status = statusLine[1].toInt();
    }
    return r;
}

// GET of a path as given (already percent-encoded), with this
// Authorization value when one is given.
inline HttpReply httpGet(quint16 port, const QByteArray& path, const QByteArray& authorization = {},
                         int waitMs = 3000)
{
    QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!authorization.isEmpty()) {
        request += "Authorization: " + authorization + "\r\n";
    }
    return replyOf(exchange(port, request + "\r\n", waitMs));
}

inline QByteArray basicAuthorization(const QString& user, const QString& password)
{
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

inline QByteArray metricsOf(quint16 port, const QByteArray& authorization = {})
{
    QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!authorization.isEmpty()) {
        request += "Authorization: " + authorization + "\r\n";
    }
    return exchange(port, request + "\r\n");
}

// The value of the first series that starts with this name and labels.
inline double seriesValue(const QByteArray& metrics, const QByteArray& series)
{
    for (const QByteArray& line : metrics.split('\n')) {
        if (line.startsWith(series + ' ')) {
            return line.mid(series.size() + 1).toDouble();
        }
    }
    return -1.0;
}

inline QByteArray samplesSeries(const QString& line)
{
    return "lumaret_samples_total{line=\"" + line.toUtf8() + "\"}";
}

// Writes a request one byte every byteEveryMs, as a client that holds a
// connection open without ever finishing its request.
struct Trickled {
    // The server closed the connection before the request was all written.
    bool dropped = false;
    QByteArray reply;
};

inline Trickled trickle(quint16 port, const QByteArray& request, int byteEveryMs = 300)
{
    QTcpSocket slow;
    slow.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!slow.waitForConnected(3000)) {
        return {};
    }
    Trickled t;
    for (int i = 0; i < request.size() && slow.state() == QAbstractSocket::ConnectedState; ++i) {
        slow.write(request.mid(i, 1));
        slow.waitForBytesWritten(1000);
        slow.waitForReadyRead(byteEveryMs);
        t.reply += slow.readAll();
    }
    t.dropped = slow.state() == QAbstractSocket::UnconnectedState;
    t.reply += slow.readAll();
    return t;
}

struct ServiceOptions {
    // Arguments beside the line folders and the test pace, e.g.
    // {"--web", "127.0.0.1:0"}.
    QStringList args;
    // Lines whose settings give their router a wrong password.
    QStringList wrongPassword;
    // Sent with the service's own scrapes: a web login guards /metrics on
    // the web server too.
    QByteArray authorization;
    // Writes the settings and waits for start(), so a test can change a
    // folder first.
    bool deferStart = false;
};

class Service {
public:
    // One settings folder per router, each a line named after its folder.
    explicit Service(const std::vector<std::pair<QString, const RouterSim*>>& lines,
                     ServiceOptions options = {})
        : options_(std::move(options))
    {
        args_ = QStringList{QStringLiteral("--metrics"),
                            QStringLiteral("127.0.0.1:0"),
                            QStringLiteral("--test-interval-seconds"),
                            QStringLiteral("1"),
                            QStringLiteral("--test-silence-ms"),
                            QStringLiteral("150")};
        for (const auto& [name, sim] : lines) {
            const QString dir = configDir(name);
            QDir().mkpath(dir);
            QFile ini(dir + QStringLiteral("/lumaret.ini"));
            EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=%1\n"
                                     "TelnetPort=%2\n[stats]\nCommandindex=6\n")
                          .arg(options_.wrongPassword.contains(name) ? QStringLiteral("wrong")
                                                                     : QStringLiteral("admin"),
                               sim->port())
                          .toUtf8());
            args_ << QStringLiteral("--config-dir") << dir;
        }
        args_ << options_.args;
        if (!options_.deferStart) {
            start();
        }
    }
    ~Service()
    {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts lumaretd and waits until it has said where it serves what it
    // was asked to, or has ended.
    void start()
    {
        proc_.setProcessEnvironment(environment());
        proc_.setReadChannel(QProcess::StandardError);
        proc_.start(QStringLiteral(LUMARET_DAEMON_PATH), args_);
        const bool web = args_.contains(QStringLiteral("--web"));
        QElapsedTimer t;
        t.start();
        // A loaded machine may take a while to say anything: keep asking.
        while ((port_ == 0 || (web && webPort_ == 0)) && t.elapsed() < 10000 &&
               proc_.state() != QProcess::NotRunning) {
            proc_.waitForReadyRead(200);
            err_ += proc_.readAllStandardError();
            const QString said = QString::fromUtf8(err_);
            port_ = portSaid(said, QStringLiteral("Metrics at http://127\\.0\\.0\\.1:(\\d+)/metrics"));
            webPort_ = portSaid(said, QStringLiteral("Web view at http://\\S+:(\\d+)/"));
        }
    }

    // Where /metrics is served.
    quint16 port() const { return port_; }
    // Where the web view is served, 0 when it is not.
    quint16 webPort() const { return webPort_; }
    QProcess& process() { return proc_; }
    QString configDir(const QString& line) const { return home_.path() + QLatin1Char('/') + line; }
    QString iniPath(const QString& line) const { return configDir(line) + QStringLiteral("/lumaret.ini"); }
    QByteArray log()
    {
        // What the pipe holds is read only while waiting on the process.
        if (proc_.state() == QProcess::Running) {
            proc_.waitForReadyRead(200);
        }
        err_ += proc_.readAllStandardError();
        return err_;
    }

    // Waits until every line named has taken this many good samples; the
    // last scrape.
    QByteArray waitForSamples(const QStringList& lines, int samples, int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        QByteArray m;
        while (t.elapsed() < timeoutMs) {
            m = metricsOf(port_, options_.authorization);
            bool all = true;
            for (const QString& l : lines) {
                all = all && seriesValue(m, samplesSeries(l)) >= samples;
            }
            if (all) {
                break;
            }
            QThread::msleep(200);
        }
        return m;
    }

    // lumaretd run to its end with this input, in the service's home: for
    // the options that do something and exit. Its exit code; stderr in *err.
    int runOnce(const QStringList& args, const QByteArray& input, QByteArray* err = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(LUMARET_DAEMON_PATH), args);
        if (!p.waitForStarted(5000)) {
            return -1;
        }
        p.write(input);
        p.closeWriteChannel();
        const bool ended = p.waitForFinished(20000);
        if (err != nullptr) {
            *err = p.readAllStandardError();
        }
        return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMARET_NO_KEYRING"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home_.path());
        return env;
    }

    static quint16 portSaid(const QString& said, const QString& pattern)
    {
        const auto m = QRegularExpression(pattern).match(said);
        return m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
    }

    ServiceOptions options_;
    QStringList args_;
    QTemporaryDir home_;
    QProcess proc_;
    QByteArray err_;
    quint16 port_ = 0;
    quint16 webPort_ = 0;
};

} // namespace lumaret::test
