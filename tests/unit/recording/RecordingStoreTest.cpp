#include "RecordingTestSupport.h"

#include "recording/RecordingSchema.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

constexpr DateTime kT0 = 46082.5; // 1 Mar 2026 12:00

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
        recorder.setReport([this](int code, const QString& text) { reports.emplace_back(code, text); });
        recorder.open(dir.path(), now);
    }
};

TEST(RecordingStore, RowsTonesAndEventsSurviveAReopen)
{
    StoreDir dir;
    const std::vector<SampleRow> rows = {
        row(kT0, {{kSeriesMargin, {6.1F, 5.4F}}, {kSeriesSpeed, {1023, 17500}}}, SeriesPair{1100, 18000}),
        // Charts left out stay empty; negative and fractional values as given.
        row(kT0 + kOneMinute, {{kSeriesCrc, {0.25F, -1.3F}}, {kSeriesSwaps, {0, 12}}}, std::nullopt, true,
            true),
    };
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
    EXPECT_EQ(readAll(store, id), rows);
    const auto info = store.recording(id).value();
    EXPECT_EQ(info.header.routerAddress, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(info.header.settingsJson, QStringLiteral("{\"sample_interval_s\":30}"));
    EXPECT_EQ(info.sampleCount, 2);
    EXPECT_EQ(info.lastSampleTime, kT0 + kOneMinute);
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
    {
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
        const auto offer = r.recorder.resumable();
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->id, first);
        ASSERT_TRUE(r.recorder.resume(first));
        r.recorder.addPoint(kSeriesMargin, false, kT0 + kOneMinute, 6, 5);
        r.recorder.flush();
        EXPECT_EQ(r.recorder.store().recording(first)->sampleCount, 2);
        r.recorder.stop(kT0 + 2 * kOneMinute);
        EXPECT_EQ(r.recorder.store().recording(first)->endReason, EndReason::Stopped);
        EXPECT_FALSE(r.recorder.resumable());
        // A new recording sets an open one aside for good.
        r.recorder.begin({kT0 + 1.0, {}, -1, {}});
        r.recorder.addPoint(kSeriesMargin, false, kT0 + 1.0, 6, 5);
        r.recorder.flush();
        const std::int64_t second = r.recorder.currentId().value();
        Recording other(dir);
        ASSERT_TRUE(other.recorder.resumable());
        other.recorder.begin({kT0 + 2.0, {}, -1, {}});
        EXPECT_EQ(other.recorder.store().recording(second)->endReason, EndReason::Abandoned);
        EXPECT_EQ(other.recorder.store().recording(second)->end, kT0 + 1.0);
        EXPECT_TRUE(r.reports.empty());
    }
}

TEST(Recorder, ToneSnapshotsAreWrittenWhenTheyChangeAtMostOncePerSpacing)
{
    StoreDir dir;
    Recording r(dir);
    r.recorder.begin({kT0, {}, -1, {}});
    auto note = [&r](DateTime t, std::vector<float> v) {
        ToneSnapshot s;
        s.time = t;
        s.kind = ToneKind::Bits;
        s.values = std::move(v);
        r.recorder.noteTones(std::move(s));
        r.recorder.flush();
    };
    SqliteDb db;
    ASSERT_EQ(db.open(dir.dbPath(), true), SQLITE_OK);
    auto written = [&db] { return db.queryInt("SELECT count(*) FROM tone_snapshots").value_or(-1); };
    const DateTime spacing = Recorder::kTonePictureSpacing;
    note(kT0, {1, 2, 3});
    EXPECT_EQ(written(), 1);
    note(kT0 + kOneMinute, {1, 2, 4}); // changed, but held back
    note(kT0 + 2 * kOneMinute, {1, 2, 5});
    EXPECT_EQ(written(), 1);
    note(kT0 + spacing, {1, 2, 5}); // the held-back picture is due now
    EXPECT_EQ(written(), 2);
    note(kT0 + 2 * spacing + kOneMinute, {1, 2, 5}); // unchanged
    EXPECT_EQ(written(), 2);
    note(kT0 + 2 * spacing + 2 * kOneMinute, {1, 2, 7});
    note(kT0 + 2 * spacing + 3 * kOneMinute, {1, 2, 7});
    EXPECT_EQ(written(), 3);
    note(kT0 + 2 * spacing + 4 * kOneMinute, {1, 2, 8});
    EXPECT_EQ(written(), 3);
    // Stop writes the newest picture whatever its age.
    r.recorder.stop(kT0 + 2 * spacing + 5 * kOneMinute);
    EXPECT_EQ(written(), 4);
    const auto latest = r.recorder.store().latestTones(1);
    ASSERT_EQ(latest.size(), 1U);
    EXPECT_EQ(latest[0].values, (std::vector<float>{1, 2, 8}));
}

