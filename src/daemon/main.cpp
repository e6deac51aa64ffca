// SPDX-License-Identifier: GPL-3.0-or-later
// lumaretd: many lines recorded by one service, with their metrics for
// Prometheus. The same engine as a headless lumaret run, and no window.

#include "daemon/Daemon.h"
#include "monitor/MetricsServer.h"
#include "monitor/StopSignals.h"
#include "update/Version.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

using namespace lumaret;

namespace {

int usageError(const QString& text)
{
    std::fprintf(stderr, "lumaretd: %s\n", text.toLocal8Bit().constData());
    return 2;
}

bool positive(const QCommandLineParser& p, const QCommandLineOption& o, int& out)
{
    if (!p.isSet(o)) {
        return true;
    }
    bool ok = false;
    out = p.value(o).toInt(&ok);
    return ok && out > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The snapshots are painted with fonts, on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("lumaretd"));
    QGuiApplication::setApplicationVersion(plainVersionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Records DSL lines, one settings folder each, and serves their "
                       "metrics for Prometheus."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("A line's settings folder (give one per line)."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Log JSON lines instead of text."));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        QStringLiteral("Serve /metrics here, e.g. 127.0.0.1:9829 (off by default)."),
        QStringLiteral("ADDRESS:PORT"));
    QCommandLineOption interval(QStringLiteral("test-interval-seconds"), QString(), QStringLiteral("S"));
    interval.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption silence(QStringLiteral("test-silence-ms"), QString(), QStringLiteral("MS"));
    silence.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({configDir, json, metrics, interval, silence});
    parser.process(app);

    DaemonOptions options;
    options.configDirs = parser.values(configDir);
    options.json = parser.isSet(json);
    if (options.configDirs.isEmpty()) {
        return usageError(QStringLiteral("give each line's settings folder with --config-dir DIR"));
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    }
    if (!positive(parser, interval, options.testIntervalSeconds) ||
        !positive(parser, silence, options.testSilenceMs)) {
        return usageError(QStringLiteral("the test options take a positive number"));
    }
    std::optional<ListenAddress> metricsAt;
    if (parser.isSet(metrics)) {
        QString why;
        metricsAt = parseListenAddress(parser.value(metrics), &why);
        if (!metricsAt) {
            return usageError(why);
        }
    }

    StopSignals stopSignals;
    SystemClock clock;
    Daemon daemon(options, clock);
    MetricsServer server([&daemon](bool openMetrics) { return daemon.metrics(openMetrics); });
    if (metricsAt) {
        QString why;
        if (!server.listen(*metricsAt, &why)) {
            return usageError(why);
        }
        // The port chosen when 0 was asked for: how a caller finds it.
        std::fprintf(stderr, "Metrics at http://%s/metrics\n",
                     QStringLiteral("%1:%2")
                         .arg(metricsAt->address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QLatin1Char('[') + metricsAt->address.toString() + QLatin1Char(']')
                                  : metricsAt->address.toString())
                         .arg(server.port())
                         .toLocal8Bit()
                         .constData());
        std::fflush(stderr);
    }
    QObject::connect(&stopSignals, &StopSignals::received, &daemon, &Daemon::signalReceived);
    QObject::connect(&daemon, &Daemon::finished, &app, [&daemon](int status) {
        // A sample still running on its worker thread cannot be stopped:
        // everything of the close is written, so the process ends here.
        if (daemon.sampleRunning()) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(status);
        }
        QCoreApplication::exit(status);
    });
    if (!daemon.start()) {
        return 1;
    }
    return app.exec();
}
