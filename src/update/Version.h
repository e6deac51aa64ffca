// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace lumaret {

// The version as users know it, from a file version "major.minor.release
// [.build]": major + minor / 10 + release / 100, in the shortest form and with
// the system's decimal separator ("2.9.1.0" gives 2.91, "1.0.5.0" 1.05,
// "3.0.0.0" 3).
QString versionTextFrom(const QString& fileVersion);
// The same number always with a full stop, whatever the locale: the form
// the update check compares.
QString plainVersionTextFrom(const QString& fileVersion);

inline QString plainVersionText()
{
    return plainVersionTextFrom(QStringLiteral(LUMARET_VERSION));
}

inline QString versionText()
{
    return versionTextFrom(QStringLiteral(LUMARET_VERSION));
}
inline QString windowCaption()
{
    return QStringLiteral("lumaret v") + versionText();
}

} // namespace lumaret
