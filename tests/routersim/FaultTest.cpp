// SPDX-License-Identifier: GPL-3.0-or-later
// routersim's misbehaviours on request, and its own limits under abuse.

#include "SimClient.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace lumaret::test {
namespace {

// Runs a routersim process with a chosen --fault, or with none, and checks through SimClient that
// each misbehaviour appears as requested and that the simulator survives garbage, an endless line
// and many sessions. Every test that talks to it first logs in with the shared helper. The stats
// cases are table-driven: each row gives the expected prompt ending, required and forbidden text,
// a size window and whether the peer closes. The standalone tests instead time arrivals, inspect
// raw bytes or sample resident memory from /proc.
void login(SimClient& client, quint16 port)
{
    ASSERT_TRUE(client.connectTo(port));
    client.readUntil("Login: ");
    client.command("admin", "Password: ");
    // ASSERT_TRUE returns only from this helper, so a failed login still lets the calling test
    // carry on.
    ASSERT_TRUE(client.command("admin", "# ").endsWith("# "));
}

// One row per fault. An empty contains or lacks skips that check, and minSize..maxSize are
// inclusive bounds on the reply size.
struct FaultCase {
    const char* name;
    const char* fault;
    bool answerEndsWithPrompt;
    bool peerCloses;
    QByteArray contains;
    QByteArray lacks;
    qsizetype minSize;
    qsizetype maxSize;
};

class StatsFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(StatsFaults, StatsCommandMisbehavesAsAsked)
{
    const FaultCase& c = GetParam();
    SimProcess sim({QStringLiteral("--fault"), QString::fromLatin1(c.fault)});
    SimClient client;
    login(client, sim.port());
    client.send("xdslctl info --stats");
    // With no prompt to mark the end, the reply is whatever arrives within 1.5 s.
    const QByteArray reply = c.answerEndsWithPrompt ? client.readUntil("# ") : client.readFor(1500);
    EXPECT_EQ(reply.endsWith("# "), c.answerEndsWithPrompt) << reply.left(300).constData();
    if (!c.contains.isEmpty()) {
        EXPECT_TRUE(reply.contains(c.contains)) << reply.left(300).constData();
    }
    if (!c.lacks.isEmpty()) {
        EXPECT_FALSE(reply.contains(c.lacks)) << reply.left(300).constData();
    }
    EXPECT_GE(reply.size(), c.minSize);
    EXPECT_LE(reply.size(), c.maxSize);
    // A close is awaited for 3000 ms when one is expected, so a late close is still seen;
    // otherwise 300 ms keeps passing cases quick.
    EXPECT_EQ(client.closedByPeer(c.peerCloses ? 3000 : 300), c.peerCloses);
}

// 2^30 bytes, an upper bound no reply reaches, so it means no limit.
constexpr qsizetype kAny = 1 << 30;

// The stall row allows exactly 0 bytes and no close, and each test is named after its row's name
// field.
INSTANTIATE_TEST_SUITE_P(
    Routersim, StatsFaults,
    ::testing::Values(FaultCase{"shortStats", "short-stats", true, false, "Showtime", {}, 1, 99},
                      FaultCase{"noShowtime", "no-showtime", true, false, "Training", "Showtime", 1, kAny},
                      FaultCase{"drop", "drop", false, true, "Status: Showtime", "Since Link", 100, kAny},
                      FaultCase{"stall", "stall", false, false, {}, {}, 0, 0},
                      // A reader that stops at the first prompt gets the first
                      // line and the look-alike, none of the figures.
                      FaultCase{"promptInStats", "prompt-in-stats", true, false, "status\n# ", "Showtime", 1, 99},
                      // An endless reply: far more than any real listing within 1.5 s.
                      FaultCase{"flood", "flood", false, false, "RSCorr:", {}, 512 * 1024, kAny}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutersimFaults, RefuseClosesBeforeAnyText)
{
    SimProcess sim({QStringLiteral("--fault"), QStringLiteral("refuse")});
    // Three connections in turn show that the refusal repeats for every connection, not just the
    // first.
    for (int i = 0; i < 3; ++i) {
        SimClient client;
        ASSERT_TRUE(client.connectTo(sim.port()));
        EXPECT_TRUE(client.closedByPeer());
        EXPECT_TRUE(client.readFor(50).isEmpty());
    }
}

TEST(RoutersimFaults, SlowRepliesTrickleInPiecesButComplete)
{
    SimProcess sim({QStringLiteral("--fault"), QStringLiteral("slow")});
    SimClient client;
    login(client, sim.port());
    client.send("xdslctl info --stats");
    QElapsedTimer t;
    t.start();
    int pieces = 0;
    qint64 lastArrival = 0;
    qint64 longestGap = 0;
    QByteArray raw;
    // Polling in 50 ms steps lets the 10 s limit be checked even while nothing arrives.
    while (!stripTelnet(raw).endsWith("# ") && t.elapsed() < 10000) {
        if (client.socket().waitForReadyRead(50)) {
            raw += client.socket().readAll();
            ++pieces;
            // Gaps are measured only between arrivals, so the wait before the first piece does not
            // count.
            if (pieces > 1) {
                longestGap = std::max(longestGap, t.elapsed() - lastArrival);
            }
            lastArrival = t.elapsed();
        }
    }
    const QByteArray reply = stripTelnet(raw);
    EXPECT_TRUE(reply.contains("Since Link time")) << reply.left(200).constData();
    EXPECT_TRUE(reply.endsWith("# "));
    EXPECT_GE(pieces, 3);
    // Gaps long enough to be seen, short of the client's one-second end of reply.
    EXPECT_GE(longestGap, 200);
    EXPECT_LT(longestGap, 900);
}

TEST(RoutersimFaults, GarbageRepliesCarryRawTelnetBytesAndTheServerSurvives)
{
    SimProcess sim({QStringLiteral("--fault"), QStringLiteral("garbage")});
    {
        SimClient client;
        login(client, sim.port());
        client.send("xdslctl info --stats");
        client.readFor(500);
        const QByteArray raw = client.lastRaw();
        EXPECT_GE(raw.size(), 64);
        // A NUL or a 0xFF byte (telnet IAC) shows that raw bytes reached the client unfiltered.
        EXPECT_TRUE(raw.contains('\0') || raw.contains('\xff'));
    }
    // A fresh login after the garbage session proves the server still accepts connections.
    SimClient again;
    login(again, sim.port());
    EXPECT_TRUE(sim.running());
}

TEST(RoutersimFaults, EndlessLineAndManyConnectionsStayBounded)
{
    SimProcess sim({});
    // Returns VmRSS in kB, e.g. "VmRSS:   12345 kB" gives 12345, or -1 if the file can't be read
    // or has no such line.
    const auto rssKb = [&sim] {
        QFile status(QStringLiteral("/proc/%1/status").arg(sim.pid()));
        if (!status.open(QIODevice::ReadOnly)) {
            return -1LL;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
            }
        }
        return -1LL;
    };

    {
        SimClient client;
        login(client, sim.port());
        const QByteArray chunk(64 * 1024, 'x');
        // 64 × 64 KiB = 4 MiB; the 1 ms read after each write takes any echo off the socket
        // between writes.
        for (int i = 0; i < 64; ++i) { // 4 MiB without a line end
            client.socket().write(chunk);
            client.socket().waitForBytesWritten(1000);
            client.readFor(1);
        }
        // Sending empty data follows the long run of x's, so the simulator can answer it as one
        // command.
        client.send(QByteArray());
        const QByteArray answer = client.readUntil("# ", 10000);
        EXPECT_TRUE(answer.contains("command not found"));
        EXPECT_LT(answer.size(), 10 * 1024) << "the over-long line is cut";
        const QByteArray uptime = client.command("cat /proc/uptime", "# ");
        // The echo leading the reply shows that no leftover x's from the cut line came before the
        // next command.
        EXPECT_TRUE(uptime.startsWith("cat /proc/uptime\r\n")) << uptime.left(100).constData();
    }

    const auto cycle = [&sim](int times) {
        for (int i = 0; i < times; ++i) {
            SimClient c;
            login(c, sim.port());
            c.command("xdslctl info --stats", "# ");
        }
    };
    // The 20 warm-up sessions let one-time allocations settle before the baseline is taken.
    cycle(20);
    const long long before = rssKb();
    cycle(150);
    [[maybe_unused]] const long long after = rssKb();
    ASSERT_GT(before, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // A leaked session with its replies would cost far more than this. Under
    // AddressSanitizer freed memory sits in quarantine, so there the leak check
    // at exit (a non-zero exit code below) stands in for this bound.
    EXPECT_LT(after - before, 6 * 1024) << before << " kB -> " << after << " kB";
#endif
    // sim.stop() gives the simulator's exit code, and only 0 passes.
    EXPECT_EQ(sim.stop(), 0) << "SIGTERM ends the simulator cleanly";
}

} // namespace
} // namespace lumaret::test
