// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingTestSupport.h"

#include "recording/RecordingSchema.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

constexpr DateTime kT0 = 46082.5; // 1 Mar 2026 12:00

// This walks every row of a recording in the order the store gives them. A failed walk is recorded
// as a test failure, but the rows gathered so far are still returned.
std::vector<SampleRow> readAll(RecordingStore& store, std::int64_t id)
{
    std::vector<SampleRow> rows;
    EXPECT_TRUE(store.forEachSample(id, [&rows](const SampleRow& r) { rows.push_back(r); }));
    return rows;
}

// A recorder that collects what it reports.
struct Recording {
    Recorder recorder;
    std::vector<std::pair<int, QString>> reports;
    explicit Recording(const StoreDir& dir, DateTime now = kT0)
    {
        // The report hook is set before open, so anything reported while opening, such as a store
        // set aside or unavailable, lands in reports.
        recorder.setReport([this](int code, const QString& text) { reports.emplace_back(code, text); });
        recorder.open(dir.path(), now);
    }
};

TEST(RecordingStore, RowsTonesAndEventsSurviveAReopen)
{
    StoreDir dir;
    // Each SeriesPair is {up, down}. The optional pair after the map is the max speed, and the two
    // trailing bools are the row's flags.
    const std::vector<SampleRow> rows = {
        row(kT0, {{kSeriesMargin, {6.1F, 5.4F}}, {kSeriesSpeed, {1023, 17500}}}, SeriesPair{1100, 18000}),
        // Charts left out stay empty; negative and fractional values as given.
        row(kT0 + kOneMinute, {{kSeriesCrc, {0.25F, -1.3F}}, {kSeriesSwaps, {0, 12}}}, std::nullopt, true,
            true),
    };
    // A bitswap picture whose since lies one day before its time.
    ToneSnapshot bits;
    bits.time = kT0;
    bits.kind = ToneKind::Bitswaps;
    bits.values = {0, 3, 12, 0};
    bits.since = kT0 - 1.0;
    std::int64_t id = 0;
    {
        RecordingStore store;
        ASSERT_EQ(store.open(dir.dbPath(), kT0).outcome, StoreOpenReport::Outcome::Opened);
        RecordingHeader h;
        h.start = kT0;
        h.routerAddress = QStringLiteral("192.168.1.1");
        h.settingsJson = QStringLiteral("{\"sample_interval_s\":30}");
        id = store.beginRecording(h).value();
        ASSERT_TRUE(store.writeSample(id, {rows[0]}, {bits}));
        ASSERT_TRUE(store.writeSample(id, {rows[1]}, {}));
        ASSERT_TRUE(store.writeEvent(kT0, 21, QStringLiteral("Recording started")));
    }
    RecordingStore store;
    ASSERT_EQ(store.open(dir.dbPath(), kT0).outcome, StoreOpenReport::Outcome::Opened);
    // The rows must compare equal after the reopen, including the negative and fractional CRC and
    // the series that were left out.
    EXPECT_EQ(readAll(store, id), rows);
    const auto info = store.recording(id).value();
    EXPECT_EQ(info.header.routerAddress, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(info.header.settingsJson, QStringLiteral("{\"sample_interval_s\":30}"));
    // Two rows were written, and the later one sits one minute after kT0.
    EXPECT_EQ(info.sampleCount, 2);
    EXPECT_EQ(info.lastSampleTime, kT0 + kOneMinute);
    // The recording was never stopped, so it is still Open.
    EXPECT_EQ(info.endReason, EndReason::Open);
    const auto tones = store.latestTones(id);
    ASSERT_EQ(tones.size(), 1U);
    EXPECT_EQ(tones[0].values, bits.values);
    EXPECT_EQ(tones[0].since, bits.since);
    ASSERT_EQ(store.events().size(), 1U);
    EXPECT_EQ(store.events()[0].text, QStringLiteral("Recording started"));
}

TEST(Recorder, OpenRecordingIsOfferedUntilStoppedOrAbandoned)
{
    StoreDir dir;
    std::int64_t first = 0;
    std::int64_t second = 0;
    {
        // A fresh store and a new recording that has no samples yet.
        Recording r(dir);
        r.recorder.begin({kT0, {}, -1, {}});
        first = r.recorder.currentId().value();
        // Nothing sampled yet: nothing to continue.
        EXPECT_FALSE(r.recorder.resumable());
        r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
        // Closed without Stop (the destructor writes what was gathered).
    }
    {
        Recording r(dir);
        // After a reopen, the recording left open with a sample is offered to continue.
        const auto offer = r.recorder.resumable();
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->id, first);
        ASSERT_TRUE(r.recorder.resume(first));
        r.recorder.addPoint(kSeriesMargin, false, kT0 + kOneMinute, 6, 5);
        // Points are gathered first and written on flush, so the count only sees them after this.
        r.recorder.flush();
        EXPECT_EQ(r.recorder.store().recording(first)->sampleCount, 2);
        r.recorder.stop(kT0 + 2 * kOneMinute);
        EXPECT_EQ(r.recorder.store().recording(first)->endReason, EndReason::Stopped);
        // A stopped recording is no longer offered.
        EXPECT_FALSE(r.recorder.resumable());
        // A new recording sets an open one aside for good.
        r.recorder.begin({kT0 + 1.0, {}, -1, {}});
        r.recorder.addPoint(kSeriesMargin, false, kT0 + 1.0, 6, 5);
        r.recorder.flush();
        second = r.recorder.currentId().value();
        EXPECT_TRUE(r.reports.empty());
    }
    Recording other(dir);
    // The second recording, left open, is offered again. Beginning a new one marks it Abandoned,
    // with its end at its last sample time, kT0 + 1.0.
    ASSERT_TRUE(other.recorder.resumable());
    other.recorder.begin({kT0 + 2.0, {}, -1, {}});
    EXPECT_EQ(other.recorder.store().recording(second)->endReason, EndReason::Abandoned);
    EXPECT_EQ(other.recorder.store().recording(second)->end, kT0 + 1.0);
}

