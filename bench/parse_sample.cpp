// SPDX-License-Identifier: GPL-3.0-or-later
// One full VDSL2 sample through the whole parse step: a real statistics reply
// and band plan, plus bits, SNR, QLN and Hlog replies of 4096 tones each in
// the router's layout. Prints the median against the 5 ms budget per sample.

#include "parsing/SampleParser.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace lumaret;

// Returns an empty string when the fixture cannot be opened, so a missing file shows up only in
// main's completeness check, not here.
QString readReply(const char* name)
{
    QFile f(QStringLiteral(LUMARET_FIXTURES_DIR "/router-replies/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The per-tone reply layout: driver heading, the "Tone number" header, one
// tab-separated line per tone, then the prompt.
QString toneReply(const char* column, int seed, bool signedValue)
{
    QString text = QStringLiteral("xdslctl: ADSL driver and PHY status\nStatus: Showtime\n"
                                  "Last Retrain Reason:\t0\n"
                                  "Max:\tUpstream rate = 5517 Kbps, Downstream rate = 33960 Kbps\n"
                                  "Bearer:\t0, Upstream rate = 5517 Kbps, Downstream rate = 31829 Kbps\n"
                                  "Tone number\t%1\n")
                       .arg(QString::fromLatin1(column));
    for (int t = 0; t < kToneCount; ++t) {
        // v cycles through 0 to 14 with the tone; for example t = 2, seed = 1 gives (14 + 1) % 15
        // = 0.
        const int v = (t * 7 + seed) % 15;
        if (signedValue) {
            // Signed replies (QLN, Hlog) print "-(90+v).dddd" with the fraction zero-padded to
            // four digits; v = 2 gives "-92.1250".
            text += QStringLiteral("   %1\t\t-%2.%3\n").arg(t).arg(90 + v).arg(v * 625 % 10000, 4, 10, QChar(u'0'));
        } else if (seed == 0) {
            // Seed 0 is the bit loading, so its values are whole numbers from 0 to 14.
            text += QStringLiteral("   %1\t\t%2\n").arg(t).arg(v);
        } else {
            // SNR prints 3v with a four-digit fraction; v = 3 gives "9.1875".
            text += QStringLiteral("   %1\t\t%2.%3\n").arg(t).arg(v * 3).arg(v * 625 % 10000, 4, 10, QChar(u'0'));
        }
    }
    return text + QStringLiteral(" > ");
}

// The state is stored after one parse, so every later parse of these replies is a second sample.
struct Sample {
    SampleReplies replies;
    ParseOptions options;
    ParserState state;
};

Sample makeSample()
{
    Sample s;
    s.replies.stats = readReply("stats-vdsl2-xdsl2mqtt-1.txt");
    s.replies.pbParams = readReply("pbparams-vdsl2-hg612collectd-1.txt");
    s.replies.bits = toneReply("Bit Allocation", 0, false);
    s.replies.snr = toneReply("SNR", 1, false);
    s.replies.qln = toneReply("QLN", 2, true);
    s.replies.hlog = toneReply("Hlog", 3, true);
    s.replies.uptime = QStringLiteral("93784.52 180000.10");
    s.options.doBitloading = s.options.doBitswaps = s.options.doSnrPerTone = true;
    s.options.doQln = s.options.doHlog = true;
    s.options.displayLocale = QLocale::c();
    // The program start and the first sample share the same time, and the timed parses come 30 s
    // later.
    resetAtProgramStart(s.state, 46000.5);
    // A first sample makes the next one count bitswaps, as in a running recording.
    parseSample(s.replies, s.options, s.state, 46000.5);
    return s;
}

void BM_ParseSample(benchmark::State& bs)
{
    const Sample sample = makeSample();
    for (auto _ : bs) {
        // The state is copied on each run, so every iteration parses from the same one-sample
        // state instead of piling up history.
        ParserState state = sample.state;
        SampleParse p = parseSample(sample.replies, sample.options, state, 46000.5 + 30.0 / 86400.0);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ParseSample)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Sample sample = makeSample();
    ParserState checkState = sample.state;
    // 0.0001 day is about 8.6 s after the first sample. Timing is skipped and the exit code is 1
    // unless the result is 0 and bits, SNR, QLN, Hlog and bitswaps are all present.
    const SampleParse check = parseSample(sample.replies, sample.options, checkState, 46000.5001);
    if (check.result != 0 || !check.bits || !check.snr || !check.qln || !check.hlog || !check.bitswaps) {
        std::fprintf(stderr, "the sample did not parse completely\n");
        return 1;
    }
    std::vector<double> ms;
    // An odd count of 101 makes index 50 the exact median once nth_element has run.
    for (int i = 0; i < 101; ++i) {
        ParserState state = sample.state;
        const auto start = std::chrono::steady_clock::now();
        SampleParse p = parseSample(sample.replies, sample.options, state, 46000.5 + 30.0 / 86400.0);
        benchmark::DoNotOptimize(p);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + 50, ms.end());
    const double median = ms[50];
    // The ratio is the median divided by the 5 ms budget, so 1.00 means exactly on target.
    std::printf("parse one VDSL2 sample (stats + 4 x 4096 tones): median %.3f ms, %.2f of the 5 ms target\n", median,
                median / 5.0);
    return 0;
}
