// SPDX-License-Identifier: GPL-3.0-or-later
// CSV and JSON lines: the formats scripts and spreadsheets read, proved with
// a German locale (decimal comma) in force.

#include "RecordingTestSupport.h"

#include "parsing/SampleParser.h"
#include "recording/CsvExport.h"
#include "recording/JsonLines.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// Times are counted in days as a double, so one second is 1/kSecondsPerDay of a unit, and .5 is
// midday.
constexpr DateTime kT0 = 46082.5; // 1 Mar 2026 12:00

// The default locale is set to German for each test and put back to C afterwards. Any formatting
// that follows the default therefore writes decimal commas here. The german member is the same
// locale, for code that takes one explicitly.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    const QLocale german{QLocale::German, QLocale::Germany};
    // A clock an hour ahead of UTC whatever the machine's zone.
    const QTimeZone zone{3600};
};

TEST_F(GermanLocale, CsvOfAKnownRecordingMatchesTheExpectedFile)
{
    StoreDir dir;
    RecordingStore store;
    // The store maps times through the fixed +1 h zone and is given no clock function.
    store.setZones(ZoneMap(zone, {}));
    ASSERT_EQ(store.open(dir.dbPath(), kT0).outcome, StoreOpenReport::Outcome::Opened);
    // This header sets only the start time. The other fields are left empty or -1.
    const auto id = store.beginRecording({kT0, {}, -1, {}}).value();
    // Row one carries margin, speed and a max-speed pair. Row two carries margin, CRC values that
    // are fractional and negative, no max speed, and both flags set. Row three carries speed and
    // swaps with a tiny fraction, to test how numbers are rounded and written.
    ASSERT_TRUE(store.writeSample(
        id,
        {row(kT0, {{kSeriesMargin, {5.4F, 6.1F}}, {kSeriesSpeed, {1023, 17500}}}, SeriesPair{1100, 18000}),
         row(kT0 + kOneMinute, {{kSeriesMargin, {5.4F, 6.1F}}, {kSeriesCrc, {0.25F, -1.3F}}}, std::nullopt,
             true, true),
         // 12:01:30.6 shows as the nearest second.
         row(kT0 + 90.6 / kSecondsPerDay, {{kSeriesSpeed, {100000, 0.5F}}, {kSeriesSwaps, {7, 0.000123F}}})},
        {}));
    const QString out = dir.path() + QStringLiteral("out.csv");
    // An empty string means success. Any other text is the error.
    ASSERT_EQ(exportCsv(store, id, out, zone), QString());
    QFile got(out);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    // The output is compared byte for byte with the fixture, so any change to separators, decimal
    // commas, rounding, time form or column order fails here.
    EXPECT_EQ(got.readAll(), readFixture(QStringLiteral("recording/export-de.csv")).toUtf8());

    // Both an id with no recording and an output path inside a missing folder must return error
    // text.
    EXPECT_FALSE(exportCsv(store, id + 1, out, zone).isEmpty());
    EXPECT_FALSE(exportCsv(store, id, dir.path() + QStringLiteral("no/such/dir/out.csv"), zone).isEmpty());
}

