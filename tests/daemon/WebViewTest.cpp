// SPDX-License-Identifier: GPL-3.0-or-later
// lumaretd's web view as people and intruders meet it: pages loaded and
// drawn by a real browser on a phone's and a desktop's window, every chart
// picture the line page asks for fetched and measured, what it must not
// serve refused, and its login guarding all of it.

#include "support/Lumaretd.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>

using namespace lumaret::test;

namespace {

// Headless Chromium with a profile of its own, thrown away afterwards.
class Chromium {
public:
    bool available() const { return !QString::fromUtf8(LUMARET_CHROMIUM).isEmpty() && profile_.isValid(); }

    // The page as the browser built it, its scripts run.
    QByteArray dom(const QString& url) { return run({QStringLiteral("--dump-dom"), url}); }

    // The page drawn in a window of this size, saved at path.
    QImage screenshot(const QString& url, QSize window, const QString& path)
    {
        QFile::remove(path);
        run({QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
             QStringLiteral("--screenshot=") + path, url});
        return QImage(path);
    }

    QByteArray lastErrors() const { return errors_; }

private:
    QByteArray run(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), profile_.path());
        p.setProcessEnvironment(env);
        // As root it refuses to start with its sandbox; the pages are our own.
        p.start(QStringLiteral(LUMARET_CHROMIUM),
                QStringList{
                    QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                    QStringLiteral("--disable-gpu"), QStringLiteral("--hide-scrollbars"),
                    QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                    QStringLiteral("--disable-extensions"), QStringLiteral("--disable-background-networking"),
                    QStringLiteral("--disable-component-update"), QStringLiteral("--no-proxy-server"),
                    QStringLiteral("--user-data-dir=") + profile_.path() + QStringLiteral("/profile")} +
                    args);
        if (!p.waitForFinished(90000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        errors_ = p.readAllStandardError();
        return p.readAllStandardOutput();
    }

    QTemporaryDir profile_;
    QByteArray errors_;
};

ServiceOptions webOn(const QString& address)
{
    ServiceOptions o;
    o.args = QStringList{QStringLiteral("--web"), address};
    return o;
}

// Where the screenshots are kept for a person to look at.
QString shotsDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/web-shots");
    QDir().mkpath(dir);
    return dir;
}

// How much of a picture is something other than its commonest colour, and
// how many colours it has: a blank or failed page is one flat colour.
struct Looks {
    QRgb commonest = 0;
    double drawnShare = 0.0;
    qsizetype colours = 0;
};

Looks looksOf(const QImage& image)
{
    QHash<QRgb, qint64> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            ++counts[row[x]];
        }
    }
    Looks looks;
    qint64 most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            looks.commonest = it.key();
        }
    }
    const double all = static_cast<double>(rgb.width()) * rgb.height();
    looks.drawnShare = all > 0 ? 1.0 - static_cast<double>(most) / all : 0.0;
    looks.colours = counts.size();
    return looks;
}

// The share of a picture's pixels within tolerance of a colour in each
// channel.
double shareLike(const QImage& image, QRgb colour, int tolerance)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            n += std::abs(qRed(row[x]) - qRed(colour)) <= tolerance &&
                 std::abs(qGreen(row[x]) - qGreen(colour)) <= tolerance &&
                 std::abs(qBlue(row[x]) - qBlue(colour)) <= tolerance;
        }
    }
    const double all = static_cast<double>(rgb.width()) * rgb.height();
    return all > 0 ? static_cast<double>(n) / all : 0.0;
}

// Every picture address in a page's img src and in the srcset of its img
// and source elements, with the HTML escaping undone.
QStringList pictureAddresses(const QByteArray& dom)
{
    QStringList found;
    const QString html = QString::fromUtf8(dom);
    const QRegularExpression element(QStringLiteral("<(?:img|source)\\b[^>]*>"));
    const QRegularExpression attribute(QStringLiteral("\\b(src|srcset)=\"([^\"]*)\""));
    for (auto e = element.globalMatch(html); e.hasNext();) {
        const QString tag = e.next().captured(0);
        for (auto a = attribute.globalMatch(tag); a.hasNext();) {
            const auto m = a.next();
            const QString value = m.captured(2).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            if (m.captured(1) == QLatin1String("src")) {
                found << value;
                continue;
            }
            for (const QString& candidate : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                found << candidate.trimmed().section(QLatin1Char(' '), 0, 0);
            }
        }
    }
    return found;
}

