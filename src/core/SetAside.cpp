// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SetAside.h"

#include <QDateTime>
#include <QDir>

namespace lumaret {

QString setAsideName(const QFileInfo& file, DateTime now)
{
    const QString stamp = toQDateTime(now).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = file.completeBaseName() + QStringLiteral("-set-aside-") + stamp;
    const QString suffix = QLatin1Char('.') + file.suffix();
    QString name = base + suffix;
    // Tries the plain name first, then "-2", "-3" and so on, giving up after "-999"; for
    // "record.csv" that is "record-set-aside-<stamp>.csv", then "record-set-aside-<stamp>-2.csv".
    for (int n = 2; QFileInfo::exists(file.dir().filePath(name)) && n < 1000; ++n) {
        name = base + QLatin1Char('-') + QString::number(n) + suffix;
    }
    return name;
}

} // namespace lumaret
