// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/RouterFamily.h"

#include "parsing/LantiqParser.h"
#include "parsing/TrendChipParser.h"

namespace lumaret {

QString routerFamilyKey(RouterFamily family)
{
    // Broadcom falls through to the final return, so any value the switch does not name also maps
    // to "broadcom".
    switch (family) {
    case RouterFamily::TrendChip:
        return QStringLiteral("trendchip");
    case RouterFamily::Lantiq:
        return QStringLiteral("lantiq");
    case RouterFamily::Broadcom:
        break;
    }
    return QStringLiteral("broadcom");
}

RouterFamily routerFamilyFromKey(const QString& key)
{
    // Trimming and lowering make " Lantiq " and "LANTIQ" match. Any other key, including an empty
    // one, gives Broadcom.
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("trendchip")) {
        return RouterFamily::TrendChip;
    }
    if (k == QLatin1String("lantiq")) {
        return RouterFamily::Lantiq;
    }
    return RouterFamily::Broadcom;
}

namespace {

// These strings are both the commands sent and the keys readFamilyReplies compares a reply's
// command against, so the two must share them.
const QString kLantiqMetrics = QStringLiteral("ubus call dsl metrics");
const QString kLantiqStatistics = QStringLiteral("ubus call dsl statistics");
const QString kLantiqStatus = QStringLiteral("/etc/init.d/dsl_control status");

} // namespace

QStringList familySampleCommands(RouterFamily family, bool wantTones)
{
    switch (family) {
    case RouterFamily::TrendChip:
        // Firmware differs in which linedata command carries the bit table:
        // both are read, and the table placed by its tone numbers.
        return {QStringLiteral("wan adsl status"),        QStringLiteral("wan adsl opmode"),
                QStringLiteral("wan adsl chandata"),      QStringLiteral("wan adsl perfdata"),
                QStringLiteral("wan adsl linedata near"), QStringLiteral("wan adsl linedata far")};
    case RouterFamily::Lantiq:
        // Metrics always comes first. Statistics is added only when tones are wanted.
        return wantTones ? QStringList{kLantiqMetrics, kLantiqStatistics} : QStringList{kLantiqMetrics};
    case RouterFamily::Broadcom:
        break;
    }
    // Broadcom gets no commands here, because its replies are not read into a LineReading.
    return {};
}

QString familyFallbackCommand(RouterFamily family)
{
    // Only Lantiq has a fallback; an empty string means there is none.
    return family == RouterFamily::Lantiq ? kLantiqStatus : QString();
}

LineReading readFamilyReplies(RouterFamily family, const std::vector<FamilyReply>& replies)
{
    LineReading reading;
    // Every reply is read into the same reading, one after another, in the order given.
    for (const FamilyReply& r : replies) {
        if (family == RouterFamily::TrendChip) {
            readTrendChip(r.text, reading);
        } else if (family == RouterFamily::Lantiq) {
            if (r.command == kLantiqMetrics) {
                readLantiqMetrics(r.text, reading);
            } else if (r.command == kLantiqStatistics) {
                readLantiqStatistics(r.text, reading);
            } else {
                readLantiqStatus(r.text, reading);
            }
        }
    }
    return reading;
}

} // namespace lumaret
