// SPDX-License-Identifier: GPL-3.0-or-later
// The recording store against its targets: appending one sample (one
// transaction) under 1 ms median, a 30-day recording at 15 s under 50 MB, and
// loading that recording into the five time charts under 2 s. Each figure is
// printed as a ratio to its target, and to the same work done in memory.

#include "charts/LineChartModel.h"
#include "recording/CsvExport.h"
#include "recording/Recorder.h"
#include "recording/ToneCodec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

using namespace lumaret;

namespace {

constexpr DateTime kStart = 46082.5;
constexpr double kInterval = 15.0 / kSecondsPerDay;
constexpr int kThirtyDays = 30 * 24 * 3600 / 15; // 172800 samples

// A sample as a VDSL2 line gives it: margins in tenths, whole rates, error
// and bitswap rates per minute that are mostly zero with the odd burst.
SampleRow sampleAt(int i)
{
    SampleRow r;
    r.time = kStart + i * kInterval;
    const float wobble = static_cast<float>((i * 7919) % 13) / 10.0F;
    r.charts[kSeriesMargin] = SeriesPair{6.0F + wobble, 5.5F + wobble};
    r.charts[kSeriesSpeed] = SeriesPair{9999, 39998};
    r.max = SeriesPair{static_cast<float>(12000 + (i % 50)), static_cast<float>(52000 + (i % 300))};
    const bool burst = i % 97 == 0;
    r.charts[kSeriesCrc] = SeriesPair{0, burst ? 4.0F * 60 / 15 : 0};
    r.charts[kSeriesFec] = SeriesPair{burst ? 1.0F : 0, static_cast<float>((i % 11) * 4)};
    r.charts[kSeriesSwaps] = SeriesPair{0, static_cast<float>(i % 3)};
    return r;
}

// SNR per tone as a line reports it: a slope down the band with a tenth-dB
// noise that does not repeat, the hardest case for the packing.
std::vector<float> snrPicture(unsigned seed)
{
    std::vector<float> v(4096);
    unsigned x = seed * 2654435761U + 1U;
    for (int t = 0; t < 4096; ++t) {
        x = x * 1664525U + 1013904223U;
        const int noise = static_cast<int>((x >> 16) % 31) - 15;
        v[static_cast<std::size_t>(t)] = static_cast<float>((550 - t / 10 + noise) / 10.0);
    }
    return v;
}

struct Charts {
    ManualClock clock{kStart};
    std::array<LineChartModel, kSeriesChartCount> models{LineChartModel(&clock), LineChartModel(&clock),
                                                         LineChartModel(&clock), LineChartModel(&clock),
                                                         LineChartModel(&clock)};
    void add(const SampleRow& r)
    {
        if (r.max) {
            models[kSeriesSpeed].addMaxPoint(r.afterGap, r.time, r.max->up, r.max->down);
        }
        for (std::size_t c = 0; c < r.charts.size(); ++c) {
            if (r.charts[c]) {
                models[c].addPoint(r.afterGap, r.time, r.charts[c]->up, r.charts[c]->down);
            }
        }
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// What the window does per sample: six chart calls, then one write.
void BM_AppendSample(benchmark::State& state)
{
    QTemporaryDir dir;
    Recorder recorder;
    recorder.open(dir.path() + QLatin1Char('/'), kStart);
    recorder.begin({kStart, {}, -1, {}});
    Charts memory;
    std::vector<double> stored;
    std::vector<double> inMemory;
    int i = 0;
    for (auto _ : state) {
        const SampleRow r = sampleAt(i++);
        QElapsedTimer t;
        t.start();
        memory.add(r);
        inMemory.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        t.restart();
        recorder.addMaxPoint(r.afterGap, r.time, r.max->up, r.max->down);
        for (int c = 0; c < kSeriesChartCount; ++c) {
            const SeriesPair& p = *r.charts[static_cast<std::size_t>(c)];
            recorder.addPoint(c, r.afterGap, r.time, p.up, p.down);
        }
        recorder.flush();
        stored.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const double ms = median(stored);
    const double memMs = median(inMemory);
    state.counters["median_ms"] = ms;
    std::printf("append one sample: median %.3f ms, target 1 ms, ratio %.3f; in memory %.4f ms (store/memory "
                "%.0fx)\n",
                ms, ms / 1.0, memMs, memMs > 0 ? ms / memMs : 0.0);
}
BENCHMARK(BM_AppendSample)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Size of a 30-day recording at 15 s, and of one SNR-per-tone picture.
void BM_StoreSize(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/recordings.db");
        std::int64_t oneDayBytes = 0;
        {
            RecordingStore store;
            store.open(path, kStart);
            const auto id = store.beginRecording({kStart, {}, -1, {}}).value();
            std::vector<SampleRow> day;
            for (int d = 0; d < 30; ++d) {
                day.clear();
                for (int i = 0; i < kThirtyDays / 30; ++i) {
                    day.push_back(sampleAt(d * (kThirtyDays / 30) + i));
                }
                store.writeSample(id, day, {});
                if (d == 0) {
                    store.close();
                    oneDayBytes = QFileInfo(path).size();
                    store.open(path, kStart);
                }
            }
        }
        const double total = static_cast<double>(QFileInfo(path).size());
        const double perSample = total / kThirtyDays;
        const double perSampleDay = static_cast<double>(oneDayBytes) / (kThirtyDays / 30);
        // Tone pictures: SNR per tone with its noise, a bit loading and the
        // bitswap counts of a VDSL2 line; each kind at most once per spacing.
        const std::vector<float> snr = snrPicture(1);
        std::vector<float> bits(4096);
        std::vector<float> swaps(4096);
        for (std::size_t t = 0; t < bits.size(); ++t) {
            bits[t] = std::floor(snr[t] / 3.0F);
            swaps[t] = static_cast<float>((t * 2654435761U >> 20) % 40);
        }
        const double snrBytes = encodeTones(snr).size();
        const double bitsBytes = encodeTones(bits).size();
        const double swapBytes = encodeTones(swaps).size();
        const double pictures = 30.0 / Recorder::kTonePictureSpacing;
        const double toneTotal = pictures * (snrBytes + bitsBytes + swapBytes);
        state.counters["bytes_per_sample"] = perSample;
        std::printf(
            "30 days at 15 s: %.1f MB (%.1f bytes/sample; after 1 day %.1f bytes/sample), target 50 MB, "
            "ratio %.3f; in memory (5 charts) %.1f MB\n",
            total / 1e6, perSample, perSampleDay, total / 50e6,
            kThirtyDays * (5 + 1) * sizeof(LineChartPoint) / 1e6);
        std::printf(
            "4096-tone pictures packed: SNR %.0f, bits %.0f, bitswaps %.0f bytes (raw floats %zu); "
            "30 days of all three at one per %.0f min: %.1f MB; with the samples %.1f MB, ratio %.3f to "
            "50 MB\n",
            snrBytes, bitsBytes, swapBytes, snr.size() * sizeof(float),
            Recorder::kTonePictureSpacing * 1440.0, toneTotal / 1e6, (total + toneTotal) / 1e6,
            (total + toneTotal) / 50e6);
    }
}
BENCHMARK(BM_StoreSize)->Iterations(1)->Unit(benchmark::kSecond);

// Loading a 30-day recording into the five charts, against building the same
// charts from rows already in memory.
void BM_LoadThirtyDays(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/recordings.db");
    std::vector<SampleRow> rows;
    for (int i = 0; i < kThirtyDays; ++i) {
        rows.push_back(sampleAt(i));
    }
    std::int64_t id = 0;
    {
        RecordingStore store;
        store.open(path, kStart);
        id = store.beginRecording({kStart, {}, -1, {}}).value();
        store.writeSample(id, rows, {});
    }
    double loadS = 0;
    double memoryS = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RecordingStore store;
        store.open(path, kStart);
        Charts charts;
        store.forEachSample(id, [&charts](const SampleRow& r) { charts.add(r); });
        loadS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(charts.models[0].pointCount());
        t.restart();
        Charts memory;
        for (const SampleRow& r : rows) {
            memory.add(r);
        }
        memoryS = static_cast<double>(t.nsecsElapsed()) / 1e9;
    }
    state.counters["load_s"] = loadS;
    std::printf(
        "load 30 days (%d samples) into the charts: %.3f s, target 2 s, ratio %.3f; from memory %.3f s "
        "(store/memory %.1fx)\n",
        kThirtyDays, loadS, loadS / 2.0, memoryS, memoryS > 0 ? loadS / memoryS : 0.0);
}
BENCHMARK(BM_LoadThirtyDays)->Iterations(3)->Unit(benchmark::kMillisecond);

// A year at 15 s in one recording: opening the store at start, loading what
// the charts can show at a resume, and the CSV export.
void BM_OneYear(benchmark::State& state)
{
    constexpr int kYear = 365 * 24 * 3600 / 15;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/recordings.db");
    std::int64_t id = 0;
    {
        RecordingStore store;
        store.open(path, kStart);
        id = store.beginRecording({kStart, {}, -1, {}}).value();
        std::vector<SampleRow> day;
        for (int d = 0; d < 365; ++d) {
            day.clear();
            for (int i = 0; i < kYear / 365; ++i) {
                day.push_back(sampleAt(d * (kYear / 365) + i));
            }
            store.writeSample(id, day, {});
        }
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        RecordingStore store;
        store.open(path, kStart);
        const double openS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        t.restart();
        // What a resume loads: the span the charts can show.
        Charts charts;
        const RecordingStore::Tail tail = store.tail(id, 31.0);
        store.forEachSample(
            id, [&charts](const SampleRow& r) { charts.add(r); }, tail.firstSeq);
        const double loadS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        t.restart();
        exportCsv(store, id, dir.path() + QStringLiteral("/year.csv"));
        const double exportS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        std::printf("one year (%d samples, %.0f MB): open %.3f s, resume load %.3f s (%d points), "
                    "export %.3f s\n",
                    kYear, static_cast<double>(QFileInfo(path).size()) / 1e6, openS, loadS,
                    charts.models[0].pointCount(), exportS);
        // A start after a crash reads every page.
        store.close();
        QFile(path + QStringLiteral("-wal")).open(QIODevice::WriteOnly);
        t.restart();
        store.open(path, kStart);
        std::printf("one year: open after an unclean close %.3f s\n",
                    static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OneYear)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
