// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telnet as a router channel: libtelnet runs the protocol (option
// negotiation, IAC escaping) over a blocking QTcpSocket, so negotiation never
// shows up in reply text.

#include "sampling/RouterChannel.h"

#include <memory>

class QTcpSocket;
struct telnet_t;
union telnet_event_t;

namespace lumaret {

class TelnetChannel final : public RouterChannel {
public:
    TelnetChannel();
    ~TelnetChannel() override;
    TelnetChannel(const TelnetChannel&) = delete;
    TelnetChannel& operator=(const TelnetChannel&) = delete;

    ChannelOpen open(const QString& host, quint16 port, int timeoutMs) override;
    bool send(const QByteArray& bytes, int waitMs) override;
    Read read(QByteArray& out, int waitMs) override;
    bool isOpen() const override;
    void close() override;
    QString failure() const override { return QStringLiteral("Telnet protocol error"); }

private:
    friend void telnetEventHandler(telnet_t*, telnet_event_t*, void*);
    std::unique_ptr<QTcpSocket> socket_;
    telnet_t* telnet_ = nullptr;
    QByteArray pending_; // decoded text not yet handed over
    bool protocolError_ = false;
};

} // namespace lumaret
