// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which stretch of a recording a report covers. A report of a few minutes
// proves nothing and one of a year is unreadable, so the span is kept
// between one hour and thirty days, and the report says when it was moved.

#include "core/DateTime.h"

#include <QStringList>

#include <optional>

namespace lumaret {

inline constexpr double kReportMinSpanDays = 1.0 / 24.0;
inline constexpr double kReportMaxSpanDays = 30.0;

struct ReportSpan {
    DateTime from = 0.0;
    DateTime to = 0.0;
    // What was changed from the span asked for, in words for the report.
    QStringList notes;
    double days() const { return to - from; }
};

// The span for a recording whose rows run from `first` to `last`. A bound not
// asked for is the recording's own; a span over thirty days keeps its last
// thirty; one under an hour becomes the hour ending at its end. A `from`
// after `to` is taken as an empty span at `to`.
ReportSpan chooseReportSpan(std::optional<DateTime> askedFrom, std::optional<DateTime> askedTo,
                            DateTime first, DateTime last);

} // namespace lumaret
