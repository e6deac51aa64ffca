// SPDX-License-Identifier: GPL-3.0-or-later
// routersim driven over real telnet connections on loopback.

#include "SimClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lumaret::test {
namespace {

// Turns CR LF into LF before splitting on LF, so each element is one line without its ending; a
// lone CR stays in its line. A reply ending in the prompt gives the prompt as the last element,
// e.g. "cmd\r\nA\r\n# " gives ["cmd", "A", "# "].
QList<QByteArray> replyLines(const QByteArray& reply)
{
    QByteArray r = reply;
    r.replace("\r\n", "\n");
    return r.split('\n');
}

// Converts capture group 1 of the first match to a double, so the pattern must hold one group. -1
// stands for "no match" and fails every check that wants a value above zero. For example,
// "Downstream rate = (\\d+)" on "Downstream rate = 24000" gives 24000.
double firstNumberAfter(const QByteArray& text, const QString& pattern)
{
    const QRegularExpression re(pattern);
    const auto m = re.match(QString::fromUtf8(text));
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
}

// One login style: the extra routersim arguments (after --port 0), the welcome's last text, the
// login dialogue, and what the stats command and an unknown command must return.
struct LoginCase {
    const char* name;
    QStringList args;
    QByteArray welcomeEnd;
    Steps steps; // line sent, text the answer ends with
    QByteArray statsCommand;
    QByteArray prompt;
    QByteArray statsKeyword;
    // True when the stats output after the echo breaks every line with CR LF; false when it holds
    // no CR at all.
    bool crlf;
    QByteArray unknownReply; // to "frobnicate now"
};

// The first table matches the --user and --password given in creds. The second matches the login
// used when neither option is passed, as loginBroadcom does.
const Steps kBroadcomSteps{{"joe", "Password: "}, {"s3cret", "# "}};
const Steps kBroadcomLogin{{"admin", "Password: "}, {"admin", "# "}};

// Every case starts from creds, so its steps send that user and password. Several cases pass
// through intermediate prompts before the prompt that takes the stats command, and the last step's
// suffix must be that prompt.
std::vector<LoginCase> loginCases()
{
    const QStringList creds{QStringLiteral("--user"), QStringLiteral("joe"), QStringLiteral("--password"),
                            QStringLiteral("s3cret")};
    const QByteArray notFound = "command not found";
    // Shared by two cases; the second adds --crlf and expects CR LF both in its keyword text and
    // in its unknown-command reply.
    const QStringList trendchip = creds + QStringList{QStringLiteral("--style"), QStringLiteral("trendchip")};
    return {
        {"broadcom", creds, "Login: ", kBroadcomSteps, "xdslctl info --stats", "# ", "Status: Showtime", false,
         notFound},
        {"broadcomSecondStage", creds + QStringList{QStringLiteral("--second-stage")}, "Login: ",
         {{"joe", "Password: "}, {"s3cret", " > "}, {"sh", "# "}}, "xdslctl info --stats", "# ", "Status: Showtime",
         false, notFound},
        {"broadcomOtherPrefix", creds + QStringList{QStringLiteral("--prefix"), QStringLiteral("adslctl")}, "Login: ",
         kBroadcomSteps, "adslctl info --stats", "# ", "adslctl: ADSL driver", false, notFound},
        {"thomson", creds + QStringList{QStringLiteral("--style"), QStringLiteral("thomson"), QStringLiteral("--prefix"),
                                        QStringLiteral("xdsl"), QStringLiteral("--line"), QStringLiteral("adsl2plus")},
         "Username : ", {{"joe", "Password : "}, {"s3cret", "{joe}=>"}}, "xdsl info expand=enabled", "{joe}=>",
         "Payload rate [kbps]:", true, notFound},
        {"special", creds + QStringList{QStringLiteral("--style"), QStringLiteral("special")}, "Username:",
         {{"joe", "Password:"},
          {"s3cret", "CLI>"},
          {"enable", "Password:"},
          {"s3cret", "CLI#"},
          {"shell", "Login: "},
          {"joe", "Password:"},
          {"s3cret", "# "}},
         "xdslctl info --stats", "# ", "Status: Showtime", false, notFound},
        {"trendchip", trendchip, "Login: ", {{"joe", "Password: "}, {"s3cret", "TC> "}}, "wan adsl perfdata", "TC> ",
         "\nnear-end CRC error interleaved: ", false, "\nfrobnicate: command not found\n"},
        {"trendchipCrlf", trendchip + QStringList{QStringLiteral("--crlf")}, "Login: ",
         {{"joe", "Password: "}, {"s3cret", "TC> "}}, "wan adsl linedata far", "TC> ",
         "\r\nBit table:\r\ncarrier load: number of bits per tone\r\ntone   0- 31: ", true,
         "\r\nfrobnicate: command not found\r\n"},
        {"lantiq", creds + QStringList{QStringLiteral("--style"), QStringLiteral("lantiq")}, "login: ",
         {{"joe", "Password: "}, {"s3cret", "root@OpenWrt:~# "}}, "ubus call dsl metrics", "root@OpenWrt:~# ",
         "\n\t\"chipset\": \"Lantiq-VRX200\",\n", false, "\n-ash: frobnicate: not found\n"},
    };
}

// Carries no state; each run takes everything from its LoginCase.
class LoginStyles : public ::testing::TestWithParam<LoginCase> {};

// Runs one session in order: welcome, the login steps, a stats command, then an unknown command.
// Each step reads up to the prompt the previous step left, so the order cannot change.
TEST_P(LoginStyles, LogsInAndServesStatistics)
{
    const LoginCase& c = GetParam();
    SimProcess sim(c.args);
    // A zero port means routersim did not print its listening line within five seconds; the line
    // it did print is shown instead.
    ASSERT_NE(sim.port(), 0) << qPrintable(sim.firstLine());
    SimClient client;
    ASSERT_TRUE(client.connectTo(sim.port()));

    // readUntil also returns at its time-out, so whether the suffix really came must be checked
    // here.
    const QByteArray welcome = client.readUntil(c.welcomeEnd);
    EXPECT_TRUE(welcome.endsWith(c.welcomeEnd)) << welcome.constData();
    // Option negotiation comes first, as from a real router: WILL ECHO.
    EXPECT_TRUE(client.lastRaw().startsWith("\xff")) << "no negotiation before the banner";
    // lastRaw() holds the bytes of the last read before stripTelnet removed the negotiation, so it
    // is the only place where that negotiation can be seen.
    EXPECT_TRUE(client.lastRaw().contains("\xff\xfb\x01"));

    // ASSERT stops at the first step that fails: every later step would wait for a prompt that
    // never comes, four seconds each.
    for (const auto& [line, answerEnd] : c.steps) {
        const QByteArray answer = client.command(line, answerEnd);
        ASSERT_TRUE(answer.endsWith(answerEnd)) << "after " << line.constData() << ": " << answer.constData();
        // Case-insensitive, because a refused login puts "error" in its answer, as the
        // wrong-password test shows.
        EXPECT_FALSE(answer.toLower().contains("error")) << answer.constData();
    }

    const QByteArray stats = client.command(c.statsCommand, c.prompt);
    EXPECT_TRUE(stats.endsWith(c.prompt));
    EXPECT_TRUE(stats.contains(c.statsKeyword)) << stats.constData();
    // The floor of 100 bytes rules out a reply that is only the echo and the prompt.
    EXPECT_GE(stats.size(), 100);
    // The echo ends with CR LF as a terminal's Enter does; the output's own
    // lines only where the router uses CR LF.
    const QByteArray echo = c.statsCommand + "\r\n";
    ASSERT_TRUE(stats.startsWith(echo)) << stats.left(60).constData();
    const QByteArray output = stats.mid(echo.size());
    // The output here still includes the prompt. That is harmless, because no prompt in these
    // cases contains a CR.
    EXPECT_EQ(output.contains('\r'), c.crlf);
    if (c.crlf) {
        // With equal counts, every LF in the output comes right after a CR.
        EXPECT_EQ(output.count("\r\n"), output.count('\n'));
    }

    // Some cases expect only "command not found" somewhere. Others give the whole line with its
    // leading and trailing line break, which also checks that the message sits on its own line
    // between the echo and the prompt.
    const QByteArray unknown = client.command("frobnicate now", c.prompt);
    EXPECT_TRUE(unknown.contains(c.unknownReply)) << unknown.constData();
    EXPECT_TRUE(unknown.endsWith(c.prompt));
}

// Each run is named after the case's name field, so a failure shows which style broke.
INSTANTIATE_TEST_SUITE_P(Routersim, LoginStyles, ::testing::ValuesIn(loginCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Logs in with the default Broadcom credentials.
void loginBroadcom(SimClient& client, quint16 port)
{
    ASSERT_TRUE(client.connectTo(port));
    // The welcome and the password prompt are not checked; only the answer that must end in "# "
    // is.
    client.readUntil("Login: ");
    client.command("admin", "Password: ");
    ASSERT_TRUE(client.command("admin", "# ").endsWith("# "));
}

// The first two wrong passwords lead back to "Login: ". The third gets its error and then the
// connection is closed. For that reason the third reply is read for a fixed 500 ms rather than up
// to a prompt that will not come.
TEST(Routersim, WrongPasswordAnswersWithAnErrorAndHangsUpAfterThreeTries)
{
    // Only --password is set, so the username sent is the one accepted when --user is absent.
    SimProcess sim({QStringLiteral("--password"), QStringLiteral("right")});
    SimClient client;
    ASSERT_TRUE(client.connectTo(sim.port()));
    client.readUntil("Login: ");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        client.command("admin", "Password: ");
        // The error and the following prompt are read on the next line, together as one reply.
        client.send("wrong");
        const QByteArray reply = attempt < 3 ? client.readUntil("Login: ") : client.readFor(500);
        EXPECT_TRUE(reply.toLower().contains("error")) << reply.constData();
    }
    // Polls for up to three seconds for the peer to close after the third failure.
    EXPECT_TRUE(client.closedByPeer());
}

// line is the --line value. mode is the expected Mode text, tones the number of rows in each
// per-tone table, and bandPlan whether --pbParams must show a band plan.
struct LineCase {
    const char* name;
    const char* line;
    QByteArray mode;
    int tones;
    bool bandPlan;
};

class LineModels : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineModels, RepliesHaveTheRouterLayouts)
{
    const LineCase& c = GetParam();
    SimProcess sim({QStringLiteral("--line"), QString::fromLatin1(c.line)});
    SimClient client;
    loginBroadcom(client, sim.port());

