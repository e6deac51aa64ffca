#pragma once
// The layout of recordings.db and the way from each earlier layout to the
// current one. A file is ours when its application id says so; its
// user_version is the layout it was written in.

#include "recording/Sqlite.h"

#include <QString>

namespace lumaret {

inline constexpr int kRecordingSchemaVersion = 1;
// "LMRT": marks the file as this program's.
inline constexpr int kRecordingApplicationId = 0x4C4D5254;

enum class SchemaCheck {
    Ready,   // ours, in the current layout (brought there if it was older)
    Foreign, // another program's database, or ours from a newer version
    Damaged, // not readable as a database
    Failed,  // readable, but could not be written (disk full, read-only)
};

struct SchemaResult {
    SchemaCheck check = SchemaCheck::Failed;
    QString reason;
};

// Creates the tables in an empty file and migrates an older layout, each
// step in its own transaction.
SchemaResult prepareSchema(SqliteDb& db);

} // namespace lumaret
