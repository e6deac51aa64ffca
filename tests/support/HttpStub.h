// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tiny HTTP server on 127.0.0.1 for the update check: fixed answers by
// path, 404 for the rest, and a count of what was asked. It answers from the
// event loop of the thread that made it, so a test waits with one running.

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace lumaret::test {

class HttpStub {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Accepts the request and never answers.
        bool silent = false;
    };

    HttpStub()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
            }
        });
    }
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    // The server's base address, ending in a slash.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    void set(const QString& path, Answer a) { answers_[path] = std::move(a); }
    int requests(const QString& path) const { return counts_.value(path); }
    int requests() const { return total_; }
    QByteArray lastUserAgent() const { return userAgent_; }

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& in = pending_[s];
        in += s->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> head = in.left(end).split('\n');
        pending_.remove(s);
        const QList<QByteArray> requestLine = head.value(0).trimmed().split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        for (const QByteArray& h : head) {
            if (h.toLower().startsWith("user-agent:")) {
                userAgent_ = h.mid(11).trimmed();
            }
        }
        ++total_;
        ++counts_[path];
        const auto it = answers_.constFind(path);
        const Answer a = it != answers_.constEnd() ? *it : Answer{404, QByteArrayLiteral("not here"), false};
        if (a.silent) {
            return;
        }
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " +
                 QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QString, Answer> answers_;
    QHash<QString, int> counts_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QByteArray userAgent_;
    int total_ = 0;
};

} // namespace lumaret::test
