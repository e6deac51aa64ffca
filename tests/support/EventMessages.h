// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The event log as a test reads it: each event's message without its time
// stamp. Plain lines (diagnostics, the download message) carry no tab and are
// left out.

#include "sampling/EventLog.h"

#include <QStringList>

namespace lumaret::test {

inline QStringList eventMessages(const EventLog& log)
{
    QStringList out;
    for (const QString& line : log.lines()) {
        if (line.contains(QLatin1Char('\t'))) {
            out << line.section(QLatin1Char('\t'), 1);
        }
    }
    return out;
}

} // namespace lumaret::test
