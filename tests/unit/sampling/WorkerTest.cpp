// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/Worker.h"
#include "sampling/SamplingCycle.h"

#include "support/RouterSim.h"

#include <QElapsedTimer>
#include <cctype>
#include <gtest/gtest.h>
#include <tuple>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

// Timings cut down so each test runs fast. silenceMs is how long the line must stay quiet to end a
// reply; the default client uses one second. stepWaitMs is the pause between login steps. The last
// two cap one reply by time and by size: 256 * 1024 = 262144 bytes.
TelnetTimings fastTimings(int silenceMs = 150)
{
    TelnetTimings t;
    t.silenceMs = silenceMs;
    t.stepWaitMs = 5;
    t.connectTimeoutMs = 3000;
    t.maxReplyMs = 30000;
    t.maxReplyBytes = 256 * 1024;
    return t;
}

// One worker run against a RouterSim on localhost. The exchange's loginPort and the client's
// targetPort both take the simulator's port. The members stay alive across several run() calls, so
// flags the worker sets, such as qlnDone and firstLogin, carry into the next sample.
struct Session {
    Exchange ex;
    TelnetClient client;
    explicit Session(const RouterSim& sim, const QString& password = QStringLiteral("admin"),
                     int silenceMs = 150)
        : client(fastTimings(silenceMs))
    {
        // The prefix "xdslctl" builds the sample commands the simulator logs, for example "xdslctl
        // info --stats". The Thomson test calls this again with "xdsl" and true to replace them.
        // The configure command is sent only when operationMode is 1.
        setSampleCommands(ex, QStringLiteral("xdslctl"), false);
        ex.configureCommand = QStringLiteral("xdslctl configure --snr 10");
        client.targetHost = QStringLiteral("127.0.0.1");
        client.userName = QStringLiteral("admin");
        client.password = password;
        ex.loginPort = sim.port();
        client.targetPort = sim.port();
    }
    // runWorker returns only when the run is over, so done must already be set here. The result
    // code is what each test compares.
    int run()
    {
        runWorker(ex, client);
        EXPECT_TRUE(ex.done.load());
        return ex.resultCode;
    }
};

// One misbehaviour. simArgs are the options passed to RouterSim, password is what the client
// sends, and expected is the result code. silenceMs stays 150 for every case except Slow, which
// needs 600 so that pieces 300 ms apart still make one reply.
struct CodeCase {
    const char* name;
    QStringList simArgs;
    const char* password;
    int expected;
    int silenceMs = 150;
};

// With this, gtest names a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each misbehaviour gives the same code whether replies end by silence or at
// the prompt (second parameter).
class WorkerResultCode : public ::testing::TestWithParam<std::tuple<CodeCase, bool>> {};

// fast sets fastReplies. wantBits puts the Bits command in the sample, so a fault must also get
// through that command. connectResult is printed on failure to show why the code differed.
TEST_P(WorkerResultCode, RouterBehaviourGivesItsCode)
{
    const auto& [c, fast] = GetParam();
    RouterSim sim(c.simArgs);
    ASSERT_TRUE(sim.ok());
    Session s(sim, QString::fromLatin1(c.password), c.silenceMs);
    s.client.fastReplies = fast;
    s.ex.wantBits = true;
    EXPECT_EQ(s.run(), c.expected) << s.ex.connectResult.toStdString();
}

