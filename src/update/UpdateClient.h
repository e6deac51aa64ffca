// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update check's HTTP work on Qt's network stack, all asynchronous on the
// thread that owns the client (the window's): small text files fetched into
// memory within a size bound, and the new program file streamed into a
// temporary file that only takes its name, atomically, when the whole body
// arrived and matched its digest. It never replaces a file: a name that is
// taken gets a number ("name (1).ext"). Redirects are not followed: an answer
// of 300 or above is a failure.

#include "update/UpdateFile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QTemporaryFile;

namespace lumaret {

struct UpdateTimings {
    // A request that moves no byte for this long is given up (Qt sets no
    // limit of its own, and a silent server would hold the request forever).
    int textIdleMs = 10000;
    int downloadIdleMs = 30000;
    // The waits before the second and the third download attempt, taken only
    // when the previous attempt got no response at all.
    int firstRetryMs = 500;
    int secondRetryMs = 1000;
};

// Far above any program file; a server sending more is not sending one.
inline constexpr qint64 kMaxDownloadBytes = 512LL * 1024 * 1024;

class UpdateClient : public QObject {
    Q_OBJECT
public:
    explicit UpdateClient(UpdateTimings timings, QObject* parent = nullptr);
    ~UpdateClient() override;

    // The body of a 2xx answer of at most maxBytes; none for anything else.
    using FetchDone = std::function<void(std::optional<QByteArray> body)>;
    void fetch(const QUrl& url, qint64 maxBytes, FetchDone done);

    // Streams url into a new file named by path, or the first free numbered
    // name beside it; done gets the path written, none on failure. The file
    // is an ordinary one, never executable, whatever the server sends. Up to
    // three attempts while no response comes back. An expectedSha256 of 32
    // bytes must match the body or nothing is written.
    using DownloadDone = std::function<void(std::optional<QString> savedPath)>;
    void download(const QUrl& url, const QString& path, const QByteArray& expectedSha256, DownloadDone done);
    bool downloading() const { return static_cast<bool>(download_); }

    // Drops every request under way: nothing is written, no callback runs.
    void cancel();

Q_SIGNALS:
    // total is -1 while the server has not said.
    void downloadProgress(qint64 received, qint64 total);

private:
    struct Download {
        QUrl url;
        QString path;
        QByteArray expectedSha256;
        DownloadDone done;
        int attempt = 0;
        std::unique_ptr<QTemporaryFile> file;
        QCryptographicHash hash{QCryptographicHash::Sha256};
        qint64 received = 0;
        int status = -1;
        bool failed = false;
        QPointer<QNetworkReply> reply;
    };

    QNetworkRequest request(const QUrl& url, int idleMs) const;
    void startAttempt();
    void downloadData();
    void downloadReplyFinished();
    void finishDownload(std::optional<QString> savedPath);
    // The finished body under path or the first free numbered name beside it.
    static std::optional<QString> keepDownload(QTemporaryFile& file, const QString& path);
    void forget(QNetworkReply* reply);

    UpdateTimings timings_;
    QNetworkAccessManager* manager_;
    std::vector<QPointer<QNetworkReply>> fetches_;
    std::unique_ptr<Download> download_;
    QTimer retryTimer_;
};

// Asks the server for its version file. done gets the file when it names a
// version newer than own; nothing for anything else (unreachable, silent, an
// error page, too long, not a number, not newer), which nobody is told of.
void fetchNewerVersion(UpdateClient& client, const QUrl& server, const QString& own,
                       std::function<void(std::optional<VersionFile>)> done);

} // namespace lumaret
