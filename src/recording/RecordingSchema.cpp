#include "recording/RecordingSchema.h"

#include <sqlite3.h>

#include <iterator>

namespace lumaret {

namespace {

// Entry n brings layout n to n + 1. Entries are never edited once released:
// a later layout is a new entry, so every file ever written can be brought up.
const char* const kMigrations[] = {
    // 0 -> 1
    "CREATE TABLE recordings("
    " id INTEGER PRIMARY KEY,"
    " start_time REAL NOT NULL,"
    " end_time REAL,"
    " end_reason INTEGER NOT NULL DEFAULT 0,"
    " router_address TEXT NOT NULL DEFAULT '',"
    " line_type INTEGER NOT NULL DEFAULT -1,"
    " settings TEXT NOT NULL DEFAULT '{}');"
    // Clustered by recording: a recording loads as one range scan, with no
    // separate index to pay for on every sample.
    "CREATE TABLE samples("
    " recording_id INTEGER NOT NULL,"
    " seq INTEGER NOT NULL,"
    " time REAL NOT NULL,"
    " flags INTEGER NOT NULL,"
    " margin_up REAL, margin_down REAL, rate_up REAL, rate_down REAL, max_up REAL, max_down REAL,"
    " crc_up REAL, crc_down REAL, fec_up REAL, fec_down REAL, swaps_up REAL, swaps_down REAL,"
    " PRIMARY KEY(recording_id, seq)) WITHOUT ROWID;"
    "CREATE TABLE tone_snapshots("
    " id INTEGER PRIMARY KEY,"
    " recording_id INTEGER NOT NULL,"
    " time REAL NOT NULL,"
    " kind INTEGER NOT NULL,"
    " since REAL,"
    " tones BLOB NOT NULL);"
    "CREATE INDEX tone_snapshots_latest ON tone_snapshots(recording_id, kind, id);"
    "CREATE TABLE events("
    " id INTEGER PRIMARY KEY,"
    " time REAL NOT NULL,"
    " code INTEGER NOT NULL,"
    " text TEXT NOT NULL);",
};
static_assert(std::size(kMigrations) == kRecordingSchemaVersion);

SchemaResult fromCode(SqliteDb& db, int rc)
{
    return {isDamagedCode(rc) ? SchemaCheck::Damaged : SchemaCheck::Failed, db.errorText()};
}

} // namespace

SchemaResult prepareSchema(SqliteDb& db)
{
    // The first read of the file: a text file or a truncated header fails here.
    const auto appId = db.queryInt("PRAGMA application_id");
    const auto version = db.queryInt("PRAGMA user_version");
    const auto objects = db.queryInt("SELECT count(*) FROM sqlite_schema");
    if (!appId || !version || !objects) {
        return fromCode(db, db.errorCode());
    }
    if (*appId == 0 && *version == 0 && *objects == 0) {
        const QByteArray id = "PRAGMA application_id=" + QByteArray::number(kRecordingApplicationId);
        if (const int rc = db.exec(id.constData()); rc != SQLITE_OK) {
            return fromCode(db, rc);
        }
    } else if (*appId != kRecordingApplicationId) {
        return {SchemaCheck::Foreign, QStringLiteral("not a recording database")};
    } else if (*version > kRecordingSchemaVersion || *version < 0) {
        return {SchemaCheck::Foreign, QStringLiteral("written by a newer version (layout %1)").arg(*version)};
    }
    // A file whose pages were cut off or overwritten reads fine up to the
    // first damaged page; checking the structure now finds it before we
    // append to it.
    {
        SqliteStatement check = db.prepare("PRAGMA quick_check(1)");
        const int rc = check.step();
        if (rc != SQLITE_ROW) {
            return fromCode(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : db.errorCode());
        }
        if (check.columnText(0) != QStringLiteral("ok")) {
            return {SchemaCheck::Damaged, check.columnText(0)};
        }
    }
    for (auto v = *version; v < kRecordingSchemaVersion; ++v) {
        const QByteArray step = QByteArray("BEGIN IMMEDIATE;") + kMigrations[v] +
                                "PRAGMA user_version=" + QByteArray::number(v + 1) + ";COMMIT;";
        if (const int rc = db.exec(step.constData()); rc != SQLITE_OK) {
            const SchemaResult r = fromCode(db, rc);
            db.exec("ROLLBACK");
            return r;
        }
    }
    return {SchemaCheck::Ready, QString()};
}

} // namespace lumaret
