// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The byte stream a conversation with a router runs over: telnet today,
// an SSH shell as well. The client above it owns the login steps, the
// prompt learning and where a reply ends; a channel only connects, sends
// and hands over what arrives, each call bounded in time. All calls come
// from the worker thread that opened it.

#include <QByteArray>
#include <QString>

namespace lumaret {

struct ChannelOpen {
    bool ok = false;
    // Turned away at once: the address answers, nothing listens on the port.
    bool refused = false;
    QString reason; // why not, for the connect message
};

class RouterChannel {
public:
    virtual ~RouterChannel() = default;

    virtual ChannelOpen open(const QString& host, quint16 port, int timeoutMs) = 0;
    // Sends all of it, or false once the peer is gone or waitMs passes.
    virtual bool send(const QByteArray& bytes, int waitMs) = 0;

    enum class Read {
        Data,    // something arrived (it may decode to nothing, as negotiation does)
        Silence, // nothing arrived within the wait
        Closed,  // the router closed the connection
        Failed,  // the protocol broke; failure() says how
    };
    // Waits up to waitMs for bytes and appends the router's text bytes to out.
    virtual Read read(QByteArray& out, int waitMs) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual QString failure() const = 0;
};

} // namespace lumaret
