// SPDX-License-Identifier: GPL-3.0-or-later
// Paint time of the two heaviest per-tone pictures filling a full-HD window: a
// VDSL2 bit chart with every tone's bar and the SNR curve over it, and a VDSL2
// QLN curve. Each is rendered the way the widget paints (into the picture it
// keeps across paints, at the screen's pixel ratio: 100 % and 200 %, the
// latter four times the pixels), and reported against the 8 ms a 120 Hz
// frame allows.
//
// Then every per-tone chart (bit chart with and without the SNR curve, SNR,
// QLN, Hlog) on a chart of 1040x660 device pixels, at 100 % and 200 %, two
// ways: a new sample (new values and time, same axes: what the window repaints
// every sampling interval) and a changed option (new background colour: the
// whole picture). Each median is printed as a ratio to its target in the same
// run: 2 ms at 100 %, 4 ms at 200 %.

#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LinediagChartPainter.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using namespace lumaret;

constexpr QSize kFullHd{1920, 1080};
constexpr double kFrameBudgetSeconds = 0.008;

const int kUp[8] = {6, 32, 860, 1205, 1972, 2782, 0, 0};
const int kDown[8] = {33, 859, 1206, 1971, 2783, 4095, 0, 0};

// CPU time of this thread: the build machine is shared, and wall time there
// mostly measures the other jobs.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void measure(benchmark::State& state, const ChartPainter& paint)
{
    const qreal ratio = static_cast<qreal>(state.range(1)) / 100.0;
    ChartPicture picture;
    double wall = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        const QImage& image = picture.render(kFullHd, ratio, paint);
        benchmark::DoNotOptimize(image.constBits());
        cpu += threadCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall / n * 1000.0;
    state.counters["cpu_ms"] = cpu / n * 1000.0;
    state.counters["wall_x_budget"] = wall / n / kFrameBudgetSeconds;
    state.counters["cpu_x_budget"] = cpu / n / kFrameBudgetSeconds;
}

// A VDSL2 sample; seed varies the values from one sample to the next.
void fillBits(BitChartModel& m, int seed)
{
    for (int k = 6; k <= 4095; ++k) {
        m.setBits(k, 2 + (k * 7 + seed) % 13);
        m.setSnr(k, 20.0f + static_cast<float>((k + seed) % 50) / 2.0f);
    }
    m.showData(4095, 45000.6 + seed / 5760.0);
}

void setUpBitChart(BitChartModel& m, QSize size, bool expanded, bool withSnr)
{
    m.setSize(size);
    m.setDoBitloading(true);
    m.setDoSNRpertone(withSnr);
    m.setExpanded(expanded);
    m.setBrushColour(kChartBackgroundDefault);
    m.setOtherColour(kOtherColourDefault);
    m.setSnrColour(kSnrColourDefault);
    for (int i = 0; i < 8; ++i) {
        m.setUpBand(i, kUp[i]);
        m.setDownBand(i, kDown[i]);
    }
    fillBits(m, 0);
}

void fillCurve(LinediagChartModel& m, GraphType type, int seed)
{
    for (int k = 0; k <= 4095; ++k) {
        const float wobble = static_cast<float>((k + seed) % 100) / 5.0f;
        switch (type) {
        case GraphType::gtQLN: m.setValue(k, -140.0f + wobble); break;
        case GraphType::gtHLog: m.setValue(k, -20.0f - static_cast<float>(k) / 64.0f + wobble / 4.0f); break;
        default: m.setValue(k, 15.0f + static_cast<float>(k % 40) / 2.0f + wobble / 4.0f); break;
        }
    }
    m.showData(4095);
}

void setUpCurveChart(LinediagChartModel& m, QSize size, GraphType type, bool expanded)
{
    m.setSize(size);
    m.setGraphType(type == GraphType::gtHLog ? GraphType::gtQLN : GraphType::gtHLog);
    m.setGraphType(type);
    m.setExpanded(expanded);
    m.setBrushColour(kChartBackgroundDefault);
    for (int i = 0; i < 8; ++i) {
        m.setUpBand(i, kUp[i]);
        m.setDownBand(i, kDown[i]);
    }
    fillCurve(m, type, 0);
}

void bitChartWithSnr(benchmark::State& state)
{
    BitChartModel m(45000.5);
    setUpBitChart(m, kFullHd, state.range(0) != 0, true);
    measure(state, [&m](Canvas& c, QSize s) { paintBitChart(c, s, m); });
}

void qlnChart(benchmark::State& state)
{
    LinediagChartModel m;
    setUpCurveChart(m, kFullHd, GraphType::gtQLN, state.range(0) != 0);
    measure(state, [&m](Canvas& c, QSize s) { paintLinediagChart(c, s, m, 45000.6); });
}

