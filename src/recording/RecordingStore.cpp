// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/RecordingStore.h"
#include "core/SetAside.h"

#include "recording/RecordingSchema.h"
#include "recording/ToneCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace lumaret {

namespace {

// Each flag is its own bit, so a row can carry any mix of them: a row after a gap that also marks
// a resync stores 1 | 4 = 5. writeSample builds the value with OR, readRows tests each bit, and
// resyncTimes filters on kFlagResync in SQL.
constexpr int kFlagAfterGap = 1;
constexpr int kFlagFiller = 2;
constexpr int kFlagResync = 4;

// Column order of the samples table after recording_id, seq, time, flags:
// up then down of margin, rate, max, CRC, FEC, bitswaps.
constexpr int kChartOf[] = {kSeriesMargin, kSeriesSpeed, -1, kSeriesCrc, kSeriesFec, kSeriesSwaps};

// Maps column pair k (0 to 5, in kChartOf's order) to the row member that holds it. Pair 2 has no
// chart (-1) and goes to row.max; the others index row.charts, e.g. k = 1 gives kSeriesSpeed, the
// rate_up/rate_down pair. Being a template, it serves both the const rows that writeSample reads
// and the rows that readRows fills.
template <typename Row> auto& pairAt(Row& row, int k)
{
    return kChartOf[k] < 0 ? row.max : row.charts[static_cast<std::size_t>(kChartOf[k])];
}

// readInfo reads these columns by position: 0 to 6 from recordings, 7 the sample count, 8 and 9
// the last sample's time and offset, 10 to 12 the offsets and line details. The trailing space
// lets callers append a WHERE or ORDER BY clause directly. Each subquery reaches the last row from
// the end of the samples primary key.
const char* const kInfoColumns =
    "SELECT r.id, r.start_time, r.end_time, r.end_reason, r.router_address, r.line_type, r.settings,"
    // Sequence numbers run from 0 without holes: the last one gives the
    // count without reading a year of rows.
    " coalesce((SELECT seq FROM samples s WHERE s.recording_id = r.id ORDER BY seq DESC LIMIT 1) + 1, 0),"
    " (SELECT time FROM samples s WHERE s.recording_id = r.id ORDER BY seq DESC LIMIT 1),"
    " (SELECT utc_offset FROM samples s WHERE s.recording_id = r.id ORDER BY seq DESC LIMIT 1),"
    " r.start_offset, r.end_offset, r.line_details"
    " FROM recordings r ";

// The instant of a stored reading, in days, for comparing rows.
const char* const kInstant = "time - utc_offset / 86400.0";

} // namespace

RecordingStore::RecordingStore() = default;

RecordingStore::~RecordingStore() = default;

