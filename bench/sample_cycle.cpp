// SPDX-License-Identifier: GPL-3.0-or-later
// One full sample against a router that answers at once, as a ratio to the
// waits the conversation must make anyway: the welcome, the name and the
// password replies each end with a one-second silence and are separated by
// three 50 ms pauses, and each command's reply ends with one more second.

#include "sampling/SamplingCycle.h"
#include "sampling/Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace lumaret;

namespace {

QString g_port;

void BM_FullSample(benchmark::State& state)
{
    Exchange ex;
    setSampleCommands(ex, QStringLiteral("xdslctl"), false);
    ex.wantBits = ex.wantSNR = ex.wantQLN = ex.wantHlog = true;
    ex.loginPort = g_port;
    TelnetClient client;
    client.targetHost = QStringLiteral("127.0.0.1");
    client.targetPort = g_port;
    client.userName = QStringLiteral("admin");
    client.password = QStringLiteral("admin");
    const TelnetTimings t = client.timings();
    double seconds = 0;
    int commands = 0;
    for (auto _ : state) {
        // Every command of the first sample of a run: the once-only ones too.
        ex.qlnDone = ex.hlogDone = ex.vendorDone = false;
        ex.lineType = -1;
        QElapsedTimer timer;
        timer.start();
        runWorker(ex, client);
        seconds = timer.nsecsElapsed() / 1e9;
        commands = 8;
        if (ex.resultCode != 0) {
            state.SkipWithError("sample failed");
            return;
        }
    }
    const double floor = (3.0 * t.silenceMs + 3.0 * t.stepWaitMs + commands * t.silenceMs) / 1000.0;
    state.counters["seconds"] = seconds;
    state.counters["floor_s"] = floor;
    state.counters["ratio"] = seconds / floor;
    std::printf("full sample: %.3f s, floor %.3f s, ratio %.3f (target <= 1.05)\n", seconds, floor,
                seconds / floor);
}
BENCHMARK(BM_FullSample)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QProcess sim;
    sim.start(QStringLiteral(LUMARET_ROUTERSIM_PATH),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--line"), QStringLiteral("vdsl2")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "routersim did not start\n");
        return 1;
    }
    const auto m = QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromLatin1(sim.readLine()));
    g_port = m.captured(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.kill();
    sim.waitForFinished();
    return 0;
}
