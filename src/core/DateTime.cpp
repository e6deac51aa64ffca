// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DateTime.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace lumaret {

namespace {
// A function, not a namespace-scope constant: date-times computed while other
// files' globals are set up must not meet an epoch not yet constructed.
QDate epoch()
{
    return QDate(1899, 12, 30);
}
} // namespace

DateTime toDateTime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const double days = static_cast<double>(epoch().daysTo(d));
    return days + t.msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
}

QDateTime toQDateTime(DateTime t)
{
    const double whole = std::floor(t);
    const QDate d = epoch().addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround((t - whole) * kSecondsPerDay * 1000.0);
    if (ms >= 86400000) {
        ms = 86399999;
    }
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString formatDate(DateTime t)
{
    const QDate d = toQDateTime(t).date();
    return QStringLiteral("%1 %2 %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLocale::system().monthName(d.month(), QLocale::ShortFormat))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString formatDateTime(DateTime t)
{
    // Round to whole seconds first so a time of 10:59:59.9996 does not show
    // the previous second while its date already rolled over.
    const DateTime rounded = std::round(t * kSecondsPerDay) / kSecondsPerDay;
    const QDateTime dt = toQDateTime(rounded);
    return formatDate(rounded) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

SystemClock::SystemClock()
{
    elapsed_.start();
}

double SystemClock::monotonicSeconds() const
{
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
}

DateTime SystemClock::now() const
{
    return toDateTime(QDateTime::currentDateTime());
}

} // namespace lumaret
