// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/TextScan.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lumaret {

// Scans once, ending a line at each "\r" or "\n", so "a\r\nb\n" gives "a" and "b" while "a\n\nb"
// keeps the empty middle line and gives "a", "", "b".
Lines splitLines(QStringView text)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines.push_back(text.mid(start, i - start));
            // Swallowing the "\n" after "\r" makes "\r\n" one break; without it each Windows line
            // end would add an empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Only unterminated trailing text is added, which is why a final line break adds no empty
    // line.
    if (start < n) {
        lines.push_back(text.mid(start));
    }
    return lines;
}

QString viewText(const QString& reply)
{
    return reply.isEmpty() ? QStringLiteral("blank") : reply;
}

qsizetype findDigit(QStringView s, qsizetype from)
{
    // A negative start is read as 0, so callers may pass any index.
    for (qsizetype i = from < 0 ? 0 : from; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            return i;
        }
    }
    return -1;
}

std::optional<double> toRouterNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.back() == u'.' || digits.count(u'.') > 1) {
        return std::nullopt;
    }
    // from_chars ignores the process locale, which Qt sets from the system.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(digits.size()));
    for (QChar c : digits) {
        if (!isDigit(c) && c != u'.' && c != u'-') {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    // A minus is taken only as the first character and before a digit: "-", "-.5" and "1-2" are no
    // number, "-3.5" is.
    if (ascii == "-" || ascii.rfind("-.", 0) == 0 || ascii.find('-', 1) != std::string::npos) {
        return std::nullopt;
    }
    double v = 0.0;
    const char* last = ascii.data() + ascii.size();
    const auto [end, ec] = std::from_chars(ascii.data(), last, v);
    // The whole text must convert, so a partial read or an out-of-range value gives no number.
    if (ec != std::errc() || end != last || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

// Reads only the leading digits, stopping at the first other character: "12ab" gives 12 and an
// empty text gives 0.
int digitsToInt(QStringView digits)
{
    long long v = 0;
    for (QChar c : digits) {
        if (!isDigit(c)) {
            break;
        }
        v = v * 10 + (c.unicode() - u'0');
        // The check runs after each digit, so v stays far inside long long before it is clamped.
        if (v > std::numeric_limits<int>::max()) {
            return std::numeric_limits<int>::max();
        }
    }
    return static_cast<int>(v);
}

} // namespace lumaret
