// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/ErrorTable.h"

#include <array>
#include <cmath>

namespace lumaret {

namespace {

QLocale ungrouped(const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

struct CounterCell {
    int line; // 0-based line of the table
    std::uint32_t ErrorRecord::*counter;
};

// Downstream first, as everywhere else in the window.
constexpr std::array<CounterCell, 8> kCells = {{
    {2, &ErrorRecord::crcDown},
    {3, &ErrorRecord::crcUp},
    {5, &ErrorRecord::fecDown},
    {6, &ErrorRecord::fecUp},
    {8, &ErrorRecord::hecDown},
    {9, &ErrorRecord::hecUp},
    {11, &ErrorRecord::esDown},
    {12, &ErrorRecord::esUp},
}};

QStringList tableFrame()
{
    return {QStringLiteral("\t\tPer second\tPer minute\tPer hour  \tPer day"),
            QString(),
            QStringLiteral("CRC\tDown"),
            QStringLiteral("\tUp"),
            QString(),
            QStringLiteral("FEC\tDown"),
            QStringLiteral("\tUp"),
            QString(),
            QStringLiteral("HEC\tDown"),
            QStringLiteral("\tUp"),
            QString(),
            QStringLiteral("ES\tDown"),
            QStringLiteral("\tUp")};
}

// A whole number of seconds worth a rate: at least one, and finite (times
// are checked when read, but a period is never trusted to divide by).
bool usablePeriod(double seconds)
{
    return std::isfinite(seconds) && seconds > 0;
}

} // namespace

QString formatRate(double v, const QLocale& locale)
{
    if (!std::isfinite(v) || v < 0) {
        v = 0;
    }
    const int digits = v < 0.006 ? 0 : v < 10 ? 2 : v < 100 ? 1 : 0;
    return ungrouped(locale).toString(v, 'f', digits);
}

AveragesView displayErrors(const ErrorHistory& h, int days, const QLocale& locale)
{
    AveragesView view;
    const int errorDays = h.errorDays();
    if (errorDays == 0) {
        view.table = QStringList();
        view.esLabel = QStringLiteral("ES/hour: 0");
        return view;
    }
    view.empty = false;
    const int k = days > errorDays ? 0 : errorDays - days;
    const ErrorRecord& from = h.record(k);
    const ErrorRecord& to = h.record(k + 1);
    view.startingLabel = QStringLiteral("24 hours starting ") + formatDateTime(from.time);

    const double s = wholeSecondsBetween(from.time, to.time);
    if (!usablePeriod(s)) {
        return view;
    }
    // Single-precision divisors keep each figure's last digit as the table
    // has always shown it.
    const std::array<float, 4> divisors = {static_cast<float>(s), static_cast<float>(s) / 60.0F,
                                           static_cast<float>(s) / 3600.0F, static_cast<float>(s) / 86400.0F};
    QStringList lines = tableFrame();
    for (const float divisor : divisors) {
        for (const CounterCell& cell : kCells) {
            const double rise = counterIncrease(from.*cell.counter, to.*cell.counter);
            lines[cell.line] += QLatin1Char('\t') + formatRate(rise / divisor, locale) + QLatin1Char('\t');
        }
    }
    view.table = lines;

    const ErrorRecord& checkpoint = h.record(errorDays - 1);
    const ErrorRecord& latest = h.record(errorDays);
    const double current = wholeSecondsBetween(checkpoint.time, latest.time);
    if (usablePeriod(current)) {
        const double rise = counterIncrease(checkpoint.esDown, latest.esDown);
        view.esLabel = QStringLiteral("ES/hour: ") + formatRate(rise / (current / 3600.0), locale);
    }
    return view;
}

QStringList errorsText(const ErrorHistory& h, const QStringList& shownTable, const QLocale& locale)
{
    QStringList out = {QString::fromLatin1(kAveragesTitle), QString()};
    bool figures = false;
    for (int d = 1; d <= h.errorDays(); ++d) {
        const AveragesView view = displayErrors(h, d, locale);
        // Only the current period can last no whole second (every finished
        // one lasts a day), and there the page keeps what it showed.
        const QStringList table = view.table ? *view.table : shownTable;
        out << view.startingLabel << QString();
        if (!table.isEmpty()) {
            out << table << QString();
            figures = true;
        }
    }
    return figures ? out : QStringList();
}

} // namespace lumaret
