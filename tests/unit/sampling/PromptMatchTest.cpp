// SPDX-License-Identifier: GPL-3.0-or-later
// Where a reply read up to the router's prompt ends, on the bytes as they
// arrive: echo, output, prompt, with the quirks of real firmware.

#include "sampling/PromptMatch.h"

#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// The command whose echo opens most replies below, and the echo a learned rule expects by default.
const QString kStats = QStringLiteral("xdslctl info --stats");

// A rule that knows the prompt and the echoed command; the cases show both must appear in order,
// echo first, so a prompt-like line with no echo before it (NoEchoYet) ends nothing.
PromptRule learned(const QString& prompt, const QString& echo = kStats)
{
    PromptRule r;
    r.prompt = prompt;
    r.echo = echo;
    return r;
}

// A rule that knows no prompt but accepts a short last line standing on its own line, as a shell
// or CLI prompt would.
PromptRule anyShell()
{
    PromptRule r;
    r.anyShellPrompt = true;
    return r;
}

// A rule that ends at any of the given markers on the last line; the cases show letter case is
// ignored ("LOGIN: " matches "Login:"), an earlier line does not count, and an empty marker never
// matches.
PromptRule markers(const QStringList& m)
{
    PromptRule r;
    r.markers = m;
    return r;
}

// One reply as it stands at some moment of reading, the rule in force, and whether reading may
// stop there.
struct EndCase {
    const char* name;
    QByteArray received;
    PromptRule rule;
    bool ends;
};

// Lets gtest show the case name rather than dumping the raw bytes and rule.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class PromptEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(PromptEnd, EndsOnlyAtTheRoutersPrompt)
{
    const EndCase& c = GetParam();
    // endsAtPrompt looks only at what has arrived so far, so each case is a snapshot in time and
    // not a finished reply.
    EXPECT_EQ(endsAtPrompt(c.received, c.rule), c.ends);
}

// A lone escape byte, joined to the terminal sequences (colour, erase, window title, charset) that
// routers send around their prompts.
const QByteArray kEsc("\x1b");

