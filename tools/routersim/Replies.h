// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text the router's diagnostic tools print for the line model, in the
// layouts of Broadcom's xdslctl, of the Thomson/Technicolor CLI, of the
// TrendChip `wan adsl` CLI and of OpenWrt's Lantiq tools. Lines end in LF
// here; the session turns them into CR LF where the style wants it.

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

// How the families added later see the line: up, training after a configure,
// or down (the no-showtime fault).
enum class LinkState { Up, Training, Down };

QString trendchipStatus(LinkState link);
QString trendchipOpmode(const LineModel& m);
QString trendchipChandata(const LineModel& m, LinkState link);
QString trendchipPerfdata(const LineModel& m, LinkState link);
QString trendchipLinedataNear(const LineModel& m, LinkState link);
// The upstream figures, then the bit table.
QString trendchipLinedataFar(const LineModel& m, LinkState link);
QString trendchipUsage();
// "ADSL uptime" text: "5 min, 7 secs", "9:07, 17 secs", "3 days, 9:07, 17 secs".
QString trendchipDuration(quint64 seconds);

// ubus JSON, TAB indented as ubus prints it.
QString lantiqMetrics(const LineModel& m, LinkState link);
QString lantiqStatistics(const LineModel& m, LinkState link);
// /etc/init.d/dsl_control status, values at column 42.
QString lantiqDslControl(const LineModel& m, LinkState link);

// Broadcom's duration text: "2 days 41 min 49 sec", parts that are zero left
// out except the seconds.
QString broadcomDuration(quint64 seconds);

} // namespace lumaret::sim
