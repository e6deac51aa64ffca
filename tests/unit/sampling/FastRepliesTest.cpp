// SPDX-License-Identifier: GPL-3.0-or-later
// Replies read up to the prompt, against routersim over real sockets: the
// parsers must get the very texts the silence gives them, on every kind of
// router, and a router without a usable prompt still gets its whole replies.

#include "sampling/SamplingCycle.h"
#include "sampling/Worker.h"

#include "support/RouterSim.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::readFixture;
using lumaret::test::RouterSim;

namespace {

// Captures the router replays: real replies where they exist, and a long
// per-tone dump with lines that look like each router's prompt in its middle.
class ReplayDir {
public:
    ReplayDir()
    {
        write(QStringLiteral("stats.txt"),
              readFixture(QStringLiteral("router-replies/stats-vdsl2-hg612collectd-1.txt")));
        write(QStringLiteral("bits.txt"),
              readFixture(QStringLiteral("router-replies/bits-vdsl2-pastebin-mxQB3k3d.txt")));
        write(QStringLiteral("snr.txt"),
              readFixture(QStringLiteral("router-replies/snr-adsl2plus-pastebin-KWaS2wbv.txt")));
        write(QStringLiteral("hlog.txt"),
              readFixture(QStringLiteral("router-replies/hlog-vdsl2-pastebin-RLJ7tri1.txt")));
        write(QStringLiteral("pbparams.txt"),
              readFixture(QStringLiteral("router-replies/pbparams-vdsl2-hg612collectd-1.txt")));
        write(QStringLiteral("uptime.txt"), QStringLiteral("3620.51 3311.02\n"));
        QString qln = QStringLiteral("xdslctl: ADSL driver and PHY status\nStatus: Showtime\n\n"
                                     "Tone number      QLN\n");
        for (int tone = 0; tone < 4096; ++tone) {
            qln += QStringLiteral("   %1\t\t-%2.5000\n").arg(tone).arg(140 - tone % 20);
            if (tone == 2000) {
                qln += QStringLiteral("# \n#\n{admin}=>\nATP>\nCLI#\n\n");
            }
        }
        write(QStringLiteral("qln.txt"), qln);
    }
    QString path() const { return dir_.path(); }

private:
    void write(const QString& name, const QString& text)
    {
        QFile f(QDir(dir_.path()).filePath(name));
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QTemporaryDir dir_;
};

TelnetTimings shortSilence()
{
    TelnetTimings t;
    t.silenceMs = 150;
    t.stepWaitMs = 5;
    t.connectTimeoutMs = 3000;
    return t;
}

struct Sample {
    Exchange ex;
    TelnetClient client{shortSilence()};
    Sample(const RouterSim& sim, bool fast, const std::function<void(Sample&)>& setUp)
    {
        setSampleCommands(ex, QStringLiteral("xdslctl"), false);
        ex.wantBits = ex.wantSNR = ex.wantQLN = ex.wantHlog = true;
        client.targetHost = QStringLiteral("127.0.0.1");
        client.targetPort = sim.port();
        client.userName = QStringLiteral("admin");
        client.password = QStringLiteral("admin");
        client.fastReplies = fast;
        if (setUp) {
            setUp(*this);
        }
    }
};

struct StyleCase {
    const char* name;
    QStringList simArgs;
    std::function<void(Sample&)> setUp;
    QString prompt;  // the prompt the sample's replies end at
    bool promptEnds; // every reply ends at it (else by silence)
    bool loginAtPrompts = true;
};

void PrintTo(const StyleCase& c, std::ostream* os)
{
    *os << c.name;
}

void thomson(Sample& s)
{
    s.ex.isThomson = true;
    setSampleCommands(s.ex, QStringLiteral("xdsl"), true);
}

void secondStage(Sample& s)
{
    s.ex.useSecondStage = true;
    s.ex.shellCommand = QStringLiteral("sh");
}

// The shape of a ZTE script: the CLI, its enable password, then the shell
// behind a login of its own.
void specialLogin(Sample& s)
{
    s.ex.useSpecialLogin = true;
    s.client.alwaysSendLogin = true;
    s.client.loginPrompt = QStringLiteral("Username:");
    s.client.passwordPrompt = QStringLiteral("Password:");
    s.ex.specialPrompts = {QStringLiteral("CLI>"),
                           QStringLiteral("Password:"),
                           QStringLiteral("CLI#"),
                           QStringLiteral("Login: "),
                           QStringLiteral("Password:"),
                           {},
                           {},
                           {}};
    s.ex.specialResponses = {QStringLiteral("enable"),
                             QStringLiteral("admin"),
                             QStringLiteral("shell"),
                             QStringLiteral("admin"),
                             QStringLiteral("admin"),
                             {},
                             {},
                             {}};
}

class ReplyTexts : public ::testing::TestWithParam<StyleCase> {};

TEST_P(ReplyTexts, AreTheSilenceModesOnEveryRouter)
{
    const StyleCase& c = GetParam();
    ReplayDir replay;
    RouterSim sim(c.simArgs + QStringList{QStringLiteral("--replay"), replay.path()});
    ASSERT_TRUE(sim.ok());
    Sample silence(sim, false, c.setUp);
    runWorker(silence.ex, silence.client);
    ASSERT_EQ(silence.ex.resultCode, rcOk) << silence.ex.connectResult.toStdString();
    Sample fast(sim, true, c.setUp);
    // The first session learns where the router stops at each login step;
    // the second ends even those at once.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        fast.ex.qlnDone = fast.ex.hlogDone = fast.ex.vendorDone = false;
        fast.ex.lineType = -1;
        runWorker(fast.ex, fast.client);
        ASSERT_EQ(fast.ex.resultCode, rcOk);

        EXPECT_EQ(fast.client.prompt(), c.prompt);
        EXPECT_EQ(fast.client.loginEndedBySilence(), !c.loginAtPrompts);
        EXPECT_EQ(fast.ex.replyEndedBySilence, !c.promptEnds);
        // Nothing came after a prompt: no sample is taken twice, no wait is learned.
        EXPECT_FALSE(fast.ex.retakenAfterCut);
        EXPECT_EQ(fast.ex.learnedGraceMs, 0);
        EXPECT_FALSE(silence.ex.replyEndedBySilence);
        for (QString Exchange::*text :
             {&Exchange::statsOutput, &Exchange::bitsOutput, &Exchange::snrOutput, &Exchange::qlnOutput,
              &Exchange::hlogOutput, &Exchange::pbParamsOutput, &Exchange::vendorOutput,
              &Exchange::uptimeOutput, &Exchange::loginResponse, &Exchange::previousResponse}) {
            EXPECT_EQ(fast.ex.*text, silence.ex.*text);
        }
        EXPECT_TRUE(fast.ex.statsOutput.contains(QStringLiteral("Status:")));
        EXPECT_EQ(fast.ex.qlnOutput.isEmpty(), c.simArgs.contains(QStringLiteral("thomson")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routers, ReplyTexts,
    ::testing::Values(
        StyleCase{"Broadcom", {}, {}, QStringLiteral("# "), true},
        StyleCase{"BroadcomCrLf", {QStringLiteral("--crlf")}, {}, QStringLiteral("# "), true},
        // The prompt changes between login and shell.
        StyleCase{"SecondStageAtpThenHash",
                  {QStringLiteral("--second-stage"), QStringLiteral("--cli-prompt"), QStringLiteral("ATP>"),
                   QStringLiteral("--prompt"), QStringLiteral("#")},
                  secondStage,
                  QStringLiteral("#"),
                  true},
        // A coloured prompt, redrawn as each line arrives, a while before
        // its echo: the redraw alone ends nothing.
        StyleCase{"AnsiPrompt",
                  {QStringLiteral("--ansi-prompt"), QStringLiteral("--delay-ms"), QStringLiteral("20")},
                  {},
                  QStringLiteral("# "),
                  true},
        StyleCase{"ThomsonCrLf",
                  {QStringLiteral("--style"), QStringLiteral("thomson"), QStringLiteral("--prefix"),
                   QStringLiteral("xdsl")},
                  thomson,
                  QStringLiteral("{admin}=>"),
                  true},
        StyleCase{"SpecialLogin",
                  {QStringLiteral("--style"), QStringLiteral("special")},
                  specialLogin,
                  QStringLiteral("# "),
                  true},
        // A router that never shows a prompt, and one that does not echo:
        // every reply waits for the silence and is whole.
        StyleCase{"NoPrompt", {QStringLiteral("--prompt"), QString()}, {}, QString(), false, false},
        StyleCase{"NoEcho", {QStringLiteral("--no-echo")}, {}, QStringLiteral("# "), false}),
    [](const ::testing::TestParamInfo<StyleCase>& i) { return std::string(i.param.name); });

// A line of a per-tone dump that is the prompt to the letter, its line end
// late: the reply ends there, and its tail turns up before the next
// command's echo. The sample is taken again, read by silence, so nothing
// cut reaches the parsers; from then on every prompt waits a grace, longer
// each time it proves too short.
TEST(CutReply, IsTakenAgainBySilenceAndTeachesAGrace)
{
    RouterSim sim(
        {QStringLiteral("--fault"), QStringLiteral("prompt-in-bits"), QStringLiteral("--still-line")});
    ASSERT_TRUE(sim.ok());
    Sample silence(sim, false, {});
    runWorker(silence.ex, silence.client);
    ASSERT_EQ(silence.ex.resultCode, rcOk);
    ASSERT_FALSE(silence.ex.retakenAfterCut);

    Sample fast(sim, true, {});
    const int grace = fast.client.timings().promptGraceMs;
    for (int expectedGrace : {grace, 2 * grace}) {
        fast.ex.qlnDone = fast.ex.hlogDone = fast.ex.vendorDone = false;
        runWorker(fast.ex, fast.client);
        ASSERT_EQ(fast.ex.resultCode, rcOk);
        EXPECT_TRUE(fast.ex.retakenAfterCut);
        EXPECT_EQ(fast.ex.learnedGraceMs, expectedGrace);
        EXPECT_TRUE(fast.client.fastReplies);
        for (QString Exchange::*text : {&Exchange::bitsOutput, &Exchange::snrOutput, &Exchange::qlnOutput,
                                        &Exchange::hlogOutput, &Exchange::vendorOutput}) {
            EXPECT_EQ(fast.ex.*text, silence.ex.*text);
        }
    }
    EXPECT_EQ(sim.commands().count(QStringLiteral("xdslctl info --Bits")), 5);
}

} // namespace
