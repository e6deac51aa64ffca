// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per settings folder. Two copies writing the same
// recordings.db, errors.dat and lumaret.ini spoil each other's work, so the
// first takes a lock file in the folder and the second steps back: a window
// copy asks the first to show its window, a headless copy says why it ends.
// A lock left by a copy that crashed is taken over (its process is gone).

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace lumaret {

class FolderLock : public QObject {
    Q_OBJECT
public:
    // dir: the settings folder, with a trailing separator.
    explicit FolderLock(const QString& dir, QObject* parent = nullptr);
    ~FolderLock() override;

    enum class Result {
        Taken,
        HeldByAnother,
        // The folder takes no lock file (read-only, say): nothing can be
        // written there by any copy, so there is nothing to guard.
        Unavailable,
    };
    Result take();
    // Why this copy cannot use the folder, for the user.
    QString heldMessage() const;

    // The holder listens for a later copy's request to show its window.
    bool listen();
    // Asks the holder to show its window; true when it answered.
    bool askToRaise(int timeoutMs = 2000) const;
    // Gives the folder up now (before an exit that skips destructors).
    void release();

    // Where the holder listens: named from the folder, in the user's
    // private runtime folder where there is one.
    static QString serverName(const QString& dir);

Q_SIGNALS:
    void raiseRequested();

private:
    QString dir_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace lumaret
