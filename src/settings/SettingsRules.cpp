// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsRules.h"

#include <QDir>

namespace lumaret {

namespace {
// "Not configured", the last entry of the prefix list.
constexpr int kLastPrefixIndex = 8;
} // namespace

int fittedPrefixIndex(int stored)
{
    return stored >= 0 && stored <= kLastPrefixIndex ? stored : kLastPrefixIndex;
}

AppSettings fittedSettings(AppSettings s)
{
    s.commandIndex = fittedPrefixIndex(s.commandIndex);
    s.sCommandIndex = fittedPrefixIndex(s.sCommandIndex);
    s.special.maxResponse = kMaxResponseRange.fit(s.special.maxResponse);
    s.special.delayTime = kDelayTimeRange.fit(s.special.delayTime);

    auto& g = s.graphs;
    // The interval keeps the stored milliseconds, fitted to the range.
    g.sampleInterval =
        SettingRange{kSampleSecondsRange.min * 1000, kSampleSecondsRange.max * 1000}.fit(g.sampleInterval);
    g.hoursPerPage = kHoursPerPageRange.fit(g.hoursPerPage);
    g.thickness = kThicknessRange.fit(g.thickness);
    g.marginClip = kMarginClipRange.fit(g.marginClip);
    g.crcClip = kCrcClipRange.fit(g.crcClip);
    g.fecClip = kFecClipRange.fit(g.fecClip);
    g.pmClip = kPmClipRange.fit(g.pmClip);
    s.misc.averageDays = kAverageDaysRange.fit(s.misc.averageDays);

    // A snapshot needs its item monitored.
    auto& items = g.items;
    const auto& sn = s.snapshots;
    items.margin = items.margin || sn.margin;
    items.speed = items.speed || sn.speed;
    items.crc = items.crc || sn.crc;
    items.fec = items.fec || sn.fec;
    items.bitloading = items.bitloading || sn.bitloading;
    items.bitswaps = items.bitswaps || sn.swapsPerTone;
    items.swapsPerMin = items.swapsPerMin || sn.swapsPerMin;
    if (sn.snrPerTone) {
        // The SNR snapshot is of its own page, not of the bitloading chart.
        items.snrPerTone = true;
        items.snrWithBitloading = false;
    }
    if (s.login.thomson) {
        g.maxAttainableUp = false;
        g.maxAttainableDown = false;
    }
    return s;
}

QString lineName(const AppSettings& s, const QString& programDir)
{
    const QString named = s.misc.lineName.trimmed();
    return named.isEmpty() ? QDir(programDir).dirName() : named;
}

} // namespace lumaret
