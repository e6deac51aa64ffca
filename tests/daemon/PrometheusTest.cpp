// SPDX-License-Identifier: GPL-3.0-or-later
// A real Prometheus server scraping lumaretd every second, with the alert
// rules the package ships: what it stores is what the lines' Stats pages
// say, a router that starts again never makes a counter go down, and the
// resync it causes fires the resync alert.

#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace lumaret;
using lumaret::test::routersimPath;

namespace {

QByteArray httpGet(quint16 port, const QByteArray& target)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(2000)) {
        return {};
    }
    s.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray reply;
    while (s.waitForReadyRead(3000)) {
        reply += s.readAll();
    }
    reply += s.readAll();
    const qsizetype body = reply.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : reply.mid(body + 4);
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A program started with its arguments, its port read from the first line
// of its output that matches.
class Process {
public:
    Process(const QString& program, const QStringList& args, const QString& portPattern = {},
            QProcess::ProcessChannel channel = QProcess::StandardOutput)
    {
        proc_.setReadChannel(channel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMARET_NO_KEYRING"), QStringLiteral("1"));
        proc_.setProcessEnvironment(env);
        proc_.start(program, args);
        if (!proc_.waitForStarted(5000) || portPattern.isEmpty()) {
            return;
        }
        const QRegularExpression re(portPattern);
        QElapsedTimer t;
        t.start();
        // A loaded machine may take a while to say anything: keep asking.
        while (port_ == 0 && t.elapsed() < 10000 && proc_.state() != QProcess::NotRunning) {
            proc_.waitForReadyRead(200);
            seen_ += proc_.readAll();
            const auto m = re.match(QString::fromUtf8(seen_));
            port_ = m.hasMatch() ? static_cast<quint16>(m.captured(1).toUInt()) : 0;
        }
    }
    ~Process()
    {
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    quint16 port() const { return port_; }
    // Everything it has written on the channel read.
    QByteArray output()
    {
        proc_.waitForReadyRead(200);
        seen_ += proc_.readAll();
        return seen_;
    }

private:
    QProcess proc_;
    quint16 port_ = 0;
    QByteArray seen_;
};

std::unique_ptr<Process> routersim(quint16 port)
{
    return std::make_unique<Process>(routersimPath(),
                                     QStringList{QStringLiteral("--port"), QString::number(port)},
                                     QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
}

class PrometheusQuery {
public:
    explicit PrometheusQuery(quint16 port) : port_(port) {}

    // The instant vector of a query, as (labels, value) pairs.
    QJsonArray query(const QString& promql) const
    {
        const QByteArray target = "/api/v1/query?query=" + QUrl::toPercentEncoding(promql);
        const QJsonObject reply = QJsonDocument::fromJson(httpGet(port_, target)).object();
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("result")).toArray();
    }

    // Waits until the query gives at least `count` series.
    QJsonArray waitFor(const QString& promql, int count, int timeoutMs) const
    {
        QElapsedTimer t;
        t.start();
        QJsonArray r;
        while (t.elapsed() < timeoutMs) {
            r = query(promql);
            if (r.size() >= count) {
                break;
            }
            QThread::msleep(250);
        }
        return r;
    }

private:
    quint16 port_;
};

double valueOf(const QJsonValue& series)
{
    return series.toObject().value(QStringLiteral("value")).toArray().at(1).toString().toDouble();
}

QString lineOf(const QJsonValue& series)
{
    return series.toObject()
        .value(QStringLiteral("metric"))
        .toObject()
        .value(QStringLiteral("line"))
        .toString();
}

// The SNR margins (down) each line's Stats page showed, from the JSON
// lines the service logged for its samples.
QMap<QString, QList<double>> statsMargins(const QByteArray& log)
{
    QMap<QString, QList<double>> out;
    for (const QByteArray& line : log.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QJsonValue margin =
            o.value(QStringLiteral("stats")).toObject().value(QStringLiteral("snr_margin"));
        if (margin.isObject()) {
            out[o.value(QStringLiteral("line")).toString()]
                << margin.toObject().value(QStringLiteral("down")).toDouble();
        }
    }
    return out;
}

// Logs in to the simulated router as its owner would and has it retrain
// the line, as a changed target margin does.
bool retrain(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(3000)) {
        return false;
    }
    QByteArray seen;
    const auto waitFor = [&](const QByteArray& text) {
        QElapsedTimer t;
        t.start();
        while (!seen.contains(text) && t.elapsed() < 5000) {
            s.waitForReadyRead(100);
            seen += s.readAll();
        }
        const bool found = seen.contains(text);
        seen.clear();
        return found;
    };
    const bool loggedIn = waitFor("ogin:") && s.write("admin\r\n") && waitFor("assword:") &&
                          s.write("admin\r\n") && waitFor("#");
    return loggedIn && s.write("xdslctl configure\r\n") && waitFor("retraining");
}

TEST(Prometheus, ScrapesTwoLinesKeepsCountersRisingAndFiresTheResyncAlert)
{
    const QString prometheus = QStandardPaths::findExecutable(QStringLiteral("prometheus"));
    if (prometheus.isEmpty()) {
        GTEST_SKIP() << "prometheus is not installed";
    }
    QTemporaryDir dir;
    auto home = routersim(0);
    auto cabin = routersim(0);
    ASSERT_TRUE(home->port() != 0 && cabin->port() != 0);
    const quint16 homePort = home->port();
    QStringList args{QStringLiteral("--json"),      QStringLiteral("--metrics"),
                     QStringLiteral("127.0.0.1:0"), QStringLiteral("--test-interval-seconds"),
                     QStringLiteral("1"),           QStringLiteral("--test-silence-ms"),
                     QStringLiteral("150")};
    for (const auto& [name, port] :
         {std::pair{QStringLiteral("home"), homePort}, {QStringLiteral("cabin"), cabin->port()}}) {
        const QString lineDir = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(lineDir);
        QFile ini(lineDir + QStringLiteral("/lumaret.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                 "TelnetPort=%1\n[stats]\nCommandindex=6\n[misc]\nCheck updates=0\n")
                      .arg(port)
                      .toUtf8());
        args << QStringLiteral("--config-dir") << lineDir;
    }
    Process daemon(QStringLiteral(LUMARET_DAEMON_PATH), args,
                   QStringLiteral("Metrics at http://127\\.0\\.0\\.1:(\\d+)/metrics"),
                   QProcess::StandardError);
    ASSERT_NE(daemon.port(), 0);

    const quint16 promPort = freePort();
    QFile config(dir.path() + QStringLiteral("/prometheus.yml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                                "rule_files:\n  - %1/prometheus/lumaret-alerts.yml\n"
                                "scrape_configs:\n  - job_name: lumaret\n    static_configs:\n"
                                "      - targets: ['127.0.0.1:%2']\n")
                     .arg(QStringLiteral(LUMARET_PACKAGING_DIR))
                     .arg(daemon.port())
                     .toUtf8());
    config.close();
    Process server(prometheus, {QStringLiteral("--config.file=") + config.fileName(),
                                QStringLiteral("--storage.tsdb.path=") + dir.path() + QStringLiteral("/tsdb"),
                                QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(promPort)});
    const PrometheusQuery prom(promPort);

    // Both lines' margins, each one that line's Stats page showed.
    const QJsonArray margins =
        prom.waitFor(QStringLiteral("dsl_signal_to_noise_margin_db{direction=\"down\"}"), 2, 30000);
    ASSERT_EQ(margins.size(), 2) << "no scrape of both lines";
    const QMap<QString, QList<double>> shown = statsMargins(daemon.output());
    for (const QJsonValue& series : margins) {
        EXPECT_TRUE(shown.value(lineOf(series)).contains(valueOf(series)))
            << lineOf(series).toStdString() << " " << valueOf(series);
    }

    // The home line retrains: it is seen to resync and the alert fires.
    ASSERT_TRUE(retrain(homePort));
    const QJsonArray alert = prom.waitFor(
        QStringLiteral("ALERTS{alertname=\"DslLineResync\",line=\"home\",alertstate=\"firing\"}"), 1, 40000);
    EXPECT_EQ(alert.size(), 1) << "the resync alert did not fire";

    // The home router starts again on its port, its counters from where
    // it began: no counter goes down.
    home.reset();
    home = routersim(homePort);
    ASSERT_EQ(home->port(), homePort);
    prom.waitFor(QStringLiteral("lumaret_sample_failures_total{line=\"home\"}"), 1, 20000);
    QThread::msleep(4000);
    EXPECT_TRUE(prom.query(QStringLiteral("ALERTS{alertname=\"DslLineResync\",line=\"cabin\"}")).isEmpty());
    const QJsonArray increases = prom.query(QStringLiteral("increase(dsl_errors_total[1m])"));
    EXPECT_FALSE(increases.isEmpty());
    for (const QJsonValue& series : increases) {
        EXPECT_GE(valueOf(series), 0.0) << QJsonDocument(series.toObject()).toJson().toStdString();
    }
    EXPECT_TRUE(prom.query(QStringLiteral("resets(lumaret_samples_total[1m]) > 0")).isEmpty())
        << "lumaretd's own counters never start again while it runs";
}

} // namespace
