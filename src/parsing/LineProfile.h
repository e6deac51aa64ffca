// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The VDSL2 profile a Broadcom statistics reply names ("VDSL2 Profile:
// Profile 17a") and the tone spacing it implies: 30a lines space their tones
// twice as far apart as every other profile and every ADSL mode.

#include "parsing/TextScan.h"

#include <QString>

namespace lumaret {

inline constexpr float kToneSpacingKHz = 4.3125f;
inline constexpr float kToneSpacing30aKHz = 8.625f;

// The profile's name ("17a", "30a", "BrcmPriv1"), empty when the reply names
// none.
QString vdsl2Profile(const Lines& stats);

// kHz between neighbouring tones for a profile name; anything but 30a,
// unnamed included, keeps the usual spacing.
float toneSpacingKHz(const QString& profile);

} // namespace lumaret