TEST_F(GermanLocale, JsonLineCarriesTheFiguresOfTheStatsPage)
{
    ParseOptions o;
    // The page is rendered in German, so its figures use decimal commas. The JSON has to carry the
    // same values as plain numbers.
    o.displayLocale = german;
    ParserState state;
    resetAtProgramStart(state, kT0);
    SampleReplies replies;
    replies.stats = readFixture(QStringLiteral("router-replies/stats-adsl2plus-pastebin-7W2u5S0g.txt"));
    const SampleParse r = parseSample(replies, o, state, kT0);
    ASSERT_EQ(r.result, 0);
    ASSERT_TRUE(r.statsText);
    // This is the Stats page as the user reads it. Each figure is taken back out of this text, so
    // the check does not trust the table.
    const QString page = r.statsText->join(QLatin1Char('\n'));

    JsonSample s;
    s.time = kT0;
    // After the parse, the parser state holds the table and the line type that the JSON line is
    // built from.
    s.statsTable = state.statsTable;
    s.lineType = state.lineType;
    s.errors = r.errors;
    s.series = row(kT0, {{kSeriesMargin, {8.5F, 6.1F}}});
    s.locale = german;
    s.zone = zone;
    // The record must be a single JSON object on one line, so a file of such records can be split
    // on newlines.
    const QByteArray line = sampleJsonLine(s);
    EXPECT_FALSE(line.contains('\n'));
    QJsonParseError error;
    const QJsonObject o2 = QJsonDocument::fromJson(line, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();

    // The time carries the zone's +01:00 offset, not UTC.
    EXPECT_EQ(o2[QStringLiteral("time")].toString(), QStringLiteral("2026-03-01T12:00:00+01:00"));
    EXPECT_EQ(o2[QStringLiteral("line_type")].toString(), QStringLiteral("ADSL2+"));
    const QJsonObject stats = o2[QStringLiteral("stats")].toObject();
    EXPECT_EQ(stats[QStringLiteral("status")].toString(), QStringLiteral("Showtime"));
    // Each figure as the page shows it (in German), read as a number.
    struct Figure {
        const char* key;
        const char* label;
        const char* unit;
    };
    // For each label, the two tokens after it on the page are down and then up. Each is parsed
    // with the German locale and must equal the JSON number under that key.
    for (const Figure f : {Figure{"connection_speed", "Connection speed (kbps):", "kbps"},
                           {"attenuation", "Attenuation (dB):", "dB"},
                           {"snr_margin", "SNR margin (dB):", "dB"},
                           {"power", "Power (dBm):", "dBm"}}) {
        // Escaping keeps the parentheses in the labels literal inside the pattern.
        const auto m = QRegularExpression(QRegularExpression::escape(QLatin1String(f.label)) +
                                          QStringLiteral("\\s+(\\S+)\\s+(\\S+)"))
                           .match(page);
        ASSERT_TRUE(m.hasMatch()) << f.label << "\n" << page.toStdString();
        const QJsonObject fig = stats[QLatin1String(f.key)].toObject();
        EXPECT_EQ(fig[QStringLiteral("unit")].toString(), QLatin1String(f.unit));
        EXPECT_EQ(fig[QStringLiteral("down")].toDouble(), german.toDouble(m.captured(1))) << f.key;
        EXPECT_EQ(fig[QStringLiteral("up")].toDouble(), german.toDouble(m.captured(2))) << f.key;
    }
    // These fixed values guard against the pattern above matching the wrong text and both sides
    // agreeing by chance.
    EXPECT_EQ(stats[QStringLiteral("snr_margin")].toObject()[QStringLiteral("down")].toDouble(), 6.1);
    EXPECT_EQ(stats[QStringLiteral("connection_speed")].toObject()[QStringLiteral("down")].toDouble(), 22233);
    // The chart values as the chart holds them, shortest form.
    EXPECT_EQ(o2[QStringLiteral("series")]
                  .toObject()[QStringLiteral("snr_margin_dB")]
                  .toObject()[QStringLiteral("down")]
                  .toDouble(),
              6.1);
    const QJsonObject crc = o2[QStringLiteral("errors")].toObject()[QStringLiteral("crc")].toObject();
    // The CRC counter goes into JSON as a number, so it is compared as a double.
    EXPECT_EQ(crc[QStringLiteral("down")].toDouble(), static_cast<double>(r.errors->crcDown));

    // The quotes inside the event text must survive JSON escaping and come back unchanged.
    const QByteArray event = eventJsonLine(kT0, 24, QStringLiteral("Recording \"stopped\""), zone);
    const QJsonObject e = QJsonDocument::fromJson(event).object();
    EXPECT_EQ(e[QStringLiteral("event")].toInt(), 24);
    EXPECT_EQ(e[QStringLiteral("text")].toString(), QStringLiteral("Recording \"stopped\""));
}

// Readings taken in Berlin across the autumn change: 02:30 comes twice,
// first in summer time (00:30 UTC), then in winter time (01:30 UTC).
TEST(StoreTimes, EachRowIsExportedAtItsInstantInTheReadersZone)
{
    // The test needs the time-zone database to know Berlin. Without it, it stops here and does not
    // pass on a wrong zone.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    // The same local wall time, 02:30, is written twice. Only the store's clock, now, says which
    // of the two Berlin instants each write means.
    const DateTime twoThirty = toDateTime(QDateTime(QDate(2026, 10, 25), QTime(2, 30)));
    const qint64 firstPass = QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch();
    qint64 now = firstPass;
    StoreDir dir;
    std::int64_t id = 0;
    {
        RecordingStore store;
        // The clock function captures now by reference, so the jump below is seen by the second
        // write.
        store.setZones(ZoneMap(berlin, [&now] { return now; }));
        ASSERT_EQ(store.open(dir.dbPath(), twoThirty).outcome, StoreOpenReport::Outcome::Opened);
        id = store.beginRecording({twoThirty, {}, -1, {}}).value();
        ASSERT_TRUE(store.writeSample(id, {row(twoThirty, {{kSeriesMargin, {6, 5}}})}, {}));
        // Milliseconds: one hour later, 01:30 UTC, which is the second 02:30 in Berlin.
        now += 3600 * 1000;
        ASSERT_TRUE(store.writeSample(id, {row(twoThirty, {{kSeriesMargin, {7, 5}}})}, {}));
    }
    struct Case {
        const char* zone;
        const char* first;
        const char* second;
        double secondsApart; // on the reader's clock
    };
    // In Berlin both rows read 02:30, once at +02:00 and once at +01:00. In New York and UTC they
    // are an hour apart: 20:30 and 21:30 at -04:00, or 00:30 and 01:30 at +00:00.
    for (const Case c : {Case{"Europe/Berlin", "2026-10-25T02:30:00+02:00", "2026-10-25T02:30:00+01:00", 0},
                         {"America/New_York", "2026-10-24T20:30:00-04:00", "2026-10-24T21:30:00-04:00", 3600},
                         {"UTC", "2026-10-25T00:30:00+00:00", "2026-10-25T01:30:00+00:00", 3600}}) {
        const QTimeZone zone(c.zone);
        RecordingStore store;
        store.setZones(ZoneMap(zone, {}));
        // The stored file is read again, this time under the reader's zone.
        ASSERT_EQ(store.openExisting(dir.dbPath()), QString());
        const QString out = dir.path() + QStringLiteral("out.csv");
        ASSERT_EQ(exportCsv(store, id, out, zone), QString());
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[1].startsWith(c.first)) << c.zone << " " << lines[1].toStdString();
        EXPECT_TRUE(lines[2].startsWith(c.second)) << c.zone << " " << lines[2].toStdString();
        // The charts get the readings of the reader's clock: Berlin's shows
        // 02:30 twice.
        std::vector<DateTime> times;
        ASSERT_TRUE(store.forEachSample(id, [&times](const SampleRow& r) { times.push_back(r.time); }));
        ASSERT_EQ(times.size(), 2U);
        // Both Berlin readings show the same wall time, 0 s apart. In the other zones they are
        // 3600 s apart.
        EXPECT_NEAR((times[1] - times[0]) * kSecondsPerDay, c.secondsApart, 1e-3) << c.zone;
    }
}

} // namespace
