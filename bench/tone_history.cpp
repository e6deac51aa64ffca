// SPDX-License-Identifier: GPL-3.0-or-later
// The tone history chart against its budgets, on a 30-day VDSL2 history at
// 4096 tones (a picture of each kind every 15 minutes, 2880 of them, and the
// two extra pictures of each of 20 resyncs):
//   - building the pictures of both kinds from the stored values (what the
//     loading thread does once per load): under 1 s;
//   - painting the whole chart on a full-HD widget (1920x1080) with the
//     whole month on the page: under 8 ms, the time a 120 Hz frame allows.
//     A paint after the page moved composes the pictures anew; one of the
//     same page (the read-out's mark, a window moved over it) copies them.
//     At 200 % (four times the pixels) the budget is four times as much.
// Then the reading the window's thread does for the loader, a day of one
// kind's stored bytes per turn of its loop: the longest turn, against the
// same 8 ms, so that a refresh never holds up a frame, and all of them. And for the record: the month read
// whole from a store and built, as a tool would.
// Each median of thread CPU time is printed as a ratio to its budget.

#include "charts/ToneHistoryPainter.h"
#include "monitor/ToneHistoryLoader.h"
#include "recording/RecordingStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace lumaret;

constexpr DateTime kStart = 46000.0;
constexpr int kTones = 4096;
constexpr int kPictures = 30 * 96;
constexpr int kResyncs = 20;
constexpr QSize kFullHd{1920, 1080};
constexpr double kBuildBudgetMs = 1000.0;
constexpr double kPaintBudgetMs = 8.0;

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double medianMs(int runs, const std::function<void(int run)>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t0 = threadCpuSeconds();
        work(i);
        times.push_back((threadCpuSeconds() - t0) * 1000.0);
    }
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                     times.end());
    return times[times.size() / 2];
}

struct Picture {
    DateTime time;
    std::vector<float> bits;
    std::vector<float> snr;
};

