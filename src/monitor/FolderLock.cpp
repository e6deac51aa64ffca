// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/FolderLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lumaret {

namespace {

// Both messages end in a newline because each side reads only once a whole line has arrived, and
// readLine(64) keeps that newline, so each comparison is against the full line.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

} // namespace

FolderLock::FolderLock(const QString& dir, QObject* parent)
    : QObject(parent), dir_(dir), lock_(dir + QStringLiteral("lumaret.lock"))
{
    // Only a lock whose process is gone is stale: with an age limit a copy
    // recording for longer than that would lose its lock to the next one.
    lock_.setStaleLockTime(0);
}

FolderLock::~FolderLock()
{
    release();
}

// tryLock(0) tries once and does not wait. LockFailedError means a live process holds the file.
// Any other failure, such as a permission or unknown error, is reported as Unavailable.
FolderLock::Result FolderLock::take()
{
    if (lock_.tryLock(0)) {
        return Result::Taken;
    }
    return lock_.error() == QLockFile::LockFailedError ? Result::HeldByAnother : Result::Unavailable;
}

QString FolderLock::heldMessage() const
{
    // The lock file names its holder. When that cannot be read, or the pid is 0, the message
    // leaves the process number out.
    qint64 pid = 0;
    QString host;
    QString app;
    const QString who = lock_.getLockInfo(&pid, &host, &app) && pid > 0
                            ? QStringLiteral("Another copy of lumaret (process %1)").arg(pid)
                            : QStringLiteral("Another copy of lumaret");
    return who + QStringLiteral(" is using the folder %1. One copy at a time can use a folder: close the "
                                "other copy, or give this one a folder of its own with --config-dir.")
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(dir_)));
}

QString FolderLock::serverName(const QString& dir)
{
    // canonicalFilePath resolves links and "." or ".." parts, so two spellings of one folder give
    // one name. It is empty for a folder that does not exist, and the path as given is hashed
    // instead.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((canonical.isEmpty() ? dir : canonical).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    // Sixteen hex characters of the SHA-1 keep the name at a fixed 24 characters ("lumaret-" plus
    // 16), however long the folder path is.
    const QString name = QStringLiteral("lumaret-") + QString::fromLatin1(hash);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a usable runtime folder the bare name is returned, and QLocalServer places it in its
    // own default location.
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime + QLatin1Char('/') + name : name;
}

bool FolderLock::listen()
{
    // A second call keeps the server already listening.
    if (server_) {
        return true;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(dir_);
    // Holding the lock, a socket of that name can only be a crashed copy's.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal can stand for several peers, so every pending one is taken.
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            // Each peer socket deletes itself once the other side has gone.
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Half a line waits for the next readyRead.
                if (!peer->canReadLine()) {
                    return;
                }
                // Any other line gets no answer, and the peer is disconnected all the same.
                if (peer->readLine(64) == kRaise) {
                    Q_EMIT raiseRequested();
                    peer->write(kDone);
                    peer->flush();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

bool FolderLock::askToRaise(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(dir_));
    // Each wait below gets the full timeout, so the whole exchange can take up to about three
    // times timeoutMs.
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // Data can arrive in pieces, so reading waits until a complete line is there.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine(64) == kDone;
}

void FolderLock::release()
{
    // The server is closed before the lock is given up. A second call, as from the destructor
    // after an explicit release, finds both gone and does nothing.
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_.isLocked()) {
        lock_.unlock();
    }
}

} // namespace lumaret
