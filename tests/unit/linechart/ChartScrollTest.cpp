// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartScroll.h"

#include <gtest/gtest.h>

#include <optional>

using namespace lumaret;

namespace {

constexpr DateTime kRecordingStart = 45356.0 + 10.0 * kOneHour; // 05 Mar 2024 10:00

double minutesAfterStart(DateTime t)
{
    return (t - kRecordingStart) / kOneMinute;
}

// Recording since 10:00, now 14:00, 2-hour pages: the page may start from
// 10:00 (minute 0) to 12:00 (minute 120), in steps of 2.4 minutes.
TEST(TimeScroll, StepsAreAFiftiethOfAPageAndStopOnTheBounds)
{
    const TimeScrollBounds bounds{kRecordingStart, kRecordingStart + 4 * kOneHour, 2};
    struct Case {
        const char* name;
        double startMinutes;
        int direction;
        std::optional<double> expectedMinutes;
    };
    const Case cases[] = {
        {"back a step", 60, 1, 57.6},
        {"back stops on the recording start", 1, 1, 0},
        {"at the recording start", 0, 1, std::nullopt},
        {"already before the recording start", -5, 1, std::nullopt},
        {"forward a step", 60, -1, 62.4},
        {"forward stops one page before now", 119, -1, 120},
        {"at the page that ends now", 120, -1, std::nullopt},
        {"centred beyond the newest page, forward", 150, -1, std::nullopt},
        {"centred beyond the newest page, back", 150, 1, 147.6},
        {"no sideways move", 60, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto next =
            scrolledPageStart(kRecordingStart + c.startMinutes * kOneMinute, c.direction, bounds);
        ASSERT_EQ(next.has_value(), c.expectedMinutes.has_value()) << c.name;
        if (next) {
            EXPECT_NEAR(minutesAfterStart(*next), *c.expectedMinutes, 1e-6) << c.name;
        }
    }
}

TEST(TimeScroll, ThreeStepsOfATwoHourPageAreSevenPointTwoMinutes)
{
    const TimeScrollBounds bounds{kRecordingStart, kRecordingStart + 5 * kOneHour, 2};
    DateTime start = kRecordingStart + 2 * kOneHour;
    for (int i = 0; i < 3; ++i) {
        start = scrolledPageStart(start, 1, bounds).value();
    }
    EXPECT_NEAR(minutesAfterStart(start), 120 - 7.2, 1e-6);
}

TEST(TimeScroll, HomeIsTheRecordingStartAndEndThePageThatEndsNow)
{
    const TimeScrollBounds old{kRecordingStart, kRecordingStart + 5 * kOneHour, 2};
    EXPECT_EQ(old.firstPageStart(), kRecordingStart);
    EXPECT_NEAR(minutesAfterStart(old.lastPageStart()), 180, 1e-6);
    // A recording younger than a page has one page only.
    const TimeScrollBounds young{kRecordingStart, kRecordingStart + 30 * kOneMinute, 2};
    EXPECT_EQ(young.lastPageStart(), kRecordingStart);
    EXPECT_FALSE(scrolledPageStart(kRecordingStart, -1, young).has_value());
}

TEST(TimeScroll, CentringPutsTheMomentHalfAPageInButNeverBeforeTheFirstSample)
{
    struct Case {
        double timeMinutes;
        double firstSampleMinutes;
        int minutesPerPage;
        double expectedMinutes;
    };
    const Case cases[] = {
        {150, 0, 120, 90},
        // Half of an odd page is whole minutes, rounded down.
        {150, 0, 61, 120},
        {30, 0, 120, 0},
        {30, 10, 120, 10},
        // The end is not bounded: the newest moment may sit mid-page.
        {240, 0, 120, 180},
    };
    for (const Case& c : cases) {
        const DateTime start =
            centredPageStart(kRecordingStart + c.timeMinutes * kOneMinute,
                             kRecordingStart + c.firstSampleMinutes * kOneMinute, c.minutesPerPage);
        EXPECT_NEAR(minutesAfterStart(start), c.expectedMinutes, 1e-6)
            << c.timeMinutes << " " << c.minutesPerPage;
    }
}

// A refused step keeps the point the next move is measured from, unless the
// chart follows every move.
// Zoom steps of roughly half again, within the box's range; a length set
// between two steps goes to the nearer one in the zoom's direction.
TEST(TimeZoom, StepsThroughTheLadderWithinTheRange)
{
    struct Case {
        int hours;
        int direction;
        int lowest;
        int highest;
        int expected;
    };
    const Case cases[] = {
        {2, 1, 1, 24, 1},     {1, 1, 1, 24, 1},      {2, -1, 1, 24, 3},  {4, -1, 1, 24, 6},
        {12, -1, 1, 24, 16},  {24, -1, 1, 24, 24},   {24, 1, 1, 24, 16}, {5, 1, 1, 24, 4},
        {5, -1, 1, 24, 6},    {20, -1, 1, 24, 24},   {20, 1, 1, 24, 16}, {16, -1, 1, 18, 18},
        {3, 1, 2, 24, 2},     {2, 1, 2, 24, 2},      {6, 0, 1, 24, 6},   {30, 1, 1, 48, 24},
        {30, -1, 1, 48, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoomedHoursPerPage(c.hours, c.direction, c.lowest, c.highest), c.expected)
            << c.hours << " h, direction " << c.direction << ", range " << c.lowest << ".." << c.highest;
    }
}

TEST(DragTracker, MovesGiveDirectionsAndRefusedStepsKeepTheReference)
{
    for (const bool follow : {false, true}) {
        DragTracker drag(follow);
        EXPECT_EQ(drag.direction(120), 0) << "no drag yet";
        drag.begin(100);
        EXPECT_EQ(drag.direction(100), 0);
        EXPECT_EQ(drag.direction(140), 1);
        drag.moved(140, true);
        EXPECT_EQ(drag.dragX(), 140);
        drag.moved(150, false);
        EXPECT_EQ(drag.dragX(), follow ? 150 : 140);
        // From 145 the mouse went left of 150 but is still right of 140.
        EXPECT_EQ(drag.direction(145), follow ? -1 : 1);
        drag.end();
        EXPECT_EQ(drag.direction(10), 0);
    }
}

} // namespace
