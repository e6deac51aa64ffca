// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshots/SnapshotFiles.h"

#include "core/SaveFile.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

namespace lumaret {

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
    QTemporaryFile probe(dir + QStringLiteral("test.XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        return false;
    }
    const QString name = probe.fileName();
    probe.close();
    return QFile::remove(name);
}

bool writeTextLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace lumaret
