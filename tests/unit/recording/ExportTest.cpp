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

constexpr DateTime kT0 = 46082.5; // 1 Mar 2026 12:00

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
    ASSERT_EQ(store.open(dir.dbPath(), kT0).outcome, StoreOpenReport::Outcome::Opened);
    const auto id = store.beginRecording({kT0, {}, -1, {}}).value();
    ASSERT_TRUE(store.writeSample(
        id,
        {row(kT0, {{kSeriesMargin, {5.4F, 6.1F}}, {kSeriesSpeed, {1023, 17500}}}, SeriesPair{1100, 18000}),
         row(kT0 + kOneMinute, {{kSeriesMargin, {5.4F, 6.1F}}, {kSeriesCrc, {0.25F, -1.3F}}}, std::nullopt,
             true, true),
         // 12:01:30.6 shows as the nearest second.
         row(kT0 + 90.6 / kSecondsPerDay, {{kSeriesSpeed, {100000, 0.5F}}, {kSeriesSwaps, {7, 0.000123F}}})},
        {}));
    const QString out = dir.path() + QStringLiteral("out.csv");
    ASSERT_EQ(exportCsv(store, id, out, zone), QString());
    QFile got(out);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), readFixture(QStringLiteral("recording/export-de.csv")).toUtf8());

    EXPECT_FALSE(exportCsv(store, id + 1, out, zone).isEmpty());
    EXPECT_FALSE(exportCsv(store, id, dir.path() + QStringLiteral("no/such/dir/out.csv"), zone).isEmpty());
}

TEST_F(GermanLocale, JsonLineCarriesTheFiguresOfTheStatsPage)
{
    ParseOptions o;
    o.displayLocale = german;
    ParserState state;
    resetAtProgramStart(state, kT0);
    SampleReplies replies;
    replies.stats = readFixture(QStringLiteral("router-replies/stats-adsl2plus-pastebin-7W2u5S0g.txt"));
    const SampleParse r = parseSample(replies, o, state, kT0);
    ASSERT_EQ(r.result, 0);
    ASSERT_TRUE(r.statsText);
    const QString page = r.statsText->join(QLatin1Char('\n'));

    JsonSample s;
    s.time = kT0;
    s.statsTable = state.statsTable;
    s.lineType = state.lineType;
    s.errors = r.errors;
    s.series = row(kT0, {{kSeriesMargin, {8.5F, 6.1F}}});
    s.locale = german;
    s.zone = zone;
    const QByteArray line = sampleJsonLine(s);
    EXPECT_FALSE(line.contains('\n'));
    QJsonParseError error;
    const QJsonObject o2 = QJsonDocument::fromJson(line, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();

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
    for (const Figure f : {Figure{"connection_speed", "Connection speed (kbps):", "kbps"},
                           {"attenuation", "Attenuation (dB):", "dB"},
                           {"snr_margin", "SNR margin (dB):", "dB"},
                           {"power", "Power (dBm):", "dBm"}}) {
        const auto m = QRegularExpression(QRegularExpression::escape(QLatin1String(f.label)) +
                                          QStringLiteral("\\s+(\\S+)\\s+(\\S+)"))
                           .match(page);
        ASSERT_TRUE(m.hasMatch()) << f.label << "\n" << page.toStdString();
        const QJsonObject fig = stats[QLatin1String(f.key)].toObject();
        EXPECT_EQ(fig[QStringLiteral("unit")].toString(), QLatin1String(f.unit));
        EXPECT_EQ(fig[QStringLiteral("down")].toDouble(), german.toDouble(m.captured(1))) << f.key;
        EXPECT_EQ(fig[QStringLiteral("up")].toDouble(), german.toDouble(m.captured(2))) << f.key;
    }
    EXPECT_EQ(stats[QStringLiteral("snr_margin")].toObject()[QStringLiteral("down")].toDouble(), 6.1);
    EXPECT_EQ(stats[QStringLiteral("connection_speed")].toObject()[QStringLiteral("down")].toDouble(), 22233);
    // The chart values as the chart holds them, shortest form.
    EXPECT_EQ(o2[QStringLiteral("series")]
                  .toObject()[QStringLiteral("snr_margin_dB")]
                  .toObject()[QStringLiteral("down")]
                  .toDouble(),
              6.1);
    const QJsonObject crc = o2[QStringLiteral("errors")].toObject()[QStringLiteral("crc")].toObject();
    EXPECT_EQ(crc[QStringLiteral("down")].toDouble(), static_cast<double>(r.errors->crcDown));

    const QByteArray event = eventJsonLine(kT0, 24, QStringLiteral("Recording \"stopped\""), zone);
    const QJsonObject e = QJsonDocument::fromJson(event).object();
    EXPECT_EQ(e[QStringLiteral("event")].toInt(), 24);
    EXPECT_EQ(e[QStringLiteral("text")].toString(), QStringLiteral("Recording \"stopped\""));
}

} // namespace