// A recording that notes bit pictures, each written when due.
struct ToneRecording {
    StoreDir dir;
    Recording r{dir};
    // Every ToneRecording starts one recording at kT0 in a fresh folder, so its id is the store's
    // first.
    ToneRecording() { r.recorder.begin({kT0, {}, -1, {}}); }
    void note(DateTime t, std::vector<float> v)
    {
        ToneSnapshot s;
        s.time = t;
        s.kind = ToneKind::Bits;
        s.values = std::move(v);
        r.recorder.noteTones(std::move(s));
        // A flush after each note lets written() count the picture at once.
        r.recorder.flush();
    }
    std::int64_t written()
    {
        // This counts the table's rows directly, not through the recorder. -1 means the query
        // failed.
        return r.recorder.store().database().queryInt("SELECT count(*) FROM tone_snapshots").value_or(-1);
    }
};

TEST(Recorder, ToneSnapshotsAreWrittenWhenTheyChangeAtMostOncePerSpacing)
{
    ToneRecording tr;
    Recording& r = tr.r;
    auto note = [&tr](DateTime t, std::vector<float> v) { tr.note(t, std::move(v)); };
    auto written = [&tr] { return tr.written(); };
    // The spacing is in days like every other time, so it adds straight onto kT0.
    const DateTime spacing = Recorder::kTonePictureSpacing;
    // The first picture is always written at once.
    note(kT0, {1, 2, 3});
    EXPECT_EQ(written(), 1);
    note(kT0 + kOneMinute, {1, 2, 4}); // changed, but held back
    note(kT0 + 2 * kOneMinute, {1, 2, 5});
    EXPECT_EQ(written(), 1);
    // One spacing after the last write, the newest held picture, {1,2,5}, is written. The earlier
    // {1,2,4} never is.
    note(kT0 + spacing, {1, 2, 5}); // the held-back picture is due now
    EXPECT_EQ(written(), 2);
    // The picture is due but unchanged, so nothing is written.
    note(kT0 + 2 * spacing + kOneMinute, {1, 2, 5}); // unchanged
    EXPECT_EQ(written(), 2);
    // The last write was at kT0 + spacing, more than a spacing before this point, so this changed
    // picture is written at once and the count reaches 3.
    note(kT0 + 2 * spacing + 2 * kOneMinute, {1, 2, 7});
    note(kT0 + 2 * spacing + 3 * kOneMinute, {1, 2, 7});
    EXPECT_EQ(written(), 3);
    // Only one minute after the last write, so this picture is held back.
    note(kT0 + 2 * spacing + 4 * kOneMinute, {1, 2, 8});
    EXPECT_EQ(written(), 3);
    // Stop writes the newest picture whatever its age.
    r.recorder.stop(kT0 + 2 * spacing + 5 * kOneMinute);
    EXPECT_EQ(written(), 4);
    // Id 1 is this recording, the first in a fresh store.
    const auto latest = r.recorder.store().latestTones(1);
    ASSERT_EQ(latest.size(), 1U);
    EXPECT_EQ(latest[0].values, (std::vector<float>{1, 2, 8}));
}

