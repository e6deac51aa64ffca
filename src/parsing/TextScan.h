// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small text helpers shared by the parsers. Router replies are scanned as views
// into the reply text, so a 4096-line per-tone reply costs no copy per line.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lumaret {

using Lines = std::vector<QStringView>;

// The lines are views into `text`, which must outlive them.
// Splits like a text view does: "\r\n", "\n" and "\r" end a line, and a final
// line break does not add an empty line. An empty text has no lines.
Lines splitLines(QStringView text);

// The lines a text view shows for a reply: an empty reply shows "blank".
QString viewText(const QString& reply);

inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isCapital(QChar c) { return c >= u'A' && c <= u'Z'; }

// Index of the first digit at or after `from`, or -1.
qsizetype findDigit(QStringView s, qsizetype from);

// Router numbers always use "." whatever the locale. A text the conversion
// rejects (two points, a point at the end, an overflow) is no number.
std::optional<double> toRouterNumber(QStringView digits);

// Integer of a run of digits, saturating instead of overflowing.
int digitsToInt(QStringView digits);

} // namespace lumaret