// One try at opening path for appending. It creates the file if it is missing, checks and migrates
// the layout, and switches to WAL. Unusable means the file itself is bad and may be set aside;
// Failed and Newer leave it untouched. Every path that returns anything other than Ok closes db_
// if it was opened.
RecordingStore::Attempt RecordingStore::attempt(const QString& path, QString& reason)
{
    // Reset first, so a failure before prepareSchema never leaves the previous attempt's value
    // standing.
    checkedFully_ = false;
    if (!QFileInfo::exists(path)) {
        // Owner-only from its first byte: the recordings tell when someone
        // was at home and how the line was used.
        QFile create(path);
        // NewOnly fails if the file appeared since the exists check, rather than opening someone
        // else's file with its own permissions.
        if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            reason = create.errorString();
            return Attempt::Failed;
        }
    }
    // A journal left beside the file means it was not closed cleanly; a
    // clean close removes it. Then the file may be short of pages the log
    // still holds, and every page is read once the log is replayed.
    const bool fullCheck = QFileInfo::exists(path + QStringLiteral("-wal"));
    // The header check is skipped when a log exists, because such a file may legitimately be
    // shorter than its header says until the log is replayed.
    if (!fullCheck && !headerLooksWhole(path)) {
        reason = QStringLiteral("the file is shorter than its header says, or not a database");
        return Attempt::Unusable;
    }
    const int rc = db_.open(path, false);
    if (rc != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errstr(rc));
        // Codes that isDamagedCode accepts mark the file as unusable, so open() sets it aside. Any
        // other code, such as a permission error, leaves the file where it is.
        return isDamagedCode(rc) ? Attempt::Unusable : Attempt::Failed;
    }
    // Waits up to 200 ms on a lock instead of failing with SQLITE_BUSY at once.
    db_.exec("PRAGMA busy_timeout=200");
    // Before the first read: the write-ahead log then keeps its index in
    // this process's memory, not in a mapped -shm file whose failed write
    // would bring the program down. The folder lock makes this process the
    // only user of the store.
    db_.exec("PRAGMA locking_mode=EXCLUSIVE");
    const SchemaResult schema = prepareSchema(db_, zones_, SchemaAccess::Write, fullCheck);
    checkedFully_ = fullCheck;
    reason = schema.reason;
    // Only Ready goes on. Foreign and Damaged lead open() to set the file aside; Newer keeps it
    // for the newer version. Older can only come back for Read access, so with Write it is handled
    // as a plain failure.
    switch (schema.check) {
    case SchemaCheck::Ready:
        break;
    case SchemaCheck::Foreign:
    case SchemaCheck::Damaged:
        db_.close();
        return Attempt::Unusable;
    case SchemaCheck::Newer:
        db_.close();
        return Attempt::Newer;
    case SchemaCheck::Older:
    case SchemaCheck::Failed:
        db_.close();
        return Attempt::Failed;
    }
    // WAL: a sample is one small append and a crash never tears the file;
    // NORMAL syncs at checkpoints only, which may lose the last samples on a
    // power cut but never the file.
    SqliteStatement wal = db_.prepare("PRAGMA journal_mode=WAL");
    if (wal.step() != SQLITE_ROW ||
        wal.columnText(0).compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        reason = db_.errorText();
        const bool damaged = isDamagedCode(db_.errorCode());
        db_.close();
        return damaged ? Attempt::Unusable : Attempt::Failed;
    }
    db_.exec("PRAGMA synchronous=NORMAL");
    // A failed prepare here means the tables lack the columns these statements name.
    if (!prepareStatements()) {
        // Our id and layout number over tables that are not what they say.
        reason = db_.errorText();
        db_.close();
        return Attempt::Unusable;
    }
    return Attempt::Ok;
}

// The three inserts are prepared once and reused for every write, each use being bind, step,
// reset. The info query is prepared only to confirm the columns exist, then dropped.
bool RecordingStore::prepareStatements()
{
    insertSample_ = db_.prepare(
        "INSERT INTO samples(recording_id, seq, time, flags, margin_up, margin_down, rate_up, rate_down,"
        " max_up, max_down, crc_up, crc_down, fec_up, fec_down, swaps_up, swaps_down, utc_offset)"
        " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insertTones_ =
        db_.prepare("INSERT INTO tone_snapshots(recording_id, time, kind, since, tones) VALUES(?,?,?,?,?)");
    insertEvent_ = db_.prepare("INSERT INTO events(time, code, text, utc_offset) VALUES(?,?,?,?)");
    return insertSample_.valid() && insertTones_.valid() && insertEvent_.valid() &&
           db_.prepare(kInfoColumns).valid();
}

// Any store already open is closed first. When the file is unusable, it is renamed beside itself
// and a fresh file is made at the same path; the report says which of these happened. path_ is set
// only when the store ends up open.
StoreOpenReport RecordingStore::open(const QString& path, DateTime now)
{
    close();
    StoreOpenReport report;
    const Attempt first = attempt(path, report.reason);
    if (first == Attempt::Ok) {
        report.outcome = StoreOpenReport::Outcome::Opened;
        path_ = path;
        return report;
    }
    // In these cases the file stays as it was and path_ stays empty after close(), so the store
    // remains closed.
    if (first == Attempt::Failed || first == Attempt::Newer) {
        // A newer version's store stays as it is, for that version to go on with.
        report.outcome = StoreOpenReport::Outcome::Unavailable;
        report.newerLayout = first == Attempt::Newer;
        return report;
    }
    const QFileInfo file(path);
    const QString name = setAsideName(file, now);
    const QString target = file.dir().filePath(name);
    if (!QFile::rename(path, target)) {
        report.outcome = StoreOpenReport::Outcome::Unavailable;
        report.reason += QStringLiteral("; it could not be renamed");
        return report;
    }
    // The journal files belong to the set-aside file; a fresh store must not
    // pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFile::exists(side) && !QFile::rename(side, target + QLatin1String(suffix))) {
            QFile::remove(side);
        }
    }
    report.setAsideName = name;
    QString again;
    // The fresh attempt sees no log and would reset checkedFully_ to false. Restoring it keeps the
    // value from the attempt on the set-aside file.
    const bool checked = checkedFully_;
    const Attempt fresh = attempt(path, again);
    checkedFully_ = checked;
    if (fresh != Attempt::Ok) {
        report.outcome = StoreOpenReport::Outcome::Unavailable;
        report.reason += QStringLiteral("; a new store could not be made: ") + again;
        return report;
    }
    report.outcome = StoreOpenReport::Outcome::SetAside;
    path_ = path;
    return report;
}

