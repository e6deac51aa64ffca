// SPDX-License-Identifier: GPL-3.0-or-later
// Paint time of the two heaviest per-tone pictures filling a full-HD window: a
// VDSL2 bit chart with every tone's bar and the SNR curve over it, and a VDSL2
// QLN curve. Each is rendered the way the widget paints (into the picture it
// keeps across paints, at the screen's pixel ratio: 100 % and 200 %, the
// latter four times the pixels), and reported against the 8 ms a 120 Hz
// frame allows.

#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LinediagChartPainter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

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

void bitChartWithSnr(benchmark::State& state)
{
    BitChartModel m(45000.5);
    m.setSize(kFullHd);
    m.setDoBitloading(true);
    m.setDoSNRpertone(true);
    m.setExpanded(state.range(0) != 0);
    m.setBrushColour(kChartBackgroundDefault);
    m.setOtherColour(kOtherColourDefault);
    m.setSnrColour(kSnrColourDefault);
    for (int i = 0; i < 8; ++i) {
        m.setUpBand(i, kUp[i]);
        m.setDownBand(i, kDown[i]);
    }
    for (int k = 6; k <= 4095; ++k) {
        m.setBits(k, 2 + (k * 7) % 13);
        m.setSnr(k, 20.0f + static_cast<float>(k % 50) / 2.0f);
    }
    m.showData(4095, 45000.6);
    measure(state, [&m](Canvas& c, QSize s) { paintBitChart(c, s, m); });
}

void qlnChart(benchmark::State& state)
{
    LinediagChartModel m;
    m.setSize(kFullHd);
    m.setGraphType(GraphType::gtHLog);
    m.setGraphType(GraphType::gtQLN);
    m.setExpanded(state.range(0) != 0);
    m.setBrushColour(kChartBackgroundDefault);
    for (int i = 0; i < 8; ++i) {
        m.setUpBand(i, kUp[i]);
        m.setDownBand(i, kDown[i]);
    }
    for (int k = 0; k <= 4095; ++k) {
        m.setValue(k, -140.0f + static_cast<float>(k % 100) / 5.0f);
    }
    m.showData(4095);
    measure(state, [&m](Canvas& c, QSize s) { paintLinediagChart(c, s, m, 45000.6); });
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
    benchmark::Shutdown();
    return 0;
}