    const QByteArray stats = client.command("xdslctl info --stats", "# ");
    const auto statsLines = replyLines(stats);
    // The exact layout, three tabs, is required: a space instead would not match.
    EXPECT_TRUE(stats.contains("\nMode:\t\t\t" + c.mode + "\n")) << stats.constData();
    // The client looks for the uptime among the last ten lines and gives up
    // on a reply whose line rate comes after line 30.
    bool sinceLinkNearEnd = false;
    // This starts ten lines from the end, or at 0 for shorter replies. For example, 40 lines gives
    // indices 30 to 39, with the prompt line last.
    for (qsizetype i = std::max<qsizetype>(0, statsLines.size() - 10); i < statsLines.size(); ++i) {
        sinceLinkNearEnd = sinceLinkNearEnd || statsLines[i].startsWith("Since Link time = ");
    }
    EXPECT_TRUE(sinceLinkNearEnd);
    qsizetype rateLine = -1;
    // The loop stops at the first match, so rateLine is the earliest bearer-0 rate line; index 0
    // is the echo.
    for (qsizetype i = 0; i < statsLines.size() && rateLine < 0; ++i) {
        if (statsLines[i].startsWith("Bearer:\t0, Upstream rate = ")) {
            rateLine = i;
        }
    }
    EXPECT_GE(rateLine, 0);
    EXPECT_LT(rateLine, 31);
    EXPECT_GT(firstNumberAfter(stats, QStringLiteral("Downstream rate = (\\d+)")), 0.0);

