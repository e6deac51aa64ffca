// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a router's reply ends when it is read up to the prompt instead of to a
// second of silence. Pure functions of the bytes received so far (after the
// telnet layer, before line ends are normalised), so each router quirk is a
// row in a table test.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumaret {

// What may end a reply before its silence. Everything is judged on the last
// line of what has arrived, the text after the last line end: a prompt is
// what the router prints last and then waits, so a prompt-like line inside
// the output is never last for long.
struct PromptRule {
    // A reply to a typed command must hold the command's echo in one of its
    // first lines before its prompt counts: routers redraw the prompt when a
    // line arrives, before they echo it, and that redraw is no reply's end.
    QString echo;
    // The prompt learned at login: the last line equals it, on a line of its
    // own (trailing blanks aside).
    QString prompt;
    // Any last line that looks like a shell prompt ("# ", " > ", "ATP>",
    // "{admin}=>", "$ "), on a line of its own: after the password and the
    // extra login steps, where the prompt is not known yet or changes.
    bool anyShellPrompt = false;
    // Texts the last line contains, letter case aside: the login prompts,
    // which routers print on the line of a banner or of a failure message.
    QStringList markers;
    // The last line exactly as this router showed it at this point before
    // (the prompt of a command, the login prompt of a login step), blanks
    // and all. Seeing it again, whole, ends the reply at once; any other
    // match may still be output and waits for the grace.
    QString exactLast;

    bool canEnd() const;
};

enum class PromptEnd {
    None,  // not at a prompt: more is on its way
    Maybe, // a prompt the rule accepts, which output could still imitate
    Sure,  // the router's own last line of before, whole: nothing follows
};

PromptEnd promptEnd(const QByteArray& received, const PromptRule& rule);

// True when what has arrived ends at a prompt the rule accepts.
inline bool endsAtPrompt(const QByteArray& received, const PromptRule& rule)
{
    return promptEnd(received, rule) != PromptEnd::None;
}

// A reply to `echo` that holds, before the echo's line, a line that is
// neither blank nor the prompt: the tail of the previous reply, which was
// taken to have ended. False when the echo is not there at all.
bool strayBeforeEcho(const QByteArray& received, const QString& echo, const QString& prompt);

// The last line as a terminal leaves it: the text after its last bare CR (a
// router that redraws its prompt sends CR and the prompt again), without
// escape sequences and control characters. Empty when the text ends with a
// line end or the last line is too long to be a prompt.
QString lastLineShown(const QByteArray& received);

// The same for one line without its line end.
QString shownLine(const QByteArray& line);

} // namespace lumaret
