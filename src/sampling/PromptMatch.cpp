// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/PromptMatch.h"

#include <algorithm>

namespace lumaret {

namespace {

// Longer than any prompt or login-prompt line seen on a router. A longer
// last line is output, and the bound keeps each look at a multi-megabyte
// reply to a few hundred bytes.
constexpr qsizetype kMaxPromptLine = 256;
// Shell prompts are short; a long line ending in '>' is output.
constexpr qsizetype kMaxShellPrompt = 64;
// The echo is one of the first lines (some firmware echoes twice, some after
// a blank line); it is looked for no further than this.
constexpr int kEchoLines = 3;
constexpr qsizetype kEchoBytes = 4096;

const char kEsc = '\x1b';

QString rightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) {
        --n;
    }
    return s.left(n);
}

bool isLineEndAt(const char* p, qsizetype i)
{
    return p[i] == '\n' || (p[i] == '\0' && i > 0 && p[i - 1] == '\r');
}

// Index just after the last line end, 0 when there is none (ownLine false),
// or -1 when the last line is longer than any prompt.
qsizetype lastLineStart(const QByteArray& b, bool* ownLine)
{
    const qsizetype n = b.size();
    const qsizetype stop = std::max<qsizetype>(0, n - kMaxPromptLine - 1);
    for (qsizetype i = n - 1; i >= stop; --i) {
        if (isLineEndAt(b.constData(), i)) {
            *ownLine = true;
            return i + 1;
        }
    }
    *ownLine = false;
    return stop == 0 ? 0 : -1;
}

// `whole` is false when the text ends inside an escape sequence, whose
// rest is still on its way.
QString shownLine(const char* p, qsizetype len, bool* whole = nullptr)
{
    // What follows the last bare CR overwrites the line from its start.
    qsizetype from = 0;
    for (qsizetype i = len - 1; i >= 0; --i) {
        if (p[i] == '\r') {
            from = i + 1;
            break;
        }
    }
    bool complete = true;
    QString out;
    out.reserve(len - from);
    for (qsizetype i = from; i < len; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c == static_cast<unsigned char>(kEsc)) {
            if (i + 1 >= len) {
                complete = false;
                break;
            }
            const char kind = p[i + 1];
            if (kind == '[') {
                // CSI: parameters and intermediates, then one final byte.
                i += 2;
                while (i < len && !(p[i] >= 0x40 && p[i] <= 0x7e)) {
                    ++i;
                }
                complete = i < len;
            } else if (kind == ']') {
                // OSC (window title): up to BEL or ESC backslash.
                i += 2;
                while (i < len && p[i] != '\a' && !(p[i] == kEsc && i + 1 < len && p[i + 1] == '\\')) {
                    ++i;
                }
                complete = i < len;
                if (i < len && p[i] == kEsc) {
                    ++i;
                }
            } else {
                // Two- or three-byte escapes (ESC 7, ESC ( B).
                ++i;
                while (i < len && p[i] >= 0x20 && p[i] <= 0x2f) {
                    ++i;
                }
                complete = i < len;
            }
            continue;
        }
        if (c < 0x20 && c != '\t') {
            continue;
        }
        if (c == 0x7f) {
            continue;
        }
        out.append(QChar(c));
    }
    if (whole) {
        *whole = complete;
    }
    return out;
}

bool looksLikeShellPrompt(const QString& trimmed)
{
    if (trimmed.isEmpty() || trimmed.size() > kMaxShellPrompt) {
        return false;
    }
    const QChar last = trimmed.back();
    return last == QLatin1Char('#') || last == QLatin1Char('>') || last == QLatin1Char('$') ||
           last == QLatin1Char('%');
}

bool echoedBefore(const QByteArray& b, qsizetype limit, const QString& echo)
{
    const QString wanted = rightTrimmed(echo);
    if (wanted.isEmpty()) {
        return true;
    }
    const char* p = b.constData();
    limit = std::min(limit, kEchoBytes);
    qsizetype lineStart = 0;
    int lines = 0;
    for (qsizetype i = 0; i < limit && lines < kEchoLines; ++i) {
        if (!isLineEndAt(p, i)) {
            continue;
        }
        // The CR of a CR LF or CR NUL belongs to the line end.
        qsizetype end = i;
        if (end > lineStart && p[end - 1] == '\r') {
            --end;
        }
        if (rightTrimmed(shownLine(p + lineStart, end - lineStart)).endsWith(wanted)) {
            return true;
        }
        ++lines;
        lineStart = i + 1;
    }
    return false;
}

} // namespace

bool PromptRule::canEnd() const
{
    if (!rightTrimmed(prompt).isEmpty() || anyShellPrompt) {
        return true;
    }
    return std::any_of(markers.begin(), markers.end(),
                       [](const QString& m) { return !m.trimmed().isEmpty(); });
}

QString shownLine(const QByteArray& line)
{
    return shownLine(line.constData(), line.size());
}

QString lastLineShown(const QByteArray& received)
{
    bool ownLine = false;
    const qsizetype start = lastLineStart(received, &ownLine);
    if (start < 0) {
        return {};
    }
    return shownLine(received.constData() + start, received.size() - start);
}

PromptEnd promptEnd(const QByteArray& received, const PromptRule& rule)
{
    bool ownLine = false;
    const qsizetype start = lastLineStart(received, &ownLine);
    if (start < 0) {
        return PromptEnd::None;
    }
    bool whole = true;
    const QString last = shownLine(received.constData() + start, received.size() - start, &whole);
    // The echo is asked of every typed command, however sure the prompt
    // looks: the prompt redrawn before the echo is not the reply's end.
    if (whole && !rule.exactLast.isEmpty() && last == rule.exactLast && (ownLine || rule.echo.isEmpty()) &&
        echoedBefore(received, start, rule.echo)) {
        return PromptEnd::Sure;
    }
    for (const QString& marker : rule.markers) {
        const QString m = marker.trimmed();
        if (!m.isEmpty() && last.contains(m, Qt::CaseInsensitive)) {
            return PromptEnd::Maybe;
        }
    }
    const QString trimmed = rightTrimmed(last);
    if (!ownLine || trimmed.isEmpty()) {
        return PromptEnd::None;
    }
    const QString prompt = rightTrimmed(rule.prompt);
    const bool atPrompt =
        (!prompt.isEmpty() && trimmed == prompt) || (rule.anyShellPrompt && looksLikeShellPrompt(trimmed));
    return atPrompt && echoedBefore(received, start, rule.echo) ? PromptEnd::Maybe : PromptEnd::None;
}

bool strayBeforeEcho(const QByteArray& received, const QString& echo, const QString& prompt)
{
    const QString wanted = rightTrimmed(echo);
    const QString promptShown = rightTrimmed(prompt);
    const char* p = received.constData();
    // The tail may be long (half a per-tone dump), so the echo is looked for
    // as far as it takes; it is normally on the first line.
    qsizetype lineStart = 0;
    bool stray = false;
    for (qsizetype i = 0; i < received.size(); ++i) {
        if (!isLineEndAt(p, i)) {
            continue;
        }
        qsizetype end = i;
        if (end > lineStart && p[end - 1] == '\r') {
            --end;
        }
        const QString line = rightTrimmed(shownLine(p + lineStart, end - lineStart));
        if (!wanted.isEmpty() && line.endsWith(wanted)) {
            return stray;
        }
        stray = stray || (!line.isEmpty() && line != promptShown);
        lineStart = i + 1;
    }
    // No echo at all: a router that does not echo, whose replies are read
    // to their silence anyway.
    return false;
}

} // namespace lumaret
