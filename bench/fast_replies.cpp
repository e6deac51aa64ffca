// SPDX-License-Identifier: GPL-3.0-or-later
// Replies read up to the router's prompt against replies ended by a second of
// silence, on one full 8-command VDSL2 sample (4096-tone dumps).
//
// 1. routersim thinks before each answer as a real router does (80 ms, and
//    250 ms before each per-tone dump). The fast sample is printed as a
//    ratio to the sum of those delays, the least any reader can take
//    (target: at most 1.02), and as a speed-up over the silence (target: at
//    least 8 times).
// 2. routersim answers at once: the whole fast sample, connect to logout
//    (target: a median of at most 15 ms), the login alone, and the median of
//    one command's reply inside a logged-in session (target: 1.5 ms), each
//    command's own median beside it.

#include "sampling/SamplingCycle.h"
#include "sampling/Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace lumaret;

namespace {

constexpr int kStatsDelayMs = 80; // stats, pbParams, vendor, uptime
constexpr int kToneDelayMs = 250; // Bits, SNR, QLN, Hlog
constexpr double kDelaySum = (4 * kStatsDelayMs + 4 * kToneDelayMs) / 1000.0;

QString g_slowPort;  // with the delays
QString g_quickPort; // without
double g_fastSeconds = 0;

QString startSim(QProcess& sim, const QStringList& extra)
{
    sim.start(QStringLiteral(LUMARET_ROUTERSIM_PATH),
              QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--line"),
                          QStringLiteral("vdsl2")} +
                  extra);
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        return {};
    }
    return QRegularExpression(QStringLiteral(":(\\d+)"))
        .match(QString::fromLatin1(sim.readLine()))
        .captured(1);
}

struct Sample {
    Exchange ex;
    TelnetClient client;
    explicit Sample(const QString& port, bool fast)
    {
        setSampleCommands(ex, QStringLiteral("xdslctl"), false);
        ex.wantBits = ex.wantSNR = ex.wantQLN = ex.wantHlog = true;
        client.targetHost = QStringLiteral("127.0.0.1");
        client.targetPort = port;
        client.userName = QStringLiteral("admin");
        client.password = QStringLiteral("admin");
        client.fastReplies = fast;
    }
    // Seconds for one sample with all eight commands, or -1 when it failed.
    double run()
    {
        ex.qlnDone = ex.hlogDone = ex.vendorDone = false;
        ex.lineType = -1;
        QElapsedTimer timer;
        timer.start();
        runWorker(ex, client);
        const double s = timer.nsecsElapsed() / 1e9;
        return ex.resultCode == rcOk && !ex.replyEndedBySilence ? s : -1;
    }
};

// CPU time of this thread: what reading a reply costs lumaret, apart from
// the router's (routersim's) own work and the wait for it.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_FastSampleWithRouterDelays(benchmark::State& state)
{
    Sample s(g_slowPort, true);
    std::vector<double> times;
    for (auto _ : state) {
        const double t = s.run();
        if (t < 0) {
            state.SkipWithError("sample failed");
            return;
        }
        times.push_back(t);
    }
    g_fastSeconds = median(times);
    const double ratio = g_fastSeconds / kDelaySum;
    state.counters["seconds"] = g_fastSeconds;
    state.counters["ratio"] = ratio;
    std::printf("fast replies, router delays %.3f s: sample %.3f s, ratio %.3f to the delays "
                "(target <= 1.02: %s)\n",
                kDelaySum, g_fastSeconds, ratio, ratio <= 1.02 ? "met" : "MISSED");
}
BENCHMARK(BM_FastSampleWithRouterDelays)->Iterations(5)->Unit(benchmark::kSecond);

