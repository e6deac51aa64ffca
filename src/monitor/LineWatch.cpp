// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/LineWatch.h"

#include "sampling/Exchange.h"

#include <QRegularExpression>

namespace lumaret {

namespace {

// Uptimes are often shown to the minute, and the router's clock is not ours:
// a line whose uptime fell short of the time that passed by more than this
// trained again in between.
constexpr double kUptimeSlackSeconds = 120.0;

bool routerUnreachable(int result)
{
    // A refused connection is no way in either: a restarting router refuses
    // telnet until its service is up again.
    return result == rcNoResponse || result == rcConnectionRefused || result == rcLoginException;
}

} // namespace

std::optional<qint64> uptimeSeconds(const QString& caption)
{
    static const QRegularExpression units(QStringLiteral(R"((\d+)\s*(day|hour|min|sec))"));
    static const QRegularExpression clock(QStringLiteral(R"((\d+):(\d\d):(\d\d))"));
    static const std::pair<const char*, qint64> kUnits[] = {
        {"day", 86400}, {"hour", 3600}, {"min", 60}, {"sec", 1}};
    qint64 total = 0;
    bool found = false;
    for (auto it = units.globalMatch(caption); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const auto& [unit, seconds] : kUnits) {
            if (m.captured(2) == QLatin1String(unit)) {
                total += m.captured(1).toLongLong() * seconds;
            }
        }
        found = true;
    }
    if (const QRegularExpressionMatch m = clock.match(caption); m.hasMatch()) {
        total += m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
        found = true;
    }
    return found ? std::optional<qint64>(total) : std::nullopt;
}

void LineWatch::statsRead(std::optional<qint64> uptime, bool countersReset, DateTime time)
{
    if (uptime && lastUptime_) {
        const double passed = (time - lastUptimeTime_) * kSecondsPerDay;
        if (static_cast<double>(*uptime) + kUptimeSlackSeconds < static_cast<double>(*lastUptime_) + passed) {
            resyncSeen_ = true;
        }
    } else if (!uptime && countersReset) {
        // Without an uptime, counters that started again are the sign left.
        resyncSeen_ = true;
    }
    if (uptime) {
        lastUptime_ = uptime;
        lastUptimeTime_ = time;
    }
}

std::vector<LineNews> LineWatch::sampleEnded(int result)
{
    std::vector<LineNews> news;
    const bool resynced = resyncSeen_;
    resyncSeen_ = false;
    if (result == rcBusy) {
        return news;
    }
    if (routerUnreachable(result)) {
        // Lost only what was had: a first sample that fails says so in its
        // own red label.
        if (router_ == Router::Answers) {
            router_ = Router::Lost;
            news.push_back({LineChange::RouterLost,
                            QStringLiteral("The router stopped answering; samples fail until it is back")});
        }
        return news;
    }
    if (router_ == Router::Lost) {
        news.push_back({LineChange::RouterBack, QStringLiteral("The router answers again")});
    }
    router_ = Router::Answers;
    if (result == rcNoShowtime) {
        if (!lineDown_) {
            lineDown_ = true;
            news.push_back({LineChange::LineDown, QStringLiteral("The DSL line is down (no DSL connection)")});
        }
        return news;
    }
    if (result != rcOk) {
        // The router answered without usable statistics: nothing is known
        // of the line.
        return news;
    }
    if (lineDown_) {
        lineDown_ = false;
        news.push_back({LineChange::Resynced, QStringLiteral("The DSL line is back up")});
    } else if (resynced) {
        news.push_back({LineChange::Resynced, QStringLiteral("The DSL line resynced since the last sample")});
    }
    return news;
}

} // namespace lumaret
