// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scrolling the charts, free of any widget: how mouse moves become steps, and
// the bounds of the time charts' page. A step has a direction: +1 goes
// towards the start (older samples, lower tones), the way a drag to the right
// pulls the picture; -1 goes towards the end.

#include "core/DateTime.h"

#include <optional>

namespace lumaret {

// The mouse position a drag measures its next move from. A move only says
// which way the mouse went, never how far: one move is at most one step.
class DragTracker {
public:
    // followRefused: a move whose step was refused still becomes the new
    // reference (the per-tone curve charts); otherwise the reference stays
    // until a step is taken.
    explicit DragTracker(bool followRefused = false) : followRefused_(followRefused) {}

    void begin(int x)
    {
        active_ = true;
        dragX_ = x;
    }
    void end() { active_ = false; }
    bool active() const { return active_; }
    int dragX() const { return dragX_; }

    // The step a move to x asks for: +1 right, -1 left, 0 when it did not
    // move sideways (or no drag is on).
    int direction(int x) const { return !active_ || x == dragX_ ? 0 : (x > dragX_ ? 1 : -1); }
    void moved(int x, bool stepped)
    {
        if (stepped || followRefused_) {
            dragX_ = x;
        }
    }

private:
    bool followRefused_;
    bool active_ = false;
    int dragX_ = 0;
};

// Where the five time charts may be scrolled: back to the start of the
// recording, forward to the page that ends now.
struct TimeScrollBounds {
    DateTime recordingStart = 0.0;
    DateTime now = 0.0;
    int hoursPerPage = 2;

    DateTime pageDays() const { return hoursPerPage * kOneHour; }
    // One fiftieth of a page.
    DateTime stepDays() const { return pageDays() / 50.0; }
    // Home: the page that begins with the recording.
    DateTime firstPageStart() const { return recordingStart; }
    // End: the page that ends now, or the first page while the recording is
    // younger than a page.
    DateTime lastPageStart() const;
};

// The page start one step on from pageStart, or nothing when the page
// already is at (or past) the bound that way. A step that would pass the
// bound stops on it.
std::optional<DateTime> scrolledPageStart(DateTime pageStart, int direction, const TimeScrollBounds& bounds);

// The page start that puts time half a page from the left edge, but never
// before the first sample (the right edge is not bounded).
DateTime centredPageStart(DateTime time, DateTime firstSampleTime, int minutesPerPage);

// The time per page one zoom step on from hours: +1 shows less time, -1
// more, by the steps 1, 2, 3, 4, 6, 8, 12, 16 and 24 hours (a length between
// two steps goes to the nearer one that way), kept within lowest..highest.
int zoomedHoursPerPage(int hours, int direction, int lowest, int highest);

} // namespace lumaret
