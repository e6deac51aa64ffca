// SPDX-License-Identifier: GPL-3.0-or-later
// routersim --stdio: the session an SSH server runs, held against a telnet
// session of the same router.

#include "SimClient.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace lumaret::test {
namespace {

// One case runs the same routersim arguments twice: as a telnet server and as a session on stdin
// and stdout. Both sessions take the same login and commands. The instantiation lambda turns name
// into the gtest case name, so each name must be unique and made only of letters, digits or
// underscores.
struct SameCase {
    const char* name;
    QStringList args;
    // Text the telnet welcome ends with; logIn waits for it before it sends the first login line.
    QByteArray welcomeEnd;
    // The answer end of the last step is also where the stdio session's opening is read up to, so
    // the stdio session is compared from the point the password leads to.
    Steps telnetLogin; // line sent, text the answer ends with
    Steps after;       // steps both sessions take once logged in
    QByteArray command;
    QByteArray prompt; // where the command is typed
    // Text the command's reply must contain, which shows the command was really answered.
    QByteArray keyword;
};

// The user name is answered by the password prompt, and the password by the shell prompt.
const Steps kBroadcomLogin{{"admin", "Password: "}, {"admin", "# "}};

// Every case but replayDelayed passes --still-line. The secondStage and special cases log in to
// one prompt and reach "# " only through their after steps; special needs five of them.
std::vector<SameCase> sameCases()
{
    const QString still = QStringLiteral("--still-line");
    return {
        {"broadcom",
         {still},
         "Login: ",
         kBroadcomLogin,
         {},
         "xdslctl info --stats",
         "# ",
         "Status: Showtime"},
        {"secondStage",
         {still, QStringLiteral("--second-stage")},
         "Login: ",
         {{"admin", "Password: "}, {"admin", " > "}},
         {{"sh", "# "}},
         "xdslctl info --stats",
         "# ",
         "Status: Showtime"},
        {"thomson",
         {still, QStringLiteral("--style"), QStringLiteral("thomson"), QStringLiteral("--prefix"),
          QStringLiteral("xdsl")},
         "Username : ",
         {{"admin", "Password : "}, {"admin", "{admin}=>"}},
         {},
         "xdsl info expand=enabled",
         "{admin}=>",
         "Payload rate [kbps]:"},
        {"special",
         {still, QStringLiteral("--style"), QStringLiteral("special")},
         "Username:",
         {{"admin", "Password:"}, {"admin", "CLI>"}},
         {{"enable", "Password:"},
          {"admin", "CLI#"},
          {"shell", "Login: "},
          {"admin", "Password:"},
          {"admin", "# "}},
         "xdslctl info --stats",
         "# ",
         "Status: Showtime"},
        {"trendchip",
         {still, QStringLiteral("--style"), QStringLiteral("trendchip"), QStringLiteral("--line"),
          QStringLiteral("adsl2plus")},
         "Login: ",
         {{"admin", "Password: "}, {"admin", "TC> "}},
         {},
         "wan adsl linedata far",
         "TC> ",
         "\ntone 480-511: "},
        {"lantiq",
         {still, QStringLiteral("--style"), QStringLiteral("lantiq")},
         "login: ",
         {{"admin", "Password: "}, {"admin", "root@OpenWrt:~# "}},
         {},
         "ubus call dsl metrics",
         "root@OpenWrt:~# ",
         "\"chipset\": \"Lantiq-VRX200\""},
        // The capture comes from REPLAY, after the delay.
        {"replayDelayed",
         {QStringLiteral("--replay"), QStringLiteral("REPLAY"), QStringLiteral("--delay-ms"),
          QStringLiteral("30"), QStringLiteral("--prompt"), QStringLiteral("ATP># ")},
         "Login: ",
         {{"admin", "Password: "}, {"admin", "ATP># "}},
         {},
         "xdslctl info --stats",
         "ATP># ",
         "Since Link time"},
    };
}

class StdioSessions : public ::testing::TestWithParam<SameCase> {};

TEST_P(StdioSessions, StartWhereTheTelnetLoginLeadsAndAnswerAlike)
{
    const SameCase& c = GetParam();
    // Declared before both sessions, so the folder is removed only after they have ended.
    QTemporaryDir replay;
    const QStringList args = withReplayDir(c.args, replay);
    SimProcess sim(args);
    SimClient telnet;
    // ASSERT stops the test here, because an empty login result would make every comparison below
    // meaningless.
    const QByteArray afterLogin = telnet.logIn(sim.port(), c.welcomeEnd, c.telnetLogin);
    ASSERT_FALSE(afterLogin.isEmpty());

    // The stdio session starts only after the telnet login is done and gets the same arguments,
    // withReplayDir included.
    StdioSession stdio(args);
    const QByteArray opening = stdio.readUntil(c.telnetLogin.back().second);
    // Everything the password's answer shows but the line end of the
    // password itself, and nothing of telnet.
    EXPECT_EQ("\r\n" + opening, afterLogin);
    // The telnet session takes each step right after the stdio session. The streamed line names
    // the step that differed.
    for (const auto& [line, answerEnd] : c.after) {
        const QByteArray answer = stdio.command(line, answerEnd);
        EXPECT_EQ(answer, telnet.command(line, answerEnd)) << line.constData();
    }
    const QByteArray reply = stdio.command(c.command, c.prompt);
    EXPECT_EQ(reply, telnet.command(c.command, c.prompt));
    EXPECT_TRUE(reply.contains(c.keyword)) << reply.constData();
    EXPECT_TRUE(reply.endsWith(c.prompt)) << reply.constData();
    // 0xFF starts a telnet command (IAC), so no byte of telnet negotiation may leak into the stdio
    // output.
    EXPECT_FALSE((opening + reply).contains('\xff'));
}

INSTANTIATE_TEST_SUITE_P(Routersim, StdioSessions, ::testing::ValuesIn(sameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The session ends, with exit code 0, at the end of its input (after it has
// answered what came before) or when it says goodbye; every line end a pipe
// or terminal may send counts once.
struct EndCase {
    // Used only by SCOPED_TRACE, so a failure names its case.
    const char* name;
    QByteArray input;
    // Whether stdin is closed after the input. Without a goodbye, the session must end at the end
    // of its input.
    bool closeInput;
    int replies; // to "cat /proc/uptime"
    // Whether the output ends with the farewell line.
    bool goodbye;
};

TEST(StdioSession, EndsWithExitCodeZeroAtEndOfInputOrGoodbye)
{
    // lastLineWithoutItsEnd expects 2 replies: closing the input finishes the unterminated second
    // line. crLf also expects 2: CR LF is one line end, not two, and a second one would show as "#
    // \r\n". nothingAfterTheGoodbye expects 0: the command after exit is never answered.
    const EndCase cases[] = {
        {"endOfInput", "cat /proc/uptime\n", true, 1, false},
        {"lastLineWithoutItsEnd", "cat /proc/uptime\ncat /proc/uptime", true, 2, false},
        {"exit", "cat /proc/uptime\nexit\n", false, 1, true},
        {"logoutAfterCr", "cat /proc/uptime\rcat /proc/uptime\rlogout\r", false, 2, true},
        {"crLf", "cat /proc/uptime\r\ncat /proc/uptime\r\nexit\r\n", false, 2, true},
        {"nothingAfterTheGoodbye", "exit\ncat /proc/uptime\n", false, 0, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("commands.log"));
        StdioSession stdio({QStringLiteral("--log"), logPath});
        // Input is sent only after the first prompt, so rest below holds nothing but what the
        // input caused.
        ASSERT_TRUE(stdio.readUntil("# ").endsWith("# "));
        stdio.send(c.input, {});
        if (c.closeInput) {
            stdio.closeInput();
        }
        QByteArray rest;
        // finish gives the exit code and fills rest with the remaining output.
        EXPECT_EQ(stdio.finish(&rest), 0);
        EXPECT_EQ(rest.count("cat /proc/uptime\r\n"), c.replies) << rest.constData();
        // Each reply ends with a fresh prompt. The first prompt was already read, so for crLf the
        // counts are 2 and 2.
        EXPECT_EQ(rest.count("\n# "), c.replies) << rest.constData();
        EXPECT_FALSE(rest.contains("# \r\n")) << "a line end made an empty line: " << rest.constData();
        EXPECT_EQ(rest.endsWith("Bye bye. Have a nice day!!!\n"), c.goodbye) << rest.constData();
        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log records each command once, with a plain "\n" whatever line end was typed.
        EXPECT_EQ(log.readAll().count("cat /proc/uptime\n"), c.replies);
    }
}

TEST(StdioSession, RefusalEndsTheSessionBeforeAnything)
{
    // A refusing router ends the session at once, still with code 0 and without output.
    StdioSession stdio({QStringLiteral("--fault"), QStringLiteral("refuse")});
    QByteArray rest;
    EXPECT_EQ(stdio.finish(&rest), 0);
    EXPECT_TRUE(rest.isEmpty()) << rest.constData();
}

} // namespace
} // namespace lumaret::test
