// SPDX-License-Identifier: GPL-3.0-or-later
// The line report of a 30-day recording at 30 s (86400 samples, bitloading
// and SNR pictures every 15 minutes, a few resyncs and failed samples a day)
// against its target of 10 s: the PDF, and the folder of files. Each figure
// is printed as a ratio to the target, and beside it the time the store
// alone takes to hand over the span's rows, the floor under any report.

#include "recording/RecordingStore.h"
#include "report/LineReport.h"
#include "sampling/Exchange.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

using namespace lumaret;

namespace {

constexpr DateTime kStart = 46082.0;
constexpr int kPerDay = 2880; // one sample every 30 s
constexpr int kDays = 30;
constexpr double kTargetSeconds = 10.0;

SampleRow sampleAt(int i)
{
    SampleRow r;
    r.time = kStart + i * 30.0 / kSecondsPerDay;
    const int day = i / kPerDay;
    // Two resyncs a day, each a little slower than the one before.
    r.resync = i % (kPerDay / 2) == 100;
    const float slower = static_cast<float>((i + kPerDay / 2 - 100) / (kPerDay / 2)) * 150.0F;
    const float wobble =
        static_cast<float>(std::sin(i / 60.0)) * 0.8F + static_cast<float>(i * 7919 % 13) / 20.0F;
    r.charts[kSeriesMargin] = SeriesPair{6.5F + wobble, 5.8F + wobble - 0.02F * static_cast<float>(day)};
    r.charts[kSeriesSpeed] = SeriesPair{9999, 39998 - slower};
    r.max = SeriesPair{static_cast<float>(12000 + i % 50), static_cast<float>(52000 - i % 300) - slower};
    const bool burst = i % 97 == 0;
    r.charts[kSeriesCrc] = SeriesPair{0, burst ? 16.0F : 0.0F};
    r.charts[kSeriesFec] = SeriesPair{burst ? 1.0F : 0.0F, static_cast<float>((i % 11) * 4)};
    r.charts[kSeriesSwaps] = SeriesPair{0, static_cast<float>(i % 3)};
    return r;
}

ToneSnapshot picture(ToneKind kind, DateTime time, int day)
{
    ToneSnapshot t;
    t.time = time;
    t.kind = kind;
    t.values.resize(4096);
    for (int tone = 0; tone < 4096; ++tone) {
        const float snr =
            static_cast<float>(55 - tone / 100 - day / 3) + static_cast<float>((tone * 31 + day) % 7) / 10.0F;
        t.values[static_cast<std::size_t>(tone)] =
            kind == ToneKind::Bits ? std::floor(std::max(0.0F, snr) / 3.0F) : snr;
    }
    return t;
}

// Writes the recording once; every run reads the same file.
struct Recording {
    QTemporaryDir dir;
    QString path = dir.filePath(RecordingStore::fileName());
    Recording()
    {
        RecordingStore store;
        store.open(path, kStart);
        RecordingHeader h;
        h.start = kStart;
        h.routerAddress = QStringLiteral("192.168.1.1");
        h.lineType = 2;
        h.settingsJson = QStringLiteral("{\"sample_interval_s\":30}");
        const auto id = store.beginRecording(h).value();
        store.setLineDetails(id, {QStringLiteral("VDSL2"), QStringLiteral("17a"), QStringLiteral("BDCM")});
        for (int d = 0; d < kDays; ++d) {
            std::vector<SampleRow> rows;
            std::vector<ToneSnapshot> tones;
            for (int i = d * kPerDay; i < (d + 1) * kPerDay; ++i) {
                rows.push_back(sampleAt(i));
                if (i % 30 == 0) {
                    tones.push_back(picture(ToneKind::Bits, rows.back().time, d));
                    tones.push_back(picture(ToneKind::Snr, rows.back().time, d));
                }
            }
            store.writeSample(id, rows, tones);
            // A few samples a day the router did not answer.
            for (int k = 0; k < 5; ++k) {
                store.writeEvent(kStart + d + k / 5.0 + 0.01, rcNoResponse,
                                 QStringLiteral("Router failed to respond"));
            }
        }
    }
};

Recording& recording()
{
    static Recording r;
    return r;
}

double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

void BM_LineReport(benchmark::State& state)
{
    Recording& rec = recording();
    double pdfS = 0;
    double dirS = 0;
    double readS = 0;
    qint64 pdfBytes = 0;
    int run = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            RecordingStore store;
            store.openExisting(rec.path);
            std::int64_t rows = 0;
            store.forEachSampleIn(1, kStart - 1, kStart + kDays + 1, [&rows](const SampleRow&) { ++rows; });
            benchmark::DoNotOptimize(rows);
        }
        readS = seconds(t);

        ReportRequest pdf;
        pdf.pdfPath = rec.dir.filePath(QStringLiteral("report%1.pdf").arg(run));
        t.restart();
        const QString pdfError = writeLineReport(rec.path, pdf);
        pdfS = seconds(t);
        pdfBytes = QFileInfo(pdf.pdfPath).size();

        ReportRequest folder;
        folder.folder = rec.dir.filePath(QStringLiteral("report%1").arg(run));
        t.restart();
        const QString dirError = writeLineReport(rec.path, folder);
        dirS = seconds(t);
        ++run;
        if (!pdfError.isEmpty() || !dirError.isEmpty()) {
            state.SkipWithError((pdfError + dirError).toUtf8().constData());
            return;
        }
    }
    state.counters["pdf_s"] = pdfS;
    std::printf(
        "30-day report (%d samples, pictures every 15 min): PDF %.2f s (%.1f MB), target %.0f s, ratio "
        "%.3f\n",
        kDays * kPerDay, pdfS, static_cast<double>(pdfBytes) / 1e6, kTargetSeconds, pdfS / kTargetSeconds);
    std::printf("30-day report as a folder of files: %.2f s, ratio %.3f to %.0f s\n", dirS,
                dirS / kTargetSeconds, kTargetSeconds);
    std::printf("reading the span's rows alone: %.2f s (PDF / read %.1fx)\n", readS,
                readS > 0 ? pdfS / readS : 0.0);
}
BENCHMARK(BM_LineReport)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The charts are drawn with the application's fonts.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
