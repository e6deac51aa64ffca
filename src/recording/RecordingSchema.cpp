// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/RecordingSchema.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <sqlite3.h>

#include <cmath>
#include <iterator>
#include <map>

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
    // 1 -> 2: a wall-clock reading alone is not an instant (the autumn hour
    // comes twice, another zone reads it otherwise); each one gets the UTC
    // offset in force when it was taken. Readings of layout 1 get the offset
    // of the zone in force at the migration.
    "ALTER TABLE recordings ADD COLUMN start_offset INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE recordings ADD COLUMN end_offset INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE samples ADD COLUMN utc_offset INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE events ADD COLUMN utc_offset INTEGER NOT NULL DEFAULT 0;"
    "UPDATE recordings SET start_offset = lumaret_offset(start_time),"
    " end_offset = lumaret_offset(coalesce(end_time, start_time));"
    "UPDATE samples SET utc_offset = lumaret_offset(time);"
    "UPDATE events SET utc_offset = lumaret_offset(time);",
    // 2 -> 3: the line's mode, profile and DSLAM vendor, for a report that
    // names the line it is about.
    "ALTER TABLE recordings ADD COLUMN line_details TEXT NOT NULL DEFAULT '';"
    // A span of a month's pictures (a history, a report) found by time
    // rather than by walking every picture of the kind.
    "CREATE INDEX tone_snapshots_time ON tone_snapshots(recording_id, kind, time);",
};
static_assert(std::size(kMigrations) == kRecordingSchemaVersion);

SchemaResult fromCode(SqliteDb& db, int rc)
{
    return {isDamagedCode(rc) ? SchemaCheck::Damaged : SchemaCheck::Failed, db.errorText()};
}

// lumaret_offset(reading): the offset of a stored wall-clock reading. A
// year of samples asks millions of times, for a handful of distinct hours.
struct OffsetFunction {
    const ZoneMap* zones = nullptr;
    std::map<std::int64_t, int> byHour;
};

void offsetOf(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* f = static_cast<OffsetFunction*>(sqlite3_user_data(context));
    const double t = sqlite3_value_double(argv[0]);
    const auto hour = static_cast<std::int64_t>(std::floor(t * 24.0));
    auto it = f->byHour.find(hour);
    if (it == f->byHour.end()) {
        it = f->byHour.emplace(hour, f->zones->offsetAt(t)).first;
    }
    sqlite3_result_int(context, it->second);
}

} // namespace

bool headerLooksWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return true; // not for this check to say; the open reports it
    }
    const qint64 size = f.size();
    if (size == 0) {
        return true; // a new store
    }
    const QByteArray h = f.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        return false;
    }
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    const quint32 rawPageSize = qFromBigEndian<quint16>(b + 16);
    const quint32 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return false;
    }
    // The page count in the header is valid when the two counters agree.
    const quint32 pages = qFromBigEndian<quint32>(b + 28);
    const bool countValid = qFromBigEndian<quint32>(b + 24) == qFromBigEndian<quint32>(b + 92);
    return !countValid || static_cast<qint64>(pages) * pageSize <= size;
}

SchemaResult prepareSchema(SqliteDb& db, const ZoneMap& zones, SchemaAccess access, bool fullCheck)
{
    // The first read of the file: a text file or a truncated header fails here.
    const auto appId = db.queryInt("PRAGMA application_id");
    const auto version = db.queryInt("PRAGMA user_version");
    const auto objects = db.queryInt("SELECT count(*) FROM sqlite_schema");
    if (!appId || !version || !objects) {
        return fromCode(db, db.errorCode());
    }
    const bool writing = access == SchemaAccess::Write;
    if (*appId == 0 && *version == 0 && *objects == 0) {
        if (!writing) {
            return {SchemaCheck::Foreign, QStringLiteral("an empty file")};
        }
        const QByteArray id = "PRAGMA application_id=" + QByteArray::number(kRecordingApplicationId);
        if (const int rc = db.exec(id.constData()); rc != SQLITE_OK) {
            return fromCode(db, rc);
        }
    } else if (*appId != kRecordingApplicationId) {
        return {SchemaCheck::Foreign, QStringLiteral("not a recording database")};
    } else if (*version > kRecordingSchemaVersion || *version < 0) {
        return {SchemaCheck::Newer,
                QStringLiteral("written by a newer version of lumaret (layout %1)").arg(*version)};
    }
    // A file whose pages were overwritten reads fine up to the first damaged
    // page; after a crash, checking the structure finds that before we
    // append to it. A file closed cleanly was whole then, and reading a
    // year of samples at every start would make the start wait for it.
    if (fullCheck) {
        SqliteStatement check = db.prepare("PRAGMA quick_check(1)");
        const int rc = check.step();
        if (rc != SQLITE_ROW) {
            return fromCode(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : db.errorCode());
        }
        if (check.columnText(0) != QStringLiteral("ok")) {
            return {SchemaCheck::Damaged, check.columnText(0)};
        }
    }
    if (!writing) {
        return {*version < kRecordingSchemaVersion ? SchemaCheck::Older : SchemaCheck::Ready, QString()};
    }
    OffsetFunction offsets{&zones, {}};
    sqlite3_create_function_v2(db.handle(), "lumaret_offset", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &offsets,
                               offsetOf, nullptr, nullptr, nullptr);
    auto unregister = qScopeGuard([&db] {
        sqlite3_create_function_v2(db.handle(), "lumaret_offset", 1, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    });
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
