// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// recordings.db: every time-chart sample, the per-tone pictures when they
// change and the events, so that days of evidence survive a crash, a reboot
// or an update. One connection, used by the user-interface thread only.
//
// Writes return false on failure and leave the store usable: a full disk
// loses what could not be written, never what was. A file that is not ours
// or not readable is renamed out of the way at open, never deleted; one a
// newer version wrote is left exactly as it is.
//
// Times come in as wall-clock readings of the store's zone and go out as
// readings of the reader's zone; each is kept with its UTC offset.

#include "recording/RecordingTypes.h"
#include "recording/Sqlite.h"

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;
#include <map>
#include <optional>
#include <vector>

namespace lumaret {

struct StoreOpenReport {
    enum class Outcome {
        Opened,      // the existing store, or a new one where there was none
        SetAside,    // the file was unusable: renamed to setAsideName, a fresh store opened
        Unavailable, // no store: recording goes on in memory only
    };
    Outcome outcome = Outcome::Unavailable;
    QString setAsideName; // file name only
    QString reason;
    bool newerLayout = false; // Unavailable: a newer version's store, left untouched
};

class RecordingStore {
public:
    static QString fileName() { return QStringLiteral("recordings.db"); }

    RecordingStore();
    ~RecordingStore();
    RecordingStore(const RecordingStore&) = delete;
    RecordingStore& operator=(const RecordingStore&) = delete;

    // The zone readings are taken and read in (the machine's by default).
    void setZones(ZoneMap zones) { zones_ = std::move(zones); }
    const ZoneMap& zones() const { return zones_; }

    // Opens or creates the store at path (owner-only, used by this process
    // alone); an unusable file is set aside under a name made from `now`.
    StoreOpenReport open(const QString& path, DateTime now);
    // Opens an existing store to read it (export, listing); writes nothing
    // to it or its folder, never sets anything aside. Empty on success, else
    // why not.
    QString openExisting(const QString& path);
    void close();
    bool isOpen() const { return db_.isOpen(); }
    // The file open now (another thread may open it with openExisting).
    QString path() const { return path_; }
    QString lastError() const { return lastError_; }
    // Whether the last open read every page (the file was left by a crash).
    bool checkedFully() const { return checkedFully_; }
    // The connection itself, for tests that break the tables behind our back.
    SqliteDb& database() { return db_; }

    std::optional<std::int64_t> beginRecording(const RecordingHeader& header);
    // Recordings still open when a new one begins will not be continued.
    bool abandonOpenRecordings();
    bool endRecording(std::int64_t id, DateTime end, EndReason reason);
    bool setLineType(std::int64_t id, int lineType);
    bool setLineDetails(std::int64_t id, const LineDetails& details);
    // One transaction: the rows of one sample (with any fillers before it)
    // and the tone pictures that changed with it.
    bool writeSample(std::int64_t id, const std::vector<SampleRow>& rows,
                     const std::vector<ToneSnapshot>& tones);
    bool writeEvent(DateTime time, int code, const QString& text);

    std::vector<RecordingInfo> recordings();
    std::optional<RecordingInfo> recording(std::int64_t id);
    std::optional<RecordingInfo> latest();
    // Calls back with each row from firstSeq on, in the order it was
    // written; false on a read error.
    bool forEachSample(std::int64_t id, const std::function<void(const SampleRow&)>& row,
                       std::int64_t firstSeq = 0);
    // The same with each row's stored reading and offset.
    using StampedRow = std::function<void(const SampleRow&, const WallTime&)>;
    bool forEachStamped(std::int64_t id, const StampedRow& row, std::int64_t firstSeq = 0);
    // The first row of the last `days` before the recording's last sample
    // (rows are in time order), and how many rows there are from it on.
    struct Tail {
        std::int64_t firstSeq = 0;
        std::int64_t count = 0;
    };
    Tail tail(std::int64_t id, double days);
    // The rows from `from` to `to` (both included, as the reader's clock
    // reads them), found without reading the rows before them.
    bool forEachSampleIn(std::int64_t id, DateTime from, DateTime to,
                         const std::function<void(const SampleRow&)>& row);
    bool forEachStampedIn(std::int64_t id, DateTime from, DateTime to, const StampedRow& row);
    // When the line trained again between from and to.
    std::vector<DateTime> resyncTimes(std::int64_t id, DateTime from, DateTime to);
    // The newest snapshot of each kind.
    std::vector<ToneSnapshot> latestTones(std::int64_t id);
    // The pictures of one kind from `from` to `to`, oldest first; one that
    // does not decode is left out.
    bool forEachTone(std::int64_t id, ToneKind kind, DateTime from, DateTime to,
                     const std::function<void(const ToneSnapshot&)>& tone);
    // The same as stored, undecoded (decodeTones reads them): a month of
    // them is read in a moment, and the decoding can go to another thread.
    struct StoredTone {
        DateTime time = 0.0;
        DateTime since = 0.0;
        QByteArray bytes;
    };
    bool forEachStoredTone(std::int64_t id, ToneKind kind, DateTime from, DateTime to,
                           const std::function<void(StoredTone&&)>& tone);
    // The picture of that kind in force at `time`: the newest not after it.
    std::optional<ToneSnapshot> toneAtOrBefore(std::int64_t id, ToneKind kind, DateTime time);

    struct EventRow {
        DateTime time = 0.0;
        int code = 0;
        QString text;
    };
    std::vector<EventRow> events();
    std::vector<EventRow> events(DateTime from, DateTime to);

private:
    enum class Attempt { Ok, Unusable, Newer, Failed };
    Attempt attempt(const QString& path, QString& reason);
    QString readCopy(const QString& path);
    bool prepareStatements();
    bool fail();
    std::optional<RecordingInfo> readInfo(SqliteStatement& s);
    std::int64_t nextSeq(std::int64_t id);
    // The bounds of a recording's rows, and the first row not before an
    // instant (the next after the last when there is none).
    std::optional<std::pair<std::int64_t, std::int64_t>> seqBounds(std::int64_t id);
    std::int64_t firstSeqFrom(std::int64_t id, double instant, std::int64_t lo, std::int64_t hi);
    // [first, end) of the rows from `from` to `to`.
    std::pair<std::int64_t, std::int64_t> seqSpan(std::int64_t id, DateTime from, DateTime to);
    double instantOf(DateTime local) const { return local - zones_.offsetAt(local) / 86400.0; }
    std::optional<ToneSnapshot> readTone(SqliteStatement& s, ToneKind kind) const;
    bool readRows(std::int64_t id, const StampedRow& row, std::int64_t firstSeq, std::int64_t endSeq);

    SqliteDb db_;
    ZoneMap zones_;
    QString lastError_;
    QString path_;
    bool checkedFully_ = false;
    // A copy of an earlier layout brought up to date for reading.
    std::unique_ptr<QTemporaryDir> migratedCopy_;
    SqliteStatement insertSample_;
    SqliteStatement insertTones_;
    SqliteStatement insertEvent_;
    std::map<std::int64_t, std::int64_t> nextSeq_;
};

} // namespace lumaret