// --- The 1040x660 device-pixel chart, every per-tone chart, with targets ---

constexpr QSize kDeviceSize{1040, 660};
constexpr int kRuns = 31;

double medianOf(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One chart as the widget keeps it: its picture, and what a new sample or a
// changed option does to the model before the next paint.
struct Subject {
    const char* name;
    std::function<void(int seed)> newSample;
    std::function<void(int seed)> newOption;
    ChartPainter paint;
};

// Median thread CPU milliseconds of a paint after `change`.
double medianPaintMs(const Subject& s, qreal ratio, const std::function<void(int)>& change)
{
    const QSize logical = (QSizeF(kDeviceSize) / ratio).toSize();
    ChartPicture picture;
    picture.render(logical, ratio, s.paint);
    std::vector<double> times;
    for (int i = 1; i <= kRuns; ++i) {
        change(i);
        const double t0 = threadCpuSeconds();
        const QImage& image = picture.render(logical, ratio, s.paint);
        benchmark::DoNotOptimize(image.constBits());
        times.push_back((threadCpuSeconds() - t0) * 1000.0);
    }
    return medianOf(times);
}

void reportSizedCharts()
{
    BitChartModel bitsSnr(45000.5);
    BitChartModel bitsOnly(45000.5);
    LinediagChartModel snr;
    LinediagChartModel qln;
    LinediagChartModel hlog;
    // The widget hands the curve charts "now"; a new sample comes later.
    DateTime now = 45000.6;
    const auto colourFlip = [](int seed) { return seed % 2 ? kChartBackgroundDefault : Colour{0xE0F0F0}; };
    const auto bitSubject = [&](const char* name, BitChartModel& m) {
        return Subject{name, [&m](int seed) { fillBits(m, seed); },
                       [&m, colourFlip](int seed) { m.setBrushColour(colourFlip(seed)); },
                       [&m](Canvas& c, QSize s) { paintBitChart(c, s, m); }};
    };
    const auto curveSubject = [&](const char* name, LinediagChartModel& m, GraphType type) {
        return Subject{name,
                       [&m, &now, type](int seed) {
                           fillCurve(m, type, seed);
                           now += 15.0 / 86400.0;
                       },
                       [&m, colourFlip](int seed) { m.setBrushColour(colourFlip(seed)); },
                       [&m, &now](Canvas& c, QSize s) { paintLinediagChart(c, s, m, now); }};
    };
    const std::vector<Subject> subjects = {
        bitSubject("bit chart + SNR, compressed", bitsSnr),
        bitSubject("bit chart, compressed", bitsOnly),
        curveSubject("SNR per tone", snr, GraphType::gtSNR),
        curveSubject("QLN", qln, GraphType::gtQLN),
        curveSubject("Hlog", hlog, GraphType::gtHLog),
    };
    std::printf("\nper-tone charts on %dx%d device pixels, median thread CPU time of %d paints\n",
                kDeviceSize.width(), kDeviceSize.height(), kRuns);
    std::printf("%-30s %5s %9s %9s %8s %9s %9s\n", "chart", "ratio", "sample ms", "x target", "target", "option ms",
                "x target");
    for (qreal ratio : {1.0, 2.0}) {
        const QSize logical = (QSizeF(kDeviceSize) / ratio).toSize();
        setUpBitChart(bitsSnr, logical, false, true);
        setUpBitChart(bitsOnly, logical, false, false);
        setUpCurveChart(snr, logical, GraphType::gtSNR, false);
        setUpCurveChart(qln, logical, GraphType::gtQLN, false);
        setUpCurveChart(hlog, logical, GraphType::gtHLog, false);
        const double target = ratio > 1.0 ? 4.0 : 2.0;
        for (const Subject& s : subjects) {
            const double sample = medianPaintMs(s, ratio, s.newSample);
            const double option = medianPaintMs(s, ratio, s.newOption);
            std::printf("%-30s %4.0f%% %9.3f %9.2f %6.1fms %9.3f %9.2f %s\n", s.name, ratio * 100.0, sample,
                        sample / target, target, option, option / target,
                        sample <= target && option <= target ? "OK" : "ABOVE TARGET");
        }
    }
}

} // namespace

// Arguments: 0 compressed (all 4096 tones) or 1 expanded; pixel ratio in %.
BENCHMARK(bitChartWithSnr)
    ->ArgsProduct({{0, 1}, {100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(qlnChart)
    ->ArgsProduct({{0, 1}, {100, 200}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    reportSizedCharts();
    benchmark::Shutdown();
    return 0;
}
