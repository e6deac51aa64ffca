// SPDX-License-Identifier: GPL-3.0-or-later
// lumaretd: many lines recorded by one service, with their metrics for
// Prometheus. The same engine as a headless lumaret run, and no window.

#include "core/ConsoleLine.h"
#include "daemon/Daemon.h"
#include "monitor/MetricsServer.h"
#include "monitor/StopSignals.h"
#include "monitor/WebSite.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "settings/ProgramDir.h"
#include "update/Version.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace lumaret;

namespace {

// Prints the message with the program's prefix and returns exit status 2, so a caller can write
// `return usageError(...)`; failed writes and a failed start use 1 instead.
int usageError(const QString& text)
{
    std::fprintf(stderr, "lumaretd: %s\n", text.toLocal8Bit().constData());
    return 2;
}

// An option that was not given passes and leaves `out` untouched. One that was given must parse as
// an int above 0: "5" passes, while "0", "-3" or "abc" fail (and still overwrite `out`).
bool positive(const QCommandLineParser& p, const QCommandLineOption& o, int& out)
{
    if (!p.isSet(o)) {
        return true;
    }
    bool ok = false;
    out = p.value(o).toInt(&ok);
    return ok && out > 0;
}

QString shownAddress(const ListenAddress& at, quint16 port)
{
    const QString host = at.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + at.address.toString() + QLatin1Char(']')
                             : at.address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// A password typed at a terminal is not shown; one piped in is read as is.
QString readPassword()
{
    termios saved{};
    // Only a terminal whose attributes could be read gets the prompt and hidden echo; piped input
    // is read silently as is.
    const bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fprintf(stderr, "Password for the web view: ");
        termios quiet = saved;
        // Only ECHO is cleared, so the line is still read whole on Enter. TCSAFLUSH drops anything
        // typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // getline strips the newline. At end of input the line stays empty, which setWebLogin rejects.
    std::getline(std::cin, line);
    if (terminal) {
        // The saved attributes come back even when nothing was read. A newline is printed because
        // the user's Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    return QString::fromStdString(line);
}

// The web view's login goes into the first line's settings: its name and a
// hash of the password read from standard input.
int setWebLogin(const QString& dir, const QString& user)
{
    // The password is read before the name is checked. An empty name or password ends with status
    // 2 and writes nothing.
    const QString password = readPassword();
    if (user.isEmpty() || password.isEmpty()) {
        return usageError(QStringLiteral("the web view's login needs a name and a password"));
    }
    // The file name is appended to `dir` as is, so `dir` is expected to end in a separator.
    const QString file = dir + QStringLiteral("lumaret.ini");
    IniFile ini;
    ini.load(file);
    // All settings are read and written back, with only webUser and webPasswordHash changed.
    AppSettings s = readSettingsFile(ini, dir);
    s.misc.webUser = user;
    s.misc.webPasswordHash = webPasswordHash(password);
    writeSettingsFile(ini, s, Positions::KeepAsRead);
    QString why;
    // A failed save ends with status 1 and the reason; the success message follows only a written
    // file.
    if (!ini.save(file, &why)) {
        printLine(stderr, QStringLiteral("lumaretd: %1 was not written: %2").arg(file, why));
        return 1;
    }
    printLine(stderr, QStringLiteral("The web view's login is now \"%1\" (kept in %2).").arg(user, file));
    return 0;
}

// Like setWebLogin, only the first --config-dir's settings supply the login.
WebLogin webLoginOf(const QString& dir)
{
    const AppSettings s = settingsIn(dir);
    return WebLogin(s.misc.webUser, s.misc.webPasswordHash);
}

} // namespace

int main(int argc, char** argv)
{
    // The snapshots are painted with fonts, on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // offscreen is set only when QT_QPA_PLATFORM is empty or unset, so a platform given in the
        // environment wins.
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
    const QCommandLineOption web(
        QStringLiteral("web"),
        QStringLiteral(
            "Serve a web view of the lines here, e.g. 127.0.0.1:9830, or a port alone for 127.0.0.1 (off by "
            "default); /metrics is served there too. Beyond this computer it needs a login (see "
            "--set-web-login)."),
        QStringLiteral("ADDRESS:PORT"));
    const QCommandLineOption webWithoutLogin(
        QStringLiteral("web-without-login"),
        QStringLiteral("Serve the web view beyond this computer with no login: anyone who can reach it sees "
                       "the lines."));
    const QCommandLineOption setWebLoginOption(
        QStringLiteral("set-web-login"),
        QStringLiteral("Set the web view's login name to NAME and its password to the one read from standard "
                       "input, in the first --config-dir's settings, and end."),
        QStringLiteral("NAME"));
    // The two test options are accepted but left out of --help.
    QCommandLineOption interval(QStringLiteral("test-interval-seconds"), QString(), QStringLiteral("S"));
    interval.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption silence(QStringLiteral("test-silence-ms"), QString(), QStringLiteral("MS"));
    silence.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({configDir, json, metrics, web, webWithoutLogin, setWebLoginOption, interval, silence});
    // process() handles --help, --version and unknown options itself, ending the program there.
    parser.process(app);

    DaemonOptions options;
    options.configDirs = parser.values(configDir);
    options.json = parser.isSet(json);
    // At least one --config-dir is needed. This is checked before --set-web-login, which uses the
    // first one.
    if (options.configDirs.isEmpty()) {
        return usageError(QStringLiteral("give each line's settings folder with --config-dir DIR"));
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    }
    // Both test options are checked, and either one being invalid ends with status 2.
    if (!positive(parser, interval, options.testIntervalSeconds) ||
        !positive(parser, silence, options.testSilenceMs)) {
        return usageError(QStringLiteral("the test options take a positive number"));
    }
    // Setting the login ends the program here, before any daemon or server exists; --metrics and
    // --web are then ignored.
    if (parser.isSet(setWebLoginOption)) {
        return setWebLogin(programDir(options.configDirs.first()), parser.value(setWebLoginOption));
    }
    std::optional<ListenAddress> metricsAt;
    std::optional<ListenAddress> webAt;
    // Each pair ties an option to the optional it fills, so both are parsed by one path.
    for (const auto& [option, at] : {std::pair{&metrics, &metricsAt}, std::pair{&web, &webAt}}) {
        if (parser.isSet(*option)) {
            QString why;
            QString value = parser.value(*option);
            // A port alone stays on this computer.
            if (option == &web && !value.isEmpty() && value.toUInt() > 0 &&
                !value.contains(QLatin1Char(':'))) {
                value.prepend(QStringLiteral("127.0.0.1:"));
            }
            *at = parseListenAddress(value, &why);
            // An empty result means the address was rejected, and `why` holds the reason for the
            // status-2 exit.
            if (!*at) {
                return usageError(why);
            }
        }
    }

    StopSignals stopSignals;
    SystemClock clock;
    Daemon daemon(options, clock);
    // Both servers share this source. It captures the daemon by reference, which holds because the
    // daemon lives until main returns.
    const auto source = [&daemon](bool openMetrics) { return daemon.metrics(openMetrics); };
    WebSite site([&daemon] { return daemon.webLines(); }, webLoginOf(programDir(options.configDirs.first())),
                 clock);
    // A loopback web view skips both the login check and the warning. Any other address needs a
    // login or an explicit --web-without-login.
    if (webAt && !webAt->address.isLoopback()) {
        if (!site.loginRequired() && !parser.isSet(webWithoutLogin)) {
            return usageError(QStringLiteral("the web view on %1 would be open to the network with no login: "
                                             "set one with --set-web-login "
                                             "NAME, or say --web-without-login")
                                  .arg(parser.value(web)));
        }
        // The warning appears whether or not a login is set; only its ending differs.
        printLine(stderr, QStringLiteral("Warning: the web view at %1 is reachable beyond this computer%2.")
                              .arg(parser.value(web), site.loginRequired()
                                                          ? QStringLiteral(" (with a login, over plain HTTP)")
                                                          : QStringLiteral(", with no login")));
    }
    // One server when both are asked at one address.
    const bool shared =
        webAt && metricsAt && webAt->address == metricsAt->address && webAt->port == metricsAt->port;
    // When shared, only webServer listens and it serves /metrics as well; `server` is built but
    // never listens.
    MetricsServer server(source);
    MetricsServer webServer(source);
    if (metricsAt && !shared) {
        QString why;
        // A failed listen ends with status 2 before the event loop starts.
        if (!server.listen(*metricsAt, &why)) {
            return usageError(why);
        }
        // The port chosen when 0 was asked for: how a caller finds it.
        printLine(
            stderr,
            QStringLiteral("Metrics at http://%1/metrics").arg(shownAddress(*metricsAt, server.port())));
    }
    if (webAt) {
        // The site is attached before listening, so the web view is served from the first request.
        webServer.serveWeb(&site);
        QString why;
        if (!webServer.listen(*webAt, &why)) {
            return usageError(why);
        }
        // port() gives the port actually bound, so asking for port 0 still prints a usable
        // address.
        const QString at = shownAddress(*webAt, webServer.port());
        if (shared) {
            // The metrics line is printed here because the metrics server never listened.
            printLine(stderr, QStringLiteral("Metrics at http://%1/metrics").arg(at));
        }
        printLine(stderr, QStringLiteral("Web view at http://%1/").arg(at));
    }
    // Stop signals go to the daemon, which ends by emitting finished with an exit status.
    QObject::connect(&stopSignals, &StopSignals::received, &daemon, &Daemon::signalReceived);
    QObject::connect(&daemon, &Daemon::finished, &app, [&daemon](int status) {
        // A sample still running on its worker thread cannot be stopped:
        // everything of the close is written, so the process ends here.
        if (daemon.sampleRunning()) {
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(status);
        }
        // Without a running sample, leaving the event loop makes app.exec() return this status.
        QCoreApplication::exit(status);
    });
    // A failed start ends with status 1, without entering the event loop.
    if (!daemon.start()) {
        return 1;
    }
    return app.exec();
}