// A resync changes the tones at once: the picture held back from before it
// and the first one after it are both kept, whatever the spacing.
TEST(Recorder, AResyncKeepsThePicturesOfBeforeAndAfter)
{
    ToneRecording tr;
    tr.note(kT0, {9, 9, 9});
    tr.note(kT0 + kOneMinute, {9, 9, 8}); // held back by the spacing
    ASSERT_EQ(tr.written(), 1);
    // The resync writes the held {9,9,8} and lets the next picture through at once.
    tr.r.recorder.noteResync();
    tr.note(kT0 + 2 * kOneMinute, {4, 4, 4});
    // Three pictures: the first, the one held back before the resync and the first after it.
    EXPECT_EQ(tr.written(), 3);
    // The spacing holds again from there.
    tr.note(kT0 + 3 * kOneMinute, {4, 4, 3});
    EXPECT_EQ(tr.written(), 3);
    const auto latest = tr.r.recorder.store().latestTones(tr.r.recorder.currentId().value());
    ASSERT_EQ(latest.size(), 1U);
    EXPECT_EQ(latest[0].values, (std::vector<float>{4, 4, 4}));
}

// A report or a history reads a span of a long recording: its rows, when the
// line trained again, the tone pictures and events of the span, and the line
// the recording was of.
TEST(RecordingStore, ASpanIsReadWithItsResyncsTonesEventsAndLine)
{
    ToneRecording tr;
    Recorder& rec = tr.r.recorder;
    const std::int64_t id = rec.currentId().value();
    for (int i = 0; i < 10; ++i) {
        const DateTime t = kT0 + i * kOneMinute;
        // Points added between setReading(true) and setReading(false) count as readings. The
        // filler below is added outside that window.
        rec.setReading(true);
        rec.addPoint(kSeriesMargin, false, t, 6.0F, static_cast<float>(i));
        rec.setReading(false);
        if (i == 4) {
            // The resync is noted after the 4:00 reading but before the flush, so that reading's
            // row carries the resync flag, and resyncTimes gives kT0 + 4 min.
            rec.noteResync();
            rec.noteLineDetails({QStringLiteral("VDSL2"), QStringLiteral("17a"), QStringLiteral("BDCM")});
        }
        // A filler after the reading takes no resync from it.
        rec.addPoint(kSeriesCrc, false, t + kOneMinute / 2, 0, 0);
        rec.flush();
        rec.logEvent(t, 22, QStringLiteral("event %1").arg(i));
    }
    RecordingStore& store = rec.store();
    EXPECT_EQ(store.resyncTimes(id, kT0, kT0 + 1.0), std::vector<DateTime>{kT0 + 4 * kOneMinute});
    // A span that starts after the resync has no resync times.
    EXPECT_TRUE(store.resyncTimes(id, kT0 + 5 * kOneMinute, kT0 + 1.0).empty());

    std::vector<SampleRow> span;
    ASSERT_TRUE(store.forEachSampleIn(id, kT0 + 2 * kOneMinute, kT0 + 4 * kOneMinute,
                                      [&span](const SampleRow& r) { span.push_back(r); }));
    // Rows at 2:00, 2:30 (filler), 3:00, 3:30, 4:00: both ends included.
    ASSERT_EQ(span.size(), 5U);
    EXPECT_EQ(span.front().time, kT0 + 2 * kOneMinute);
    EXPECT_EQ(span.back().time, kT0 + 4 * kOneMinute);
    EXPECT_TRUE(span.back().resync);
    EXPECT_EQ(std::count_if(span.begin(), span.end(), [](const SampleRow& r) { return r.resync; }), 1);
    bool called = false;
    EXPECT_TRUE(
        store.forEachSampleIn(id, kT0 + 1.0, kT0 + 2.0, [&called](const SampleRow&) { called = true; }));
    EXPECT_FALSE(called);

    const auto events = store.events(kT0 + 3 * kOneMinute, kT0 + 5 * kOneMinute);
    // Events at 3, 4 and 5 minutes: both ends of the span are included.
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].text, QStringLiteral("event 3"));

    auto bits = [](DateTime t, float v) {
        ToneSnapshot s;
        s.time = t;
        s.kind = ToneKind::Bits;
        s.values = {v, v};
        return s;
    };
    const DateTime quarter = Recorder::kTonePictureSpacing;
    // Writing pictures with no rows stores them directly, without the recorder's spacing.
    ASSERT_TRUE(store.writeSample(id, {}, {bits(kT0 + 2 * quarter, 7), bits(kT0 + 4 * quarter, 6)}));
    std::vector<float> seen;
    ASSERT_TRUE(store.forEachTone(id, ToneKind::Bits, kT0 + quarter, kT0 + 4 * quarter,
                                  [&seen](const ToneSnapshot& t) { seen.push_back(t.values[0]); }));
    // Both pictures fall within the span, ends included, and come in time order.
    EXPECT_EQ(seen, (std::vector<float>{7, 6}));
    // At 3·spacing, the newest picture at or before is the one at 2·spacing, which holds 7.
    EXPECT_EQ(store.toneAtOrBefore(id, ToneKind::Bits, kT0 + 3 * quarter)->values[0], 7);
    // There is nothing before the first picture, and no SNR pictures were ever written.
    EXPECT_FALSE(store.toneAtOrBefore(id, ToneKind::Bits, kT0 - kOneMinute));
    EXPECT_FALSE(store.toneAtOrBefore(id, ToneKind::Snr, kT0 + 1.0));

    // These are the details given by noteLineDetails at the resync.
    const LineDetails line = store.recording(id)->lineDetails;
    EXPECT_EQ(line.mode, QStringLiteral("VDSL2"));
    EXPECT_EQ(line.profile, QStringLiteral("17a"));
    EXPECT_EQ(line.vendor, QStringLiteral("BDCM"));
}

