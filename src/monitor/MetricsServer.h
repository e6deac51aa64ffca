// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The metrics endpoint: GET (or HEAD) /metrics in the Prometheus text
// format, OpenMetrics when the scraper asks for it, and a one-line page at /
// (or, when a service serves its web view here, that view at / and below,
// /metrics then behind the same login).
// It is a server on the network, so each connection is held to a small
// request and a short time: a client that trickles bytes, sends a huge
// header or stays idle is dropped, and the samples never wait on it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QHttpServer;
class QTcpServer;

namespace lumaret {

struct MetricsLimits {
    int maxRequestBytes = 16 * 1024;
    // From a request's first byte to its answer.
    int requestMs = 5000;
    // A kept-alive connection with nothing asked.
    int idleMs = 60000;
    int maxClients = 32;
};

// "127.0.0.1:9829", "[::1]:9829": the address and port, or nothing (the
// reason in *why) for anything else, a host name included: the endpoint
// binds exactly what it is told.
struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};
std::optional<ListenAddress> parseListenAddress(const QString& text, QString* why);

class WebSite;

class MetricsServer : public QObject {
    Q_OBJECT
public:
    // The exposition to serve; true asks for OpenMetrics.
    using Source = std::function<QByteArray(bool openMetrics)>;

    MetricsServer(Source source, MetricsLimits limits = {}, QObject* parent = nullptr);
    ~MetricsServer() override;

    // Serves the web view beside the metrics; before listen. The site
    // outlives the server.
    void serveWeb(WebSite* site);
    // False (the reason in *why) when the address cannot be bound.
    bool listen(const ListenAddress& at, QString* why);
    quint16 port() const;

private:
    Source source_;
    MetricsLimits limits_;
    WebSite* web_ = nullptr;
    std::unique_ptr<QHttpServer> http_;
    QTcpServer* tcp_ = nullptr;
};

} // namespace lumaret
