// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a snapshot saves and what its file is called. Names are built from a
// fixed word per source and the date and time alone, so nothing typed by the
// user or sent by the router ever shapes a path below the chosen directory.

#include "core/DateTime.h"

#include <QString>
#include <vector>

namespace lumaret {

// One "Take snapshot" button per chart, and "Save log" for the event log.
enum class SnapshotSource {
    Margin,
    Speed,
    Bitloading,
    Bitswap,
    Swapspermin,
    CRC,
    FEC,
    QLN,
    HLog,
    SNR,
    EventLog
};

struct SnapshotKind {
    const char* word;        // in the file name
    const char* displayName; // in "... snapshot failed"
    const char* buttonName;  // objectName of the button that takes it
};
const SnapshotKind& snapshotKind(SnapshotSource source);
// A picture the monitor does not draw from its own charts: the tone
// history, which the window reads from the store itself.
const SnapshotKind& toneHistorySnapshotKind();

// Which part leads the file name: the word ("Name order") or the date.
enum class NameOrder { WordFirst, DateFirst };

// "YYYY-MM-DD-HH.MI.SS". The seconds keep two snapshots of a minute apart;
// a name already taken within the second gets a number (see freeFileName).
QString snapshotDate(DateTime now);
// dir must end with a separator (or be empty for a bare name).
QString snapshotFileName(const QString& dir, SnapshotSource source, NameOrder order, DateTime now);
// The same for a picture of that kind (a PNG).
QString snapshotFileName(const QString& dir, const SnapshotKind& kind, NameOrder order, DateTime now);

// The monitored items, for the snapshots of every active chart at exit.
struct MonitoredCharts {
    bool margin = false, speed = false, crc = false, fec = false, swapsPerMin = false;
    bool bitloading = false, bitswaps = false, qln = false, hlog = false;
    bool snrPerTone = false, snrWithBitloading = false;
};
// In the order they are written; SNR per tone has a file of its own only
// while it has a chart of its own rather than lying over the bitloading.
std::vector<SnapshotSource> exitSnapshotSources(const MonitoredCharts& items);

// The boxes of the automatic snapshots.
struct AutoSnapshotChoice {
    bool margin = false, speed = false, bitloading = false, swapsPerTone = false, swapsPerMin = false;
    bool snrPerTone = false, crc = false, fec = false, eventLog = false;
};
std::vector<SnapshotSource> autoSnapshotSources(const AutoSnapshotChoice& choice);

} // namespace lumaret
