// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The snapshot directory and the files written into it. Every file is
// replaced atomically: a crash or a full disk mid-write leaves the previous
// file, never half of a new one.

#include <QString>
#include <QStringList>

namespace lumaret {

// The directory as typed, with a trailing separator; empty when none is set.
// An empty box means no directory was chosen: snapshots then go nowhere
// rather than into whatever the working directory happens to be.
QString snapshotDirectory(const QString& typed);

// Whether a file can be created, closed and deleted in dir (which ends with
// a separator). The probe file has a name of its own, so that a user's file
// called "test" is never replaced or deleted by it.
bool testWrite(const QString& dir);

// path itself when no file or folder has that name; otherwise the first of
// "name-2.ext", "name-3.ext", ... that is free. A snapshot never replaces
// one taken before it.
QString freeFileName(const QString& path);

// The lines, each ended by the platform's line break, replacing the file.
bool writeTextLines(const QString& path, const QStringList& lines);

} // namespace lumaret
