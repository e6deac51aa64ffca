// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "update/Version.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <utility>

namespace lumaret {

namespace {

// The options Qt's own application object takes (it accepts one dash or two,
// and "-name=value" for those with a value). They reach the toolkit from argv
// itself, so here they are only passed over.
bool isToolkitOption(const QString& word, bool* takesValue)
{
    // A word naming one of these without "=" takes the next argument as its value, so both words
    // are skipped.
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("session"), QStringLiteral("display"), QStringLiteral("name"),
        QStringLiteral("title"), QStringLiteral("geometry"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("icon"),
        QStringLiteral("qmljsdebugger")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync"), QStringLiteral("testability")};
    // A word with no leading dash is never a toolkit option, so positional words such as
    // "minimised" always reach the parser.
    if (!word.startsWith(QLatin1Char('-'))) {
        return false;
    }
    // One or two dashes are stripped, so "-style" and "--style" both give "style".
    QString name = word.mid(word.startsWith(QStringLiteral("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        *takesValue = false;
        // "-style=fusion" carries its value in the same word, so nothing after it is skipped; only
        // value-taking names are matched here, so a flag written with "=", such as "-reverse=1",
        // is not recognised and stays for the parser.
        return withValue.contains(name.left(eq));
    }
    *takesValue = withValue.contains(name);
    // For example "-reverse" is skipped alone (takesValue false), while "-style fusion" skips both
    // words (takesValue true).
    return *takesValue || flags.contains(name);
}

QStringList withoutToolkitOptions(const QStringList& arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        bool takesValue = false;
        // Index 0 is the program's own path and is always kept. When a value-taking option is the
        // last word, the step moves past the end and the loop simply stops.
        if (i > 0 && isToolkitOption(arguments.at(i), &takesValue)) {
            // This step plus the loop's own increment moves past both the option and its value.
            i += takesValue ? 1 : 0;
            continue;
        }
        kept << arguments.at(i);
    }
    return kept;
}

} // namespace

QString packageVersionLine()
{
    // The version macro is joined to the literal at compile time; the trailing newline lets the
    // caller print the message as it is.
    return QStringLiteral("lumaret " LUMARET_VERSION "\n");
}

CommandLine parseCommandLine(const QStringList& givenArguments)
{
    CommandLine cl;
    // The toolkit options are removed first; otherwise the parser would report them as unknown
    // options and the run would end with a usage error.
    const QStringList arguments = withoutToolkitOptions(givenArguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("lumaret: a monitor for DSL lines"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Directory of lumaret.ini, errors.dat and routers.dat."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("No window; start recording at once and print events and "
                                                     "each sample's statistics."));
    const QCommandLineOption samples(QStringLiteral("samples"),
                                     QStringLiteral("With --headless: end after N samples."), QStringLiteral("N"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against a built-in simulated router."));
    const QCommandLineOption resume(
        QStringLiteral("resume"), QStringLiteral("With --headless: continue the last recording if it did not "
                                                 "end with Stop."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("With --headless: print each sample and event as one JSON "
                                                 "object per line."));
    const QCommandLineOption jsonTones(QStringLiteral("json-tones"),
                                       QStringLiteral("Like --json, with the per-tone arrays."));
    const QCommandLineOption exportCsv(QStringLiteral("export"),
                                       QStringLiteral("Write the time series of a recording as CSV to FILE "
                                                      "and exit."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption recording(QStringLiteral("recording"),
                                       QStringLiteral("With --export or --report: the recording to write "
                                                      "(default: the latest)."),
                                       QStringLiteral("ID"));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Write a line report of a recording (header, summary, charts, "
                       "tone pictures, events) as a PDF to FILE and exit."),
        QStringLiteral("FILE.pdf"));
    const QCommandLineOption reportDir(
        QStringLiteral("report-dir"),
        QStringLiteral("Write the line report as files (summary.txt, events.txt, "
                       "samples.csv, the charts as PNG) into DIR and exit; a file "
                       "already there is never replaced."),
        QStringLiteral("DIR"));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("With --report or --report-dir: where the span begins, in ISO 8601 "
                       "(2026-03-01T12:00, with an offset or in local time; default: "
                       "the recording's start, at most 30 days before the end)."),
        QStringLiteral("ISO"));
    const QCommandLineOption to(
        QStringLiteral("to"),
        QStringLiteral("With --report or --report-dir: where the span ends (default: the "
                       "recording's last sample). A span under an hour is widened to the "
                       "hour ending at its end."),
        QStringLiteral("ISO"));
    const QCommandLineOption listRecordings(
        QStringLiteral("list-recordings"),
        QStringLiteral("Print id, start, end and samples of each recording "
                       "and exit."));
    const QCommandLineOption store(
        QStringLiteral("store"),
        QStringLiteral("With --export, --report or --list-recordings: read this store "
                       "file (a set-aside one, say) in place of recordings.db."),
        QStringLiteral("FILE"));
    const QCommandLineOption acceptHostKey(
        QStringLiteral("accept-host-key"),
        QStringLiteral("With --headless: accept this SSH host key (its SHA256 fingerprint, as the router shows it) "
                       "for a router not known yet."),
        QStringLiteral("SHA256:..."));
    // The test options have no description and are hidden from the help text, but they are parsed
    // and checked like the others.
    QCommandLineOption silence(QStringLiteral("test-silence-ms"), QString(), QStringLiteral("MS"));
    silence.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption interval(QStringLiteral("test-interval-seconds"), QString(), QStringLiteral("S"));
    interval.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption snapshot(QStringLiteral("test-snapshot"), QString(), QStringLiteral("FILE"));
    snapshot.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption quitWhenShown(QStringLiteral("test-quit-when-shown"));
    quitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
    // An option is recognised only once it is added here; a new QCommandLineOption that is left
    // out of these lists makes the parser refuse it as unknown.
    parser.addOptions({help, version, configDir, headless, samples, demo, silence, interval, snapshot, quitWhenShown});
    parser.addOptions({resume, json, jsonTones, exportCsv, recording, listRecordings, store, acceptHostKey});
    parser.addOptions({report, reportDir, from, to});
    parser.addPositionalArgument(QStringLiteral("words"),
                                 QStringLiteral("\"minimised\" (or \"minimized\") starts minimised; "
                                                "\"startrecording\" starts recording three seconds after start."),
                                 QStringLiteral("[minimised] [startrecording]"));

    // Without an application object the parser's usage line has no program
    // name; the one that started us is the name the user typed.
    auto helpText = [&] {
        // The parser builds the usage line from the application's name, which does not exist yet.
        // The line is rebuilt from "[options]" onward with the file name of the first argument:
        // started as /usr/bin/lumaret, it reads "Usage: lumaret [options] ...".
        QString text = parser.helpText();
        const QString program =
            arguments.isEmpty() ? QStringLiteral("lumaret") : QFileInfo(arguments.constFirst()).fileName();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        const QString usage = QStringLiteral("Usage: ");
        // If the text does not start with "Usage: " or has no line break, it is returned
        // unchanged.
        if (text.startsWith(usage) && lineEnd > 0) {
            QString rest = text.mid(usage.size(), lineEnd - usage.size()).trimmed();
            const qsizetype options = rest.indexOf(QStringLiteral("[options]"));
            // If "[options]" is not found, the whole rest of the line is kept after the program
            // name.
            rest = options >= 0 ? rest.mid(options) : rest;
            text = usage + program + QLatin1Char(' ') + rest + text.mid(lineEnd);
        }
        return text;
    };
    auto usage = [&](const QString& error) {
        cl.outcome = CommandLine::Outcome::ExitUsage;
        // The error comes first and the full help follows it, so the user sees both the problem
        // and the options.
        cl.message = error + QLatin1Char('\n') + helpText();
        return cl;
    };
    // An unknown option or a missing value (such as "--samples" with nothing after it) fails here,
    // before any other check.
    if (!parser.parse(arguments)) {
        return usage(parser.errorText());
    }
    // Help and version are answered before any value is checked, so "--help --samples 0" still
    // shows the help.
    if (parser.isSet(help)) {
        cl.outcome = CommandLine::Outcome::ExitOk;
        cl.message = helpText();
        return cl;
    }
    if (parser.isSet(version)) {
        cl.outcome = CommandLine::Outcome::ExitOk;
        cl.message = packageVersionLine();
        return cl;
    }
    // An option that is not set passes and leaves its field at the default. A set option must be a
    // whole number of at least min: "0", "-3" and "abc" fail, and so does a number too large for
    // an int, because toInt then sets ok to false.
    auto positiveInt = [&](const QCommandLineOption& o, int& into, int min) {
        if (!parser.isSet(o)) {
            return true;
        }
        bool ok = false;
        into = parser.value(o).toInt(&ok);
        return ok && into >= min;
    };
    if (!positiveInt(samples, cl.samples, 1)) {
        return usage(QStringLiteral("--samples needs a whole number of at least 1"));
    }
    // Both test options share one message; the user does not see them in the help.
    if (!positiveInt(silence, cl.testSilenceMs, 1) || !positiveInt(interval, cl.testIntervalSeconds, 1)) {
        return usage(QStringLiteral("bad test option value"));
    }
    cl.configDir = parser.value(configDir);
    cl.testSnapshot = parser.value(snapshot);
    cl.testQuitWhenShown = parser.isSet(quitWhenShown);
    cl.headless = parser.isSet(headless);
    cl.demo = parser.isSet(demo);
    cl.resume = parser.isSet(resume);
    cl.jsonTones = parser.isSet(jsonTones);
    // --json-tones implies --json, so the code that later checks json alone also covers the
    // per-tone form.
    cl.json = parser.isSet(json) || cl.jsonTones;
    cl.exportPath = parser.value(exportCsv);
    cl.listRecordings = parser.isSet(listRecordings);
    cl.storePath = parser.value(store);
    cl.acceptHostKey = parser.value(acceptHostKey).trimmed();
    // The fingerprint is trimmed and only its prefix is checked; whether it matches a router's key
    // is not known here.
    if (!cl.acceptHostKey.isEmpty() && !cl.acceptHostKey.startsWith(QStringLiteral("SHA256:"))) {
        return usage(QStringLiteral("--accept-host-key takes a fingerprint such as SHA256:abc..."));
    }
    cl.reportPath = parser.value(report);
    cl.reportDir = parser.value(reportDir);
    const bool reporting = !cl.reportPath.isEmpty() || !cl.reportDir.isEmpty();
    // A report is a run of its own: it cannot be combined with --export or --list-recordings.
    if (reporting && (!cl.exportPath.isEmpty() || cl.listRecordings)) {
        return usage(QStringLiteral("--report and --report-dir are runs of their own, without --export or "
                                    "--list-recordings"));
    }
    // --store names the file that other runs read, so on its own it is refused rather than
    // ignored.
    if (!cl.storePath.isEmpty() && cl.exportPath.isEmpty() && !cl.listRecordings && !reporting) {
        return usage(QStringLiteral("--store goes with --export, --report or --list-recordings"));
    }
    // from and to go through the same steps; each one fills its own field, the name of each option
    // comes from its first name, and the check that a report is asked for applies only to an
    // option that is set.
    for (const auto& [option, into] : {std::pair{&from, &cl.reportFrom}, std::pair{&to, &cl.reportTo}}) {
        if (!parser.isSet(*option)) {
            continue;
        }
        if (!reporting) {
            return usage(QStringLiteral("--from and --to go with --report or --report-dir"));
        }
        // A time without an offset is this machine's local time.
        *into = QDateTime::fromString(parser.value(*option).trimmed(), Qt::ISODate);
        // A string that is not ISO 8601, or is only partly so, gives an invalid QDateTime; the
        // message names the option, for example "--from".
        if (!into->isValid()) {
            return usage(QStringLiteral("--%1 needs a date and time in ISO 8601, such as 2026-03-01T12:00 or "
                                        "2026-03-01T12:00:00+01:00")
                             .arg(option->names().constFirst()));
        }
    }
    // This is checked only when both times are given; equal times are refused as well as reversed
    // ones.
    if (cl.reportFrom.isValid() && cl.reportTo.isValid() && cl.reportFrom >= cl.reportTo) {
        return usage(QStringLiteral("--from must come before --to"));
    }
    if (parser.isSet(recording)) {
        bool ok = false;
        cl.recordingId = parser.value(recording).toLongLong(&ok);
        // The id must parse as a 64-bit number of at least 1; zero, negative or non-numeric values
        // are refused.
        if (!ok || cl.recordingId < 1) {
            return usage(QStringLiteral("--recording needs the id of a recording (see --list-recordings)"));
        }
        // --list-recordings alone does not accept an id; only --export, --report or --report-dir
        // do.
        if (cl.exportPath.isEmpty() && !reporting) {
            return usage(QStringLiteral("--recording goes with --export, --report or --report-dir"));
        }
    }

    // The two words are taken in any letter case and any position; other words
    // are ignored, as shortcuts made for older versions may carry some.
    for (const QString& word : parser.positionalArguments()) {
        // The words are lowercased, so "Minimised" and "STARTRECORDING" both match, and a word
        // given twice sets its flag only once.
        const QString w = word.toLower();
        if (w == QStringLiteral("minimised") || w == QStringLiteral("minimized")) {
            cl.startMinimised = true;
        } else if (w == QStringLiteral("startrecording")) {
            cl.startRecording = true;
        }
    }
    // This point is reached only after every check above has passed.
    return cl;
}

} // namespace lumaret