// Combine pairs the 11 cases with false and true, making 22 tests.
INSTANTIATE_TEST_SUITE_P(
    Faults, WorkerResultCode,
    ::testing::Combine(
        ::testing::Values(
            CodeCase{"Ok", {QStringLiteral("--line"), QStringLiteral("vdsl2")}, "admin", rcOk},
            CodeCase{"WrongPassword",
                     {QStringLiteral("--password"), QStringLiteral("right")},
                     "wrong",
                     rcWrongPassword},
            CodeCase{"NoShowtime",
                     {QStringLiteral("--fault"), QStringLiteral("no-showtime")},
                     "admin",
                     rcNoShowtime},
            CodeCase{
                "ShortStats", {QStringLiteral("--fault"), QStringLiteral("short-stats")}, "admin", rcNoStats},
            CodeCase{"Stall", {QStringLiteral("--fault"), QStringLiteral("stall")}, "admin", rcNoStats},
            CodeCase{"Flood", {QStringLiteral("--fault"), QStringLiteral("flood")}, "admin", rcNoStats},
            CodeCase{"DropMidReply", {QStringLiteral("--fault"), QStringLiteral("drop")}, "admin", rcNoStats},
            CodeCase{"Refuse", {QStringLiteral("--fault"), QStringLiteral("refuse")}, "admin", rcNoResponse},
            // Many routers say "Login incorrect" and hang up; one that hangs up
            // without a word has not told us the password was wrong.
            CodeCase{"HangupAfterLoginIncorrect",
                     {QStringLiteral("--password"), QStringLiteral("right"), QStringLiteral("--fault"),
                      QStringLiteral("hangup")},
                     "wrong",
                     rcWrongPassword},
            CodeCase{"SilentHangupAfterPassword",
                     {QStringLiteral("--fault"), QStringLiteral("drop-login")},
                     "admin",
                     rcNoResponse},
            // Pieces 300 ms apart still make one reply when the silence is longer.
            CodeCase{"Slow", {QStringLiteral("--fault"), QStringLiteral("slow")}, "admin", rcOk, 600}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<CodeCase, bool>>& i) {
        // The test name is the case name plus the reply mode, for example "WrongPasswordFast" or
        // "StallSilence".
        return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "Fast" : "Silence");
    });

// Port "0" is rejected before any connection with its own message and rcNoResponse. The same
// exchange and client are then reused for port 1.
TEST(Worker, ConnectFailuresNeverSayConnected)
{
    Exchange ex;
    TelnetClient client(fastTimings());
    client.targetHost = QStringLiteral("127.0.0.1");
    ex.loginPort = QStringLiteral("0");
    client.targetPort = ex.loginPort;
    runWorker(ex, client);
    EXPECT_EQ(ex.resultCode, rcNoResponse);
    EXPECT_EQ(ex.connectResult, QStringLiteral("Port cannot be 0"));

    // Nothing listens on port 1: refused, which says more than no response.
    client.targetPort = QStringLiteral("1");
    runWorker(ex, client);
    EXPECT_EQ(ex.resultCode, rcConnectionRefused);
    EXPECT_TRUE(
        ex.connectResult.startsWith(QStringLiteral("Error connecting to telnet server 127.0.0.1:1 as user")));
    EXPECT_TRUE(ex.done.load());
}

// Only termination is checked here. wantSNR adds a second command for the garbage to pass through.
TEST(Worker, GarbageFromTheRouterEndsWithACode)
{
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("garbage")});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.wantBits = s.ex.wantSNR = true;
    s.run(); // whatever code: it must end, with done set, without a crash
    EXPECT_TRUE(s.ex.done.load());
}

