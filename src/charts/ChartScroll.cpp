// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartScroll.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

int zoomedHoursPerPage(int hours, int direction, int lowest, int highest)
{
    // Every whole hour is a valid length, but a step of one hour is too fine
    // at a day and too coarse at an hour: roughly half again per step.
    constexpr int kSteps[] = {1, 2, 3, 4, 6, 8, 12, 16, 24};
    if (lowest > highest) {
        return hours;
    }
    int next = hours;
    if (direction > 0) {
        for (int s : kSteps) {
            if (s < hours) {
                next = s;
            }
        }
        if (next == hours && hours > lowest) {
            next = hours - 1;
        }
    } else if (direction < 0) {
        for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it) {
            if (*it > hours) {
                next = *it;
            }
        }
        if (next == hours && hours < highest) {
            next = hours + 1;
        }
    }
    return std::clamp(next, lowest, highest);
}

} // namespace lumaret
