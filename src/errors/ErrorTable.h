// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The averages page as text: the 13-line table of one period, its caption,
// the status strip's errored seconds per hour, and the errors.txt export.

#include "errors/ErrorHistory.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumaret {

// Below 0 counts as 0, and so does no number at all. Decimals: none below
// 0.006, two below 10, one below 100, none from there on.
QString formatRate(double v, const QLocale& locale = QLocale::system());

// What DisplayErrors puts on the page for a DaysEdit value of `days`.
struct AveragesView {
    // No checkpoint yet: caption hidden, table emptied, "ES/hour: 0".
    bool empty = true;
    QString startingLabel; // "24 hours starting dd mmm yyyy hh:mm:ss"
    // Empty where the page keeps what it shows: a period of no whole second
    // has no rate (right after the oldest checkpoint was dropped, the latest
    // record is a copy of the newest checkpoint).
    std::optional<QStringList> table;
    std::optional<QString> esLabel;
};

// days is DaysEdit's value once its maximum is errorDays(); 1 is the current,
// unfinished period.
AveragesView displayErrors(const ErrorHistory& h, int days, const QLocale& locale = QLocale::system());

inline constexpr char kAveragesTitle[] = "Average error rates over a 24 hour period";

// errors.txt: the title, then every period the page can show, newest first:
// its caption, a blank line, its table and a blank line after it. shownTable
// is what the page shows now (no lines for an empty page); the current period
// of no whole second shows it, or nothing but its caption. Empty when no
// period has a figure to show: there is nothing to export.
QStringList errorsText(const ErrorHistory& h, const QStringList& shownTable,
                       const QLocale& locale = QLocale::system());

} // namespace lumaret
