// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartScroll.h"

#include <algorithm>
#include <cmath>

namespace lumaret {

DateTime TimeScrollBounds::lastPageStart() const
{
    return std::max(now - pageDays(), recordingStart);
}

std::optional<DateTime> scrolledPageStart(DateTime pageStart, int direction, const TimeScrollBounds& bounds)
{
    if (!std::isfinite(pageStart) || bounds.hoursPerPage < 1) {
        return std::nullopt;
    }
    if (direction > 0 && pageStart > bounds.recordingStart) {
        return std::max(pageStart - bounds.stepDays(), bounds.recordingStart);
    }
    const DateTime newest = bounds.now - bounds.pageDays();
    if (direction < 0 && pageStart < newest) {
        return std::min(pageStart + bounds.stepDays(), newest);
    }
    return std::nullopt;
}

DateTime centredPageStart(DateTime time, DateTime firstSampleTime, int minutesPerPage)
{
    // Whole minutes, as the page length is kept in minutes.
    const DateTime half = (minutesPerPage / 2) * kOneMinute;
    return std::max(time - half, firstSampleTime);
}

} // namespace lumaret