TEST(Recorder, AWriteFailureIsReportedOnceAndCountedUntilWritingWorksAgain)
{
    StoreDir dir;
    Recording r(dir);
    r.recorder.begin({kT0, {}, -1, {}});
    r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
    r.recorder.flush();
    // The table goes away behind the recorder's back, and comes back.
    SqliteDb& db = r.recorder.store().database();
    // With the table renamed, each of the next writes fails.
    ASSERT_EQ(db.exec("ALTER TABLE samples RENAME TO samples_away"), SQLITE_OK);
    for (int i = 1; i <= 3; ++i) {
        r.recorder.addPoint(kSeriesMargin, false, kT0 + i * kOneMinute, 6, 5);
        r.recorder.flush();
    }
    // Three failed writes bring a single report.
    ASSERT_EQ(r.reports.size(), 1U);
    EXPECT_EQ(r.reports[0].first, kEventRecordingWriteFailed);
    // The recording stays current through the failures.
    EXPECT_TRUE(r.recorder.currentId());
    ASSERT_EQ(db.exec("ALTER TABLE samples_away RENAME TO samples"), SQLITE_OK);
    r.recorder.addPoint(kSeriesMargin, false, kT0 + 4 * kOneMinute, 6, 5);
    r.recorder.flush();
    ASSERT_EQ(r.reports.size(), 2U);
    EXPECT_EQ(r.reports[1].first, kEventRecordingWritesRecovered);
    // The recovery report counts the failed writes, here 3.
    EXPECT_TRUE(r.reports[1].second.contains(QStringLiteral(" 3 write")))
        << r.reports[1].second.toStdString();
    // Only the kT0 sample and the one written after recovery are in the table. The three points
    // whose writes failed are not.
    EXPECT_EQ(r.recorder.store().recording(*r.recorder.currentId())->sampleCount, 2);
}