// Worked examples: "#" without its blank already ends, and a trailing escape that has not yet
// arrived whole still ends, but a lone "\r" after the prompt means its line end is still arriving
// and more may follow. CrNulLineEnds uses QByteArrayLiteral so the embedded NUL bytes stay in the
// array instead of ending it. A prompt learned at login ("ATP>") does not match a different one
// seen later ("# "). The last lambda turns each case name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Replies, PromptEnd,
    ::testing::Values(
        EndCase{"PromptAfterEchoAndOutput", "xdslctl info --stats\r\nStatus: Showtime\r\n# ", learned("# "),
                true},
        EndCase{"PromptStillWithoutItsBlank", "xdslctl info --stats\r\nStatus: Showtime\r\n#", learned("# "),
                true},
        EndCase{"LookAlikeFollowedByMore", "xdslctl info --stats\r\n# \r\nStatus: Show", learned("# "),
                false},
        EndCase{"LookAlikeOnAnOutputLine", "xdslctl info --stats\r\nTone # ", learned("# "), false},
        EndCase{"LineEndOfThePromptLineArriving", "xdslctl info --stats\r\nout\r\n# \r", learned("# "),
                false},
        EndCase{"NoEchoYet", "Status: Showtime\r\n# ", learned("# "), false},
        // The prompt redrawn when the line arrives, before the echo: no
        // line end yet, so nothing ends.
        EndCase{"RedrawBeforeTheEcho", "\r# " + kEsc + "[J", learned("# "), false},
        EndCase{"RedrawThenEchoOutputPrompt",
                "\r# " + kEsc + "[Jxdslctl info --stats\r\nStatus: Showtime\r\n# ", learned("# "), true},
        EndCase{"ColouredPrompt", "xdslctl info --stats\r\nout\r\n" + kEsc + "[1;32m# " + kEsc + "[0m",
                learned("# "), true},
        EndCase{"PromptRepeatedAfterBareCr", "xdslctl info --stats\r\nout\r\n# \r# ", learned("# "), true},
        EndCase{"EscapeNotYetWhole", "xdslctl info --stats\r\nout\r\n# " + kEsc, learned("# "), true},
        EndCase{"ThomsonCrLf", "xdsl info expand=enabled\r\nModem state: up\r\n{admin}=>",
                learned(QStringLiteral("{admin}=>"), QStringLiteral("xdsl info expand=enabled")), true},
        EndCase{"CrNulLineEnds", QByteArrayLiteral("xdslctl info --stats\r\0out\r\0# "), learned("# "), true},
        EndCase{"EchoedTwice", "xdslctl info\r\nxdslctl info\r\nStatus: Up\r\nZySH> ",
                learned(QStringLiteral("ZySH> "), QStringLiteral("xdslctl info")), true},
        EndCase{"PromptChangedSinceLogin", "sh\r\nBusyBox v1.9.1\r\n# ",
                learned(QStringLiteral("ATP>"), QStringLiteral("sh")), false},
        EndCase{"NoPromptLearned", "xdslctl info --stats\r\nout\r\n# ", learned(QString()), false},
        EndCase{"AnyShellPromptAfterBanner", "sh\r\nBusyBox v1.9.1\r\nEnter 'help'\r\n\r\n# ", anyShell(),
                true},
        EndCase{"AnyShellPromptCli", "\r\nATP>", anyShell(), true},
        EndCase{"AnyShellPromptNeedsItsOwnLine", "ATP>", anyShell(), false},
        EndCase{"NoShellPromptAtAColon", "enable\r\nPassword:", anyShell(), false},
        EndCase{"LongLineIsOutputNotPrompt", "x\r\n" + QByteArray(100, '=') + ">", anyShell(), false},
        EndCase{"LoginPromptBesideBanner",
                "BCM963268 Broadband Router\r\nLogin: ", markers({QStringLiteral("Login:")}), true},
        EndCase{"LoginPromptLetterCase", "Welcome\r\nLOGIN: ", markers({QStringLiteral("Login:")}), true},
        EndCase{"ThomsonUsername", "-----\r\n\r\nUsername : ", markers({QStringLiteral("Username")}), true},
        EndCase{"LoginPromptOnlyInAnEarlierLine", "Login: admin\r\nWelcome\r\n",
                markers({QStringLiteral("Login:")}), false},
        EndCase{"EmptyMarkerNeverEnds", "Welcome\r\n", markers({QString()}), false}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST(PromptEnd, LastLineTooLongForAPromptIsNotLookedThrough)
{
    // A reply of megabytes without a line end costs one short look.
    const QByteArray endless = "xdslctl info --stats\r\n" + QByteArray(4 * 1024 * 1024, 'x') + "\r\n# ";
    // The 4 MiB line sits before the last line end, so only the short "# " line is examined.
    EXPECT_TRUE(endsAtPrompt(endless, learned("# ")));
    // Here the whole 4 MiB plus "# " is one last line, far too long to be a prompt, so it does not
    // end.
    EXPECT_FALSE(endsAtPrompt(QByteArray(4 * 1024 * 1024, 'x') + "# ", learned("# ")));
}

// Which ends are sure enough to stop reading at once: only the router's
// own last line of before, whole. Anything output could still imitate
// waits for the grace.
struct SureCase {
    const char* name;
    QByteArray received;
    PromptRule rule;
    // None (not at a prompt), Maybe (looks like one, but output could still imitate it) or Sure
    // (stop reading at once).
    lumaret::PromptEnd end;
};

void PrintTo(const SureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sets the whole last line seen when the previous reply ended; the NothingLearned case shows that
// without it promptEnd never gets past Maybe.
PromptRule exact(PromptRule r, const QString& last)
{
    r.exactLast = last;
    return r;
}

class PromptSureness : public ::testing::TestWithParam<SureCase> {};

TEST_P(PromptSureness, OnlyTheLearnedLineWholeIsSure)
{
    // promptEnd grades the same snapshots endsAtPrompt only answers yes or no to.
    EXPECT_EQ(promptEnd(GetParam().received, GetParam().rule), GetParam().end);
}

// Sure needs the current last line to equal exactLast exactly: "#" against "# " or a colour
// sequence cut at ESC "[" stays Maybe. "login: " against "Login: " is Maybe even though the marker
// matches without regard to case. Before the echo ("\r# ") or on an output line ("# tone") the
// result is None.
INSTANTIATE_TEST_SUITE_P(
    Replies, PromptSureness,
    ::testing::Values(
        SureCase{"LearnedPromptWhole", "xdslctl info --stats\r\nout\r\n# ", exact(learned("# "), "# "),
                 lumaret::PromptEnd::Sure},
        SureCase{"BlankStillToCome", "xdslctl info --stats\r\nout\r\n#", exact(learned("# "), "# "),
                 lumaret::PromptEnd::Maybe},
        SureCase{"ColourNotYetReset", "xdslctl info --stats\r\nout\r\n" + kEsc + "[1;32m# " + kEsc + "[",
                 exact(learned("# "), "# "), lumaret::PromptEnd::Maybe},
        SureCase{"NothingLearned", "xdslctl info --stats\r\nout\r\n# ", learned("# "),
                 lumaret::PromptEnd::Maybe},
        SureCase{"SureOnlyAfterTheEcho", "\r# ", exact(learned("# "), "# "), lumaret::PromptEnd::None},
        SureCase{"OutputLineStartingLikeIt", "xdslctl info --stats\r\n# tone", exact(learned("# "), "# "),
                 lumaret::PromptEnd::None},
        SureCase{"LoginPromptOfLastTime", "Login: ", exact(markers({QStringLiteral("Login:")}), "Login: "),
                 lumaret::PromptEnd::Sure},
        SureCase{"LoginPromptLooksDifferent", "Welcome\r\nlogin: ",
                 exact(markers({QStringLiteral("Login:")}), "Login: "), lumaret::PromptEnd::Maybe},
        SureCase{"ShellPromptOfLastTime", "BusyBox\r\n\r\nATP>", exact(anyShell(), "ATP>"),
                 lumaret::PromptEnd::Sure},
        SureCase{"BannerLikeAShellPrompt", "BusyBox\r\n#####", exact(anyShell(), "# "),
                 lumaret::PromptEnd::Maybe}),
    [](const ::testing::TestParamInfo<SureCase>& i) { return std::string(i.param.name); });

// The tail of a reply taken to have ended shows before the next command's
// echo; a prompt redrawn there does not count.
struct StrayCase {
    const char* name;
    QByteArray received;
    // True when output from before this command shows up ahead of its echo.
    bool stray;
};

void PrintTo(const StrayCase& c, std::ostream* os)
{
    *os << c.name;
}

class StrayTail : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayTail, IsOutputBeforeTheEcho)
{
    // The echo and prompt are passed separately here, not as a rule.
    EXPECT_EQ(strayBeforeEcho(GetParam().received, kStats, QStringLiteral("# ")), GetParam().stray);
}

// A prompt redrawn on the echo's line, or blank lines and prompts before it, are not stray. An
// output line (" 2047\t\t12") ahead of the echo is. With no echo there is nothing to compare
// against, so the answer is false.
INSTANTIATE_TEST_SUITE_P(
    Replies, StrayTail,
    ::testing::Values(
        StrayCase{"EchoFirst", "xdslctl info --stats\r\nout\r\n# ", false},
        StrayCase{"PromptRedrawnOnTheEchoLine", "\r# " + kEsc + "[Jxdslctl info --stats\r\n# ", false},
        StrayCase{"PromptAndBlankLinesBefore", "\r\n# \r\n\r\nxdslctl info --stats\r\n# ", false},
        StrayCase{"TailOfTheLastDump", "\r\n 2047\t\t12\r\n# xdslctl info --stats\r\n# ", true},
        // A router that does not echo: nothing to tell by.
        StrayCase{"NoEchoAtAll", "out\r\n# ", false}),
    [](const ::testing::TestParamInfo<StrayCase>& i) { return std::string(i.param.name); });

struct ShownCase {
    const char* name;
    QByteArray received;
    // The text a terminal would leave on the last line once control sequences and carriage returns
    // have done their work.
    QString shown;
};

class LastLine : public ::testing::TestWithParam<ShownCase> {};

TEST_P(LastLine, IsWhatATerminalLeaves)
{
    // lastLineShown returns an empty string when there is no last line to show.
    EXPECT_EQ(lastLineShown(GetParam().received), GetParam().shown);
}

// Colour, erase-to-end, a window title ended by BEL and a charset switch leave no text. A bare
// "\r" redraw leaves only what was drawn last. Input with no line end is one whole line. A
// trailing line end, or a last line of 300 characters, gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Prompts, LastLine,
    ::testing::Values(ShownCase{"Plain", "banner\r\n\r\n# ", QStringLiteral("# ")},
                      ShownCase{"Coloured", "x\r\n" + kEsc + "[1;32m# " + kEsc + "[0m", QStringLiteral("# ")},
                      ShownCase{"Redrawn", "x\r\n# \r# " + kEsc + "[J", QStringLiteral("# ")},
                      ShownCase{"WindowTitle", "x\r\n" + kEsc + "]0;router\a{admin}=>",
                                QStringLiteral("{admin}=>")},
                      ShownCase{"Charset", "x\r\n" + kEsc + "(BATP>", QStringLiteral("ATP>")},
                      ShownCase{"NoLineEndAtAll", "CLI>", QStringLiteral("CLI>")},
                      ShownCase{"EndsWithLineEnd", "banner\r\n", QString()},
                      ShownCase{"TooLong", "x\n" + QByteArray(300, 'y'), QString()}),
    [](const ::testing::TestParamInfo<ShownCase>& i) { return std::string(i.param.name); });

} // namespace