// A line whose bits shift here and there from one picture to the next and
// whose SNR trembles at random by tenths of a dB (as a router reports it,
// and as hard to pack), with a band that loses bits every evening.
std::vector<Picture> month()
{
    std::vector<Picture> out;
    const int every = kPictures / kResyncs;
    for (int i = 0; i < kPictures; ++i) {
        const DateTime t = kStart + i / 96.0;
        const int copies = i % every == 0 && i > 0 ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            Picture p;
            p.time = t + c / 1440.0;
            p.bits.resize(kTones);
            p.snr.resize(kTones);
            const bool evening = (i % 96) >= 72 && (i % 96) < 88;
            for (int k = 0; k < kTones; ++k) {
                const int base = k < 32 ? 0 : 2 + (k * 7) % 13;
                const int dip = evening && k >= 1200 && k < 1400 ? 4 : 0;
                const int swap = (k * 31 + i) % 97 == 0 ? 1 : 0;
                p.bits[static_cast<std::size_t>(k)] = static_cast<float>(std::max(0, base - dip + swap));
                p.snr[static_cast<std::size_t>(k)] =
                    static_cast<float>(base * 3 + 6 - dip * 3) +
                    static_cast<float>(
                        ((static_cast<unsigned>(k) * 2654435761U + static_cast<unsigned>(i) * 40503U) >> 13) %
                        7) /
                        10.0F;
            }
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::shared_ptr<ToneHistory> build(const std::vector<Picture>& pictures)
{
    ToneSeriesBuilder bits(ToneHistoryKind::Bits);
    ToneSeriesBuilder snr(ToneHistoryKind::Snr);
    for (const Picture& p : pictures) {
        bits.add(p.time, p.bits);
        snr.add(p.time, p.snr);
    }
    auto h = std::make_shared<ToneHistory>();
    h->bits = bits.finish();
    h->snr = snr.finish();
    for (int r = 1; r < kResyncs; ++r) {
        h->resyncs.push_back(kStart + r * (30.0 / kResyncs));
    }
    h->from = kStart;
    h->to = kStart + 30.0;
    return h;
}

void report(const char* what, double ms, double budget)
{
    std::printf("%-58s %9.2f ms %8.2f x budget (%g ms) %s\n", what, ms, ms / budget, budget,
                ms <= budget ? "OK" : "ABOVE BUDGET");
}

QString writeStore(const QTemporaryDir& dir, const std::vector<Picture>& pictures)
{
    const QString path = dir.filePath(RecordingStore::fileName());
    RecordingStore store;
    store.open(path, kStart + 30.0);
    RecordingHeader h;
    h.start = kStart;
    const auto id = store.beginRecording(h);
    for (const Picture& p : pictures) {
        SampleRow row;
        row.time = p.time;
        row.charts[kSeriesMargin] = SeriesPair{6.0F, 6.0F};
        ToneSnapshot bits{p.time, ToneKind::Bits, p.bits, 0.0};
        ToneSnapshot snr{p.time, ToneKind::Snr, p.snr, 0.0};
        store.writeSample(*id, {row}, {bits, snr});
    }
    store.endRecording(*id, kStart + 30.0, EndReason::Stopped);
    store.close();
    return path;
}

const std::vector<Picture>& sharedMonth()
{
    static const std::vector<Picture> pictures = month();
    return pictures;
}

void buildMonth(benchmark::State& state)
{
    for (auto _ : state) {
        const auto h = build(sharedMonth());
        benchmark::DoNotOptimize(h->bits.raster().constBits());
    }
}

// Argument: the kind (0 bits, 1 SNR); every paint after a move of the page.
void paintMovedPage(benchmark::State& state)
{
    ToneHistoryModel model;
    model.setLastTone(kTones - 1);
    model.setHistory(build(sharedMonth()));
    model.setKind(state.range(0) == 0 ? ToneHistoryKind::Bits : ToneHistoryKind::Snr);
    QImage image(kFullHd, QImage::Format_RGB32);
    for (auto _ : state) {
        // The whole month on the page, composed anew each time.
        model.composed().history = nullptr;
        QPainter p(&image);
        paintToneHistory(p, kFullHd, model);
    }
}

} // namespace

BENCHMARK(buildMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(paintMovedPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::vector<Picture>& pictures = sharedMonth();
    std::printf("tone history: %zu pictures of each kind, %d tones, 30 days; median thread CPU time\n",
                pictures.size(), kTones);

    std::shared_ptr<ToneHistory> history;
    const double buildMs = medianMs(5, [&](int) { history = build(pictures); });
    report("build both kinds' pictures (loading thread)", buildMs, kBuildBudgetMs);

    ToneHistoryModel model;
    model.setLastTone(kTones - 1);
    ToneBands bands;
    bands.up = {6, 32, 860, 1205, 1972, 2782, 0, 0};
    bands.down = {33, 859, 1206, 1971, 2783, 4095, 0, 0};
    model.setBands(bands);
    model.setHistory(history);
    for (const qreal ratio : {1.0, 2.0}) {
        QImage image((QSizeF(kFullHd) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        const double budget = kPaintBudgetMs * ratio * ratio;
        auto paint = [&] {
            QPainter p(&image);
            paintToneHistory(p, kFullHd, model);
        };
        for (const ToneHistoryKind kind : {ToneHistoryKind::Bits, ToneHistoryKind::Snr}) {
            model.setKind(kind);
            const char* name = kind == ToneHistoryKind::Bits ? "bits" : "SNR";
            model.setPage(kStart, 720);
            const double month = medianMs(21, [&](int) {
                // The whole month, composed anew as after a move.
                model.composed().history = nullptr;
                paint();
            });
            // A week's page dragged through the month.
            const double week = medianMs(21, [&](int run) {
                model.setPage(kStart + run * 0.5, 168);
                paint();
            });
            const double same = medianMs(21, [&](int) { paint(); });
            const QString at = QStringLiteral("paint 1920x1080 at %1%, %2, ").arg(ratio * 100.0).arg(name);
            report((at + QStringLiteral("month, composed")).toUtf8().constData(), month, budget);
            report((at + QStringLiteral("week, moved")).toUtf8().constData(), week, budget);
            report((at + QStringLiteral("same page again")).toUtf8().constData(), same, budget);
            model.setPage(kStart, 720);
        }
    }

    QTemporaryDir dir;
    const QString path = writeStore(dir, pictures);
    {
        RecordingStore store;
        store.open(path, kStart + 30.0);
        const auto info = store.latest();
        std::size_t bytes = 0;
        // As the loader reads: a day of one kind, or a day's resyncs, a turn.
        const double slice = ToneHistoryLoader::kDaysPerTurn;
        std::vector<double> turns;
        auto turn = [&turns](const std::function<void()>& read) {
            const double t0 = threadCpuSeconds();
            read();
            turns.push_back((threadCpuSeconds() - t0) * 1000.0);
        };
        for (DateTime a = kStart; a < kStart + 30.0; a += slice) {
            for (const ToneKind kind : StoredToneHistory::kKinds) {
                turn([&] {
                    store.forEachStoredTone(
                        info->id, kind, a, a + slice,
                        [&bytes](RecordingStore::StoredTone&& t) { bytes += t.bytes.size(); });
                });
            }
            turn([&] { benchmark::DoNotOptimize(store.resyncTimes(info->id, a, a + slice)); });
        }
        report("window's thread: longest turn of the loader's reading",
               *std::max_element(turns.begin(), turns.end()), kPaintBudgetMs);
        std::printf("%-58s %9.2f ms in %zu turns\n", "window's thread: all turns of one load",
                    std::accumulate(turns.begin(), turns.end(), 0.0), turns.size());
        std::printf("%-58s %9.1f MB\n", "stored pictures of the month, as read",
                    static_cast<double>(bytes) / 1e6);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const ToneHistoryLoad load = loadToneHistory(path, ToneHistoryRequest{});
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%-58s %9.2f ms wall, %d + %d pictures (no budget)\n",
                "read the month from a store and build it", loadMs,
                load.history ? load.history->bits.pictureCount() : 0,
                load.history ? load.history->snr.pictureCount() : 0);
    return 0;
}