    // sign gives the side of zero that every value of that table must stay on; v * sign ≥ 0 checks
    // both cases with one test.
    const struct {
        QByteArray command;
        QByteArray column;
        int sign; // +1: values ≥ 0, -1: values ≤ 0
    } perTone[] = {
        {"xdslctl info --Bits", "Bit Allocation", 1},
        {"xdslctl info --SNR", "SNR", 1},
        {"xdslctl info --QLN", "QLN", -1},
        {"xdslctl info --Hlog", "Hlog", -1},
    };
    for (const auto& p : perTone) {
        const auto lines = replyLines(client.command(p.command, "# "));
        // The heading must match exactly, spacing included. It cannot be at index 0, which is the
        // echo.
        const qsizetype header = lines.indexOf("Tone number      " + p.column);
        ASSERT_GE(header, 1) << p.command.constData();
        int tone = 0;
        bool someNonZero = false;
        // The rows run from just after the heading to the element before the last, which is the
        // prompt line. Every line between them must therefore be a "tone value" pair.
        for (qsizetype i = header + 1; i < lines.size() - 1; ++i, ++tone) {
            // simplified() trims and collapses runs of whitespace, so a well-formed row splits
            // into exactly two fields.
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            ASSERT_EQ(f.size(), 2) << lines[i].constData();
            // Tones must be listed from 0 with no gap or repeat.
            EXPECT_EQ(f[0].toInt(), tone);
            const double v = f[1].toDouble();
            EXPECT_GE(v * p.sign, 0.0) << p.command.constData() << " tone " << tone;
            someNonZero = someNonZero || v != 0.0;
            // Only the bits table has this ceiling of 15 per tone.
            if (p.sign > 0 && p.column == "Bit Allocation") {
                EXPECT_LE(v, 15.0);
            }
        }
        // tone ends as the number of rows read, e.g. 512 for adsl2plus.
        EXPECT_EQ(tone, c.tones) << p.command.constData();
        // A table of all zeros would pass the sign test, so at least one non-zero value is
        // demanded.
        EXPECT_TRUE(someNonZero) << p.command.constData();
    }