TEST(Recorder, AWriteFailureIsReportedAndRecordingGoesOn)
{
    StoreDir dir;
    Recording r(dir);
    r.recorder.begin({kT0, {}, -1, {}});
    r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
    r.recorder.flush();
    {
        // Another program breaks the file's tables behind our back.
        SqliteDb other;
        ASSERT_EQ(other.open(dir.dbPath(), false), SQLITE_OK);
        ASSERT_EQ(other.exec("DROP TABLE samples"), SQLITE_OK);
    }
    r.recorder.addPoint(kSeriesMargin, false, kT0 + kOneMinute, 6, 5);
    r.recorder.flush();
    ASSERT_EQ(r.reports.size(), 1U);
    EXPECT_EQ(r.reports[0].first, kEventRecordingWriteFailed);
    r.recorder.addPoint(kSeriesMargin, false, kT0 + 2 * kOneMinute, 6, 5);
    r.recorder.flush();
    EXPECT_EQ(r.reports.size(), 2U);
    EXPECT_TRUE(r.recorder.currentId());
}

struct BadFile {
    const char* name;
    std::function<void(const QString& path)> make;
};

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

// A real store with a few thousand rows, cut short.
void truncatedStore(const QString& path)
{
    {
        RecordingStore store;
        ASSERT_EQ(store.open(path, kT0).outcome, StoreOpenReport::Outcome::Opened);
        const auto id = store.beginRecording({kT0, {}, -1, {}}).value();
        std::vector<SampleRow> rows;
        for (int i = 0; i < 5000; ++i) {
            rows.push_back(
                row(kT0 + i * kOneMinute, {{kSeriesMargin, {6.1F, 5.2F + static_cast<float>(i)}}}));
        }
        ASSERT_TRUE(store.writeSample(id, rows, {}));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 40000);
    f.resize(size / 3);
}

class UnusableStore : public ::testing::TestWithParam<BadFile> {};

TEST_P(UnusableStore, IsSetAsideAndRecordingGoesOnInAFreshOne)
{
    StoreDir dir;
    GetParam().make(dir.dbPath());
    QFile original(dir.dbPath());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    Recording r(dir);
    ASSERT_EQ(r.reports.size(), 1U);
    EXPECT_EQ(r.reports[0].first, kEventRecordingSetAside);
    const QString name = QStringLiteral("recordings-set-aside-20260301-120000.db");
    EXPECT_TRUE(r.reports[0].second.contains(name)) << r.reports[0].second.toStdString();
    // Nothing the file held is lost: it is there under its new name, whole.
    QFile aside(dir.path() + name);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
    r.recorder.begin({kT0, {}, -1, {}});
    r.recorder.addPoint(kSeriesMargin, false, kT0, 6, 5);
    r.recorder.flush();
    EXPECT_EQ(r.recorder.store().recording(*r.recorder.currentId())->sampleCount, 1);
    EXPECT_EQ(r.reports.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableStore,
    ::testing::Values(
        BadFile{"TextFile", [](const QString& p) { writeBytes(p, "date,crc\n2026-03-01,4\n"); }},
        BadFile{"Truncated", truncatedStore},
        BadFile{"EmptyHeaderOnly",
                [](const QString& p) { writeBytes(p, QByteArray("SQLite format 3\0", 16)); }},
        BadFile{"ForeignDatabase",
                [](const QString& p) {
                    SqliteDb db;
                    ASSERT_EQ(db.open(p, false), SQLITE_OK);
                    ASSERT_EQ(db.exec("CREATE TABLE samples(x); INSERT INTO samples VALUES(1)"), SQLITE_OK);
                }},
        BadFile{"NewerLayout",
                [](const QString& p) {
                    SqliteDb db;
                    ASSERT_EQ(db.open(p, false), SQLITE_OK);
                    ASSERT_EQ(db.exec("PRAGMA application_id=1280135764; PRAGMA user_version=99"), SQLITE_OK);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(RecordingStore, LayoutOneOpensInThisVersion)
{
    StoreDir dir;
    {
        SqliteDb db;
        ASSERT_EQ(db.open(dir.dbPath(), false), SQLITE_OK);
        ASSERT_EQ(db.exec(kLayout1), SQLITE_OK);
    }
    Recording r(dir);
    EXPECT_TRUE(r.reports.empty());
    RecordingStore& store = r.recorder.store();
    const auto info = store.recording(7).value();
    EXPECT_EQ(info.header.routerAddress, QStringLiteral("10.0.0.138"));
    EXPECT_EQ(info.sampleCount, 2);
    const auto rows = readAll(store, 7);
    ASSERT_EQ(rows.size(), 2U);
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
    SqliteDb db;
    ASSERT_EQ(db.open(dir.dbPath(), true), SQLITE_OK);
    EXPECT_EQ(db.queryInt("PRAGMA user_version"), kRecordingSchemaVersion);
}

} // namespace
