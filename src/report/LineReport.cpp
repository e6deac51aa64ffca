// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/LineReport.h"

#include "report/ReportCharts.h"
#include "report/ReportFolder.h"
#include "report/ReportPdf.h"
#include "update/Version.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace lumaret {

namespace {

// Reads "sample_interval_s" from the recording's settings JSON; text that does not parse, a
// missing key or a value that is not a number all give 0.0.
double sampleSecondsOf(const RecordingHeader& h)
{
    const QJsonObject settings = QJsonDocument::fromJson(h.settingsJson.toUtf8()).object();
    return settings.value(QStringLiteral("sample_interval_s")).toDouble(0.0);
}

// Returns the later of two snapshots. When only one is present it is returned, and when neither is
// the result is empty. On equal times `a` is kept, so here a plain SNR picture wins over an
// overlay taken at the same moment.
std::optional<ToneSnapshot> newer(std::optional<ToneSnapshot> a, std::optional<ToneSnapshot> b)
{
    if (!a) {
        return b;
    }
    return b && b->time > a->time ? b : a;
}

} // namespace

// A positive recordingId names the recording and anything else means the latest. Each failure sets
// *error to a sentence and returns empty, in this order: no such recording, no samples at all, a
// failed read, no real sample in the span.
std::optional<ReportData> readReportData(RecordingStore& store, const ReportRequest& request, QString* error)
{
    const std::optional<RecordingInfo> info =
        request.recordingId > 0 ? store.recording(request.recordingId) : store.latest();
    if (!info) {
        *error = request.recordingId > 0
                     ? QStringLiteral("There is no recording %1.").arg(request.recordingId)
                     : QStringLiteral("There is no recording to report on.");
        return std::nullopt;
    }
    if (!info->lastSampleTime) {
        *error = QStringLiteral("Recording %1 holds no samples.").arg(info->id);
        return std::nullopt;
    }
    ReportData data;
    ReportHeader& h = data.header;
    h.recordingId = info->id;
    h.lineType = info->header.lineType;
    h.details = info->lineDetails;
    h.routerAddress = info->header.routerAddress;
    h.recordingStart = info->header.start;
    h.lastSample = info->lastSampleTime;
    h.sampleSeconds = sampleSecondsOf(info->header);
    h.program = QStringLiteral("lumaret " LUMARET_VERSION);
    h.made = SystemClock().now();
    // The recording's own first bound is the earlier of its start and its last sample, so the pair
    // handed to chooseReportSpan is in order even when the last sample precedes the recorded
    // start.
    h.span = chooseReportSpan(request.from, request.to, std::min(info->header.start, *info->lastSampleTime),
                              *info->lastSampleTime);
    const ReportSpan& span = h.span;

    // Rows and stamps are pushed together, so rows[i] and stamps[i] always describe the same
    // sample.
    if (!store.forEachStampedIn(info->id, span.from, span.to,
                                [&data](const SampleRow& row, const WallTime& at) {
                                    data.rows.push_back(row);
                                    data.stamps.push_back(at);
                                })) {
        *error = QStringLiteral("Recording %1 could not be read: %2").arg(info->id).arg(store.lastError());
        return std::nullopt;
    }
    // Filler rows do not count, so a span holding only filler rows, or no rows at all, fails here.
    if (std::none_of(data.rows.begin(), data.rows.end(), [](const SampleRow& r) { return !r.filler; })) {
        *error = QStringLiteral("Recording %1 has no samples from %2 to %3 (its samples run from %4 to %5); "
                                "no report was written.")
                     .arg(info->id)
                     .arg(formatDateTime(span.from), formatDateTime(span.to),
                          formatDateTime(info->header.start), formatDateTime(*info->lastSampleTime));
        return std::nullopt;
    }
    data.events = store.events(span.from, span.to);
    data.summary = summariseReport(data.rows, data.events, span, h.sampleSeconds);

    // The pictures in force at the end of the span, however long before it
    // they were taken (a picture is stored only when it changes).
    data.latestBits = store.toneAtOrBefore(info->id, ToneKind::Bits, span.to);
    data.latestSnr = newer(store.toneAtOrBefore(info->id, ToneKind::Snr, span.to),
                           store.toneAtOrBefore(info->id, ToneKind::SnrOverlay, span.to));
    if (const auto& drop = data.summary.largestDrop) {
        // Before: the picture in force at the last reading before the drop.
        // After: the first taken with or after the reading that showed it
        // (the recorder writes one at once after a resync).
        data.bitsBeforeDrop = store.toneAtOrBefore(info->id, ToneKind::Bits, drop->lastBefore);
        // Only the first snapshot the callback receives is kept; any later ones are passed over.
        store.forEachTone(info->id, ToneKind::Bits, drop->time, span.to, [&data](const ToneSnapshot& t) {
            if (!data.bitsAfterDrop) {
                data.bitsAfterDrop = t;
            }
        });
    }
    return data;
}

// Progress runs from 0 to 20 for reading, then 80 points for the outputs, or 40 each when both are
// asked for. For example, with both outputs and PDF page 3 of 6, the bar shows 20 + 40*3/6 = 40.
// The folder then starts from base 60 and ends at 100.
QString writeLineReport(RecordingStore& store, const ReportRequest& request, const ReportProgress& progress)
{
    if (request.pdfPath.isEmpty() && request.folder.isEmpty()) {
        return QStringLiteral("nothing to write: name a PDF file or a folder");
    }
    // With no callback, every stage counts as not cancelled.
    auto say = [&progress](const QString& stage, int percent) {
        return !progress || progress(stage, percent);
    };
    if (!say(QStringLiteral("Reading the recording"), 0)) {
        return QStringLiteral("the report was cancelled");
    }
    QString error;
    const std::optional<ReportData> data = readReportData(store, request, &error);
    if (!data) {
        return error;
    }
    ReportTimeCharts charts(data->rows, data->header.span, windowCaption());
    // Reading is about a fifth of the work; the pages and files the rest,
    // shared between the two outputs when both are asked for.
    const bool both = !request.pdfPath.isEmpty() && !request.folder.isEmpty();
    int base = 20;
    const int share = both ? 40 : 80;
    if (!say(QStringLiteral("Drawing the report"), base)) {
        return QStringLiteral("the report was cancelled");
    }
    if (!request.pdfPath.isEmpty()) {
        error = writeReportPdf(*data, charts, request.pdfPath, [&](int done, int total) {
            // max(1, total) keeps a writer reporting zero steps from dividing by zero.
            return say(QStringLiteral("Drawing the pages"), base + share * done / std::max(1, total));
        });
        if (!error.isEmpty()) {
            return error;
        }
        // Moves the folder's range past the PDF's, but only when a PDF was written.
        base += share;
    }
    if (!request.folder.isEmpty()) {
        error = writeReportFolder(*data, charts, request.folder, [&](int done, int total) {
            return say(QStringLiteral("Writing the files"), base + share * done / std::max(1, total));
        });
        if (!error.isEmpty()) {
            return error;
        }
    }
    // The answer to "Done" is ignored: a cancel at this point changes nothing.
    say(QStringLiteral("Done"), 100);
    return QString();
}

// The store lives only in this call, so it is opened and used on the calling thread. An opening
// error comes back prefixed with "No recordings: ".
QString writeLineReport(const QString& storePath, const ReportRequest& request,
                        const ReportProgress& progress)
{
    RecordingStore store;
    if (const QString error = store.openExisting(storePath); !error.isEmpty()) {
        return QStringLiteral("No recordings: ") + error;
    }
    return writeLineReport(store, request, progress);
}

} // namespace lumaret
