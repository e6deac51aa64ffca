// SPDX-License-Identifier: GPL-3.0-or-later
// The web view's cost. A chart picture at 1280x400 and a pixel ratio of 2
// (a laptop's screen): drawn and made a PNG, against the floor of making a
// PNG of a blank picture that size; and served again from the cache. Then
// lumaretd with 50 lines: "/" and a line's page served over HTTP (median and
// 99th percentile of sequential requests), against /metrics in the same run.

#include "BenchSupport.h"
#include "charts/ChartImage.h"
#include "charts/LineChartPainter.h"
#include "monitor/Monitor.h"
#include "monitor/WebSite.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace lumaret;
using namespace lumaret::bench;
using lumaret::test::RouterSim;

namespace {

// Times each call of f in wall-clock milliseconds and returns the times in run order, unsorted;
// f's own result is dropped, so callers keep it through a captured reference.
template <typename F> std::vector<double> timesMs(int runs, F f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

void chartFigures()
{
    QTemporaryDir dir;
    ManualClock clock;
    MonitorConfig config;
    config.programDir = dir.path() + QLatin1Char('/');
    Monitor m(config, clock);
    // A week at a sample every 30 s, drifting like a real line.
    const DateTime start = clock.now() - 7.0;
    // 2880 samples a day, because a DateTime day is 1.0 and 86400 s / 30 s = 2880, so i / 2880.0
    // is the day fraction; 7 * 2880 = 20160 samples. The sine's period, 2π·300 ≈ 1885 samples, is
    // about 15.7 hours.
    for (int i = 0; i < 7 * 2880; ++i) {
        const DateTime t = start + i / 2880.0;
        const float wave = static_cast<float>(std::sin(i / 300.0));
        m.timeModel(TimeChart::Margin).addPoint(false, t, 6.0F + wave, 9.0F + 2 * wave);
        m.timeModel(TimeChart::Speed).addMaxPoint(false, t, 1400.0F, 21000.0F + 500 * wave);
        m.timeModel(TimeChart::Speed).addPoint(false, t, 1200.0F, 18000.0F + 300 * wave);
    }
    WebChartAsk ask;
    ask.size = QSize(1280, 400);
    // Ratio 2 doubles each side: 1280x400 becomes 2560x800 pixels, the size the blank picture
    // below copies.
    ask.ratio = 2.0;
    ask.hours = 24;
    std::printf("chart picture 1280x400 at ratio 2 (%dx%d pixels), a day of a week's samples:\n",
                ask.size.width() * 2, ask.size.height() * 2);
    QByteArray png;
    for (const WebChart kind : {WebChart::Margin, WebChart::Speed}) {
        ask.kind = kind;
        const auto ms = timesMs(15, [&] { png = renderWebChart(m, ask, clock.now()); });
        std::printf("  %-7s drawn and encoded: median %.1f ms, %lld bytes\n",
                    kind == WebChart::Margin ? "margin" : "speed", median(ms),
                    static_cast<long long>(png.size()));
    }
    ask.kind = WebChart::Speed;
    // Where the time goes: the drawing alone, and the PNG of its picture.
    LineChartModel& speed = m.timeModel(TimeChart::Speed);
    // Puts the speed model on a 24-hour page starting a day before now, the same day the ask's 24
    // hours name, so the drawing alone and the PNG alone split the same work that renderWebChart
    // times.
    speed.setFollowing(false);
    speed.setHoursPerPage(24);
    speed.setPageStart(clock.now() - 1.0);
    QImage picture;
    const double drawn = median(timesMs(15, [&] {
        picture = renderChart(
            ask.size, [&](Canvas& c, QSize s) { paintLineChart(speed, c, s); }, ask.ratio);
    }));
    QByteArray alone;
    const double encoded = median(timesMs(15, [&] { alone = webPng(picture); }));
    // Counts the picture's distinct colours by reading all 2560 * 800 = 2,048,000 pixels; this is
    // outside every timed loop.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            colours.insert(picture.pixel(x, y));
        }
    }
    std::printf("  speed   drawn alone %.1f ms, made a PNG %.1f ms (%lld colours, %lld bytes)\n", drawn,
                encoded, static_cast<long long>(colours.size()), static_cast<long long>(alone.size()));
    const double total = median(timesMs(15, [&] { png = renderWebChart(m, ask, clock.now()); }));
    // The same pixel size as the drawn picture, all one colour: what making a PNG costs with
    // nothing drawn.
    QImage blank(2560, 800, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const double floor = median(timesMs(15, [&] { webPng(blank); }));
    std::printf("  floor (a blank picture that size made a PNG the same way): %.1f ms; speed chart's ratio "
                "to it: %.1f\n",
                floor, total / floor);
    // The first call stores the speed chart's PNG under the key; the 1000 timed calls after it ask
    // for the same key.
    WebChartCache cache;
    cache.get(QStringLiteral("k"), [&] { return png; });
    const auto cached = timesMs(1000, [&] { cache.get(QStringLiteral("k"), [&] { return QByteArray(); }); });
    std::printf("  from the cache: median %.4f ms\n", median(cached));
}

// One GET on a kept connection, done when the announced body has come.
double getMs(QTcpSocket& s, const QByteArray& path)
{
    QElapsedTimer t;
    t.start();
    // HTTP/1.1 keeps the connection open unless told otherwise, and no Connection: close is sent,
    // so every request reuses this one socket.
    s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    static const QRegularExpression kLength(QStringLiteral("Content-Length: (\\d+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (s.waitForReadyRead(5000)) {
        reply += s.readAll();
        const qsizetype head = reply.indexOf("\r\n\r\n");
        const auto m = kLength.match(QString::fromLatin1(reply.left(head)));
        // Done once the headers' end has arrived and the bytes after it reach Content-Length: with
        // the blank line at offset 100 and a length of 10, the reply needs 100 + 4 + 10 = 114
        // bytes. Any status but 200 counts as a failure.
        if (head >= 0 && m.hasMatch() && reply.size() - head - 4 >= m.captured(1).toLongLong()) {
            return reply.startsWith("HTTP/1.1 200") ? t.nsecsElapsed() / 1e6 : -1;
        }
    }
    // Reached when five seconds pass with nothing to read or the connection closes before the
    // whole body came.
    return -1;
}

void pageFigures()
{
    RouterSim sim({});
    if (!sim.ok()) {
        std::printf("routersim did not start\n");
        return;
    }
    QTemporaryDir home;
    QProcess p;
    const quint16 port = startService(p, home, 50, sim.port(),
                                      {QStringLiteral("--web"), QStringLiteral("127.0.0.1:0"),
                                       QStringLiteral("--test-interval-seconds"), QStringLiteral("15")},
                                      QStringLiteral("/"));
    // A port of 0 is how startService's result is read as failure here; no page figures are
    // printed then.
    if (port == 0) {
        std::printf("lumaretd did not serve its web view\n");
        return;
    }
    // Every line's first sample taken.
    QThread::sleep(6);
    p.readAllStandardError();
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    s.waitForConnected(2000);
    std::printf("lumaretd with 50 lines, sequential requests on one connection:\n");
    double metricsMedian = 0;
    // /metrics comes first so its median becomes metricsMedian; the other two paths are reported
    // as ratios to it, and /metrics' own ratio is 1.00.
    for (const char* path : {"/metrics", "/", "/line/line7"}) {
        std::vector<double> ms;
        for (int i = 0; i < 300; ++i) {
            ms.push_back(getMs(s, path));
        }
        // Sorted so ms.front() is the smallest time: any failed request, recorded as -1, lands
        // there and flags the row. The 99th percentile is ms[300 * 99 / 100], index 297.
        std::sort(ms.begin(), ms.end());
        const double med = median(ms);
        if (metricsMedian == 0) {
            metricsMedian = med;
        }
        std::printf("  %-12s median %.2f ms, 99th percentile %.2f ms, ratio to /metrics %.2f%s\n", path, med,
                    ms[ms.size() * 99 / 100], med / metricsMedian, ms.front() < 0 ? " (some failed)" : "");
    }
    p.terminate();
    p.waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so the pictures need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    chartFigures();
    // Puts the chart figures out before the page figures, which wait six seconds after starting
    // the service before their requests.
    std::fflush(stdout);
    pageFigures();
    return 0;
}
