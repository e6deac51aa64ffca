// SPDX-License-Identifier: GPL-3.0-or-later
// routersim: a simulated DSL modem-router on 127.0.0.1 for lumaret's demo
// mode, its tests and its benchmarks; with --stdio, the command an SSH server
// runs for the router's shell.

#include "RouterServer.h"
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Read and write ends of the pipe from the signal handler to the event loop; both stay -1 until
// pipe() succeeds.
int signalPipe[2] = {-1, -1};

// Writes one byte to the pipe and ignores the result. The notifier reacts only to the pipe
// becoming readable, so the byte's value does not matter.
void onSignal(int)
{
    const char c = 1;
    // Nothing but write() is safe here; the event loop does the rest.
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

void installSignalHandlers(QCoreApplication& app, bool stdio)
{
    // If the pipe cannot be made, the function returns before installing anything, SIGPIPE
    // handling included, and the signals keep their default action.
    if (::pipe(signalPipe) != 0) {
        return;
    }
    // The notifier is parented to the application, so it lives until the app is destroyed. The
    // first readable byte makes the event loop quit.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    // Zero-initialising leaves sa_flags at 0, so SA_RESTART is not set. The mask is emptied, so no
    // other signals are blocked while the handler runs.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // In listening mode SIGHUP keeps its default action; only a --stdio session treats it like
    // SIGTERM and SIGINT.
    if (stdio) {
        // The terminal of an SSH session hangs up when the client goes; the
        // session ends as it would at the end of its input.
        ::sigaction(SIGHUP, &sa, nullptr);
    }
    // A client hanging up mid-write must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace lumaret::sim;
    // The application must exist before parser.process(), which reads the arguments from it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("routersim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated DSL modem-router: a telnet server on 127.0.0.1 that logs in like a "
                       "Broadcom, Thomson, multi-step, TrendChip or OpenWrt/Lantiq router and answers "
                       "that family's DSL commands (xdslctl, xdsl, wan adsl, ubus call dsl, dsl_control) "
                       "from one line model."));
    parser.addHelpOption();
    const QCommandLineOption stdioOpt(
        QStringLiteral("stdio"),
        QStringLiteral("Serve one session on stdin and stdout instead of listening, already logged in "
                       "(for an SSH server's ForceCommand); it ends at the end of input or at exit."));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port; 0 picks a free one."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption styleOpt(
        QStringLiteral("style"),
        QStringLiteral("Login style and command set: broadcom, thomson, special, "
                       "trendchip (prompt \"TC> \", wan adsl ...) or lantiq "
                       "(prompt \"root@OpenWrt:~# \", ubus call dsl metrics|"
                       "statistics, /etc/init.d/dsl_control status)."),
        QStringLiteral("style"), QStringLiteral("broadcom"));
    const QCommandLineOption secondOpt(
        QStringLiteral("second-stage"),
        QStringLiteral("Broadcom: log in to a \"> \" CLI where `sh` enters the shell."));
    const QCommandLineOption lineOpt(QStringLiteral("line"),
                                     QStringLiteral("Line model: adsl, adsl2plus or vdsl2."),
                                     QStringLiteral("line"), QStringLiteral("vdsl2"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Login name."),
                                     QStringLiteral("name"), QStringLiteral("admin"));
    const QCommandLineOption passOpt(QStringLiteral("password"), QStringLiteral("Password."),
                                     QStringLiteral("password"), QStringLiteral("admin"));
    const QCommandLineOption prefixOpt(QStringLiteral("prefix"),
                                       QStringLiteral("CLI prefix the router accepts."),
                                       QStringLiteral("prefix"), QStringLiteral("xdslctl"));
    const QCommandLineOption replayOpt(
        QStringLiteral("replay"),
        QStringLiteral("Answer from captured replies in DIR (stats.txt, bits.txt, snr.txt, "
                       "qln.txt, hlog.txt, pbparams.txt, vendor.txt, uptime.txt; trendchip-status.txt, "
                       "trendchip-opmode.txt, trendchip-chandata.txt, trendchip-perfdata.txt, "
                       "trendchip-linedata-near.txt, trendchip-linedata-far.txt; lantiq-metrics.json, "
                       "lantiq-statistics.json, lantiq-dslcontrol.txt)."),
        QStringLiteral("dir"));
    const QCommandLineOption faultOpt(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave: no-showtime (TrendChip and Lantiq: every reply says the line is "
                       "down), short-stats, slow, stall, flood, drop, "
                       "refuse, garbage, hangup (close after a wrong password), "
                       "drop-login (close when a password arrives), prompt-in-stats (a "
                       "line like the prompt in the stats reply, its line end 50 ms late), "
                       "prompt-in-bits (the same halfway down the bit-loading dump) "
                       "or fail:WORD (close when a command holds WORD). The stats reply is "
                       "wan adsl perfdata for TrendChip, ubus call dsl metrics and dsl_control "
                       "status for Lantiq; the bit loading is wan adsl linedata far and ubus call "
                       "dsl statistics."),
        QStringLiteral("name"));
    const QCommandLineOption logOpt(QStringLiteral("log"),
                                    QStringLiteral("Append every command received to FILE."),
                                    QStringLiteral("file"));
    const QCommandLineOption crlfOpt(QStringLiteral("crlf"),
                                     QStringLiteral("End lines with CR LF in every style."));
    const QCommandLineOption retrainOpt(
        QStringLiteral("retrain-seconds"),
        QStringLiteral("How long a configure command keeps the line down (default 5)."),
        QStringLiteral("seconds"), QStringLiteral("5"));
    const QCommandLineOption delayOpt(
        QStringLiteral("delay-ms"),
        QStringLiteral("Wait this long before answering each line at the command prompt, replay "
                       "included (default 0)."),
        QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption delayTableOpt(
        QStringLiteral("delay-table"),
        QStringLiteral("Per-command waits that replace --delay-ms, e.g. "
                       "\"stats=80,bits=250,snr=250,qln=250,hlog=250\" (names: stats, bits, snr, qln, "
                       "hlog, pbparams, vendor, uptime, configure, and the --replay file names without "
                       "their ending: trendchip-perfdata, lantiq-statistics, ...)."),
        QStringLiteral("table"));
    const QCommandLineOption promptOpt(
        QStringLiteral("prompt"),
        QStringLiteral("Shell prompt instead of the style's own; an empty TEXT shows no prompt."),
        QStringLiteral("text"));
    const QCommandLineOption cliPromptOpt(QStringLiteral("cli-prompt"),
                                          QStringLiteral("Prompt of the CLI before the second stage "
                                                         "(default \" > \")."),
                                          QStringLiteral("text"), QStringLiteral(" > "));
    const QCommandLineOption ansiOpt(
        QStringLiteral("ansi-prompt"),
        QStringLiteral("Colour the prompts with ANSI escapes, and redraw the prompt (CR, prompt, erase "
                       "display) when a line arrives, before echoing it."));
    const QCommandLineOption stillOpt(
        QStringLiteral("still-line"),
        QStringLiteral("Keep the line at its first moment: every reply stays the same, so runs can be "
                       "compared (a retrain after a configure command never ends)."));
    const QCommandLineOption noEchoOpt(QStringLiteral("no-echo"),
                                       QStringLiteral("Do not echo the lines typed at the login and "
                                                      "command prompts."));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed of the line model's randomness."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({stdioOpt,      portOpt,   styleOpt,     secondOpt, lineOpt,   userOpt,    passOpt,
                       prefixOpt,     replayOpt, faultOpt,     logOpt,    crlfOpt,   retrainOpt, delayOpt,
                       delayTableOpt, promptOpt, cliPromptOpt, ansiOpt,   noEchoOpt, stillOpt,   seedOpt});
    // process() handles --help itself and exits on unknown options or a missing option value, so
    // nothing below runs in those cases.
    parser.process(app);

    // Every validation error goes to stderr and ends the program with exit code 2. Using stderr
    // keeps stdout clean for a --stdio session.
    const auto fail = [](const QString& message) {
        std::fprintf(stderr, "routersim: %s\n", qPrintable(message));
        return 2;
    };
    SimOptions options;
    bool ok = false;
    const uint port = parser.value(portOpt).toUInt(&ok);
    // The range is checked before narrowing to quint16. Otherwise 70000 would wrap to 4464 and a
    // wrong port would be used without any error. 0 passes and asks the system for a free port.
    if (!ok || port > 65535) {
        return fail(QStringLiteral("bad --port"));
    }
    options.port = static_cast<quint16>(port);
    const auto style = parseStyle(parser.value(styleOpt));
    const auto line = parseLine(parser.value(lineOpt));
    // Both parses are checked together and share one error message.
    if (!style || !line) {
        return fail(QStringLiteral("bad --style or --line"));
    }
    options.style = *style;
    options.line = *line;
    options.secondStage = parser.isSet(secondOpt);
    options.crlf = parser.isSet(crlfOpt);
    options.user = parser.value(userOpt);
    options.password = parser.value(passOpt);
    options.prefix = parser.value(prefixOpt);
    options.replayDir = parser.value(replayOpt);
    options.logFile = parser.value(logOpt);
    // The fault is parsed only when --fault is given, so the SimOptions default stays otherwise.
    // For "fail:WORD", parseFault may store the word in options.failWord.
    if (parser.isSet(faultOpt)) {
        const auto fault = parseFault(parser.value(faultOpt), &options.failWord);
        if (!fault) {
            return fail(QStringLiteral("unknown --fault %1").arg(parser.value(faultOpt)));
        }
        options.fault = *fault;
    }
    const double retrain = parser.value(retrainOpt).toDouble(&ok);
    // Writing !(retrain >= 0.0) also rejects NaN, because every comparison with NaN is false. The
    // accepted range is 0 to 3600 seconds.
    if (!ok || !(retrain >= 0.0) || retrain > 3600.0) {
        return fail(QStringLiteral("bad --retrain-seconds"));
    }
    options.retrainSeconds = retrain;
    options.delayMs = parser.value(delayOpt).toInt(&ok);
    // Delays run from 0 up to 600000 ms, which is ten minutes.
    if (!ok || options.delayMs < 0 || options.delayMs > 600000) {
        return fail(QStringLiteral("bad --delay-ms"));
    }
    // When given, the table is kept alongside delayMs; the help text says its entries replace
    // --delay-ms for the commands they name.
    if (parser.isSet(delayTableOpt)) {
        const auto table = parseDelayTable(parser.value(delayTableOpt));
        if (!table) {
            return fail(QStringLiteral("bad --delay-table"));
        }
        options.commandDelayMs = *table;
    }
    // isSet() separates "not given", which keeps the style's own prompt, from an explicit empty
    // text, which is stored and shows no prompt.
    if (parser.isSet(promptOpt)) {
        options.shellPrompt = parser.value(promptOpt);
    }
    // Always assigned: without the option this is the default " > ".
    options.cliPrompt = parser.value(cliPromptOpt);
    options.ansiPrompt = parser.isSet(ansiOpt);
    options.echo = !parser.isSet(noEchoOpt);
    options.stillLine = parser.isSet(stillOpt);
    // The seed must parse as an unsigned integer; without the option it is 1.
    options.seed = parser.value(seedOpt).toUInt(&ok);
    if (!ok) {
        return fail(QStringLiteral("bad --seed"));
    }
    // The prefix must be non-blank and contain no space. For example, "xdsl ctl" is rejected, as
    // is a prefix made only of whitespace.
    if (options.prefix.trimmed().isEmpty() || options.prefix.contains(QLatin1Char(' '))) {
        return fail(QStringLiteral("bad --prefix"));
    }

    // The server is built only after every option has passed validation.
    RouterServer server(options);
    QString error;
    // The connection is made before startStdio(), so a session that finishes at once still quits
    // the app. Being queued, the quit runs from the event loop once exec() starts.
    if (parser.isSet(stdioOpt)) {
        // stdout carries the session: nothing else may be printed there.
        QObject::connect(&server, &RouterServer::stdioFinished, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (!server.startStdio(&error)) {
            return fail(error);
        }
        // Signal handlers are installed only after a successful start, so the early failure
        // returns never create the pipe.
        installSignalHandlers(app, true);
        return app.exec();
    }
    if (!server.start(&error)) {
        return fail(error);
    }
    installSignalHandlers(app, false);
    // This is printed after start(), so it shows the port actually bound even with --port 0. The
    // explicit flush makes the line visible at once when stdout is a pipe, which C buffers fully.
    std::printf("routersim listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    return app.exec();
}
