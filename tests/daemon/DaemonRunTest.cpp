// SPDX-License-Identifier: GPL-3.0-or-later
// lumaretd as a service runs it: two lines against two simulated routers,
// scraped over HTTP, tried by clients that misbehave, and stopped by a
// signal.

#include "monitor/HeadlessRun.h"
#include "support/Lumaretd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// The second simulator gets a "--line adsl2plus" argument, so the two lines do not report the same
// kind of line.
TEST(Daemon, TwoLinesServeTheirFiguresInAFormatPromtoolAccepts)
{
    RouterSim a({});
    RouterSim b({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(a.ok() && b.ok());
    Service svc({{QStringLiteral("home"), &a}, {QStringLiteral("cabin"), &b}});
    ASSERT_NE(svc.port(), 0) << svc.log().toStdString();
    // The result is a whole HTTP reply, headers first; the promtool step below cuts it at the
    // first blank line.
    const QByteArray m = svc.waitForSamples({QStringLiteral("home"), QStringLiteral("cabin")}, 2);
    for (const char* line : {"home", "cabin"}) {
        const QByteArray l = QByteArray("line=\"") + line + '"';
        // Each series is looked up by its full label set, line="home" or line="cabin", so a figure
        // filed under the wrong line fails here.
        EXPECT_EQ(seriesValue(m, "dsl_up{" + l + "}"), 1.0) << line;
        EXPECT_GT(seriesValue(m, "dsl_signal_to_noise_margin_db{" + l + ",direction=\"down\"}"), 0.0) << line;
        EXPECT_GT(seriesValue(m, "dsl_datarate{" + l + ",direction=\"down\"}"), 1000.0) << line;
        EXPECT_GE(seriesValue(m, "dsl_errors_total{" + l + ",err=\"crc\",loc=\"near\"}"), 0.0) << line;
    }
    // The router address and the login the service uses must not end up in any label of the
    // exposition.
    EXPECT_FALSE(m.contains("127.0.0.1")) << "no router address in any label";
    EXPECT_FALSE(m.contains("admin")) << "no login in any label";

    // The label checks above have already run when a machine without promtool skips the format
    // check.
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty()) {
        GTEST_SKIP() << "promtool is not installed";
    }
    QProcess check;
    check.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(check.waitForStarted(5000));
    // Only the body after "\r\n\r\n" goes to promtool. Closing the write channel ends its input;
    // without it, promtool would keep waiting for more.
    check.write(m.mid(m.indexOf("\r\n\r\n") + 4));
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// Clients that post, climb out of the path, send a huge header or trickle
// their request get no metrics, and the lines keep their interval meanwhile.
TEST(Daemon, BadClientsAreRefusedWhileSamplesKeepTheirInterval)
{
    RouterSim a({});
    ASSERT_TRUE(a.ok());
    Service svc({{QStringLiteral("home"), &a}});
    ASSERT_NE(svc.port(), 0) << svc.log().toStdString();
    // The sample count before the bad clients is the baseline for the rate check at the end.
    const double before =
        seriesValue(svc.waitForSamples({QStringLiteral("home")}, 1), "lumaret_samples_total{line=\"home\"}");
    ASSERT_GE(before, 1.0);

    // exchange sends these raw bytes and returns the reply: a POST must be refused with 405, and a
    // path that climbs with ".." must get 404 instead of a file.
    EXPECT_TRUE(exchange(svc.port(), "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nab")
                    .startsWith("HTTP/1.1 405"));
    EXPECT_TRUE(exchange(svc.port(), "GET /metrics/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n")
                    .startsWith("HTTP/1.1 404"));
    // A header of 1 MiB; the test only requires that it gets no 200, whatever else the reply is.
    const QByteArray huge =
        "GET /metrics HTTP/1.1\r\nHost: x\r\nX-Pad: " + QByteArray(1 << 20, 'a') + "\r\n\r\n";
    EXPECT_FALSE(exchange(svc.port(), huge).startsWith("HTTP/1.1 200"));

    // One byte every 300 ms: dropped once the request has taken too long.
    QElapsedTimer t;
    // The timer starts before the trickle, so the elapsed time covers the slow client and the
    // scrape after it.
    t.start();
    const Trickled slow = trickle(svc.port(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(slow.dropped) << "still open after " << t.elapsed() << " ms";
    EXPECT_FALSE(slow.reply.startsWith("HTTP/1.1 200"));

    const QByteArray after = metricsOf(svc.port());
    // Example: if the trickle and the scrape take 10 s, the line must add at least 6 samples, 0.6
    // per second.
    const double seconds = static_cast<double>(t.elapsed()) / 1000.0;
    // A sample a second, give or take the slack of a busy machine.
    EXPECT_GE(seriesValue(after, "lumaret_samples_total{line=\"home\"}") - before, seconds * 0.6)
        << "over " << seconds << " s";
}

TEST(Daemon, ALineWhoseRouterRefusesItsLoginDoesNotHoldUpTheOther)
{
    RouterSim good({});
    RouterSim refusing({});
    ASSERT_TRUE(good.ok() && refusing.ok());
    ServiceOptions options;
    // wrongPassword names a line, by the name given to Service, whose settings get a wrong
    // password.
    options.wrongPassword = {QStringLiteral("locked")};
    Service svc({{QStringLiteral("good"), &good}, {QStringLiteral("locked"), &refusing}}, options);
    ASSERT_NE(svc.port(), 0) << svc.log().toStdString();
    QElapsedTimer t;
    t.start();
    const QByteArray m = svc.waitForSamples({QStringLiteral("good")}, 5);
    EXPECT_GE(seriesValue(m, "lumaret_samples_total{line=\"good\"}"), 5.0);
    // At one sample a second, five take about 5 s; 12 s catches a good line slowed down by the
    // refused one.
    EXPECT_LT(t.elapsed(), 12000) << "five one-second samples took too long";
    EXPECT_EQ(seriesValue(m, "lumaret_samples_total{line=\"locked\"}"), 0.0);
    // The refused line takes no sample but still exposes a failure series with a code label.
    EXPECT_TRUE(m.contains("lumaret_sample_failures_total{line=\"locked\",code=")) << m.toStdString();
    EXPECT_TRUE(svc.log().contains("locked: ")) << "its events carry its name";
}

// SIGHUP puts each line's settings file in force again, the recordings
// going on: a line whose password was changed fails from then on, the other
// keeps its samples.
TEST(Daemon, HangupReadsEachLinesSettingsAgainWhileRecordingGoesOn)
{
    RouterSim a({});
    RouterSim b({});
    ASSERT_TRUE(a.ok() && b.ok());
    Service svc({{QStringLiteral("steady"), &a}, {QStringLiteral("changed"), &b}});
    ASSERT_NE(svc.port(), 0) << svc.log().toStdString();
    const QByteArray before = svc.waitForSamples({QStringLiteral("steady"), QStringLiteral("changed")}, 2);
    QFile ini(svc.iniPath(QStringLiteral("changed")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    // The new password goes only into the "changed" line's file, which is closed before the signal
    // so the reread sees it.
    text.replace("Telnetpassword=admin", "Telnetpassword=changed");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    ::kill(static_cast<pid_t>(svc.process().processId()), SIGHUP);

    // The target is steady's count before the hangup plus four, so at least four samples have come
    // after the signal.
    const QByteArray after = svc.waitForSamples(
        {QStringLiteral("steady")},
        static_cast<int>(seriesValue(before, "lumaret_samples_total{line=\"steady\"}")) + 4);
    // Without a handler, SIGHUP would end the process; a running process shows the signal was
    // taken up.
    EXPECT_EQ(svc.process().state(), QProcess::Running)
        << "exit " << svc.process().exitCode() << ": " << svc.log().toStdString();
    EXPECT_TRUE(after.contains("lumaret_sample_failures_total{line=\"changed\",code="))
        << after.toStdString();
    // Recording goes on for the steady line, and no stop appears in the log, so the reread does
    // not restart recordings.
    EXPECT_EQ(seriesValue(after, "lumaret_recording{line=\"steady\"}"), 1.0);
    EXPECT_FALSE(svc.log().contains("Recording stopped"));
}

TEST(Daemon, AStopSignalEndsEveryRecordingAndExitsZero)
{
    RouterSim a({});
    RouterSim b({});
    ASSERT_TRUE(a.ok() && b.ok());
    Service svc({{QStringLiteral("one"), &a}, {QStringLiteral("two"), &b}});
    ASSERT_NE(svc.port(), 0) << svc.log().toStdString();
    svc.waitForSamples({QStringLiteral("one"), QStringLiteral("two")}, 1);
    QElapsedTimer t;
    t.start();
    ::kill(static_cast<pid_t>(svc.process().processId()), SIGTERM);
    // The 5 s wait is an assert, so a hanging service fails the test instead of blocking it; the
    // stop must still come within 2 s.
    ASSERT_TRUE(svc.process().waitForFinished(5000));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(svc.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(svc.process().exitCode(), 0);
    const QByteArray log = svc.log();
    // Each line's stop is logged after its own name prefix.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("one: .*Recording stopped"))
                    .match(QString::fromUtf8(log))
                    .hasMatch())
        << log.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("two: .*Recording stopped"))
                    .match(QString::fromUtf8(log))
                    .hasMatch());
}

} // namespace

namespace {

// One line's own run (the window's or a headless one) serves its metrics
// where its settings say, named after its folder; an address it cannot use
// is said in its event log and sampling goes on.
TEST(SingleLineEndpoint, ServesTheLinesMetricsOrSaysWhyNot)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    struct Case {
        const char* address;
        bool served;
    };
    // Port 0 lets the system pick a free port, so metricsPort is nonzero; 99999 lies outside the
    // 16-bit port range, so nothing is served and the event log names the address.
    for (const Case c : {Case{"127.0.0.1:0", true}, Case{"localhost:99999", false}}) {
        QTemporaryDir home;
        // The folder name "attic" becomes the line label that the scrape checks.
        const QString dir = home.path() + QStringLiteral("/attic/");
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("lumaret.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The settings point the login at the simulator's port, and "Check updates=0" keeps the
        // run off any update server.
        ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                 "TelnetPort=%1\n[stats]\nCommandindex=6\n[misc]\nCheck updates=0\n"
                                 "Metrics address=%2\n")
                      .arg(sim.port(), QString::fromLatin1(c.address))
                      .toUtf8());
        ini.close();
        SystemClock clock;
        HeadlessConfig config;
        config.monitor.programDir = dir;
        config.monitor.timings.silenceMs = 150;
        config.maxSamples = 1;
        config.testIntervalSeconds = 1;
        config.printStats = false;
        HeadlessRun run(config, clock);
        QStringList log;
        // The log is connected before start so that the first lines are caught, among them the one
        // about the address.
        QObject::connect(&run.monitor().eventLog(), &EventLog::lineAdded,
                         [&log](const QString& l) { log << l; });
        run.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.monitor().samplesTaken() >= 1; }, 10000)) << c.address;
        const quint16 port = run.monitor().metricsPort();
        EXPECT_EQ(port != 0, c.served) << c.address;
        if (c.served) {
            // The scrape is answered by this thread's event loop: ask from
            // another one.
            QByteArray m;
            // qWaitFor runs this thread's event loop while the scraper thread blocks in metricsOf;
            // m is read only once the thread has finished.
            std::unique_ptr<QThread> scraper(QThread::create([&m, port] { m = metricsOf(port); }));
            scraper->start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return scraper->isFinished(); }, 10000));
            EXPECT_EQ(seriesValue(m, "dsl_up{line=\"attic\"}"), 1.0) << m.toStdString();
        } else {
            EXPECT_TRUE(
                log.join(QLatin1Char('\n')).contains(QStringLiteral("\"localhost:99999\" is not an address")))
                << log.join(QLatin1Char('\n')).toStdString();
        }
        // Each case closes its run inside the loop body, before its temporary folder is removed at
        // the end of the iteration.
        run.close();
    }
}

} // namespace

namespace {

// A service has no window: the widget library is not among what lumaretd
// asks the loader for (its dynamic section names each library it needs).
TEST(Daemon, NeedsNoWidgetLibrary)
{
    // The program's bytes are searched for library names; finding the HTTP server library shows
    // those names can be seen in the file at all.
    QFile program(QStringLiteral(LUMARET_DAEMON_PATH));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    EXPECT_TRUE(bytes.contains("libQt6HttpServer.so")) << "the check would not see a library name";
    EXPECT_FALSE(bytes.contains("libQt6Widgets.so"));
}

} // namespace
