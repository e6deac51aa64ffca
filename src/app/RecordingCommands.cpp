#include "app/RecordingCommands.h"

#include "recording/CsvExport.h"
#include "recording/RecordingStore.h"

#include <cstdio>

namespace lumaret {

namespace {

void print(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

} // namespace

int runRecordingCommand(const CommandLine& cl, const QString& programDir)
{
    RecordingStore store;
    if (const QString error = store.openExisting(programDir + RecordingStore::fileName()); !error.isEmpty()) {
        print(stderr, QStringLiteral("No recordings: ") + error);
        return 1;
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (cl.listRecordings) {
        print(stdout, QStringLiteral("id\tstart\tend\tsamples"));
        for (const RecordingInfo& r : store.recordings()) {
            const QString end =
                r.endReason == EndReason::Open || !r.end ? QStringLiteral("open") : isoTime(*r.end, zone);
            print(stdout, QStringLiteral("%1\t%2\t%3\t%4")
                              .arg(r.id)
                              .arg(isoTime(r.header.start, zone), end)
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
            print(stderr, QStringLiteral("There is no recording to export."));
            return 1;
        }
        id = latest->id;
    }
    if (const QString error = exportCsv(store, id, cl.exportPath, zone); !error.isEmpty()) {
        print(stderr, QStringLiteral("Export failed: ") + error);
        return 1;
    }
    return 0;
}

} // namespace lumaret
