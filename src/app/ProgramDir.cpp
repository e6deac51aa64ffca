/*
 * Picks the directory for the program's files and returns it absolute, cleaned and ending in a
 * slash. A configured path is created if it can be and always used; otherwise the executable's
 * directory is used when a file can be made there, else the per-user configuration location.
 */
#include "app/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace lumaret {

namespace {

bool writable(const QString& dir)
{
    // The probe file exists only while this object lives and is removed with it; a failed open is
    // the sign that the directory cannot be written.
    QTemporaryFile probe(dir + QStringLiteral("/.lumaret-write-probe-XXXXXX"));
    return probe.open();
}

QString withSeparator(QString dir)
{
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

QString programDir(const QString& configured)
{
    if (!configured.isEmpty()) {
        QDir().mkpath(configured);
        return withSeparator(configured);
    }
    const QString own = QCoreApplication::applicationDirPath();
    if (writable(own)) {
        return withSeparator(own);
    }
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(user);
    return withSeparator(user);
}

} // namespace lumaret
