// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of a line report, worked out from a span's stored rows and
// events alone: resyncs with the rates around them, time without a
// connection, SNR margins, rates, error counts and failed samples. Pure
// arithmetic on plain values, so a table of small cases pins it down.

#include "recording/RecordingStore.h"
#include "recording/RecordingTypes.h"
#include "report/ReportSpan.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumaret {

struct FigureStats {
    float min = 0.0F;
    float median = 0.0F;
    float max = 0.0F;
    int count = 0;
};

struct ResyncEntry {
    DateTime time = 0.0;
    // Connection speed (kbps) of the last reading before and the first at or
    // after the resync; empty when the span holds none.
    std::optional<SeriesPair> before;
    std::optional<SeriesPair> after;
};

// One direction of one error counter.
struct ErrorCounts {
    double total = 0.0;
    // The hours the counts cover: the time between readings that gave one.
    double watchedHours = 0.0;
    double worstHour = 0.0;
    DateTime worstHourStart = 0.0;
    double perHour() const { return watchedHours > 0.0 ? total / watchedHours : 0.0; }
    double perDay() const { return perHour() * 24.0; }
};

struct FailureCause {
    int code = 0;
    QString text;
    int count = 0;
};

// The largest fall of the downstream rate from one reading to the next.
struct RateDrop {
    DateTime lastBefore = 0.0;
    DateTime time = 0.0;
    SeriesPair before;
    SeriesPair after;
};

struct ReportSummary {
    // Samples whose statistics were read, and those that gave none (with
    // why, most frequent first); partial ones read the statistics but missed
    // a per-tone or other reply.
    int readings = 0;
    int failed = 0;
    std::vector<FailureCause> failures;
    int partial = 0;
    std::vector<FailureCause> partials;
    double failedPercent() const
    {
        return readings + failed > 0 ? 100.0 * failed / (readings + failed) : 0.0;
    }

    std::vector<ResyncEntry> resyncs;
    double downSeconds = 0.0;
    int downPeriods = 0;
    // Time nobody could see the line: samples failed for other reasons than
    // the line, or none were taken.
    double unwatchedSeconds = 0.0;

    std::optional<FigureStats> marginDown, marginUp;
    std::optional<FigureStats> rateDown, rateUp;
    std::optional<FigureStats> maxDown, maxUp;
    std::optional<ErrorCounts> crcDown, crcUp, fecDown, fecUp;
    std::optional<RateDrop> largestDrop;
    // Errored seconds are not among the stored rows (yet): the report says
    // "not recorded" rather than guessing them.
    bool erroredSecondsRecorded = false;
};

// Event codes of a sample that read no statistics, and of one that read
// them but missed another reply.
bool isFailedSampleCode(int code);
bool isPartialSampleCode(int code);

// rows: the span's rows in stored order; events: the span's events;
// sampleSeconds: the recording's sampling interval (0 when not known).
ReportSummary summariseReport(const std::vector<SampleRow>& rows,
                              const std::vector<RecordingStore::EventRow>& events, const ReportSpan& span,
                              double sampleSeconds);

// "3 days 4 h", "2 h 05 min", "45 s".
QString durationText(double seconds);

} // namespace lumaret
