// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MetricsServer.h"

#include "monitor/LineMetrics.h"
#include "monitor/WebSite.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace lumaret {

// Splits at the last colon, so the colons inside an IPv6 host stay in the host, and then strips
// one pair of brackets. For example, "[::1]:9829" puts the colon at index 5, giving host "::1" and
// port 9829.
std::optional<ListenAddress> parseListenAddress(const QString& text, QString* why)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
    }
    bool portOk = false;
    const uint port = text.mid(colon + 1).toUInt(&portOk);
    ListenAddress at;
    // The address is refused in four cases. A missing colon gives -1 and a leading colon gives 0,
    // so both fail the first test. The port must parse and fit 16 bits. Finally, setAddress takes
    // only literal addresses, so "localhost:9829" is refused.
    if (colon <= 0 || !portOk || port > 65535 || !at.address.setAddress(host)) {
        *why = QStringLiteral("\"%1\" is not an address and port such as 127.0.0.1:9829").arg(text);
        return std::nullopt;
    }
    at.port = static_cast<quint16>(port);
    return at;
}

namespace {

// Keeps each connection to the limits before the HTTP server reads it.
class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(MetricsLimits limits, QObject* parent) : QTcpServer(parent), limits_(limits) {}

protected:
    // Rejected sockets are never counted. Only an accepted socket raises clients_, and only its
    // disconnected handler in guard lowers it again.
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (clients_ >= limits_.maxClients) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++clients_;
        guard(socket);
        addPendingConnection(socket);
    }

private:
    // One single-shot timer, parented to the socket so it dies with it, covers both phases. It
    // starts at idleMs, switches to requestMs at a request's first chunk, and goes back to idleMs
    // once the answer is written. The lambdas share the byte count through a shared_ptr. With the
    // defaults, chunks of 10 KB and then 7 KB before any answer add up to 17408, which is over
    // 16384, so the socket is aborted.
    void guard(QTcpSocket* socket)
    {
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start(limits_.idleMs);
        auto pending = std::make_shared<qint64>(0);
        // Connected before the HTTP server's own reader, so it sees each
        // chunk before that reads it.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, deadline, pending] {
            // The request deadline starts only on the first chunk of a request. Later chunks do
            // not restart it, so trickling bytes cannot stretch the 5-second limit.
            if (*pending == 0) {
                deadline->start(limits_.requestMs);
            }
            *pending += socket->bytesAvailable();
            if (*pending > limits_.maxRequestBytes) {
                socket->abort();
            }
        });
        // Writing the answer ends the request. The count starts again from zero for the next
        // request on a kept-alive connection.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, deadline, pending](qint64) {
            *pending = 0;
            deadline->start(limits_.idleMs);
        });
        // The slot is freed only on disconnect, including the disconnect that follows abort from
        // the timer or the size check.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --clients_;
            socket->deleteLater();
        });
    }

    MetricsLimits limits_;
    int clients_ = 0;
};

QHttpServerResponse plain(const QByteArray& text, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), text, status);
}

bool readOnly(const QHttpServerRequest& request)
{
    return request.method() == QHttpServerRequest::Method::Get ||
           request.method() == QHttpServerRequest::Method::Head;
}

QHttpServerResponse notAllowed()
{
    QHttpServerResponse r =
        plain("Only GET and HEAD are served.\n", QHttpServerResponse::StatusCode::MethodNotAllowed);
    r.setHeader(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD"));
    return r;
}

// The path is kept fully encoded so the site sees escapes exactly as they were sent. Authorization
// is passed along for the site's login check.
WebRequest webRequestOf(const QHttpServerRequest& request)
{
    WebRequest r;
    r.readOnly = readOnly(request);
    r.head = request.method() == QHttpServerRequest::Method::Head;
    r.encodedPath = request.url().path(QUrl::FullyEncoded);
    r.query = request.query();
    r.authorization = request.value(QByteArrayLiteral("Authorization"));
    return r;
}

// Headers are added rather than set, so repeated names in w.headers all reach the client.
QHttpServerResponse responseOf(WebResponse w)
{
    QHttpServerResponse r(w.type, std::move(w.body), static_cast<QHttpServerResponse::StatusCode>(w.status));
    for (const auto& [name, value] : w.headers) {
        r.addHeader(name, value);
    }
    return r;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// The /metrics route checks three things in order. It answers 405 to any method other than GET or
// HEAD, then applies the site's refusal when a site is set. Only after both does it read Accept to
// choose the format. HEAD keeps the content type but sends an empty body.
MetricsServer::MetricsServer(Source source, MetricsLimits limits, QObject* parent)
    : QObject(parent), source_(std::move(source)), limits_(limits), http_(std::make_unique<QHttpServer>())
{
    http_->route(QStringLiteral("/metrics"), [this](const QHttpServerRequest& request) {
        if (!readOnly(request)) {
            return notAllowed();
        }
        if (web_ != nullptr) {
            if (auto refused = web_->refusal(webRequestOf(request), nowMs())) {
                return responseOf(std::move(*refused));
            }
        }
        const bool openMetrics =
            request.value(QByteArrayLiteral("Accept")).contains("application/openmetrics-text");
        QByteArray body = source_(openMetrics);
        if (request.method() == QHttpServerRequest::Method::Head) {
            body.clear();
        }
        return QHttpServerResponse(QByteArray(openMetrics ? kOpenMetricsType : kPrometheusTextType),
                                   std::move(body));
    });
    // With a site set, the site answers "/" for every method, including its own refusals. Without
    // one, only GET and HEAD get the one-line page.
    http_->route(QStringLiteral("/"), [this](const QHttpServerRequest& request) {
        if (web_ != nullptr) {
            return responseOf(web_->answer(webRequestOf(request), nowMs()));
        }
        if (!readOnly(request)) {
            return notAllowed();
        }
        return plain("lumaretd: the lines' metrics are at /metrics\n", QHttpServerResponse::StatusCode::Ok);
    });
}

MetricsServer::~MetricsServer() = default;

void MetricsServer::serveWeb(WebSite* site)
{
    web_ = site;
    // Every path that neither route matches goes to the site. web_ has just been set here, so the
    // handler never sees it null.
    http_->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        responseOf(web_->answer(webRequestOf(request), nowMs())).write(std::move(responder));
    });
}

bool MetricsServer::listen(const ListenAddress& at, QString* why)
{
    // The guarded server is parented to this object and is handed to the HTTP server only after it
    // listens. A failed attempt reports the address, the port and the socket error through why.
    tcp_ = new GuardedTcpServer(limits_, this);
    if (!tcp_->listen(at.address, at.port)) {
        *why = QStringLiteral("The metrics endpoint cannot listen on %1:%2: %3")
                   .arg(at.address.toString())
                   .arg(at.port)
                   .arg(tcp_->errorString());
        return false;
    }
    http_->bind(tcp_);
    return true;
}

quint16 MetricsServer::port() const
{
    // Gives 0 before listen has been tried. QTcpServer also reports 0 when it is not listening.
    return tcp_ != nullptr ? tcp_->serverPort() : 0;
}

} // namespace lumaret