// All four wants are set, so the first sample sends every command. QLN, Hlog and vendor must be
// marked done after it, which the later, shorter lists rely on.
TEST(Worker, SampleSendsItsCommandsInOrderAndFetchesOnceOnlyItemsOnce)
{
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("vdsl2")});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.wantBits = s.ex.wantSNR = s.ex.wantQLN = s.ex.wantHlog = true;
    ASSERT_EQ(s.run(), rcOk);
    EXPECT_TRUE(s.ex.statsOutput.contains(QStringLiteral("Showtime")));
    EXPECT_FALSE(s.ex.qlnOutput.isEmpty());
    EXPECT_TRUE(s.ex.qlnDone && s.ex.hlogDone && s.ex.vendorDone);
    const QStringList first = {
        QStringLiteral("xdslctl info --stats"),  QStringLiteral("xdslctl info --Bits"),
        QStringLiteral("xdslctl info --SNR"),    QStringLiteral("xdslctl info --QLN"),
        QStringLiteral("xdslctl info --Hlog"),   QStringLiteral("xdslctl info --pbParams"),
        QStringLiteral("xdslctl info --vendor"), QStringLiteral("cat /proc/uptime"),
    };
    // sim.commands() keeps growing across runs, so later checks look only at the tail with mid().
    EXPECT_EQ(sim.commands(), first);

    // Line known as ADSL2+: no pbParams; QLN, Hlog and vendor were answered.
    s.ex.lineType = 1;
    ASSERT_EQ(s.run(), rcOk);
    const QStringList second = {
        QStringLiteral("xdslctl info --stats"),
        QStringLiteral("xdslctl info --Bits"),
        QStringLiteral("xdslctl info --SNR"),
        QStringLiteral("cat /proc/uptime"),
    };
    // lineType 1 drops pbParams, and the once-only QLN, Hlog and vendor are already done. The
    // uptime read stays last in every sample.
    EXPECT_EQ(sim.commands().mid(first.size()), second);

    // VDSL2 with the band plan known: pbParams only while stats per band are wanted.
    s.ex.lineType = 2;
    s.ex.bandPlanKnown = true;
    s.ex.wantBits = s.ex.wantSNR = false;
    // With Bits and SNR off, this sample is only stats and uptime. The next run adds pbParams
    // straight after stats because wantStatsPerBand is set.
    ASSERT_EQ(s.run(), rcOk);
    s.ex.wantStatsPerBand = true;
    ASSERT_EQ(s.run(), rcOk);
    EXPECT_EQ(sim.commands().mid(first.size() + second.size()),
              (QStringList{QStringLiteral("xdslctl info --stats"), QStringLiteral("cat /proc/uptime"),
                           QStringLiteral("xdslctl info --stats"), QStringLiteral("xdslctl info --pbParams"),
                           QStringLiteral("cat /proc/uptime")}));
}

// word is the command's ending, passed to the simulator as "fail:<word>". code is the expected
// result. output points at the Exchange field that holds that command's reply.
struct FailCase {
    const char* word;
    int code;
    QString Exchange::*output;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.word;
}

class FailedCommand : public ::testing::TestWithParam<FailCase> {};

// The sample's commands in the order they are sent, with their replies.
const std::pair<const char*, QString Exchange::*> kSampleOrder[] = {
    {"--stats", &Exchange::statsOutput},   {"--Bits", &Exchange::bitsOutput},
    {"--SNR", &Exchange::snrOutput},       {"--QLN", &Exchange::qlnOutput},
    {"--Hlog", &Exchange::hlogOutput},     {"--pbParams", &Exchange::pbParamsOutput},
    {"--vendor", &Exchange::vendorOutput}, {"/proc/uptime", &Exchange::uptimeOutput},
};

// Every reply field is first set to "earlier", so a field that still holds it afterwards was not
// refreshed in this run. For example, with "--QLN" the stats, Bits and SNR replies are new, and
// QLN through uptime keep "earlier".
TEST_P(FailedCommand, KeepsPreviousTextsAndIsRetriedNextSample)
{
    const FailCase& c = GetParam();
    RouterSim sim({QStringLiteral("--fault"), QStringLiteral("fail:") + QString::fromLatin1(c.word)});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.wantBits = s.ex.wantSNR = s.ex.wantQLN = s.ex.wantHlog = true;
    for (const auto& [word, output] : kSampleOrder) {
        s.ex.*output = QStringLiteral("earlier");
    }
    EXPECT_EQ(s.run(), c.code);
    // Replies before the failed command are new; it and all after it are
    // not sent and keep their texts.
    bool reached = false;
    for (const auto& [word, output] : kSampleOrder) {
        // reached turns true at the failing command and stays true for every command after it.
        reached = reached || output == c.output;
        EXPECT_EQ(s.ex.*output == QStringLiteral("earlier"), reached) << word;
    }
    const QStringList first = sim.commands();
    // The failing command was the last one sent, so the sample stopped there.
    ASSERT_TRUE(first.last().endsWith(QString::fromLatin1(c.word)));

    // Once-only commands are not marked done, so the next sample asks again.
    EXPECT_EQ(s.run(), c.code);
    // The second run ends on the same failing command. This also holds for once-only commands like
    // --QLN, which would be skipped if the first run had marked them done.
    EXPECT_EQ(sim.commands().mid(first.size()).last(), first.last());
}