    const QByteArray pb = client.command("xdslctl info --pbParams", "# ");
    // A band plan gives at least 12 lines, and a reply without one gives fewer.
    EXPECT_EQ(replyLines(pb).size() >= 12, c.bandPlan) << pb.constData();
    EXPECT_EQ(pb.contains("\nDiscovery Phase (Initial) Band Plan\nUS: (0,"), c.bandPlan);

    const QByteArray vendor = client.command("xdslctl info --vendor", "# ");
    EXPECT_GT(replyLines(vendor).size(), 8);
    // The vendor id must be four capital letters, a colon, then 0x and four lowercase hex digits,
    // on a line of its own.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\nChipSet Vendor Id:\t[A-Z]{4}:0x[0-9a-f]{4}\n"))
                    .match(QString::fromUtf8(vendor))
                    .hasMatch())
        << vendor.constData();
}

INSTANTIATE_TEST_SUITE_P(Routersim, LineModels,
                         ::testing::Values(LineCase{"adsl", "adsl", "ADSL2 Annex A", 256, false},
                                           LineCase{"adsl2plus", "adsl2plus", "ADSL2+ Annex A", 512, false},
                                           LineCase{"vdsl2", "vdsl2", "VDSL2 Annex B", 4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Logs in with the credentials used when no --user or --password is given; the answers during
// login are not checked.
TEST(Routersim, ThomsonBitLoadingListsEveryToneAfterTheColons)
{
    SimProcess sim({QStringLiteral("--style"), QStringLiteral("thomson"), QStringLiteral("--line"),
                    QStringLiteral("adsl2plus")});
    SimClient client;
    ASSERT_TRUE(client.connectTo(sim.port()));
    client.readUntil("Username : ");
    client.command("admin", "Password : ");
    client.command("admin", "{admin}=>");
    const auto lines = replyLines(client.command("xdsl debug bitloadinginfo", "{admin}=>"));
    // The client reads lines 2 to Count-2: echo and heading first, prompt last.
    ASSERT_GE(lines.size(), 4);
    // The reply starts with the echo and ends with the prompt.
    EXPECT_EQ(lines.front(), "xdsl debug bitloadinginfo");
    EXPECT_EQ(lines.back(), "{admin}=>");
    int tones = 0;
    // Starts at 2 to skip the echo and the heading, and stops before the prompt.
    for (qsizetype i = 2; i < lines.size() - 1; ++i) {
        const QByteArray& l = lines[i];
        const qsizetype colon = l.indexOf(':');
        ASSERT_GT(colon, 0) << l.constData();
        // Each row starts with the number of its first tone, so it must equal the count so far.
        // For example, a first row of 16 values means the second row starts at 16.
        EXPECT_EQ(l.left(colon).trimmed().toInt(), tones) << "row starts at its first tone";
        // Every value after the colon counts as one tone and must be a number of at most two
        // digits, no higher than 15.
        for (const QByteArray& bits : l.mid(colon + 1).simplified().split(' ')) {
            EXPECT_LE(bits.size(), 2);
            EXPECT_LE(bits.toInt(), 15);
            ++tones;
        }
    }
    EXPECT_EQ(tones, 512);
}

TEST(Routersim, ValuesMoveOverTime)
{
    SimProcess sim({});
    SimClient client;
    loginBroadcom(client, sim.port());
    // Both patterns capture the integer after the label, which sits between its tabs and its line
    // ending.
    const QString asLine = QStringLiteral("\nAS:\t\t(\\d+)\n");
    const QString crcLine = QStringLiteral("\nOHFErr:\t\t(\\d+)\t");
    const QByteArray first = client.command("xdslctl info --stats", "# ");
    // Takes the first number that starts a line and is followed by a space, which is the first
    // field of the line after the echo.
    const double up1 = firstNumberAfter(client.command("cat /proc/uptime", "# "), QStringLiteral("\n([0-9.]+) "));
    QThread::msleep(1200);
    const QByteArray second = client.command("xdslctl info --stats", "# ");
    const double up2 = firstNumberAfter(client.command("cat /proc/uptime", "# "), QStringLiteral("\n([0-9.]+) "));

    EXPECT_GT(up1, 0.0);
    // The pause is 1.2 s; the 0.5 s tolerance covers the command round trips around it.
    EXPECT_NEAR(up2 - up1, 1.2, 0.5);
    EXPECT_GE(firstNumberAfter(second, asLine) - firstNumberAfter(first, asLine), 1.0);
    // This counter may stay the same, but it must never go down.
    EXPECT_GE(firstNumberAfter(second, crcLine), firstNumberAfter(first, crcLine));
}

TEST(Routersim, StillLineGivesTheSameRepliesLater)
{
    // With --still-line, replies stay byte-for-byte the same, echo and prompt included, across the
    // 300 ms pause.
    SimProcess sim({QStringLiteral("--still-line")});
    SimClient client;
    loginBroadcom(client, sim.port());
    const QByteArray stats = client.command("xdslctl info --stats", "# ");
    const QByteArray uptime = client.command("cat /proc/uptime", "# ");
    QThread::msleep(300);
    EXPECT_EQ(client.command("xdslctl info --stats", "# "), stats);
    EXPECT_EQ(client.command("cat /proc/uptime", "# "), uptime);
}

TEST(Routersim, ConfigureDropsShowtimeAndRetrainsWithTheMarginShifted)
{
    // --retrain-seconds 1 should keep the drop short enough for the polling below.
    SimProcess sim({QStringLiteral("--retrain-seconds"), QStringLiteral("1")});
    SimClient client;
    loginBroadcom(client, sim.port());
    // Captures the first number after the SNR label: the first column of that row.
    const QString snr = QStringLiteral("\nSNR \\(dB\\):\t ([0-9.]+)\t");
    const QByteArray before = client.command("xdslctl info --stats", "# ");
    const double marginBefore = firstNumberAfter(before, snr);
    ASSERT_GT(marginBefore, 0.0);

    // 350 asks for the target margin +15 dB.
    const QByteArray answer = client.command("xdslctl configure --snr 350", "# ");
    // Under 200 bytes: a short confirmation rather than a stats dump.
    EXPECT_LT(answer.size(), 200);
    // Asked for straight after configure, while the line should still be retraining.
    const QByteArray during = client.command("xdslctl info --stats", "# ");
    EXPECT_FALSE(during.contains("Showtime")) << during.constData();
    EXPECT_TRUE(during.contains("Status: G.99")) << during.constData();

    QByteArray after;
    // Polls every 200 ms, up to 30 times, which gives about six seconds plus round trips to get
    // back to Showtime.
    for (int i = 0; i < 30 && !after.contains("Showtime"); ++i) {
        QThread::msleep(200);
        after = client.command("xdslctl info --stats", "# ");
    }
    ASSERT_TRUE(after.contains("Status: Showtime"));
    // The new margin is compared with the old one; the rate is expected to drop along with it.
    EXPECT_NEAR(firstNumberAfter(after, snr) - marginBefore, 15.0, 2.0);
    EXPECT_LT(firstNumberAfter(after, QStringLiteral("Downstream rate = (\\d+)")),
              firstNumberAfter(before, QStringLiteral("Downstream rate = (\\d+)")));

    // A value that is not a number gets usage text and the normal prompt.
    const QByteArray bad = client.command("xdslctl configure --snr lots", "# ");
    EXPECT_TRUE(bad.contains("Usage:")) << bad.constData();
}

TEST(Routersim, ReplayServesCapturesAndMissingOnesAreNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty string means the fixture could not be read.
    const QString capture = readFixture(QStringLiteral("router-replies/stats-vdsl2-hg612collectd-1.txt"));
    ASSERT_FALSE(capture.isEmpty());
    QFile stats(dir.filePath(QStringLiteral("stats.txt")));
    ASSERT_TRUE(stats.open(QIODevice::WriteOnly));
    stats.write(capture.toUtf8());
    stats.close();

    SimProcess sim({QStringLiteral("--replay"), dir.path(), QStringLiteral("--prefix"), QStringLiteral("xdslcmd")});
    SimClient client;
    loginBroadcom(client, sim.port());
    const QByteArray reply = client.command("xdslcmd info --stats", "# ");
    // The reply must be the echo with CR LF, then the captured bytes unchanged, then the prompt.
    // Nothing may be added or converted in between.
    EXPECT_EQ(reply, "xdslcmd info --stats\r\n" + capture.toUtf8() + "# ");
    // No file was captured for this command, so it must be refused like an unknown one.
    const QByteArray missing = client.command("xdslcmd info --Bits", "# ");
    EXPECT_TRUE(missing.contains("command not found")) << missing.constData();
}

TEST(Routersim, LogRecordsCommandsButNotPasswords)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("commands.log"));
    {
        SimProcess sim({QStringLiteral("--second-stage"), QStringLiteral("--log"), logPath, QStringLiteral("--password"),
                        QStringLiteral("hunter2")});
        SimClient client;
        ASSERT_TRUE(client.connectTo(sim.port()));
        client.readUntil("Login: ");
        client.command("admin", "Password: ");
        // The password is sent at the second-stage password prompt, and the username before it.
        // The log below must contain neither.
        client.command("hunter2", " > ");
        client.command("sh", "# ");
        client.command("xdslctl info --stats", "# ");
        client.command("cat /proc/uptime", "# ");
        // Read while the simulator still runs: every line is flushed at once.
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // An exact match: logging begins with "sh", and any extra line, such as a login line,
        // fails the test.
        EXPECT_EQ(log.readAll(), QByteArray("sh\nxdslctl info --stats\ncat /proc/uptime\n"));
    }
}

// What the prompt options put on the wire, for the reader that ends replies
// at the prompt.
struct WireCase {
    const char* name;
    QStringList args;
    Steps login;      // after "Login: ": line sent, text the answer ends with
    QByteArray start; // the reply to "cat /proc/uptime" starts with this
    QByteArray end;   // and ends with this
};

class PromptOptions : public ::testing::TestWithParam<WireCase> {};

// Logs in following each case's steps. It then checks how the uptime command's reply starts and
// ends, and that the uptime line is somewhere in it.
TEST_P(PromptOptions, ShapeTheRepliesAsAsked)
{
    const WireCase& c = GetParam();
    SimProcess sim(c.args);
    SimClient client;
    ASSERT_TRUE(client.connectTo(sim.port()));
    client.readUntil("Login: ");
    for (const auto& [line, answerEnd] : c.login) {
        const QByteArray answer = client.command(line, answerEnd);
        ASSERT_TRUE(answer.endsWith(answerEnd)) << line.constData() << ": " << answer.constData();
    }
    // Sent without reading, because not every case has a prompt that could end the reply.
    client.send("cat /proc/uptime");
    // Read for a while: a router without a prompt gives nothing to wait for.
    const QByteArray reply = client.readFor(300);
    EXPECT_TRUE(reply.startsWith(c.start)) << reply.constData();
    EXPECT_TRUE(reply.endsWith(c.end)) << reply.constData();
    // The uptime line is two numbers with two decimals, at the start of the reply or after a line
    // break. The start counts for the no-echo case, where the output comes first.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\n)\\d+\\.\\d\\d \\d+\\.\\d\\d\n"))
                    .match(QString::fromLatin1(reply))
                    .hasMatch())
        << reply.constData();
}

