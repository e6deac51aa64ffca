// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a recording holds, as plain values: one row per moment the time
// charts were fed, the per-tone pictures, and the recording's own details.

#include "core/DateTime.h"
#include "recording/WallTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumaret {

// The five time charts, in the order of the window's TimeChart.
enum SeriesChart : int { kSeriesMargin, kSeriesSpeed, kSeriesCrc, kSeriesFec, kSeriesSwaps };
inline constexpr int kSeriesChartCount = 5;

struct SeriesPair {
    float up = 0.0F;
    float down = 0.0F;
    bool operator==(const SeriesPair&) const = default;
};

// Everything the time charts got at one moment. A chart left empty got no
// point; `max` is the max attainable record stored before the speed point.
struct SampleRow {
    DateTime time = 0.0;
    bool afterGap = false;
    // The values were not read from the router: repeated last values or
    // zeros standing in for a missing reading.
    bool filler = false;
    // The line had trained again when this row's sample was read.
    bool resync = false;
    std::array<std::optional<SeriesPair>, kSeriesChartCount> charts;
    std::optional<SeriesPair> max;
    bool operator==(const SampleRow&) const = default;
};

// Which per-tone chart a tone snapshot belongs to.
enum class ToneKind : int { Bits = 0, Bitswaps = 1, SnrOverlay = 2, Snr = 3, Qln = 4, Hlog = 5 };
inline constexpr int kToneKindCount = 6;

struct ToneSnapshot {
    DateTime time = 0.0;
    ToneKind kind = ToneKind::Bits;
    // Values of tones 0..values.size()-1; the chart's last tone is size - 1.
    std::vector<float> values;
    // Bitswap counting began here (the chart's start time); 0 elsewhere.
    DateTime since = 0.0;
};

enum class EndReason : int {
    Open = 0,      // still recording, or cut off by a crash or a close
    Stopped = 1,   // ended with Stop
    Abandoned = 2, // a new recording began without continuing this one
};

// What is known when a recording begins.
struct RecordingHeader {
    DateTime start = 0.0;
    QString routerAddress;
    int lineType = -1;
    // The settings that shape the charts, as a JSON object.
    QString settingsJson;
};

// What the router said of the line itself, as the Stats page shows it; an
// empty text was not said.
struct LineDetails {
    QString mode;
    QString profile;
    QString vendor;
    bool operator==(const LineDetails&) const = default;
};

// Times as a clock in the reader's zone shows them; the *At forms are the
// stored readings with their offsets, for output that names the instant.
struct RecordingInfo {
    std::int64_t id = 0;
    RecordingHeader header;
    std::optional<DateTime> end;
    EndReason endReason = EndReason::Open;
    std::int64_t sampleCount = 0;
    std::optional<DateTime> lastSampleTime;
    // The latest the recording saw.
    LineDetails lineDetails;
    WallTime startAt;
    std::optional<WallTime> endAt;
};

} // namespace lumaret
