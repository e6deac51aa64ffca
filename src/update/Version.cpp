// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/Version.h"

#include <QLocale>
#include <QStringList>

namespace lumaret {

QString plainVersionTextFrom(const QString& fileVersion)
{
    const QStringList parts = fileVersion.split(QLatin1Char('.'));
    auto part = [&parts](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    const double number = part(0) + part(1) / 10.0 + part(2) / 100.0;
    // Fifteen significant digits undo the binary rounding of the tenths and
    // hundredths (2.9099999999999997 is 2.91).
    return QString::number(number, 'g', 15);
}

QString versionTextFrom(const QString& fileVersion)
{
    return plainVersionTextFrom(fileVersion).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace lumaret
