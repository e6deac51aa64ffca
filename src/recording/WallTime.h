// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's times are wall-clock readings (DateTime, local time). A
// reading alone is not an instant: the autumn hour shows the same readings
// twice, and a reading means another instant in another zone. The store
// keeps each reading with the UTC offset it was taken under, which makes it
// one instant wherever and whenever the file is read.

#include "core/DateTime.h"

#include <QTimeZone>

#include <atomic>
#include <functional>

namespace lumaret {

struct WallTime {
    DateTime local = 0.0;
    int offsetSeconds = 0; // east of UTC
    bool operator==(const WallTime&) const = default;
};

// Readings of one zone to instants and back.
class ZoneMap {
public:
    // The machine's zone; "now" from the system clock.
    ZoneMap();
    ZoneMap(QTimeZone zone, std::function<qint64()> nowUtcMs);
    ZoneMap(const ZoneMap& other) : zone_(other.zone_), now_(other.now_) {}
    ZoneMap& operator=(const ZoneMap& other);

    // The offset in force when a clock here showed `local`. A reading made
    // twice (the autumn hour) is taken as the one nearer to now: the store
    // is handed readings just made.
    int offsetAt(DateTime local) const;
    WallTime stamp(DateTime local) const { return {local, offsetAt(local)}; }
    // What a clock here showed at the instant of w.
    DateTime localOf(const WallTime& w) const;
    // w as a clock here showed it, with this zone's offset at that instant.
    WallTime inZone(const WallTime& w) const;

private:
    int offsetOfInstant(qint64 utcMs) const;

    QTimeZone zone_;
    std::function<qint64()> now_;
    // The last quarter hour looked up and its offset, packed in one word:
    // a year of rows asks for a few thousand distinct quarters, and a read
    // on another thread may ask at the same time.
    mutable std::atomic<qint64> lastQuarter_{-1};
};

// Milliseconds since 1970 UTC of the instant w.
qint64 utcMsecs(const WallTime& w);

} // namespace lumaret
