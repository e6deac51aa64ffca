// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/LineProfile.h"

namespace lumaret {

// The first trimmed line starting with the key decides; later ones are ignored, and a reply
// without one gives an empty string.
QString vdsl2Profile(const Lines& stats)
{
    static constexpr QStringView kKey = u"VDSL2 Profile:";
    for (QStringView line : stats) {
        line = line.trimmed();
        if (!line.startsWith(kKey)) {
            continue;
        }
        QStringView name = line.mid(kKey.size()).trimmed();
        // Firmware prints "Profile 17a"; a bare "17a" reads the same.
        if (name.startsWith(u"Profile", Qt::CaseInsensitive)) {
            // 7 skips the word itself: "Profile 17a" gives "17a".
            name = name.mid(7).trimmed();
        }
        return name.toString();
    }
    return QString();
}

float toneSpacingKHz(const QString& profile)
{
    // Case is ignored, so "30A" also takes the wider spacing.
    return profile.compare(u"30a", Qt::CaseInsensitive) == 0 ? kToneSpacing30aKHz : kToneSpacingKHz;
}

} // namespace lumaret
