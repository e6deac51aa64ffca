// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text the router's diagnostic tools print for the line model, in the
// layouts of Broadcom's xdslctl and of the Thomson/Technicolor CLI. Lines end
// in LF here; the session turns them into CR LF where the style wants it.

#include "LineModel.h"

#include <QString>

namespace lumaret::sim {

QString broadcomStats(const LineModel& m, const QString& prefix);
// A stats reply too short to be trusted by a client (the short-stats fault).
QString broadcomShortStats(const QString& prefix);
QString broadcomNotUp(const LineModel& m, const QString& prefix);
QString broadcomBits(const LineModel& m, const QString& prefix);
QString broadcomSnr(const LineModel& m, const QString& prefix);
QString broadcomQln(const LineModel& m, const QString& prefix);
QString broadcomHlog(const LineModel& m, const QString& prefix);
QString broadcomPbParams(const LineModel& m, const QString& prefix);
QString broadcomVendor(const LineModel& m, const QString& prefix);
QString broadcomUsage(const QString& prefix);
QString procUptime(const LineModel& m);

QString thomsonStats(const LineModel& m);
QString thomsonShortStats();
// The listing while the line is not up; `state` as the modem names it.
QString thomsonNotUp(const QString& state);
QString thomsonBits(const LineModel& m);

// Broadcom's duration text: "2 days 41 min 49 sec", parts that are zero left
// out except the seconds.
QString broadcomDuration(quint64 seconds);

} // namespace lumaret::sim