// Two lines, one of each router kind, the first with a name that has to be
// escaped both in an address and in HTML.
TEST(WebView, TwoLinesInARealBrowser)
{
    Chromium browser;
    if (!browser.available()) {
        GTEST_SKIP() << "chromium is not installed";
    }
    RouterSim a({});
    RouterSim b({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(a.ok() && b.ok());
    const QString first = QStringLiteral("home & office");
    const QString second = QStringLiteral("cabin");
    Service svc({{first, &a}, {second, &b}}, webOn(QStringLiteral("127.0.0.1:0")));
    ASSERT_NE(svc.webPort(), 0) << svc.log().toStdString();
    const QByteArray m = svc.waitForSamples({first, second}, 1);
    ASSERT_GE(seriesValue(m, samplesSeries(first)), 1.0) << m.toStdString();
    ASSERT_GE(seriesValue(m, samplesSeries(second)), 1.0) << m.toStdString();
    const double downBps = seriesValue(m, "dsl_datarate{line=\"" + first.toUtf8() + "\",direction=\"down\"}");
    ASSERT_GT(downBps, 1000.0) << m.toStdString();
    const QString downRate = QStringLiteral("%1 kbps").arg(std::llround(downBps / 1000.0));

    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(svc.webPort());
    const QString firstPath = QStringLiteral("/line/") + QString::fromLatin1(QUrl::toPercentEncoding(first));
    ASSERT_EQ(firstPath, QStringLiteral("/line/home%20%26%20office"));

    const QByteArray index = browser.dom(base + QStringLiteral("/"));
    EXPECT_TRUE(index.contains("<a href=\"/line/home%20%26%20office\">home &amp; office</a>"))
        << index.toStdString() << browser.lastErrors().toStdString();
    EXPECT_TRUE(index.contains("<a href=\"/line/cabin\">cabin</a>")) << index.toStdString();
    EXPECT_EQ(index.count("Line up"), 2) << index.toStdString();
    EXPECT_TRUE(index.contains(downRate.toUtf8())) << downRate.toStdString() << " in " << index.toStdString();

    const QByteArray page = browser.dom(base + firstPath);
    EXPECT_TRUE(page.contains("<h1>home &amp; office</h1>")) << page.toStdString();
    EXPECT_TRUE(page.contains(downRate.toUtf8())) << downRate.toStdString() << " in " << page.toStdString();
    EXPECT_TRUE(page.contains("<table class=\"stats\">")) << "the Stats of a sample";
    EXPECT_TRUE(page.contains("href=\"/line/home%20%26%20office/events\""));

    // Each chart offers its picture at three pixel ratios for a narrow and
    // a wide window; every one of them is served at exactly the size asked.
    const QStringList addresses = pictureAddresses(page);
    QRgb chartBackground = 0;
    QHash<QString, QSet<QString>> byChart;
    for (const QString& address : addresses) {
        const QUrl url(address);
        const QUrlQuery q(url);
        ASSERT_TRUE(url.path().startsWith(QStringLiteral("/line/") + first + QStringLiteral("/chart/")))
            << address.toStdString();
        byChart[url.path().section(QLatin1Char('/'), -1)] << address;
        const double ratio = q.queryItemValue(QStringLiteral("dpr")).toDouble();
        const QSize expected(
            static_cast<int>(std::lround(q.queryItemValue(QStringLiteral("w")).toInt() * ratio)),
            static_cast<int>(std::lround(q.queryItemValue(QStringLiteral("h")).toInt() * ratio)));
        const HttpReply r = httpGet(svc.webPort(), address.toUtf8(), {}, 20000);
        EXPECT_EQ(r.status, 200) << address.toStdString();
        EXPECT_EQ(r.header("Content-Type"), "image/png") << address.toStdString();
        const QImage png = QImage::fromData(r.body, "PNG");
        EXPECT_EQ(png.size(), expected) << address.toStdString();
        if (url.path().endsWith(QLatin1String("/margin.png")) && ratio == 1.0) {
            chartBackground = looksOf(png).commonest;
        }
    }
    for (const char* chart : {"margin.png", "speed.png", "crc.png", "fec.png", "bitswaps.png"}) {
        EXPECT_EQ(byChart.value(QString::fromLatin1(chart)).size(), 6) << chart;
    }

    // What a person sees: each page drawn on a phone and on a desktop. The
    // figures in the downstream colour say the stylesheet was applied; the
    // line page covered in the charts' background says the browser showed
    // the pictures it chose, not only that they can be fetched.
    ASSERT_NE(chartBackground, QRgb(0)) << "no margin chart drawn at a ratio of 1";
    const QString shots = shotsDir();
    std::cout << "Screenshots of the web view in " << shots.toStdString() << std::endl;
    struct Shot {
        const char* name;
        QString path;
        bool charts;
    };
    for (const Shot& s : {Shot{"index", QStringLiteral("/"), false}, Shot{"line", firstPath, true}}) {
        for (const QSize window : {QSize(390, 844), QSize(1280, 800)}) {
            const QString file = QStringLiteral("%1/%2-%3x%4.png")
                                     .arg(shots, QLatin1String(s.name))
                                     .arg(window.width())
                                     .arg(window.height());
            const QImage shot = browser.screenshot(base + s.path, window, file);
            const std::string what = file.toStdString();
            ASSERT_FALSE(shot.isNull()) << what << browser.lastErrors().toStdString();
            EXPECT_EQ(shot.size(), window) << what;
            const Looks looks = looksOf(shot);
            EXPECT_GT(looks.drawnShare, 0.1) << what;
            EXPECT_GT(looks.colours, 256) << what;
            EXPECT_GT(shareLike(shot, qRgb(0xc0, 0x00, 0x00), 40), 0.0002) << what;
            if (s.charts) {
                EXPECT_GT(shareLike(shot, chartBackground, 2), 0.1) << what;
            }
        }
    }
}

// Addresses it has no page for, asks it cannot draw, methods it does not
// serve, a header too large and a request never finished: none is served,
// and the lines keep sampling throughout.
TEST(WebView, RefusesWhatItDoesNotServe)
{
    RouterSim a({});
    ASSERT_TRUE(a.ok());
    Service svc({{QStringLiteral("attic"), &a}}, webOn(QStringLiteral("127.0.0.1:0")));
    ASSERT_NE(svc.webPort(), 0) << svc.log().toStdString();
    ASSERT_GE(
        seriesValue(svc.waitForSamples({QStringLiteral("attic")}, 1), samplesSeries(QStringLiteral("attic"))),
        1.0);

    struct Case {
        QByteArray request;
        int status;
    };
    const QByteArray end = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const Case cases[] = {
        // Served, so that the refusals below are about what they ask.
        {"GET /line/attic/chart/speed.png?hours=1&w=100&h=80&dpr=1" + end, 200},
        {"GET /line/attic/events" + end, 200},
        {"GET /line/nosuchline" + end, 404},
        {"GET /line/attic/chart/nosuch.png" + end, 404},
        {"GET /line/attic/../../etc/passwd" + end, 404},
        {"GET /line/attic/chart/speed.png?w=100000" + end, 400},
        {"GET /line/attic/chart/speed.png?w=2000&h=300&dpr=3" + end, 400},
        {"GET /line/attic?hours=5" + end, 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nab", 405},
        {"PUT /line/attic HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nab", 405},
    };
    for (const Case& c : cases) {
        const HttpReply r = replyOf(exchange(svc.webPort(), c.request, 10000));
        EXPECT_EQ(r.status, c.status) << c.request.toStdString();
        if (c.status == 405) {
            EXPECT_EQ(r.header("Allow"), "GET, HEAD");
        }
    }

    const QByteArray huge = "GET / HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(100 * 1024, 'a') + "\r\n\r\n";
    EXPECT_FALSE(exchange(svc.webPort(), huge).startsWith("HTTP/1.1 200"));
    const Trickled slow = trickle(svc.webPort(), "GET /line/attic HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(slow.dropped);
    EXPECT_FALSE(slow.reply.startsWith("HTTP/1.1 200"));

    const double after = seriesValue(metricsOf(svc.webPort()), samplesSeries(QStringLiteral("attic")));
    ASSERT_GE(after, 1.0);
    const QByteArray later = svc.waitForSamples({QStringLiteral("attic")}, static_cast<int>(after) + 2);
    EXPECT_GE(seriesValue(later, samplesSeries(QStringLiteral("attic"))), after + 2) << later.toStdString();
    EXPECT_EQ(svc.process().state(), QProcess::Running);
}

// The login set from standard input is kept only as a hash; with it, the
// view and its /metrics answer nobody without it, on loopback and on every
// address alike. Without one, the view refuses to open beyond loopback.
TEST(WebView, LoginGuardsTheView)
{
    RouterSim a({});
    ASSERT_TRUE(a.ok());
    const QString user = QStringLiteral("watcher");
    const QString password = QStringLiteral("correct horse 7");
    const QByteArray right = basicAuthorization(user, password);

    for (const char* address : {"127.0.0.1:0", "0.0.0.0:0"}) {
        SCOPED_TRACE(address);
        ServiceOptions options = webOn(QString::fromLatin1(address));
        options.authorization = right;
        options.deferStart = true;
        Service svc({{QStringLiteral("attic"), &a}}, options);
        const QStringList setLogin{QStringLiteral("--config-dir"), svc.configDir(QStringLiteral("attic")),
                                   QStringLiteral("--set-web-login"), user};
        QByteArray err;
        EXPECT_EQ(svc.runOnce(setLogin, "\n", &err), 2) << "no password: " << err.toStdString();
        ASSERT_EQ(svc.runOnce(setLogin, password.toUtf8() + '\n', &err), 0) << err.toStdString();
        QFile ini(svc.iniPath(QStringLiteral("attic")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        EXPECT_TRUE(settings.contains(user.toUtf8())) << settings.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Web password=\\S{20,}"))
                        .match(QString::fromUtf8(settings))
                        .hasMatch())
            << settings.toStdString();
        EXPECT_FALSE(settings.contains("correct")) << settings.toStdString();
        EXPECT_FALSE(settings.contains("horse")) << settings.toStdString();
        EXPECT_TRUE(settings.contains("TelnetPort=" + a.port().toUtf8()))
            << "the line's own settings stay: " << settings.toStdString();

        svc.start();
        ASSERT_NE(svc.webPort(), 0) << svc.log().toStdString();
        struct Case {
            QByteArray path;
            QByteArray authorization;
            int status;
        };
        const Case cases[] = {
            {"/", {}, 401},
            {"/", basicAuthorization(user, QStringLiteral("correct horse 8")), 401},
            {"/", basicAuthorization(QStringLiteral("watchers"), password), 401},
            {"/line/attic/chart/speed.png?w=100&h=80", {}, 401},
            {"/metrics", {}, 401},
            {"/", right, 200},
            {"/line/attic", right, 200},
            {"/metrics", right, 200},
        };
        for (const Case& c : cases) {
            const HttpReply r = httpGet(svc.webPort(), c.path, c.authorization, 10000);
            EXPECT_EQ(r.status, c.status)
                << c.path.toStdString() << " with " << c.authorization.toStdString();
            if (c.status == 401) {
                EXPECT_TRUE(r.header("WWW-Authenticate").startsWith("Basic ")) << r.head.toStdString();
                EXPECT_FALSE(r.body.contains("attic")) << "nothing of the lines: " << r.body.toStdString();
            }
        }
        EXPECT_TRUE(
            httpGet(svc.webPort(), "/metrics", right).body.contains("lumaret_samples_total{line=\"attic\"}"));
    }

    Service open({{QStringLiteral("attic"), &a}}, webOn(QStringLiteral("0.0.0.0:0")));
    ASSERT_TRUE(open.process().state() == QProcess::NotRunning || open.process().waitForFinished(10000))
        << open.log().toStdString();
    EXPECT_EQ(open.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(open.process().exitCode(), 2);
    const QByteArray said = open.log();
    EXPECT_TRUE(said.contains("--set-web-login")) << said.toStdString();
    EXPECT_FALSE(said.contains("Web view at")) << said.toStdString();
    EXPECT_FALSE(said.contains("Metrics at")) << said.toStdString();
}

} // namespace
