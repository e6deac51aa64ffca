// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumaret {

struct CommandLine {
    QString configDir;       // empty: the default location
    bool headless = false;
    int samples = 0;         // 0: no limit
    bool demo = false;
    bool startMinimised = false;
    bool startRecording = false;
    // Recordings: continue an open one headless; JSON lines instead of text
    // (with the per-tone arrays); export one as CSV or list them, then exit.
    bool resume = false;
    bool json = false;
    bool jsonTones = false;
    QString exportPath;
    qint64 recordingId = 0; // 0: the latest
    bool listRecordings = false;
    QString storePath; // with --export/--list-recordings/--report: another store file
    // The line report: a PDF, a folder of files, or both; the span's bounds
    // (invalid: the recording's own).
    QString reportPath;
    QString reportDir;
    QDateTime reportFrom;
    QDateTime reportTo;
    // A run without a window: the SSH host key fingerprint to accept for a
    // router not known yet ("SHA256:...").
    QString acceptHostKey;
    // Only tests use these; they are not in --help.
    int testSilenceMs = -1;
    int testIntervalSeconds = -1;
    QString testSnapshot; // after the first sample: picture and layout report, then close
    bool testQuitWhenShown = false; // the start-up benchmark

    enum class Outcome { Run, ExitOk, ExitUsage };
    Outcome outcome = Outcome::Run;
    QString message; // printed before exiting (stdout for ExitOk, stderr for ExitUsage)
};

// The toolkit's own options (-style, -platform, ...) are passed over: the
// application object takes them from argv.
CommandLine parseCommandLine(const QStringList& arguments);
// "lumaret 0.1.0": the version as the package names it.
QString packageVersionLine();

} // namespace lumaret
