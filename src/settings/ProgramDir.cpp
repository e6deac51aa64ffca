// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace lumaret {

namespace {

bool writable(const QString& dir)
{
    QTemporaryFile probe(dir + QStringLiteral("/.lumaret-write-probe-XXXXXX"));
    return probe.open();
}

QString withSeparator(QString dir)
{
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// <prefix>/share/lumaret for a program in <prefix>/bin.
QString installedDataDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumaret"));
}

// An installed copy sits in a bin folder beside its shared data. It keeps
// out of that folder even where it could write there (run as root, or a
// per-user prefix), as installed programs do.
bool installed()
{
    return QFileInfo(QCoreApplication::applicationDirPath()).fileName() == QStringLiteral("bin") &&
           QFileInfo(installedDataDir()).isDir();
}

} // namespace

QString programDir(const QString& configured)
{
    if (!configured.isEmpty()) {
        QDir().mkpath(configured);
        return withSeparator(configured);
    }
    const QString own = QCoreApplication::applicationDirPath();
    if (!installed() && writable(own)) {
        return withSeparator(own);
    }
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return withSeparator(user);
}

QString dataFilePath(const QString& programDir, const QString& name)
{
    QStringList dirs = {programDir, QCoreApplication::applicationDirPath(), installedDataDir()};
    dirs += QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    for (const QString& dir : dirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

} // namespace lumaret
