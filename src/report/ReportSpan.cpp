// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportSpan.h"

#include <algorithm>

namespace lumaret {

// The span is measured in days. For example, with first 0, last 45 and no bounds asked, to is 45
// and from is 0, giving 45 days. That is cut to from 15, with the note about the recording.
ReportSpan chooseReportSpan(std::optional<DateTime> askedFrom, std::optional<DateTime> askedTo,
                            DateTime first, DateTime last)
{
    ReportSpan span;
    span.to = askedTo.value_or(last);
    // Keeping from no later than to turns a reversed request into an empty span. Asked from 10 and
    // to 5 gives 5..5, which the hour rule below then widens.
    span.from = std::min(askedFrom.value_or(first), span.to);
    // This only chooses the wording of the notes: giving either bound counts as asked.
    const bool asked = askedFrom || askedTo;
    // A day fraction carries rounding: a span of exactly thirty days or one
    // hour, typed as such, must not count as over or under.
    constexpr double kSlack = 0.5 / kSecondsPerDay;
    if (span.days() > kReportMaxSpanDays + kSlack) {
        // The end stays where it is, so the report keeps the latest thirty days.
        span.from = span.to - kReportMaxSpanDays;
        span.notes
            << (asked ? QStringLiteral("The span asked for is longer than 30 days: the report covers its "
                                       "last 30 days.")
                      : QStringLiteral("The recording is longer than 30 days: the report covers its last "
                                       "30 days."));
    } else if (span.days() < kReportMinSpanDays - kSlack) {
        // The widened start may fall before the recording's first row; the summary counts that
        // stretch as unwatched.
        span.from = span.to - kReportMinSpanDays;
        span.notes
            << (asked ? QStringLiteral("The span asked for is shorter than an hour: the report covers the "
                                       "hour ending at %1.")
                            .arg(formatDateTime(span.to))
                      : QStringLiteral("The recording is shorter than an hour: the report covers the hour "
                                       "ending at its last sample, %1.")
                            .arg(formatDateTime(span.to)));
    }
    return span;
}

} // namespace lumaret
