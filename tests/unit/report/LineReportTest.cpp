// SPDX-License-Identifier: GPL-3.0-or-later
// Whole line reports of a small store: the PDF and the folder of files, the
// folder's refusal to replace a file, nothing written for a span without
// samples, and the charts drawn from the rows a page can show alike to
// those drawn from every row.

#include "report/LineReport.h"
#include "recording/RecordingStore.h"
#include "report/ReportCharts.h"
#include "sampling/Exchange.h"
#include "support/TestSupport.h"
#include "unit/report/ReportRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace lumaret;
using namespace lumaret::test;

namespace {

constexpr int kPerDay = 24 * 60;

// Two days at one sample a minute: the margin wobbles, the line resyncs at
// the start of day two and comes back slower, a burst of CRC errors at noon,
// the router reports no DSL connection for a few minutes before the resync.
std::vector<SampleRow> twoDays()
{
    std::vector<SampleRow> rows;
    for (int i = 0; i < 2 * kPerDay; ++i) {
        if (i >= kPerDay - 4 && i < kPerDay) {
            continue; // the line is down
        }
        const bool after = i >= kPerDay;
        const float wobble = static_cast<float>(std::sin(i / 40.0));
        const SeriesPair rate = after ? SeriesPair{9000, 35000} : SeriesPair{10000, 40000};
        const float crc = i % kPerDay == 720 ? 120.0F : 0.0F;
        rows.push_back(reading(i, {7.0F + wobble, 6.5F + wobble}, rate, SeriesPair{0, crc}, i == kPerDay));
    }
    return rows;
}

ToneSnapshot bitsPicture(double minute, int bits)
{
    ToneSnapshot t;
    t.time = atMinute(minute);
    t.kind = ToneKind::Bits;
    t.values.assign(512, static_cast<float>(bits));
    for (int tone = 0; tone < 33; ++tone) {
        t.values[static_cast<std::size_t>(tone)] = 0;
    }
    return t;
}

struct SmallStore {
    QTemporaryDir dir;
    QString path = dir.filePath(RecordingStore::fileName());
    std::int64_t id = 0;
    SmallStore()
    {
        RecordingStore store;
        store.open(path, kReportStart);
        RecordingHeader h;
        h.start = kReportStart;
        h.routerAddress = QStringLiteral("192.168.1.1");
        h.lineType = 2;
        h.settingsJson = QStringLiteral("{\"sample_interval_s\":60}");
        id = store.beginRecording(h).value();
        store.setLineDetails(id, {QStringLiteral("VDSL2"), QStringLiteral("17a"), QStringLiteral("BDCM")});
        store.writeSample(id, twoDays(),
                          {bitsPicture(0, 12), bitsPicture(kPerDay - 5, 12), bitsPicture(kPerDay, 10)});
        for (int i = kPerDay - 4; i < kPerDay; ++i) {
            store.writeEvent(atMinute(i), rcNoShowtime, QStringLiteral("No DSL connection"));
        }
        store.writeEvent(atMinute(kPerDay + 1), 21, QStringLiteral("Recording started"));
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LineReport, WritesThePdfAndTheFolderOfTheSpan)
{
    ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A')));
    SmallStore s;
    ReportRequest request;
    request.pdfPath = s.file(QStringLiteral("report.pdf"));
    request.folder = s.file(QStringLiteral("report"));
    std::vector<int> percents;
    const QString error = writeLineReport(s.path, request, [&](const QString&, int percent) {
        percents.push_back(percent);
        return true;
    });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(readAll(request.pdfPath).startsWith("%PDF-"));

    const QString summary = QString::fromUtf8(readAll(s.file(QStringLiteral("report/summary.txt"))));
    EXPECT_TRUE(summary.contains(QStringLiteral("Line type: VDSL2"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Mode: VDSL2, profile 17a")));
    EXPECT_TRUE(summary.contains(QStringLiteral("DSLAM vendor: BDCM")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Resyncs: 1\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("resync 1 at ") + formatDateTime(atMinute(kPerDay)) +
                                 QStringLiteral(": 40000 \u2192 35000 kbps; 10000 \u2192 9000 kbps")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("No DSL connection: 4 min in 1 outage")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Errored seconds per hour / per day: not recorded")));
    // 120 a minute over one minute at noon of each day.
    EXPECT_TRUE(summary.contains(QStringLiteral("CRC errors in the worst hour: 120 (")));

    for (const QString& name : QDir(request.folder).entryList(QDir::Files)) {
        EXPECT_GT(QFileInfo(request.folder + QLatin1Char('/') + name).size(), 0) << name.toStdString();
    }
    const QStringList written = QDir(request.folder).entryList(QDir::Files, QDir::Name);
    for (const char* name :
         {"summary.txt", "events.txt", "samples.csv", "margin.png", "speed.png", "crc.png",
          "bitloading-latest.png", "bitloading-before-drop.png", "bitloading-after-drop.png"}) {
        EXPECT_TRUE(written.contains(QLatin1String(name))) << name;
    }
    const QStringList csv = QString::fromUtf8(readAll(s.file(QStringLiteral("report/samples.csv"))))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(csv.size(), 1 + 2 * kPerDay - 4);
    EXPECT_TRUE(QString::fromUtf8(readAll(s.file(QStringLiteral("report/events.txt"))))
                    .contains(QStringLiteral("\tRecording started\n")));

    // The same folder again: nothing is replaced, and it says which file.
    const QByteArray before = readAll(s.file(QStringLiteral("report/summary.txt")));
    ReportRequest again;
    again.folder = request.folder;
    const QString refused = writeLineReport(s.path, again);
    EXPECT_TRUE(refused.contains(QStringLiteral("already holds summary.txt"))) << refused.toStdString();
    EXPECT_EQ(readAll(s.file(QStringLiteral("report/summary.txt"))), before);
}

TEST(LineReport, NothingIsWrittenWithoutASampleToReportOn)
{
    SmallStore s;
    struct Case {
        const char* name;
        std::int64_t id;
        std::optional<DateTime> from;
        std::optional<DateTime> to;
        const char* error;
    };
    const Case cases[] = {
        {"a span before the recording", 0, kReportStart - 10, kReportStart - 9, "has no samples from"},
        {"a span after the recording", 1, atMinute(3 * kPerDay), atMinute(4 * kPerDay),
         "has no samples from"},
        {"no such recording", 99, {}, {}, "There is no recording 99."},
    };
    for (const Case& c : cases) {
        ReportRequest request;
        request.recordingId = c.id;
        request.from = c.from;
        request.to = c.to;
        request.pdfPath = s.file(QStringLiteral("none.pdf"));
        request.folder = s.file(QStringLiteral("none"));
        const QString error = writeLineReport(s.path, request);
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(request.pdfPath)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(request.folder)) << c.name;
    }
}

TEST(ReportCharts, TheRowsKeptDrawThePictureOfEveryRow)
{
    ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A')));
    // Three days at 10 s of noisy figures with bursts, and a gap of an hour.
    std::vector<SampleRow> rows;
    unsigned x = 7;
    for (int i = 0; i < 3 * 8640; ++i) {
        if (i >= 9000 && i < 9360) {
            continue;
        }
        x = x * 1664525U + 1013904223U;
        const float noise = static_cast<float>(x >> 24) / 64.0F;
        // A rare burst of its own height, which only its own row shows.
        const float burst = (x >> 8) % 400 == 0 ? 3.0F + static_cast<float>((x >> 4) % 16) : 0.0F;
        SampleRow r = reading(i / 6.0, {5.0F + noise, 7.0F - noise - burst},
                              {10000.0F + 40 * noise, 40000.0F - 90 * noise - 1000 * burst},
                              SeriesPair{noise > 3.5F ? noise * 20 : 0.0F, noise + 10 * burst});
        r.afterGap = i == 9360;
        rows.push_back(r);
    }
    ReportSpan span;
    span.from = rows.front().time;
    span.to = rows.back().time;
    ReportTimeCharts kept(rows, span, QStringLiteral("lumaret"));
    ReportTimeCharts every(rows, span, QStringLiteral("lumaret"), true);
    for (int series : {kSeriesMargin, kSeriesSpeed, kSeriesCrc}) {
        for (QSize size : {QSize(703, 500), QSize(1000, 480)}) {
            const QSize whole = kept.pictureSize(size, true);
            const QImage a = renderChart(whole, kept.painter(series, size, {span.from + 1.2}));
            const QImage b = renderChart(whole, every.painter(series, size, {span.from + 1.2}));
            EXPECT_LT(kept.model(series).pointCount(), every.model(series).pointCount() / 2);
            // The lines alike but for a stray pixel here and there: a point
            // repeated at the bottom of a column leaves a dot there that
            // the rows kept may or may not repeat. The speed chart's dotted
            // max attainable line starts its dots where its segments start,
            // which differ, so some of its dots move. Dropping a column's
            // highest or lowest point would change hundreds of pixels.
            int differ = 0;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
                }
            }
            EXPECT_LE(differ, series == kSeriesSpeed ? a.width() * a.height() / 200 : a.width() / 50)
                << "series " << series << " at " << size.width();
        }
    }
}
