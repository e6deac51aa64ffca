// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of recordings.db and the way from each earlier layout to the
// current one. A file is ours when its application id says so; its
// user_version is the layout it was written in.

#include "recording/Sqlite.h"
#include "recording/WallTime.h"

#include <QString>

namespace lumaret {

inline constexpr int kRecordingSchemaVersion = 3;
// "LMRT": marks the file as this program's.
inline constexpr int kRecordingApplicationId = 0x4C4D5254;

enum class SchemaCheck {
    Ready,   // ours, in the current layout (brought there if it was older)
    Foreign, // another program's database
    Newer,   // ours, written by a newer version: left as it is
    Older,   // ours, in an earlier layout, looked at for reading only
    Damaged, // not readable as a database
    Failed,  // readable, but could not be written (disk full, read-only)
};

struct SchemaResult {
    SchemaCheck check = SchemaCheck::Failed;
    QString reason;
};

enum class SchemaAccess {
    Write, // brought to the current layout, ready for appending
    Read,  // only looked at: nothing is written, an earlier layout is Older
};

// Checks the file is ours. For writing: creates the tables in an empty file
// and migrates an older layout, each step in its own transaction; readings
// stored without their offset get the offset `zones` had in force then.
// `fullCheck` reads every page, which a file left by a crash deserves; a
// file closed cleanly had its header checked against its size already
// (headerLooksWhole), which costs one read.
SchemaResult prepareSchema(SqliteDb& db, const ZoneMap& zones, SchemaAccess access, bool fullCheck);

// The first 100 bytes of an SQLite file against the file's size: a file cut
// short, or one that is no database, fails here without reading the rest.
bool headerLooksWhole(const QString& path);

} // namespace lumaret
