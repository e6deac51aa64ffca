// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingCommands.h"

#include "core/ConsoleLine.h"
#include "recording/CsvExport.h"
#include "recording/RecordingStore.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace lumaret {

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
    if (id == 0) {
        const auto latest = store.latest();
        if (!latest) {
            printLine(stderr, QStringLiteral("There is no recording to export."));
            return 1;
        }
        id = latest->id;
    }
    // A year of rows takes a while: the percentage on stderr, on one line
    // rewritten in place when stderr is a terminal, a line per tenth else.
    const bool terminal = isatty(fileno(stderr)) != 0;
    int shown = -1;
    const auto progress = [&](std::int64_t done, std::int64_t total) {
        const int percent =
            total > 0 ? static_cast<int>(std::min<std::int64_t>(100, done * 100 / total)) : 100;
        if (percent != shown && (terminal || percent / 10 != shown / 10)) {
            shown = percent;
            std::fprintf(stderr, terminal ? "\rExporting: %d%%" : "Exporting: %d%%\n", percent);
            std::fflush(stderr);
        }
        return true;
    };
    const QString error = exportCsv(store, id, cl.exportPath, zone, progress);
    if (terminal && shown >= 0) {
        std::fputc('\n', stderr);
    }
    if (!error.isEmpty()) {
        printLine(stderr, QStringLiteral("Export failed: ") + error);
        return 1;
    }
    return 0;
}

} // namespace lumaret
