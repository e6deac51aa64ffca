// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The limits and the rules that bind one setting to another, shared by the
// configuration pages (whose controls enforce them as the user edits) and a
// run without a window (which applies them to the file as read).

#include "settings/AppSettings.h"

namespace lumaret {

struct SettingRange {
    int min;
    int max;
    int fit(int v) const { return v < min ? min : v > max ? max : v; }
};

inline constexpr SettingRange kSampleSecondsRange{15, 600};
inline constexpr SettingRange kHoursPerPageRange{1, 24};
inline constexpr SettingRange kThicknessRange{1, 3};
inline constexpr SettingRange kMarginClipRange{10, 100};
inline constexpr SettingRange kCrcClipRange{10, 1000};
inline constexpr SettingRange kPmClipRange{10, 200};
inline constexpr SettingRange kFecClipRange{200, 5000};
inline constexpr SettingRange kDelayTimeRange{100, 2000};
inline constexpr SettingRange kMaxResponseRange{1, 10};
inline constexpr SettingRange kAverageDaysRange{1, 10};

// The CLI prefix entry a stored index names ("Not configured" when it names
// none, so Start asks for the details instead of sending a wrong prefix).
int fittedPrefixIndex(int stored);

// The settings as the pages would hold them after reading these: numbers
// within their ranges, every item a ticked snapshot needs ticked, and what a
// Thomson router cannot deliver switched off.
AppSettings fittedSettings(AppSettings s);
// The line's name in metrics and a service's log: "Line name" of [misc],
// else the settings folder's name.
QString lineName(const AppSettings& s, const QString& programDir);

} // namespace lumaret