// The "# " prompt wrapped in escape sequences. It ends the login and also appears both at the
// start and at the end of the expected reply.
const QByteArray kColouredHash = "\x1b[1;32m# \x1b[0m";

// An empty start always matches, so the no-echo case checks only the end. With no prompt, the
// login's last answer ends with the welcome text and the reply ends with the output's own line
// break.
INSTANTIATE_TEST_SUITE_P(
    Routersim, PromptOptions,
    ::testing::Values(
        WireCase{"customPrompt",
                 {QStringLiteral("--prompt"), QStringLiteral("router$ ")},
                 {{"admin", "Password: "}, {"admin", "router$ "}},
                 "cat /proc/uptime\r\n",
                 "\nrouter$ "},
        WireCase{"noPrompt",
                 {QStringLiteral("--prompt"), QString()},
                 {{"admin", "Password: "}, {"admin", "commands.\n\n"}},
                 "cat /proc/uptime\r\n",
                 "\n"},
        // The prompt is redrawn as the line arrives, then the echo follows.
        WireCase{"ansiPrompt",
                 {QStringLiteral("--ansi-prompt")},
                 {{"admin", "Password: "}, {"admin", kColouredHash}},
                 "\r" + kColouredHash + "\x1b[Jcat /proc/uptime\r\n",
                 "\n" + kColouredHash},
        WireCase{
            "noEcho", {QStringLiteral("--no-echo")}, {{"admin", "Password: "}, {"admin", "# "}}, {}, "\n# "},
        WireCase{"cliPrompt",
                 {QStringLiteral("--second-stage"), QStringLiteral("--cli-prompt"), QStringLiteral("ATP>")},
                 {{"admin", "Password: "}, {"admin", "\r\nATP>"}},
                 "cat /proc/uptime\r\n",
                 "\nATP>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The password prompt must come back as nothing but "Password: ", so the username sent is not
// echoed either.
TEST(Routersim, NoEchoMeansNoEcho)
{
    SimProcess sim({QStringLiteral("--no-echo")});
    SimClient client;
    ASSERT_TRUE(client.connectTo(sim.port()));
    client.readUntil("Login: ");
    EXPECT_EQ(client.command("admin", "Password: "), "Password: ");
    client.command("admin", "# ");
    EXPECT_FALSE(client.command("cat /proc/uptime", "# ").contains("cat"));
}

// minMs is only a lower bound on the time from sending the command to the prompt.
struct DelayCase {
    const char* name;
    QStringList args;
    QByteArray welcomeEnd;
    Steps login;
    QByteArray command;
    QByteArray prompt;
    int minMs;
};

class Delays : public ::testing::TestWithParam<DelayCase> {};

// Only the least time is checked: the router must think before answering.
TEST_P(Delays, ComeBeforeTheAnswerInEveryStyle)
{
    // withReplayDir always writes the fixture, but only arguments containing REPLAY point
    // routersim at the folder.
    const DelayCase& c = GetParam();
    QTemporaryDir replay;
    SimProcess sim(withReplayDir(c.args, replay));
    SimClient client;
    // logIn gives an empty result when connecting fails or an answer does not end as its step
    // says.
    ASSERT_FALSE(client.logIn(sim.port(), c.welcomeEnd, c.login).isEmpty());
    QElapsedTimer t;
    t.start();
    const QByteArray reply = client.command(c.command, c.prompt);
    // The timer covers both sending and reading, so the delay must fall inside it.
    EXPECT_GE(t.elapsed(), c.minMs);
    EXPECT_TRUE(reply.endsWith(c.prompt)) << reply.constData();
    // More than 100 bytes shows a full reply came after the delay, not a short refusal.
    EXPECT_GT(reply.size(), 100) << reply.constData();
}

// In the table cases, --delay-ms 0, or no delay at all, leaves the table entry as the only source
// of the 200 ms. The other entry, set to 5 ms, is for a different command.
INSTANTIATE_TEST_SUITE_P(Routersim, Delays,
                         ::testing::Values(DelayCase{"thomson",
                                                     {QStringLiteral("--style"), QStringLiteral("thomson"),
                                                      QStringLiteral("--delay-ms"), QStringLiteral("150")},
                                                     "Username : ",
                                                     {{"admin", "Password : "}, {"admin", "{admin}=>"}},
                                                     "xdsl info expand=enabled",
                                                     "{admin}=>",
                                                     150},
                                           DelayCase{"specialCli",
                                                     {QStringLiteral("--style"), QStringLiteral("special"),
                                                      QStringLiteral("--delay-ms"), QStringLiteral("150")},
                                                     "Username:",
                                                     {{"admin", "Password:"}, {"admin", "CLI>"}},
                                                     "xdslctl info --stats",
                                                     "CLI>",
                                                     150},
                                           // The table's entry replaces the delay for its command only.
                                           DelayCase{"tableEntry",
                                                     {QStringLiteral("--delay-ms"), QStringLiteral("0"),
                                                      QStringLiteral("--delay-table"),
                                                      QStringLiteral("bits=200,qln=5")},
                                                     "Login: ",
                                                     kBroadcomLogin,
                                                     "xdslctl info --Bits",
                                                     "# ",
                                                     200},
                                           DelayCase{"lantiqTableEntry",
                                                     {QStringLiteral("--style"), QStringLiteral("lantiq"),
                                                      QStringLiteral("--delay-table"),
                                                      QStringLiteral("lantiq-statistics=200,lantiq-metrics=5")},
                                                     "login: ",
                                                     {{"admin", "Password: "}, {"admin", "root@OpenWrt:~# "}},
                                                     "ubus call dsl statistics",
                                                     "root@OpenWrt:~# ",
                                                     200},
                                           DelayCase{"replay",
                                                     {QStringLiteral("--replay"), QStringLiteral("REPLAY"),
                                                      QStringLiteral("--delay-ms"), QStringLiteral("150")},
                                                     "Login: ",
                                                     kBroadcomLogin,
                                                     "xdslctl info --stats",
                                                     "# ",
                                                     150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routersim, BadDelayTableIsRefused)
{
    // Each string must be refused: a name with no value, names not accepted, a negative value, a
    // value that is not a number, and a name with an extra suffix.
    for (const QString& table : {QStringLiteral("bits"), QStringLiteral("tones=5"), QStringLiteral("bits=-1"),
                                 QStringLiteral("bits=fast"), QStringLiteral("lantiq-metrics.json=5")}) {
        QProcess p;
        p.start(routersimPath(),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--delay-table"), table});
        // Exit code 2 within five seconds means the table was refused on start-up. A routersim
        // that starts listening instead never finishes, so this assertion fails.
        ASSERT_TRUE(p.waitForFinished(5000)) << table.toStdString();
        EXPECT_EQ(p.exitCode(), 2) << table.toStdString();
    }
}

} // namespace
} // namespace lumaret::test
