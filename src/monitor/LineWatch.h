// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notices when the line or the way to the router changes between samples: the
// DSL line dropping and coming back, a resync seen between two good samples
// (the line's uptime started again), the router no longer answering and
// answering again. One notice per change, however many samples it lasts.

#include "core/DateTime.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumaret {

enum class LineChange {
    LineDown,   // the router answers, the DSL line has no connection
    Resynced,   // the line trained again (after a drop, or unseen between samples)
    RouterLost, // the router stopped answering
    RouterBack, // ... and answers again
};

struct LineNews {
    LineChange kind;
    QString text;
};

// The seconds an uptime caption stands for: "DSL uptime: 2 days 39 min 7 sec",
// "AS uptime: 1 hour 0 min 5 sec", "DSL uptime: 0 days, 5:35:21". Empty when
// it names no time.
std::optional<qint64> uptimeSeconds(const QString& caption);

class LineWatch {
public:
    // A sample's statistics were read: the line's uptime when they gave one,
    // and whether the router's error counters had started again.
    void statsRead(std::optional<qint64> uptime, bool countersReset, DateTime time);
    // The sample ended with this result: what changed since the last one.
    std::vector<LineNews> sampleEnded(int result);
    // The statistics read since the last sample ended showed the line
    // trained again (its uptime or its counters started again).
    bool resyncSeen() const { return resyncSeen_; }
    // A new recording watches afresh: what happened while none ran is not news.
    void reset() { *this = LineWatch(); }

private:
    enum class Router { Unknown, Answers, Lost };
    Router router_ = Router::Unknown;
    bool lineDown_ = false;
    bool resyncSeen_ = false;
    std::optional<qint64> lastUptime_;
    DateTime lastUptimeTime_ = 0.0;
};

} // namespace lumaret