// Opens a recording file for reading only. It returns an empty string on success and a readable
// message otherwise; nothing is created or renamed beside the original.
QString RecordingStore::openExisting(const QString& path)
{
    close();
    if (!QFileInfo(path).isFile()) {
        return QStringLiteral("%1 does not exist").arg(path);
    }
    auto cannot = [&path](const QString& why) {
        return QStringLiteral("%1 cannot be read: %2").arg(path, why);
    };
    // Read-only, so a folder we may not write (a backup, another user's) is
    // no obstacle; with a log beside it the log's rows count too, which
    // needs a lock; with none the file is all there is and is read as is.
    const bool hasLog = QFileInfo::exists(path + QStringLiteral("-wal"));
    if (!hasLog && !headerLooksWhole(path)) {
        return cannot(QStringLiteral("the file is shorter than its header says, or not a database"));
    }
    // A file with a log needs an ordinary read-only connection, which takes a lock; a file alone
    // is opened immutable and read without locking.
    int rc = hasLog ? db_.open(path, true) : db_.openImmutable(path);
    if (rc == SQLITE_OK) {
        db_.exec("PRAGMA locking_mode=EXCLUSIVE");
    }
    SchemaResult schema{SchemaCheck::Failed, QString()};
    if (rc == SQLITE_OK) {
        schema = prepareSchema(db_, zones_, SchemaAccess::Read, false);
        // The error code after the schema reads is taken, not the open's, so a lock met while
        // reading is caught below.
        rc = db_.errorCode();
    } else {
        schema.reason = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // The mask reduces extended codes to their primary code: SQLITE_BUSY_RECOVERY (261) & 0xff
    // gives 5, SQLITE_BUSY.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        close();
        return cannot(QStringLiteral("a running lumaret is recording into it; export from its window, or "
                                     "stop it first"));
    }
    // Ready is read in place. Older is migrated in a copy. Failed with a log beside the file goes
    // to a copy too, where the log can be replayed. Everything else ends with a message.
    switch (schema.check) {
    case SchemaCheck::Ready:
        if (!prepareStatements()) {
            const QString why = db_.errorText();
            close();
            return cannot(why);
        }
        path_ = path;
        return QString();
    case SchemaCheck::Older:
        close();
        return readCopy(path);
    case SchemaCheck::Failed:
        close();
        // A log left by a crash is replayed by its first writer; a reader
        // may not, so the copy does it.
        if (hasLog) {
            return readCopy(path);
        }
        return cannot(schema.reason);
    default:
        close();
        return cannot(schema.reason);
    }
}

