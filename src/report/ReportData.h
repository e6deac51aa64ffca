// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything one line report shows, read from the store once: the
// recording's details, the span's rows and events, the summary worked out
// from them and the tone pictures worth showing. The PDF and the folder
// export are both drawn from this.

#include "recording/RecordingStore.h"
#include "report/ReportSpan.h"
#include "report/ReportSummary.h"

#include <optional>
#include <vector>

namespace lumaret {

struct ReportHeader {
    std::int64_t recordingId = 0;
    int lineType = -1;
    LineDetails details;
    QString routerAddress;
    ReportSpan span;
    DateTime recordingStart = 0.0;
    std::optional<DateTime> lastSample;
    double sampleSeconds = 0.0;
    // "lumaret 0.1.0", and when the report was made.
    QString program;
    DateTime made = 0.0;
};

struct ReportData {
    ReportHeader header;
    std::vector<SampleRow> rows;
    // Each row's reading with the offset it was taken at, for the CSV.
    std::vector<WallTime> stamps;
    std::vector<RecordingStore::EventRow> events;
    ReportSummary summary;
    // The newest pictures of the span, and the bitloading on both sides of
    // the largest downstream rate drop.
    std::optional<ToneSnapshot> latestBits;
    std::optional<ToneSnapshot> latestSnr;
    std::optional<ToneSnapshot> bitsBeforeDrop;
    std::optional<ToneSnapshot> bitsAfterDrop;
};

} // namespace lumaret
