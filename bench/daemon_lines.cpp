// SPDX-License-Identifier: GPL-3.0-or-later
// What a line costs lumaretd: resident memory and CPU of the service with 1,
// 10 and 50 lines against one simulated router, at a sample a second and at
// the usual 15 s, and how fast /metrics answers with 50 lines (median and
// 99th percentile of sequential scrapes). Memory is also given per added
// line, and CPU as a share of one core against the 5 % aimed at for 50
// lines at 15 s.

#include "BenchSupport.h"
#include "support/RouterSim.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace lumaret::bench;
using lumaret::test::RouterSim;

namespace {

// User and system CPU seconds of a process so far.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

long rssKiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const auto m =
        QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+)")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

double scrapeMs(quint16 port)
{
    QElapsedTimer t;
    t.start();
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(2000)) {
        return -1;
    }
    s.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Done when the body the header announced has come: the server keeps
    // the connection for the next scrape, as Prometheus uses it.
    QByteArray reply;
    static const QRegularExpression kLength(QStringLiteral("Content-Length: (\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (s.waitForReadyRead(2000)) {
        reply += s.readAll();
        const qsizetype head = reply.indexOf("\r\n\r\n");
        const auto m = kLength.match(QString::fromLatin1(reply.left(head)));
        if (head >= 0 && m.hasMatch() && reply.size() - head - 4 >= m.captured(1).toLongLong()) {
            return t.nsecsElapsed() / 1e6;
        }
    }
    return -1;
}

struct Figures {
    long rss = -1;
    double cpuShare = -1;
    std::vector<double> scrapes;
};

Figures measure(const QString& routerPort, int lines, int intervalSeconds, int seconds, bool scrape)
{
    QTemporaryDir home;
    QProcess p;
    const quint16 port =
        startService(p, home, lines, routerPort,
                     {QStringLiteral("--metrics"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--test-interval-seconds"), QString::number(intervalSeconds)},
                     QStringLiteral("/metrics"));
    Figures f;
    // The first samples (every line logging in at once) are start-up, not
    // the steady cost.
    QThread::sleep(static_cast<unsigned long>(std::max(3, intervalSeconds + 2)));
    p.readAllStandardError();
    const double cpu0 = cpuSeconds(p.processId());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        p.waitForReadyRead(500);
        p.readAllStandardError();
    }
    f.cpuShare = (cpuSeconds(p.processId()) - cpu0) / (t.nsecsElapsed() / 1e9);
    f.rss = rssKiB(p.processId());
    if (scrape) {
        for (int i = 0; i < 200; ++i) {
            f.scrapes.push_back(scrapeMs(port));
        }
    }
    p.terminate();
    p.waitForFinished(5000);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RouterSim sim({});
    if (!sim.ok()) {
        std::fprintf(stderr, "routersim did not start\n");
        return 1;
    }
    std::printf("lines  interval  RSS(MiB)  CPU(%% of a core)\n");
    long rssOne = -1;
    long rssFifty = -1;
    double cpuFifty15 = -1;
    std::vector<double> scrapes;
    for (const int interval : {1, 15}) {
        for (const int lines : {1, 10, 50}) {
            const bool scrape = lines == 50 && interval == 15;
            const Figures f = measure(sim.port(), lines, interval, interval == 1 ? 15 : 60, scrape);
            std::printf("%5d  %6d s  %8.1f  %8.2f\n", lines, interval, f.rss / 1024.0, f.cpuShare * 100.0);
            std::fflush(stdout);
            if (interval == 15 && lines == 1) {
                rssOne = f.rss;
            }
            if (interval == 15 && lines == 50) {
                rssFifty = f.rss;
                cpuFifty15 = f.cpuShare;
                scrapes = f.scrapes;
            }
        }
    }
    std::printf("memory per added line: %.0f KiB\n", (rssFifty - rssOne) / 49.0);
    std::printf("50 lines at 15 s: %.2f %% of a core, ratio to the 5 %% aim: %.2f\n", cpuFifty15 * 100.0,
                cpuFifty15 / 0.05);
    if (!scrapes.empty()) {
        std::sort(scrapes.begin(), scrapes.end());
        std::printf("/metrics with 50 lines: median %.2f ms, 99th percentile %.2f ms\n", median(scrapes),
                    scrapes[scrapes.size() * 99 / 100]);
    }
    return 0;
}
