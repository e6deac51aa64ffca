// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshots/SnapshotFiles.h"

#include "core/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace lumaret {

// Returns the text unchanged when it already ends with '/' or the native separator, so a typed
// "C:/snaps/" or "/snaps/" is never given a second one; an empty box stays empty and does not
// become a bare separator.
QString snapshotDirectory(const QString& typed)
{
    if (typed.isEmpty()) {
        return {};
    }
    if (typed.endsWith(QLatin1Char('/')) || typed.endsWith(QDir::separator())) {
        return typed;
    }
    return typed + QDir::separator();
}

bool testWrite(const QString& dir)
{
    if (dir.isEmpty()) {
        return false;
    }
    // The XXXXXX is replaced by random characters, so the probe never lands on an existing file.
    QTemporaryFile probe(dir + QStringLiteral("test.XXXXXX"));
    // The file is kept after close so that the explicit remove below is what is tested: a
    // directory that allows creating but not deleting fails.
    probe.setAutoRemove(false);
    if (!probe.open()) {
        return false;
    }
    const QString name = probe.fileName();
    probe.close();
    return QFile::remove(name);
}

QString freeFileName(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return path;
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // The number goes before the last dot: for "dir/CRC-x.png" already taken, stem is "dir/CRC-x"
    // and the first candidate is "dir/CRC-x-2.png"; with no suffix it is "dir/name-2".
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString dot = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // No upper bound: the loop ends only when a candidate is free.
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('-') + QString::number(n) + dot;
        if (!QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
}

bool writeTextLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    // Each line is UTF-8 with '\n' added; the Text mode turns '\n' into the platform's line break
    // on write.
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    if (file.write(bytes) != bytes.size()) {
        // A short write drops the temporary copy, leaving any earlier file at path as it was.
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace lumaret