INSTANTIATE_TEST_SUITE_P(EachCommand, FailedCommand,
                         ::testing::Values(FailCase{"--Bits", rcNoBits, &Exchange::bitsOutput},
                                           FailCase{"--SNR", rcNoSNR, &Exchange::snrOutput},
                                           FailCase{"--QLN", rcNoQLN, &Exchange::qlnOutput},
                                           FailCase{"--Hlog", rcNoHlog, &Exchange::hlogOutput},
                                           FailCase{"--pbParams", rcNoPbParams, &Exchange::pbParamsOutput},
                                           FailCase{"--vendor", rcNoVendor, &Exchange::vendorOutput},
                                           FailCase{"/proc/uptime", rcNoUptime, &Exchange::uptimeOutput}),
                         [](const ::testing::TestParamInfo<FailCase>& i) {
                             // gtest test names allow only letters, digits and underscores, so
                             // other characters are dropped. "--Bits" becomes "Bits" and
                             // "/proc/uptime" becomes "procuptime".
                             std::string name;
                             for (const char* p = i.param.word; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             }
                             return name;
                         });

// The Session constructor set up xdslctl commands, and the setSampleCommands call below replaces
// them with the Thomson set. wantSNR and wantQLN are set, yet the only command sent is the stats
// line. The bit-loading command is added only when wantBits is true.
TEST(Worker, ThomsonSampleIsStatsAndBitsOnly)
{
    RouterSim sim({QStringLiteral("--style"), QStringLiteral("thomson"), QStringLiteral("--prefix"),
                   QStringLiteral("xdsl")});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.isThomson = true;
    setSampleCommands(s.ex, QStringLiteral("xdsl"), true);
    s.ex.wantSNR = s.ex.wantQLN = true;
    s.ex.wantBits = false;
    ASSERT_EQ(s.run(), rcOk) << s.ex.connectResult.toStdString();
    EXPECT_EQ(sim.commands(), QStringList{QStringLiteral("xdsl info expand=enabled")});
    s.ex.wantBits = true;
    ASSERT_EQ(s.run(), rcOk);
    EXPECT_EQ(sim.commands().last(), QStringLiteral("xdsl debug bitloadinginfo"));
    EXPECT_FALSE(s.ex.bitsOutput.isEmpty());
}

// The same session is run twice. "sh" reaches the simulator's shell prompt. An unknown shell does
// not reach it and gives rcSecondStageFailed.
TEST(Worker, SecondStageNeedsTheShellPrompt)
{
    RouterSim sim({QStringLiteral("--second-stage")});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.useSecondStage = true;
    s.ex.shellCommand = QStringLiteral("sh");
    EXPECT_EQ(s.run(), rcOk);
    s.ex.shellCommand = QStringLiteral("nosuchshell");
    EXPECT_EQ(s.run(), rcSecondStageFailed);
}

// In configure mode no sample command is sent, not even the uptime read.
TEST(Worker, ConfigureModeSendsOnlyTheConfigureCommand)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.operationMode = 1;
    EXPECT_EQ(s.run(), rcOk);
    EXPECT_EQ(sim.commands(), QStringList{QStringLiteral("xdslctl configure --snr 10")});
}