void BM_SilenceSampleWithRouterDelays(benchmark::State& state)
{
    Sample s(g_slowPort, false);
    double seconds = 0;
    for (auto _ : state) {
        seconds = s.run();
        if (s.ex.resultCode != rcOk) {
            state.SkipWithError("sample failed");
            return;
        }
    }
    const double speedUp = g_fastSeconds > 0 ? seconds / g_fastSeconds : 0;
    state.counters["seconds"] = seconds;
    state.counters["speed_up"] = speedUp;
    std::printf(
        "silence, router delays: sample %.3f s; fast replies are %.1f times faster (target >= 8: %s)\n",
        seconds, speedUp, speedUp >= 8 ? "met" : "MISSED");
}
BENCHMARK(BM_SilenceSampleWithRouterDelays)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FastSampleInstantRouter(benchmark::State& state)
{
    Sample s(g_quickPort, true);
    std::vector<double> times;
    for (auto _ : state) {
        const double t = s.run();
        if (t < 0) {
            state.SkipWithError("sample failed");
            return;
        }
        times.push_back(t);
    }
    const double ms = median(times) * 1000;
    state.counters["median_ms"] = ms;
    state.counters["ratio"] = ms / 15.0;
    std::printf(
        "fast replies, instant router: whole sample (connect, login, 8 commands, logout) median %.1f ms, "
        "ratio %.2f to the 15 ms target (%s)\n",
        ms, ms / 15.0, ms <= 15 ? "met" : "MISSED");
}
BENCHMARK(BM_FastSampleInstantRouter)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_FastLoginInstantRouter(benchmark::State& state)
{
    Sample s(g_quickPort, true);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (s.client.connectAndLogin() != QStringLiteral("Connected")) {
            state.SkipWithError("login failed");
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        s.client.logout();
    }
    state.counters["median_ms"] = median(times);
    std::printf("fast replies, instant router: connect and login median %.2f ms\n", median(times));
}
BENCHMARK(BM_FastLoginInstantRouter)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_FastCommandInSession(benchmark::State& state)
{
    Sample s(g_quickPort, true);
    if (s.client.connectAndLogin() != QStringLiteral("Connected")) {
        state.SkipWithError("login failed");
        return;
    }
    const QString commands[] = {s.ex.statsCommand,  s.ex.bitsCommand,  s.ex.snrCommand,
                                s.ex.qlnCommand,    s.ex.hlogCommand,  s.ex.pbParamsCommand,
                                s.ex.vendorCommand, s.ex.uptimeCommand};
    std::vector<double> times;
    std::vector<std::vector<double>> perCommand(std::size(commands));
    std::vector<std::vector<double>> ownCpu(std::size(commands));
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(commands); ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpuStart = threadCpuMs();
            if (!s.client.runCommand(commands[i]).ok) {
                state.SkipWithError("command failed");
                return;
            }
            const double ms = timer.nsecsElapsed() / 1e6;
            times.push_back(ms);
            perCommand[i].push_back(ms);
            ownCpu[i].push_back(threadCpuMs() - cpuStart);
        }
    }
    s.client.logout();
    const double ms = median(times);
    const double slowest = *std::max_element(times.begin(), times.end());
    state.counters["median_ms"] = ms;
    state.counters["ratio"] = ms / 1.5;
    std::printf("fast replies, instant router: one reply inside a session median %.2f ms, slowest %.1f ms, "
                "ratio %.2f to the 1.5 ms target (%s)\n",
                ms, slowest, ms / 1.5, ms <= 1.5 ? "met" : "MISSED");
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        std::printf("    %-24s median %.2f ms, of which lumaret's own work %.2f ms\n",
                    qPrintable(commands[i]), median(perCommand[i]), median(ownCpu[i]));
    }
    // Typing the next command before the prompt could save no more than a
    // round trip per command, and the shortest reply is at most one.
    const double roundTrip = median(perCommand[std::size(commands) - 1]);
    std::printf("    sending commands back to back could save at most %zu x %.2f ms = %.2f ms a sample\n",
                std::size(commands) - 1, roundTrip, roundTrip * static_cast<double>(std::size(commands) - 1));
}
BENCHMARK(BM_FastCommandInSession)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess slow;
    QProcess quick;
    g_slowPort = startSim(slow, {QStringLiteral("--delay-ms"), QString::number(kStatsDelayMs),
                                 QStringLiteral("--delay-table"),
                                 QStringLiteral("bits=%1,snr=%1,qln=%1,hlog=%1").arg(kToneDelayMs)});
    g_quickPort = startSim(quick, {});
    if (g_slowPort.isEmpty() || g_quickPort.isEmpty()) {
        std::fprintf(stderr, "routersim did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (QProcess* sim : {&slow, &quick}) {
        sim->kill();
        sim->waitForFinished();
    }
    return 0;
}
