// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session's bytes over a telnet connection: option negotiation and IAC
// escaping through libtelnet, on a socket the transport owns.

#include "SessionTransport.h"

#include <cstddef>

#include <libtelnet.h>

class QTcpSocket;

namespace lumaret::sim {

class TelnetTransport : public SessionTransport {
    Q_OBJECT
public:
    // Takes the socket over and opens with the options real routers ask for.
    explicit TelnetTransport(QTcpSocket* socket, QObject* parent = nullptr);
    ~TelnetTransport() override;

    TelnetTransport(const TelnetTransport&) = delete;
    TelnetTransport& operator=(const TelnetTransport&) = delete;

    // False when libtelnet could not start; the socket is closed then.
    bool started() const { return telnet_ != nullptr; }

    QByteArray read(qint64 max) override;
    qint64 bytesAvailable() const override;
    void discardInput() override;
    bool usable() const override { return telnet_ && !broken_; }
    void write(const QByteArray& bytes) override;
    void writeRaw(const QByteArray& bytes) override;
    qint64 bytesToWrite() const override;
    void closeWhenWritten() override;

private:
    static void telnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);

    QTcpSocket* socket_;
    telnet_t* telnet_ = nullptr;
    QByteArray decoded_;
    bool broken_ = false;
};

} // namespace lumaret::sim
