// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small recordings for the report's tests, written minute by minute.

#include "recording/RecordingTypes.h"

#include <optional>

namespace lumaret::test {

inline constexpr DateTime kReportStart = 46082.0; // 1 Mar 2026, midnight

inline DateTime atMinute(double minutes)
{
    return kReportStart + minutes * kOneMinute;
}

// A reading: margins and rates as a line gives them, CRC per minute when
// given.
inline SampleRow reading(double minute, SeriesPair margin, SeriesPair rate,
                         std::optional<SeriesPair> crc = {}, bool resync = false)
{
    SampleRow r;
    r.time = atMinute(minute);
    r.resync = resync;
    r.charts[kSeriesMargin] = margin;
    r.charts[kSeriesSpeed] = rate;
    r.max = SeriesPair{rate.up * 1.2F, rate.down * 1.2F};
    r.charts[kSeriesCrc] = crc;
    return r;
}

// A row standing in for a missing reading: the last values repeated.
inline SampleRow filler(double minute, SeriesPair margin, SeriesPair rate, std::optional<SeriesPair> crc = {})
{
    SampleRow r = reading(minute, margin, rate, crc);
    r.filler = true;
    r.afterGap = true;
    return r;
}

} // namespace lumaret::test