// The copy lives in a temporary folder and is opened through attempt(), that is for writing, which
// is what migrates it and replays its log. migratedCopy_ keeps the folder alive until close().
// path_ names the original, so callers see the file they asked for.
QString RecordingStore::readCopy(const QString& path)
{
    // An earlier layout is brought up to date, and a crash's log replayed,
    // in a copy: the original, and its folder, stay exactly as they are.
    auto dir = std::make_unique<QTemporaryDir>();
    const QString copy = dir->filePath(fileName());
    if (!dir->isValid() || !QFile::copy(path, copy) ||
        (QFileInfo::exists(path + QStringLiteral("-wal")) &&
         !QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal")))) {
        return QStringLiteral("%1 cannot be read: no copy could be made to read it from").arg(path);
    }
    // Owner read and write, so attempt() can write to the copy whatever the original's permissions
    // were.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString reason;
    // A copy that fails attempt() leaves its temporary folder to be deleted when dir goes out of
    // scope.
    if (attempt(copy, reason) != Attempt::Ok) {
        return QStringLiteral("%1 cannot be read: %2").arg(path, reason);
    }
    migratedCopy_ = std::move(dir);
    path_ = path;
    return QString();
}

// The prepared statements are released before the connection closes. The cached sequence numbers
// belong to this file and go with it. The temporary copy, if any, is deleted only after its
// connection is closed.
void RecordingStore::close()
{
    insertSample_ = SqliteStatement();
    insertTones_ = SqliteStatement();
    insertEvent_ = SqliteStatement();
    nextSeq_.clear();
    db_.close();
    migratedCopy_.reset();
    path_.clear();
}

// Keeps the connection's error text for later and returns false, so callers can write `ok ||
// fail()`.
bool RecordingStore::fail()
{
    lastError_ = db_.errorText();
    return false;
}

// Every recording still at end_reason 0 gets end_reason 2. Its end time and offset come from its
// last sample, found through the primary key, or from its own start when it has no samples.
bool RecordingStore::abandonOpenRecordings()
{
    // They end where their last sample stands; one without samples ends
    // where it began.
    SqliteStatement s = db_.prepare(
        "UPDATE recordings SET end_reason = 2,"
        " end_time = coalesce((SELECT time FROM samples WHERE samples.recording_id = recordings.id"
        " ORDER BY seq DESC LIMIT 1), start_time),"
        " end_offset = coalesce((SELECT utc_offset FROM samples WHERE samples.recording_id = recordings.id"
        " ORDER BY seq DESC LIMIT 1), start_offset)"
        " WHERE end_reason = 0");
    return s.step() == SQLITE_DONE || fail();
}

// The sequence cache starts at 0 for the new id, so the first writeSample needs no max(seq) query.
std::optional<std::int64_t> RecordingStore::beginRecording(const RecordingHeader& h)
{
    SqliteStatement s = db_.prepare("INSERT INTO recordings(start_time, router_address, line_type, settings,"
                                    " start_offset) VALUES(?,?,?,?,?)");
    s.bind(1, h.start);
    s.bind(2, h.routerAddress);
    s.bind(3, h.lineType);
    s.bind(4, h.settingsJson);
    s.bind(5, zones_.offsetAt(h.start));
    if (s.step() != SQLITE_DONE) {
        fail();
        return std::nullopt;
    }
    const std::int64_t id = db_.lastInsertRowId();
    nextSeq_[id] = 0;
    return id;
}

// The end offset is worked out from end by the zone map, the same way the start offset was at
// begin.
bool RecordingStore::endRecording(std::int64_t id, DateTime end, EndReason reason)
{
    SqliteStatement s =
        db_.prepare("UPDATE recordings SET end_time = ?, end_reason = ?, end_offset = ? WHERE id = ?");
    s.bind(1, end);
    s.bind(2, static_cast<int>(reason));
    s.bind(3, zones_.offsetAt(end));
    s.bind(4, id);
    return s.step() == SQLITE_DONE || fail();
}

bool RecordingStore::setLineType(std::int64_t id, int lineType)
{
    SqliteStatement s = db_.prepare("UPDATE recordings SET line_type = ? WHERE id = ?");
    s.bind(1, lineType);
    s.bind(2, id);
    return s.step() == SQLITE_DONE || fail();
}

// Stored as compact JSON with the keys mode, profile and vendor, which readInfo reads back.
bool RecordingStore::setLineDetails(std::int64_t id, const LineDetails& d)
{
    const QJsonObject details{{QLatin1String("mode"), d.mode},
                              {QLatin1String("profile"), d.profile},
                              {QLatin1String("vendor"), d.vendor}};
    SqliteStatement s = db_.prepare("UPDATE recordings SET line_details = ? WHERE id = ?");
    s.bind(1, QString::fromUtf8(QJsonDocument(details).toJson(QJsonDocument::Compact)));
    s.bind(2, id);
    return s.step() == SQLITE_DONE || fail();
}

// The next sequence number for a recording: cached, or else max(seq) + 1, or 0 when it has no
// samples. For example, rows 0 to 41 give 42, which is then cached.
std::int64_t RecordingStore::nextSeq(std::int64_t id)
{
    const auto it = nextSeq_.find(id);
    if (it != nextSeq_.end()) {
        return it->second;
    }
    SqliteStatement s = db_.prepare("SELECT max(seq) FROM samples WHERE recording_id = ?");
    s.bind(1, id);
    const std::int64_t next = s.step() == SQLITE_ROW && !s.isNull(0) ? s.columnInt(0) + 1 : 0;
    nextSeq_[id] = next;
    return next;
}

// Rows and tone pictures go in one transaction. Rows get consecutive sequence numbers from
// nextSeq; any failed insert rolls everything back. The cache advances only after COMMIT, so a
// retry reuses the same numbers and seq keeps running without holes, which kInfoColumns and
// firstSeqFrom rely on.
bool RecordingStore::writeSample(std::int64_t id, const std::vector<SampleRow>& rows,
                                 const std::vector<ToneSnapshot>& tones)
{
    if (!db_.isOpen()) {
        lastError_ = QStringLiteral("no store");
        return false;
    }
    if (db_.exec("BEGIN") != SQLITE_OK) {
        return fail();
    }
    std::int64_t seq = nextSeq(id);
    bool ok = true;
    for (const SampleRow& row : rows) {
        SqliteStatement& s = insertSample_;
        s.bind(1, id);
        s.bind(2, seq);
        s.bind(3, row.time);
        // The three booleans are packed into the flags column, one bit each.
        s.bind(4, (row.afterGap ? kFlagAfterGap : 0) | (row.filler ? kFlagFiller : 0) |
                      (row.resync ? kFlagResync : 0));
        // The six pairs fill parameters 5 to 16 as up then down; a missing pair stores NULL in
        // both.
        for (int k = 0; k < 6; ++k) {
            const std::optional<SeriesPair>& p = pairAt(row, k);
            s.bind(5 + 2 * k, p ? std::optional<double>(p->up) : std::nullopt);
            s.bind(6 + 2 * k, p ? std::optional<double>(p->down) : std::nullopt);
        }
        // Each row gets the offset in force at its own time, so rows that span a clock change keep
        // distinct instants.
        s.bind(17, zones_.offsetAt(row.time));
        ok = s.step() == SQLITE_DONE;
        // The reset lets the statement run again for the next row; the next row's binds replace
        // every value.
        s.reset();
        if (!ok) {
            break;
        }
        ++seq;
    }
    for (const ToneSnapshot& t : tones) {
        if (!ok) {
            break;
        }
        SqliteStatement& s = insertTones_;
        s.bind(1, id);
        s.bind(2, t.time);
        s.bind(3, static_cast<int>(t.kind));
        // A since of 0.0 is stored as NULL; readTone and forEachStoredTone turn NULL back into
        // 0.0.
        s.bind(4, t.since != 0.0 ? std::optional<double>(t.since) : std::nullopt);
        s.bind(5, encodeTones(t.values));
        ok = s.step() == SQLITE_DONE;
        s.reset();
    }
    if (ok && db_.exec("COMMIT") == SQLITE_OK) {
        nextSeq_[id] = seq;
        return true;
    }
    fail();
    // fail() runs before ROLLBACK so lastError_ holds the text of the failed step, not of the
    // rollback.
    db_.exec("ROLLBACK");
    return false;
}

// Written outside any transaction, so each event commits on its own.
bool RecordingStore::writeEvent(DateTime time, int code, const QString& text)
{
    if (!db_.isOpen()) {
        lastError_ = QStringLiteral("no store");
        return false;
    }
    insertEvent_.bind(1, time);
    insertEvent_.bind(2, code);
    insertEvent_.bind(3, text);
    insertEvent_.bind(4, zones_.offsetAt(time));
    const bool ok = insertEvent_.step() == SQLITE_DONE;
    insertEvent_.reset();
    return ok || fail();
}

// Reads the next row of a kInfoColumns query, or nullopt when there are none. An end_reason
// outside 0 to 2 reads as Stopped, so a stored 7 gives Stopped.
std::optional<RecordingInfo> RecordingStore::readInfo(SqliteStatement& s)
{
    if (s.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    RecordingInfo info;
    info.id = s.columnInt(0);
    info.startAt = {s.columnDouble(1), static_cast<int>(s.columnInt(10))};
    info.header.start = zones_.localOf(info.startAt);
    if (!s.isNull(2)) {
        info.endAt = WallTime{s.columnDouble(2), static_cast<int>(s.columnInt(11))};
        info.end = zones_.localOf(*info.endAt);
    }
    const std::int64_t reason = s.columnInt(3);
    info.endReason = reason >= 0 && reason <= 2 ? static_cast<EndReason>(reason) : EndReason::Stopped;
    info.header.routerAddress = s.columnText(4);
    info.header.lineType = static_cast<int>(s.columnInt(5));
    info.header.settingsJson = s.columnText(6);
    info.sampleCount = s.columnInt(7);
    if (!s.isNull(8)) {
        info.lastSampleTime = zones_.localOf({s.columnDouble(8), static_cast<int>(s.columnInt(9))});
    }
    // An empty or malformed line_details (the column defaults to '') parses to an empty object, so
    // all three fields come back empty.
    const QJsonObject details = QJsonDocument::fromJson(s.columnText(12).toUtf8()).object();
    info.lineDetails = {details.value(QLatin1String("mode")).toString(),
                        details.value(QLatin1String("profile")).toString(),
                        details.value(QLatin1String("vendor")).toString()};
    return info;
}

std::vector<RecordingInfo> RecordingStore::recordings()
{
    std::vector<RecordingInfo> list;
    SqliteStatement s = db_.prepare((QByteArray(kInfoColumns) + "ORDER BY r.id").constData());
    while (auto info = readInfo(s)) {
        list.push_back(std::move(*info));
    }
    return list;
}

std::optional<RecordingInfo> RecordingStore::recording(std::int64_t id)
{
    SqliteStatement s = db_.prepare((QByteArray(kInfoColumns) + "WHERE r.id = ?").constData());
    s.bind(1, id);
    return readInfo(s);
}

// The recording with the highest id, which is the most recently inserted one.
std::optional<RecordingInfo> RecordingStore::latest()
{
    SqliteStatement s = db_.prepare((QByteArray(kInfoColumns) + "ORDER BY r.id DESC LIMIT 1").constData());
    return readInfo(s);
}

bool RecordingStore::forEachSample(std::int64_t id, const std::function<void(const SampleRow&)>& callback,
                                   std::int64_t firstSeq)
{
    return forEachStamped(
        id, [&callback](const SampleRow& row, const WallTime&) { callback(row); }, firstSeq);
}

// The maximum int64 as end reads every row from firstSeq onward.
bool RecordingStore::forEachStamped(std::int64_t id, const StampedRow& callback, std::int64_t firstSeq)
{
    return readRows(id, callback, firstSeq, std::numeric_limits<std::int64_t>::max());
}

// Reads the half-open range of sequence numbers [firstSeq, endSeq) in order, turning each stored
// reading back into local time. The callback gets the stored WallTime too.
bool RecordingStore::readRows(std::int64_t id, const StampedRow& callback, std::int64_t firstSeq,
                              std::int64_t endSeq)
{
    SqliteStatement s = db_.prepare(
        "SELECT time, flags, margin_up, margin_down, rate_up, rate_down, max_up, max_down, crc_up, crc_down,"
        " fec_up, fec_down, swaps_up, swaps_down, utc_offset FROM samples WHERE recording_id = ? AND seq >= ?"
        " AND seq < ? ORDER BY seq");
    s.bind(1, id);
    s.bind(2, firstSeq);
    s.bind(3, endSeq);
    int rc = SQLITE_ROW;
    while ((rc = s.step()) == SQLITE_ROW) {
        SampleRow row;
        const WallTime at{s.columnDouble(0), static_cast<int>(s.columnInt(14))};
        row.time = zones_.localOf(at);
        const std::int64_t flags = s.columnInt(1);
        row.afterGap = (flags & kFlagAfterGap) != 0;
        row.filler = (flags & kFlagFiller) != 0;
        row.resync = (flags & kFlagResync) != 0;
        for (int k = 0; k < 6; ++k) {
            // A pair is set only when both up and down are present; a pair with one NULL is left
            // empty.
            if (!s.isNull(2 + 2 * k) && !s.isNull(3 + 2 * k)) {
                pairAt(row, k) = SeriesPair{static_cast<float>(s.columnDouble(2 + 2 * k)),
                                            static_cast<float>(s.columnDouble(3 + 2 * k))};
            }
        }
        callback(row, at);
    }
    return rc == SQLITE_DONE || fail();
}

// min and max are asked separately, so each can be answered from one end of the primary key.
std::optional<std::pair<std::int64_t, std::int64_t>> RecordingStore::seqBounds(std::int64_t id)
{
    // Each bound on its own: min and max together would scan every row.
    auto bound = [this, id](const char* sql) -> std::optional<std::int64_t> {
        SqliteStatement s = db_.prepare(sql);
        s.bind(1, id);
        if (s.step() != SQLITE_ROW || s.isNull(0)) {
            return std::nullopt;
        }
        return s.columnInt(0);
    };
    const auto first = bound("SELECT min(seq) FROM samples WHERE recording_id = ?");
    const auto last = bound("SELECT max(seq) FROM samples WHERE recording_id = ?");
    if (!first || !last) {
        return std::nullopt;
    }
    return std::pair{*first, *last};
}

// A binary search over seq in [lo, hi]. It returns the first seq whose instant is at or after
// instant, or hi + 1 when none is. For example, instants 1.0, 1.1, 1.2, 1.3 at seq 0 to 3 with
// instant 1.15: hi becomes 4, mid 2 (1.2) sets hi to 2, mid 1 (1.1) sets lo to 2, and the result
// is 2. A missing row counts as not earlier.
std::int64_t RecordingStore::firstSeqFrom(std::int64_t id, double instant, std::int64_t lo, std::int64_t hi)
{
    SqliteStatement at = db_.prepare(
        (QByteArray("SELECT ") + kInstant + " FROM samples WHERE recording_id = ? AND seq = ?").constData());
    auto instantAt = [&at, id](std::int64_t seq) -> std::optional<double> {
        at.bind(1, id);
        at.bind(2, seq);
        std::optional<double> t;
        if (at.step() == SQLITE_ROW) {
            t = at.columnDouble(0);
        }
        at.reset();
        return t;
    };
    // Sequence numbers run without holes and rows are in time order, so a
    // few dozen lookups find the first row of a span where a scan would read
    // the whole year.
    ++hi;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::optional<double> t = instantAt(mid);
        if (t && *t < instant) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// The last `days` of samples, measured back from the last row's instant. The result is the first
// seq and a count: last 99 and from 60 give 40 rows. An empty recording gives a default Tail.
RecordingStore::Tail RecordingStore::tail(std::int64_t id, double days)
{
    const auto bounds = seqBounds(id);
    if (!bounds) {
        return {};
    }
    const auto [first, last] = *bounds;
    SqliteStatement at = db_.prepare(
        (QByteArray("SELECT ") + kInstant + " FROM samples WHERE recording_id = ? AND seq = ?").constData());
    at.bind(1, id);
    at.bind(2, last);
    if (at.step() != SQLITE_ROW) {
        return {};
    }
    const std::int64_t from = firstSeqFrom(id, at.columnDouble(0) - days, first, last);
    return {from, last - from + 1};
}

// Turns the local times from and to into a half-open seq range. The end is the first row strictly
// after to, via nextafter, so rows exactly at to are included. A recording with no samples gives
// {0, 0}, which reads nothing.
std::pair<std::int64_t, std::int64_t> RecordingStore::seqSpan(std::int64_t id, DateTime from, DateTime to)
{
    const auto bounds = seqBounds(id);
    if (!bounds) {
        return {0, 0};
    }
    const auto [first, last] = *bounds;
    const double end = instantOf(to);
    const std::int64_t begin = firstSeqFrom(id, instantOf(from), first, last);
    return {begin, firstSeqFrom(id, std::nextafter(end, end + 1.0), begin, last)};
}

bool RecordingStore::forEachSampleIn(std::int64_t id, DateTime from, DateTime to,
                                     const std::function<void(const SampleRow&)>& row)
{
    return forEachStampedIn(id, from, to, [&row](const SampleRow& r, const WallTime&) { row(r); });
}

bool RecordingStore::forEachStampedIn(std::int64_t id, DateTime from, DateTime to, const StampedRow& row)
{
    const auto [begin, end] = seqSpan(id, from, to);
    return readRows(id, row, begin, end);
}

// Only rows with the resync bit set, within the same span that forEachStampedIn reads.
std::vector<DateTime> RecordingStore::resyncTimes(std::int64_t id, DateTime from, DateTime to)
{
    const auto [begin, end] = seqSpan(id, from, to);
    SqliteStatement s = db_.prepare("SELECT time, utc_offset FROM samples WHERE recording_id = ? AND seq >= ?"
                                    " AND seq < ? AND flags & ? ORDER BY seq");
    s.bind(1, id);
    s.bind(2, begin);
    s.bind(3, end);
    s.bind(4, kFlagResync);
    std::vector<DateTime> times;
    while (s.step() == SQLITE_ROW) {
        times.push_back(zones_.localOf({s.columnDouble(0), static_cast<int>(s.columnInt(1))}));
    }
    return times;
}

// Expects the columns time, since and tones, in that order, as the three tone queries select them.
std::optional<ToneSnapshot> RecordingStore::readTone(SqliteStatement& s, ToneKind kind) const
{
    // A snapshot that does not decode is left out: a chart then waits for
    // the next sample.
    auto values = decodeTones(s.columnBlob(2));
    if (!values) {
        return std::nullopt;
    }
    ToneSnapshot t;
    t.time = s.columnDouble(0);
    t.since = s.isNull(1) ? 0.0 : s.columnDouble(1);
    t.kind = kind;
    t.values = std::move(*values);
    return t;
}

// For each kind, the picture with the highest id, that is the last one inserted. One statement is
// reused, reset after each kind; a kind with no picture, or one that does not decode, is left out.
std::vector<ToneSnapshot> RecordingStore::latestTones(std::int64_t id)
{
    std::vector<ToneSnapshot> list;
    SqliteStatement s =
        db_.prepare("SELECT time, since, tones FROM tone_snapshots WHERE recording_id = ? AND kind = ?"
                    " ORDER BY id DESC LIMIT 1");
    for (int kind = 0; kind < kToneKindCount; ++kind) {
        s.bind(1, id);
        s.bind(2, kind);
        if (s.step() == SQLITE_ROW) {
            if (auto t = readTone(s, static_cast<ToneKind>(kind))) {
                list.push_back(std::move(*t));
            }
        }
        s.reset();
    }
    return list;
}

// Tone pictures carry no offset of their own: their times are compared as
// the store's clock read them.
bool RecordingStore::forEachTone(std::int64_t id, ToneKind kind, DateTime from, DateTime to,
                                 const std::function<void(const ToneSnapshot&)>& tone)
{
    // Pictures whose bytes do not decode are skipped without stopping the walk.
    return forEachStoredTone(id, kind, from, to, [&](StoredTone&& stored) {
        if (auto values = decodeTones(stored.bytes)) {
            tone({stored.time, kind, std::move(*values), stored.since});
        }
    });
}

// Passes the stored bytes without decoding them. BETWEEN includes both ends, and ordering by id
// after time keeps pictures with equal times in insertion order.
bool RecordingStore::forEachStoredTone(std::int64_t id, ToneKind kind, DateTime from, DateTime to,
                                       const std::function<void(StoredTone&&)>& tone)
{
    SqliteStatement s =
        db_.prepare("SELECT time, since, tones FROM tone_snapshots WHERE recording_id = ? AND kind = ?"
                    " AND time BETWEEN ? AND ? ORDER BY time, id");
    s.bind(1, id);
    s.bind(2, static_cast<int>(kind));
    s.bind(3, from);
    s.bind(4, to);
    int rc = SQLITE_ROW;
    while ((rc = s.step()) == SQLITE_ROW) {
        tone({s.columnDouble(0), s.isNull(1) ? 0.0 : s.columnDouble(1), s.columnBlob(2)});
    }
    return rc == SQLITE_DONE || fail();
}

// The latest picture at or before time, ties going to the highest id. If that picture does not
// decode, the result is nullopt even when an earlier one would.
std::optional<ToneSnapshot> RecordingStore::toneAtOrBefore(std::int64_t id, ToneKind kind, DateTime time)
{
    SqliteStatement s =
        db_.prepare("SELECT time, since, tones FROM tone_snapshots WHERE recording_id = ? AND kind = ?"
                    " AND time <= ? ORDER BY time DESC, id DESC LIMIT 1");
    s.bind(1, id);
    s.bind(2, static_cast<int>(kind));
    s.bind(3, time);
    if (s.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return readTone(s, kind);
}

std::vector<RecordingStore::EventRow> RecordingStore::events()
{
    // The two limits act as sentinels for every event, and events(from, to) passes them on without
    // conversion.
    return events(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

std::vector<RecordingStore::EventRow> RecordingStore::events(DateTime from, DateTime to)
{
    std::vector<EventRow> list;
    SqliteStatement s = db_.prepare((QByteArray("SELECT time, code, text, utc_offset FROM events WHERE ") +
                                     kInstant + " BETWEEN ? AND ?" + " ORDER BY id")
                                        .constData());
    // Only real times go through instantOf; the sentinels are compared as they are, so no row
    // falls outside them.
    s.bind(1, from == std::numeric_limits<double>::lowest() ? from : instantOf(from));
    s.bind(2, to == std::numeric_limits<double>::max() ? to : instantOf(to));
    while (s.step() == SQLITE_ROW) {
        const WallTime at{s.columnDouble(0), static_cast<int>(s.columnInt(3))};
        list.push_back({zones_.localOf(at), static_cast<int>(s.columnInt(1)), s.columnText(2)});
    }
    return list;
}

} // namespace lumaret