struct BadFile {
    const char* name;
    std::function<void(const QString& path)> make;
};

// This prints a case by its name in test output.
void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A real store with a few thousand rows, closed cleanly.
void storeOfManyRows(const QString& path)
{
    RecordingStore store;
    ASSERT_EQ(store.open(path, kT0).outcome, StoreOpenReport::Outcome::Opened);
    const auto id = store.beginRecording({kT0, {}, -1, {}}).value();
    std::vector<SampleRow> rows;
    // 5000 rows, one minute apart, with the margin changing on each.
    for (int i = 0; i < 5000; ++i) {
        rows.push_back(row(kT0 + i * kOneMinute, {{kSeriesMargin, {6.1F, 5.2F + static_cast<float>(i)}}}));
    }
    ASSERT_TRUE(store.writeSample(id, rows, {}));
}

// A real store with a few thousand rows, cut short.
void truncatedStore(const QString& path)
{
    storeOfManyRows(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // More than 40000 bytes before the cut, so keeping a third leaves a real fragment of the
    // store.
    ASSERT_GT(size, 40000);
    f.resize(size / 3);
}

class UnusableStore : public ::testing::TestWithParam<BadFile> {};

TEST_P(UnusableStore, IsSetAsideAndRecordingGoesOnInAFreshOne)
{
    StoreDir dir;
    // The bad file is put at the store's path before the recorder opens it.
    GetParam().make(dir.dbPath());
    QFile original(dir.dbPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    Recording r(dir);
    ASSERT_EQ(r.reports.size(), 1U);
    EXPECT_EQ(r.reports[0].first, kEventRecordingSetAside);
    // The set-aside name carries the time of the open. Recording opens at kT0.
    const QString name = QStringLiteral("recordings-set-aside-20260301-120000.db");
    EXPECT_TRUE(r.reports[0].second.contains(name)) << r.reports[0].second.toStdString();
    // Nothing the file held is lost: it is there under its new name, whole.
    QFile aside(dir.path() + name);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The file is kept under its new name, byte for byte.
    EXPECT_EQ(aside.readAll(), bytes);
    r.recorder.begin({kT0, {}, -1, {}});
    r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
    r.recorder.flush();
    EXPECT_EQ(r.recorder.store().recording(*r.recorder.currentId())->sampleCount, 1);
    // Recording into the fresh store raises no further report.
    EXPECT_EQ(r.reports.size(), 1U);
}

// Four cases: plain text, a truncated real store, a file holding only the 16-byte header text, and
// a database whose samples table has another shape.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableStore,
    ::testing::Values(BadFile{"TextFile",
                              [](const QString& p) { writeBytes(p, "date,crc\n2026-03-01,4\n"); }},
                      BadFile{"Truncated", truncatedStore},
                      BadFile{"EmptyHeaderOnly",
                              [](const QString& p) { writeBytes(p, QByteArray("SQLite format 3\0", 16)); }},
                      BadFile{"ForeignDatabase",
                              [](const QString& p) {
                                  SqliteDb db;
                                  ASSERT_EQ(db.open(p, false), SQLITE_OK);
                                  ASSERT_EQ(db.exec("CREATE TABLE samples(x); INSERT INTO samples VALUES(1)"),
                                            SQLITE_OK);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingStore, ANewerVersionsStoreIsLeftUntouchedAndNothingIsRecorded)
{
    StoreDir dir;
    {
        SqliteDb db;
        ASSERT_EQ(db.open(dir.dbPath(), false), SQLITE_OK);
        // This is the same application id as kLayout1, but a user_version above this version's.
        ASSERT_EQ(db.exec("PRAGMA application_id=1280135764; PRAGMA user_version=99;"
                          "CREATE TABLE future(x); INSERT INTO future VALUES(1)"),
                  SQLITE_OK);
    }
    QFile file(dir.dbPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    {
        Recording r(dir);
        ASSERT_EQ(r.reports.size(), 1U);
        EXPECT_EQ(r.reports[0].first, kEventRecordingUnavailable);
        EXPECT_TRUE(r.reports[0].second.contains(QStringLiteral("newer version")))
            << r.reports[0].second.toStdString();
        // Without a store, these calls record nothing. The retry meets the same newer file, so
        // there is still no current recording.
        r.recorder.begin({kT0, {}, -1, {}});
        r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
        r.recorder.flush();
        r.recorder.retryOpen(kT0 + 1.0);
        EXPECT_FALSE(r.recorder.currentId());
    }
    // No set-aside copy and no side files are made, and the file's bytes are unchanged.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{RecordingStore::fileName()});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(RecordingStore, IsOwnerOnlyKeepsItsLogIndexInMemoryAndServesOneProcess)
{
    StoreDir dir;
    Recording r(dir);
    r.recorder.begin({kT0, {}, -1, {}});
    r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
    r.recorder.flush();
    // With the user bits masked off, exactly owner read and write must remain: no group or other
    // access and no execute.
    EXPECT_EQ(QFile::permissions(dir.dbPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No mapped index file whose failed write could bring the program down.
    EXPECT_FALSE(QFile::exists(dir.dbPath() + QStringLiteral("-shm")));
    // Another opener finds it in use: not usable, and not set aside either.
    RecordingStore other;
    // The first recorder still holds the store, so a second opener gets Unavailable.
    EXPECT_EQ(other.open(dir.dbPath(), kT0).outcome, StoreOpenReport::Outcome::Unavailable);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*set-aside*")}, QDir::Files), QStringList());
}

TEST(Recorder, AStoreUnusableAtStartIsTriedAgainEveryFewMinutes)
{
    StoreDir dir;
    // A folder where the file should be: nothing can be opened.
    ASSERT_TRUE(QDir().mkdir(dir.dbPath()));
    Recording r(dir);
    ASSERT_EQ(r.reports.size(), 1U);
    EXPECT_EQ(r.reports[0].first, kEventRecordingUnavailable);
    r.recorder.begin({kT0, QStringLiteral("10.0.0.1"), -1, {}});
    ASSERT_TRUE(QDir().rmdir(dir.dbPath()));
    // One minute is less than kReopenSpacing, so no retry is made yet.
    r.recorder.retryOpen(kT0 + 1 * kOneMinute);
    EXPECT_FALSE(r.recorder.store().isOpen());
    // At kReopenSpacing the retry opens the store and reports that it did.
    r.recorder.retryOpen(kT0 + Recorder::kReopenSpacing);
    ASSERT_TRUE(r.recorder.store().isOpen());
    ASSERT_EQ(r.reports.size(), 2U);
    EXPECT_EQ(r.reports[1].first, kEventRecordingStoreReopened);
    // The recording under way goes on in the store.
    ASSERT_TRUE(r.recorder.currentId());
    r.recorder.addPoint(kSeriesMargin, false, kT0 + Recorder::kReopenSpacing, 6, 5);
    r.recorder.flush();
    const auto info = r.recorder.store().recording(*r.recorder.currentId()).value();
    EXPECT_EQ(info.header.start, kT0);
    EXPECT_EQ(info.header.routerAddress, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(info.sampleCount, 1);
}

TEST(Recorder, LinesWithNeitherCodeNorTextAreNoEvents)
{
    struct Case {
        int code;
        const char* text;
        bool stored;
    };
    StoreDir dir;
    Recording r(dir);
    int expected = 0;
    // Code 0 with empty or blank text is dropped. Text alone, or a code alone, is stored.
    for (const Case c : {Case{0, "", false}, {0, "  ", false}, {0, "a plain line", true}, {21, "", true}}) {
        r.recorder.logEvent(kT0, c.code, QString::fromLatin1(c.text));
        expected += c.stored ? 1 : 0;
        EXPECT_EQ(r.recorder.store().events().size(), static_cast<std::size_t>(expected)) << c.code << c.text;
    }
}

// A store of a few thousand rows with one page in the middle overwritten.
void storeWithADamagedPage(const QString& path)
{
    storeOfManyRows(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Seeks to the page boundary nearest the middle, on 4096-byte pages, and overwrites one page
    // with a filler byte.
    ASSERT_TRUE(f.seek(f.size() / 2 / 4096 * 4096));
    f.write(QByteArray(4096, '\x5a'));
}

// After a clean close, opening does not check every page, so the damaged page goes unseen and the
// store opens. With a -wal file beside it, as a crash leaves one, every page is checked, the
// damage is found and the store is set aside.
TEST(RecordingStore, EveryPageIsReadOnlyAfterAnUncleanClose)
{
    struct Case {
        const char* name;
        bool logLeftBeside;
        StoreOpenReport::Outcome outcome;
    };
    for (const Case c : {Case{"closed cleanly", false, StoreOpenReport::Outcome::Opened},
                         {"left by a crash", true, StoreOpenReport::Outcome::SetAside}}) {
        StoreDir dir;
        storeWithADamagedPage(dir.dbPath());
        if (c.logLeftBeside) {
            // An empty -wal file next to the store.
            QFile log(dir.dbPath() + QStringLiteral("-wal"));
            ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        }
        RecordingStore store;
        EXPECT_EQ(store.open(dir.dbPath(), kT0).outcome, c.outcome) << c.name;
        EXPECT_EQ(store.checkedFully(), c.logLeftBeside) << c.name;
    }
}

// The first released layout, as version 1 wrote it. Later versions must open
// such a file and read every row.
const char* const kLayout1 =
    "PRAGMA application_id=1280135764;"
    "CREATE TABLE recordings( id INTEGER PRIMARY KEY, start_time REAL NOT NULL, end_time REAL,"
    " end_reason INTEGER NOT NULL DEFAULT 0, router_address TEXT NOT NULL DEFAULT '',"
    " line_type INTEGER NOT NULL DEFAULT -1, settings TEXT NOT NULL DEFAULT '{}');"
    "CREATE TABLE samples( recording_id INTEGER NOT NULL, seq INTEGER NOT NULL, time REAL NOT NULL,"
    " flags INTEGER NOT NULL, margin_up REAL, margin_down REAL, rate_up REAL, rate_down REAL, max_up REAL,"
    " max_down REAL, crc_up REAL, crc_down REAL, fec_up REAL, fec_down REAL, swaps_up REAL, swaps_down REAL,"
    " PRIMARY KEY(recording_id, seq)) WITHOUT ROWID;"
    "CREATE TABLE tone_snapshots( id INTEGER PRIMARY KEY, recording_id INTEGER NOT NULL, time REAL NOT NULL,"
    " kind INTEGER NOT NULL, since REAL, tones BLOB NOT NULL);"
    "CREATE INDEX tone_snapshots_latest ON tone_snapshots(recording_id, kind, id);"
    "CREATE TABLE events( id INTEGER PRIMARY KEY, time REAL NOT NULL, code INTEGER NOT NULL, text TEXT NOT "
    "NULL);"
    "PRAGMA user_version=1;"
    "INSERT INTO recordings(id, start_time, router_address, line_type) VALUES(7, 46082.5, '10.0.0.138', 2);"
    "INSERT INTO samples VALUES(7, 0, 46082.5, 0, 5.5, 6.5, 1000, 20000, NULL, NULL, NULL, NULL, NULL, NULL, "
    "NULL, NULL);"
    "INSERT INTO samples VALUES(7, 1, 46082.6, 3, 5.5, 6.5, 1000, 20000, 1200, 24000, 0, 1, NULL, NULL, "
    "NULL, "
    "NULL);";

// A store written in layout 1 must open and give back every row.
TEST(RecordingStore, LayoutOneOpensInThisVersion)
{
    StoreDir dir;
    {
        SqliteDb db;
        ASSERT_EQ(db.open(dir.dbPath(), false), SQLITE_OK);
        ASSERT_EQ(db.exec(kLayout1), SQLITE_OK);
    }
    Recording r(dir);
    // Opening an older layout raises no report.
    EXPECT_TRUE(r.reports.empty());
    RecordingStore& store = r.recorder.store();
    const auto info = store.recording(7).value();
    EXPECT_EQ(info.header.routerAddress, QStringLiteral("10.0.0.138"));
    EXPECT_EQ(info.sampleCount, 2);
    const auto rows = readAll(store, 7);
    ASSERT_EQ(rows.size(), 2U);
    // Flags 3 in layout 1 reads back as both trailing flags true. max_up and max_down become the
    // SeriesPair, and the NULL columns become absent series.
    EXPECT_EQ(rows[1],
              row(46082.6,
                  {{kSeriesMargin, {5.5F, 6.5F}}, {kSeriesSpeed, {1000, 20000}}, {kSeriesCrc, {0, 1}}},
                  SeriesPair{1200, 24000}, true, true));
    // It goes on as any store: the resume offer and new rows.
    ASSERT_TRUE(r.recorder.resumable());
    ASSERT_TRUE(r.recorder.resume(7));
    r.recorder.addPoint(kSeriesMargin, false, 46082.7, 5, 6);
    r.recorder.flush();
    EXPECT_EQ(store.recording(7)->sampleCount, 3);
    // After the new rows, the file carries this version's schema number.
    EXPECT_EQ(store.database().queryInt("PRAGMA user_version"), kRecordingSchemaVersion);
}

TEST(RecordingStore, ReadingAStoreChangesNothingInItsFolder)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
    };
    const Case cases[] = {
        {"layout 1",
         [](const QString& p) {
             SqliteDb db;
             ASSERT_EQ(db.open(p, false), SQLITE_OK);
             ASSERT_EQ(db.exec(kLayout1), SQLITE_OK);
         }},
        {"this layout, closed cleanly",
         [](const QString& p) {
             RecordingStore store;
             ASSERT_EQ(store.open(p, kT0).outcome, StoreOpenReport::Outcome::Opened);
             const auto id = store.beginRecording({kT0, {}, -1, {}}).value();
             ASSERT_EQ(id, 1);
             // The second row carries no series at all.
             ASSERT_TRUE(store.writeSample(id, {row(kT0, {{kSeriesMargin, {1, 2}}}), row(kT0, {})}, {}));
         }},
    };
    for (const Case& c : cases) {
        StoreDir dir;
        c.make(dir.dbPath());
        QFile file(dir.dbPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        {
            RecordingStore store;
            // openExisting reads the file where it is.
            ASSERT_EQ(store.openExisting(dir.dbPath()), QString()) << c.name;
            const auto latest = store.latest();
            ASSERT_TRUE(latest) << c.name;
            EXPECT_EQ(readAll(store, latest->id).size(), 2U) << c.name;
        }
        // No side files or set-aside copies are left, and the bytes are unchanged, so reading
        // never upgrades a layout-1 file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{RecordingStore::fileName()}) << c.name;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << c.name;
    }
}

} // namespace
