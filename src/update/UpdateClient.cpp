// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateClient.h"

#include "update/UpdateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace lumaret {

namespace {

constexpr int kDownloadAttempts = 3;
// Held in memory between the socket and the file; the socket waits when it
// is full, so a fast server cannot fill the memory faster than the disk.
constexpr qint64 kDownloadReadBuffer = 256 * 1024;
// An error page is read to its end only while it is of a page's size.
constexpr qint64 kMaxErrorPageBytes = 64 * 1024;
// Numbered names tried before a download gives up finding a free one.
constexpr int kMaxNumberedNames = 1000;

int statusOf(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : -1;
}

bool isSuccess(int status)
{
    return status >= 100 && status < 300;
}

// What a new file of this process may allow: read and write for all, less
// the user's umask (read from /proc, as umask() itself would change it for
// every thread while it is asked); the usual 022 where it cannot be read.
QFileDevice::Permissions newFilePermissions()
{
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned read = line.mid(6).trimmed().toUInt(&ok, 8);
                mask = ok ? read : mask;
            }
        }
    }
    using P = QFileDevice;
    const std::pair<unsigned, P::Permission> bits[] = {
        {0400, P::ReadOwner}, {0200, P::WriteOwner}, {040, P::ReadGroup},
        {020, P::WriteGroup}, {04, P::ReadOther},    {02, P::WriteOther},
    };
    P::Permissions permissions;
    for (const auto& [bit, permission] : bits) {
        if (!(mask & bit)) {
            permissions |= permission;
        }
    }
    return permissions;
}

enum class Placed { Done, NameTaken, Failed };

// Gives the file at `from` the name `to` unless something (a file, a
// directory, a link, even one leading nowhere) already has that name. The
// check and the rename are one step of the file system, so nothing made in
// between is replaced either. QFile::rename cannot promise that: it checks
// first and falls back to copying over the name.
Placed placeWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return Placed::Done;
    }
    if (errno == EEXIST) {
        return Placed::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Placed::Failed;
    }
    // A file system without that kind of rename: a second name for the file,
    // which is refused where the name is taken, then the first one dropped.
    if (::link(source.constData(), target.constData()) != 0) {
        return errno == EEXIST ? Placed::NameTaken : Placed::Failed;
    }
    ::unlink(source.constData());
    return Placed::Done;
}

} // namespace

UpdateClient::UpdateClient(UpdateTimings timings, QObject* parent)
    : QObject(parent), timings_(timings), manager_(new QNetworkAccessManager(this))
{
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &UpdateClient::startAttempt);
}

UpdateClient::~UpdateClient()
{
    cancel();
}

QNetworkRequest UpdateClient::request(const QUrl& url, int idleMs) const
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("lumaret/" LUMARET_VERSION));
    r.setTransferTimeout(idleMs);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return r;
}

void UpdateClient::forget(QNetworkReply* reply)
{
    std::erase_if(fetches_, [reply](const QPointer<QNetworkReply>& r) { return !r || r == reply; });
}

void UpdateClient::fetch(const QUrl& url, qint64 maxBytes, FetchDone done)
{
    QNetworkReply* reply = manager_->get(request(url, timings_.textIdleMs));
    fetches_.emplace_back(reply);
    auto body = std::make_shared<QByteArray>();
    auto tooLong = std::make_shared<bool>(false);
    // Reads no more than one byte past the bound, so an endless body costs
    // nothing but the abort.
    auto take = [reply, body, tooLong, maxBytes] {
        if (*tooLong) {
            return;
        }
        body->append(reply->read(maxBytes + 1 - body->size()));
        if (body->size() > maxBytes) {
            *tooLong = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, body, tooLong, take, done = std::move(done)] {
                forget(reply);
                reply->deleteLater();
                const bool answered = reply->error() == QNetworkReply::NoError && isSuccess(statusOf(reply));
                if (answered) {
                    take();
                }
                if (!answered || *tooLong) {
                    done(std::nullopt);
                    return;
                }
                done(*body);
            });
}

void UpdateClient::download(const QUrl& url, const QString& path, const QByteArray& expectedSha256,
                            DownloadDone done)
{
    if (download_) {
        done(std::nullopt);
        return;
    }
    download_ = std::make_unique<Download>();
    download_->url = url;
    download_->path = path;
    download_->expectedSha256 = expectedSha256;
    download_->done = std::move(done);
    // Beside the final name, so that taking it is a rename within one file
    // system; a hidden name of the program's own, removed on failure.
    const QFileInfo target(path);
    download_->file =
        std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.lumaret-download-XXXXXX"));
    // Opened before anything is fetched: a directory that cannot take the
    // file fails at once instead of after the transfer.
    if (!download_->file->open()) {
        finishDownload(std::nullopt);
        return;
    }
    startAttempt();
}