// The eight responses are named r3 to r10 (i + 3). On the first login all eight are sent whatever
// maxResponseNo says, and the worker then clears firstLogin. Later logins stop by the limit: with
// 5, four responses go out, r3 to r6.
TEST(Worker, SpecialLoginResponsesFollowTheLimit)
{
    // A plain shell answers every extra response with its prompt, so the log
    // shows exactly which responses were sent.
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.useSpecialLogin = true;
    s.ex.specialPort = sim.port();
    s.client.alwaysSendLogin = true;
    for (size_t i = 0; i < 8; ++i) {
        s.ex.specialResponses[i] = QStringLiteral("r%1").arg(i + 3);
    }
    s.ex.maxResponseNo = 5;
    s.ex.firstLogin = true;
    s.ex.operationMode = 1;
    s.ex.configureCommand = QStringLiteral("end");
    ASSERT_EQ(s.run(), rcOk);
    EXPECT_FALSE(s.ex.firstLogin);
    // The first-login run logs 8 responses plus "end", which is why the next checks start at
    // mid(9) and then at mid(14), that is 9 + 5.
    EXPECT_EQ(sim.commands().size(), 9); // r3..r10 and "end"

    ASSERT_EQ(s.run(), rcOk);
    EXPECT_EQ(sim.commands().mid(9),
              (QStringList{QStringLiteral("r3"), QStringLiteral("r4"), QStringLiteral("r5"),
                           QStringLiteral("r6"), QStringLiteral("end")}));

    // An empty response ends the list whatever the limit.
    s.ex.specialResponses[2].clear();
    ASSERT_EQ(s.run(), rcOk);
    EXPECT_EQ(sim.commands().mid(14),
              (QStringList{QStringLiteral("r3"), QStringLiteral("r4"), QStringLiteral("end")}));
}

// The simulator expects "Username:" and "Password:" prompts. After the listed responses,
// previousResponse must show a '#' prompt. The three empty entries end the list, so the limit of
// 10 is never reached.
TEST(Worker, SpecialLoginWithoutShellPromptFails)
{
    RouterSim sim({QStringLiteral("--style"), QStringLiteral("special")});
    ASSERT_TRUE(sim.ok());
    Session s(sim);
    s.ex.useSpecialLogin = true;
    s.ex.specialPort = sim.port();
    s.client.alwaysSendLogin = true;
    s.client.loginPrompt = QStringLiteral("Username:");
    s.client.passwordPrompt = QStringLiteral("Password:");
    s.ex.specialResponses = {QStringLiteral("enable"),
                             QStringLiteral("admin"),
                             QStringLiteral("shell"),
                             QStringLiteral("admin"),
                             QStringLiteral("admin"),
                             {},
                             {},
                             {}};
    s.ex.maxResponseNo = 10;
    EXPECT_EQ(s.run(), rcOk) << s.ex.loginResponse.toStdString();
    EXPECT_TRUE(s.ex.previousResponse.contains(QLatin1Char('#')));

    // Stopping at the CLI ("CLI#" has a '#', so stop before it): no shell prompt.
    s.ex.specialResponses = {QStringLiteral("enable"), {}, {}, {}, {}, {}, {}, {}};
    // loginResponse is cleared so that the second run's failure cannot come from text left over
    // from the first run.
    s.ex.loginResponse.clear();
    EXPECT_EQ(s.run(), rcLoginFailed);
}

// A default-constructed client uses the real timings, so this test takes seconds rather than
// milliseconds. logout() ends the session it opened.
TEST(TelnetClient, DefaultWaitsAreHonoured)
{
    // The real defaults: a one-second silence ends each reply and 50 ms
    // separate the login steps, so a login takes at least 3.1 s.
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    TelnetClient client;
    client.targetHost = QStringLiteral("127.0.0.1");
    client.targetPort = sim.port();
    client.userName = QStringLiteral("admin");
    client.password = QStringLiteral("admin");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(client.connectAndLogin(), QStringLiteral("Connected"));
    EXPECT_GE(t.elapsed(), 3100);
    client.logout();
}

TEST(TelnetClient, DecodesRouterLineEnds)
{
    // The explicit length 12 is needed because the input holds NULs; without it the array would
    // stop at the first NUL. Traced through: "\r\n" and "\r\0" each become "\n", a lone "\r"
    // between c and d is dropped, and so is the "\0" between d and e.
    EXPECT_EQ(decodeRouterText(QByteArray("a\r\nb\r\0c\rd\0e", 12)), QStringLiteral("a\nb\ncde"));
}

} // namespace
