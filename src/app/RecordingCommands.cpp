// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingCommands.h"

#include "core/ConsoleLine.h"
#include "recording/CsvExport.h"
#include "recording/RecordingStore.h"
#include "report/LineReport.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace lumaret {

namespace {

// A long task's percentage on stderr: on one line rewritten in place when
// stderr is a terminal, a line per tenth (and per stage) otherwise.
class StderrProgress {
public:
    // Whether stderr is a terminal is decided once, at construction, and chooses between rewriting
    // one line and printing separate lines.
    StderrProgress() : terminal_(isatty(fileno(stderr)) != 0) {}
    ~StderrProgress()
    {
        // On a terminal the last rewritten line has no newline yet; it is ended here, but only if
        // anything was shown.
        if (terminal_ && shown_ >= 0) {
            std::fputc('\n', stderr);
        }
    }
    StderrProgress(const StderrProgress&) = delete;
    StderrProgress& operator=(const StderrProgress&) = delete;

    void show(const QString& stage, int percent)
    {
        percent = std::clamp(percent, 0, 100);
        const bool newStage = stage != stage_;
        // Repeating the same percentage on the same stage prints nothing.
        if (percent == shown_ && !newStage) {
            return;
        }
        // When stderr is not a terminal, a line is printed only on a new stage or a new tenth. For
        // example, after 37, a call with 42 prints (4 differs from 3), but 43 does not. At the
        // start, stage_ is empty, so the first named stage always prints.
        if (terminal_ || newStage || percent / 10 != shown_ / 10) {
            const QByteArray text = stage.toLocal8Bit();
            if (terminal_) {
                // The stage names differ in length: the rest of the line is wiped.
                std::fprintf(stderr, "\r%s: %d%%\033[K", text.constData(), percent);
            } else {
                std::fprintf(stderr, "%s: %d%%\n", text.constData(), percent);
            }
            std::fflush(stderr);
        }
        // This is recorded even when nothing was printed, so the next tenth is compared with the
        // latest value seen rather than the latest value printed.
        shown_ = percent;
        stage_ = stage;
    }

private:
    bool terminal_;
    int shown_ = -1;
    QString stage_;
};

} // namespace

// Opens the existing store (recordings.db in the program directory unless a path is given). It
// lists the recordings if asked, then exports when an export path is set, so one run can do both.
// Returns 1 when the store cannot be opened, when there is nothing to export or when the export
// fails.
int runRecordingCommand(const CommandLine& cl, const QString& programDir)
{
    RecordingStore store;
    const QString path = cl.storePath.isEmpty() ? programDir + RecordingStore::fileName() : cl.storePath;
    if (const QString error = store.openExisting(path); !error.isEmpty()) {
        printLine(stderr, QStringLiteral("No recordings: ") + error);
        return 1;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const ZoneMap here(zone, {});
    if (cl.listRecordings) {
        printLine(stdout, QStringLiteral("id\tstart\tend\tsamples"));
        for (const RecordingInfo& r : store.recordings()) {
            // A recording counts as open either when it is marked open or when it has no end time.
            const QString end = r.endReason == EndReason::Open || !r.endAt ? QStringLiteral("open")
                                                                           : isoTime(here.inZone(*r.endAt));
            printLine(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                                  .arg(r.id)
                                  .arg(isoTime(here.inZone(r.startAt)), end)
                                  .arg(r.sampleCount));
        }
    }
    if (cl.exportPath.isEmpty()) {
        return 0;
    }
    std::int64_t id = cl.recordingId;
    // A recording id of 0 stands for the latest recording in the store.
    if (id == 0) {
        const auto latest = store.latest();
        if (!latest) {
            printLine(stderr, QStringLiteral("There is no recording to export."));
            return 1;
        }
        id = latest->id;
    }
    // A year of rows takes a while.
    QString error;
    {
        // The progress object lives in this block only, so its destructor ends the terminal line
        // before any error message is printed.
        StderrProgress shown;
        error = exportCsv(store, id, cl.exportPath, zone, [&shown](std::int64_t done, std::int64_t total) {
            shown.show(QStringLiteral("Exporting"),
                       total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 100);
            return true;
        });
    }
    if (!error.isEmpty()) {
        printLine(stderr, QStringLiteral("Export failed: ") + error);
        return 1;
    }
    return 0;
}

// Builds the report request from the command line and lets writeLineReport open the store by path.
// Each stage's percentage goes to stderr. Returns 1 when the report is not written.
int runReportCommand(const CommandLine& cl, const QString& programDir)
{
    ReportRequest request;
    request.recordingId = cl.recordingId;
    request.pdfPath = cl.reportPath;
    request.folder = cl.reportDir;
    // The bounds as this machine's clock reads them, as the store gives its
    // times out.
    if (cl.reportFrom.isValid()) {
        // The bounds are converted to local time before they become DateTime values.
        request.from = toDateTime(cl.reportFrom.toLocalTime());
    }
    if (cl.reportTo.isValid()) {
        request.to = toDateTime(cl.reportTo.toLocalTime());
    }
    const QString path = cl.storePath.isEmpty() ? programDir + RecordingStore::fileName() : cl.storePath;
    QString error;
    {
        StderrProgress shown;
        error = writeLineReport(path, request, [&shown](const QString& stage, int percent) {
            shown.show(stage, percent);
            return true;
        });
    }
    if (!error.isEmpty()) {
        printLine(stderr, QStringLiteral("Report not written: ") + error);
        return 1;
    }
    return 0;
}

} // namespace lumaret
