// SPDX-License-Identifier: GPL-3.0-or-later
// Paint cost of a full-screen time-series chart showing a 24-hour page at a
// 15-second interval, with one day and with thirty days of history behind
// it. The cost must follow the page, not the history: the ratio of the two
// medians is printed against 1.2, the paint time against an 8 ms frame.
//
// Then each of the five time charts with a day of samples on a chart of
// 1040x660 device pixels at 100 % and 200 %, painted as the widget paints it
// (into the picture it keeps), two ways: after a new sample (the page follows
// it) and after a changed option (background colour: the whole picture). Each
// median is printed as a ratio to its target: 2 ms at 100 %, 4 ms at 200 %.

#include "charts/Canvas.h"
#include "charts/ChartImage.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartModel.h"
#include "charts/LineChartPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ctime>
#include <memory>
#include <vector>

using namespace lumaret;

namespace {

constexpr QSize kSize{1920, 1080};
constexpr int kSamplesPerDay = 24 * 3600 / 15;
constexpr DateTime kStart = 45356.0;

std::unique_ptr<LineChartModel> makeSpeedChart(const Clock& clock, int days)
{
    auto m = std::make_unique<LineChartModel>(&clock);
    m->setChartType(ltSpeed);
    m->setHoursPerPage(24);
    m->setUpColour(kUpColourDefault);
    m->setDownColour(kDownColourDefault);
    m->setVersionString(QStringLiteral("lumaret v0.1.0"));
    const int n = days * kSamplesPerDay;
    for (int i = 0; i < n; ++i) {
        const DateTime t = kStart + i * (15.0 / kSecondsPerDay);
        const bool gap = i % 997 == 0;
        const float wobble = static_cast<float>(std::sin(i * 0.01) * 300.0 + (i * 7919 % 200));
        m->addMaxPoint(gap, t, 1500.0F + wobble / 4.0F, 60000.0F + wobble * 2.0F);
        m->addPoint(gap, t, 1000.0F + wobble / 5.0F, 50000.0F + wobble);
    }
    return m;
}

struct Fixture {
    ManualClock clock{kStart};
    std::unique_ptr<LineChartModel> oneDay = makeSpeedChart(clock, 1);
    std::unique_ptr<LineChartModel> thirtyDays = makeSpeedChart(clock, 30);
    QImage image{kSize, QImage::Format_RGB32};
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void paintOnce(LineChartModel& m, QImage& image)
{
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    paintLineChart(m, canvas, kSize);
}

void BM_PaintPage_OneDayHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        paintOnce(*f.oneDay, f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}

void BM_PaintPage_ThirtyDayHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        paintOnce(*f.thirtyDays, f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}

BENCHMARK(BM_PaintPage_OneDayHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPage_ThirtyDayHistory)->Unit(benchmark::kMillisecond);

// CPU time of this thread: the machine is shared with other builds, and
// time spent waiting for a core says nothing about the paint.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double medianMs(LineChartModel& m, QImage& image, int runs)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const double t0 = threadCpuMs();
        paintOnce(m, image);
        times.push_back(threadCpuMs() - t0);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

constexpr QSize kDeviceSize{1040, 660};
constexpr int kRuns = 31;

float sampleValue(LineChartInstance instance, int i, bool up)
{
    const float wobble = static_cast<float>(std::sin(i * 0.01) * 3.0 + (i * 7919 % 200) / 100.0);
    switch (instance) {
    case LineChartInstance::Marginchart: return (up ? 6.0F : 9.0F) + wobble;
    case LineChartInstance::Speedchart1: return up ? 1000.0F + wobble * 20.0F : 50000.0F + wobble * 100.0F;
    case LineChartInstance::CRCchart: return i % 40 == 0 ? wobble * 4.0F : 0.0F;
    case LineChartInstance::FECchart: return std::abs(wobble) * (up ? 3.0F : 30.0F);
    case LineChartInstance::Swapsperminchart: return std::abs(wobble) * (up ? 1.0F : 2.0F);
    }
    return 0.0F;
}

void addSample(LineChartModel& m, LineChartInstance instance, int i)
{
    const DateTime t = kStart + i * (15.0 / kSecondsPerDay);
    const bool gap = i % 997 == 0;
    if (instance == LineChartInstance::Speedchart1) {
        m.addMaxPoint(gap, t, sampleValue(instance, i, true) * 1.5F, sampleValue(instance, i, false) * 1.2F);
    }
    m.addPoint(gap, t, sampleValue(instance, i, true), sampleValue(instance, i, false));
}

void reportSizedCharts()
{
    std::printf("\ntime charts on %dx%d device pixels, 24-hour page, 1 day of 15 s samples, median thread CPU "
                "time of %d paints\n",
                kDeviceSize.width(), kDeviceSize.height(), kRuns);
    std::printf("%-18s %5s %9s %9s %8s %9s %9s\n", "chart", "ratio", "sample ms", "x target", "target", "option ms",
                "x target");
    for (qreal ratio : {1.0, 2.0}) {
        const QSize logical = (QSizeF(kDeviceSize) / ratio).toSize();
        const double target = ratio > 1.0 ? 4.0 : 2.0;
        for (LineChartInstance instance : kLineChartInstances) {
            ManualClock clock{kStart};
            LineChartModel m(&clock);
            configureLineChart(m, instance);
            m.setHoursPerPage(24);
            m.setVersionString(QStringLiteral("lumaret v0.1.0"));
            m.setControlSize(logical);
            int next = 0;
            for (; next < kSamplesPerDay; ++next) {
                addSample(m, instance, next);
            }
            const ChartPainter paint = [&m](Canvas& c, QSize s) { paintLineChart(m, c, s); };
            ChartPicture picture;
            picture.render(logical, ratio, paint);
            const auto run = [&](const std::function<void(int)>& change) {
                std::vector<double> times;
                for (int i = 1; i <= kRuns; ++i) {
                    change(i);
                    const double t0 = threadCpuMs();
                    const QImage& image = picture.render(logical, ratio, paint);
                    benchmark::DoNotOptimize(image.constBits());
                    times.push_back(threadCpuMs() - t0);
                }
                std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
                return times[kRuns / 2];
            };
            const double sample = run([&](int) { addSample(m, instance, next++); });
            const double option =
                run([&](int i) { m.setLineChartColour(i % 2 ? Colour{0xF0F0F0} : systemWindowColour()); });
            std::printf("%-18s %4.0f%% %9.3f %9.2f %6.1fms %9.3f %9.2f %s\n",
                        qPrintable(lineChartInstanceName(instance)), ratio * 100.0, sample, sample / target, target,
                        option, option / target, sample <= target && option <= target ? "OK" : "ABOVE TARGET");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    Fixture& f = fixture();
    // Interleaved rounds so a noisy neighbour hurts both figures alike.
    std::vector<double> one;
    std::vector<double> thirty;
    for (int round = 0; round < 5; ++round) {
        one.push_back(medianMs(*f.oneDay, f.image, 11));
        thirty.push_back(medianMs(*f.thirtyDays, f.image, 11));
    }
    std::sort(one.begin(), one.end());
    std::sort(thirty.begin(), thirty.end());
    const double m1 = one[one.size() / 2];
    const double m30 = thirty[thirty.size() / 2];
    const double ratio = m30 / m1;
    std::printf("\nvisible samples per line: %d (24-hour page, 15 s interval), 4 lines, %dx%d\n",
                kSamplesPerDay, kSize.width(), kSize.height());
    std::printf("median paint CPU time,  1-day history: %.3f ms (frame budget 8 ms: %.2f of it)\n", m1, m1 / 8.0);
    std::printf("median paint CPU time, 30-day history: %.3f ms (frame budget 8 ms: %.2f of it)\n", m30, m30 / 8.0);
    // Scrolled back to the first day: the rest of the month lies right of the
    // picture and must not be walked.
    const DateTime newestPage = f.thirtyDays->pageStart();
    f.thirtyDays->setPageStart(kStart);
    const double scrolled = medianMs(*f.thirtyDays, f.image, 11);
    f.thirtyDays->setPageStart(newestPage);
    std::printf("median paint CPU time, 30-day history scrolled to day 1: %.3f ms (ratio to 1-day %.3f)\n", scrolled,
                scrolled / m1);
    std::printf("ratio 30-day / 1-day: %.3f (target <= 1.2) %s\n", ratio, ratio <= 1.2 ? "OK" : "ABOVE TARGET");
    std::printf("memory of a 30-day speed chart (%d samples + max records): %.2f MiB\n",
                f.thirtyDays->pointCount(), static_cast<double>(f.thirtyDays->memoryBytes()) / (1024.0 * 1024.0));
    reportSizedCharts();
    benchmark::Shutdown();
    return 0;
}
