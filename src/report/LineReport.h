// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line report of one recording over a span: what the window's "Line
// report..." and `lumaret --report` / `--report-dir` call. Nothing here
// touches a widget, so a worker thread may run it; such a thread opens a
// store of its own (the path form below), as a store's connection belongs
// to the thread that opened it.

#include "recording/RecordingStore.h"
#include "report/ReportData.h"

#include <QString>

#include <functional>
#include <optional>

namespace lumaret {

struct ReportRequest {
    std::int64_t recordingId = 0; // 0: the latest
    // The span; a bound left out is the recording's own (see ReportSpan.h).
    std::optional<DateTime> from;
    std::optional<DateTime> to;
    // Where to write: a PDF file (replaced when there), a folder of files
    // (never replacing one), or both.
    QString pdfPath;
    QString folder;
};

// What is being done and how far along the whole report is (0..100);
// false cancels, and the report then writes nothing.
using ReportProgress = std::function<bool(const QString& stage, int percent)>;

// Reads what the report shows. Empty with *error set when there is no such
// recording, or no sample in the span (a report of nothing proves nothing).
std::optional<ReportData> readReportData(RecordingStore& store, const ReportRequest& request, QString* error);

// Writes the report as asked; empty on success, else why not (a sentence a
// user can act on).
QString writeLineReport(RecordingStore& store, const ReportRequest& request,
                        const ReportProgress& progress = {});
// The same from the store file at storePath, opened for reading on the
// calling thread.
QString writeLineReport(const QString& storePath, const ReportRequest& request,
                        const ReportProgress& progress = {});

} // namespace lumaret
