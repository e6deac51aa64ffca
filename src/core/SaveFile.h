// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Committing a QSaveFile so that a failed write is never taken for a saved
// file. QSaveFile::commit() reports success when the bytes it still held
// could not be flushed (a full disk): the new file then replaces the old one
// empty or cut short. Flushing first and cancelling on failure keeps the old
// file whole and tells the caller.

#include <QSaveFile>

namespace lumaret {

inline bool commitWhole(QSaveFile& file)
{
    if (!file.flush()) {
        // The temporary file goes with the QSaveFile; the old one stays.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace lumaret