void UpdateClient::startAttempt()
{
    if (!download_) {
        return;
    }
    Download& d = *download_;
    ++d.attempt;
    d.status = -1;
    QNetworkReply* reply = manager_->get(request(d.url, timings_.downloadIdleMs));
    reply->setReadBufferSize(kDownloadReadBuffer);
    d.reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &UpdateClient::downloadData);
    connect(reply, &QNetworkReply::downloadProgress, this, &UpdateClient::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, &UpdateClient::downloadReplyFinished);
}

void UpdateClient::downloadData()
{
    if (!download_ || !download_->reply) {
        return;
    }
    Download& d = *download_;
    QNetworkReply* reply = d.reply;
    if (d.status < 0) {
        d.status = statusOf(reply);
        // An error page is not the program file: it is read past, not kept.
        d.failed = !isSuccess(d.status);
    }
    const QByteArray chunk = reply->readAll();
    d.received += chunk.size();
    const qint64 limit = d.failed ? kMaxErrorPageBytes : kMaxDownloadBytes;
    if (d.received > limit || (!d.failed && d.file->write(chunk) != chunk.size())) {
        // The abort may finish the download at once: d is not touched after it.
        d.failed = true;
        reply->abort();
        return;
    }
    if (!d.failed) {
        d.hash.addData(chunk);
    }
}

void UpdateClient::downloadReplyFinished()
{
    if (!download_ || !download_->reply) {
        return;
    }
    Download& d = *download_;
    QNetworkReply* reply = d.reply;
    if (statusOf(reply) < 0 && !d.failed) {
        reply->deleteLater();
        d.reply = nullptr;
        // No response at all (refused, reset, silent): a server being
        // restarted deserves another try or two.
        if (d.attempt < kDownloadAttempts) {
            retryTimer_.start(d.attempt == 1 ? timings_.firstRetryMs : timings_.secondRetryMs);
        } else {
            finishDownload(std::nullopt);
        }
        return;
    }
    // What arrived after the last readyRead.
    downloadData();
    reply->deleteLater();
    d.reply = nullptr;
    // A transfer cut off after the headers is no complete file either.
    if (d.failed || !isSuccess(statusOf(reply)) || reply->error() != QNetworkReply::NoError) {
        finishDownload(std::nullopt);
        return;
    }
    if (!d.expectedSha256.isEmpty() && d.hash.result() != d.expectedSha256) {
        finishDownload(std::nullopt);
        return;
    }
    finishDownload(keepDownload(*d.file, d.path));
}

std::optional<QString> UpdateClient::keepDownload(QTemporaryFile& file, const QString& path)
{
    // A full disk shows here, not in the writes the buffer took.
    if (!file.flush()) {
        return std::nullopt;
    }
    // Read and write as for any new file, never executable: the user decides
    // whether a downloaded program may run.
    if (!file.setPermissions(newFilePermissions())) {
        return std::nullopt;
    }
    file.close();
    const QFileInfo target(path);
    for (int n = 0; n < kMaxNumberedNames; ++n) {
        const QString candidate =
            n == 0 ? path : target.path() + QLatin1Char('/') + numberedFileName(target.fileName(), n);
        switch (placeWithoutReplacing(file.fileName(), candidate)) {
        case Placed::Done:
            file.setAutoRemove(false);
            return candidate;
        case Placed::NameTaken:
            continue;
        case Placed::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void UpdateClient::finishDownload(std::optional<QString> savedPath)
{
    retryTimer_.stop();
    const std::unique_ptr<Download> d = std::move(download_);
    // A temporary file not renamed is removed with its object.
    d->file.reset();
    if (d->done) {
        d->done(std::move(savedPath));
    }
}

void UpdateClient::cancel()
{
    auto drop = [this](QNetworkReply* reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    };
    for (const QPointer<QNetworkReply>& reply : fetches_) {
        if (reply) {
            drop(reply);
        }
    }
    fetches_.clear();
    retryTimer_.stop();
    if (download_) {
        if (download_->reply) {
            drop(download_->reply);
        }
        download_.reset();
    }
}

void fetchNewerVersion(UpdateClient& client, const QUrl& server, const QString& own,
                       std::function<void(std::optional<VersionFile>)> done)
{
    client.fetch(updateFileUrl(server, QStringLiteral("VERSION")), kMaxVersionFileBytes,
                 [own, done = std::move(done)](std::optional<QByteArray> body) {
                     if (!body) {
                         done(std::nullopt);
                         return;
                     }
                     VersionFile file = parseVersionFile(*body);
                     if (!isNewer(file.newest, own, systemDecimalPoint())) {
                         done(std::nullopt);
                         return;
                     }
                     done(std::move(file));
                 });
}

} // namespace lumaret
