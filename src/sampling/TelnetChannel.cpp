// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/TelnetChannel.h"

#include <QTcpSocket>

#include <cstddef>
#include <libtelnet.h>

namespace lumaret {

namespace {

// Routers want echo and suppress-go-ahead from their side; nothing else is
// agreed to, so no sub-negotiation can ever be asked of us.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

// libtelnet calls this from inside telnet_recv and telnet_send, with the TelnetChannel passed to
// telnet_init as user.
void telnetEventHandler(telnet_t*, telnet_event_t* ev, void* user)
{
    auto* self = static_cast<TelnetChannel*>(user);
    switch (ev->type) {
    case TELNET_EV_DATA:
        // Decoded text, with IAC sequences already removed, collects in pending_ until read hands
        // it over.
        self->pending_.append(ev->data.buffer, static_cast<qsizetype>(ev->data.size));
        break;
    case TELNET_EV_SEND:
        if (self->socket_) {
            // Outgoing bytes, both escaped data and negotiation answers, go straight to the
            // socket.
            self->socket_->write(ev->data.buffer, static_cast<qint64>(ev->data.size));
        }
        break;
    case TELNET_EV_ERROR:
        // Stays set until close, so every later read that receives bytes reports Failed.
        self->protocolError_ = true;
        break;
    default:
        break;
    }
}

TelnetChannel::TelnetChannel() = default;

TelnetChannel::~TelnetChannel()
{
    close();
}

ChannelOpen TelnetChannel::open(const QString& host, quint16 port, int timeoutMs)
{
    close();
    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host, port);
    ChannelOpen r;
    // A timeout gets its own short text. Any other failure uses the socket's message, and only a
    // refused connection sets refused.
    if (!socket_->waitForConnected(timeoutMs)) {
        r.refused = socket_->error() == QAbstractSocket::ConnectionRefusedError;
        r.reason = socket_->error() == QAbstractSocket::SocketTimeoutError
                       ? QStringLiteral("connection timed out")
                       : socket_->errorString();
        close();
        return r;
    }
    // Flags 0 and this as user data. The protocol state exists only after the TCP connection is
    // up.
    telnet_ = telnet_init(kOptions, telnetEventHandler, 0, this);
    if (!telnet_) {
        close();
        r.reason = QStringLiteral("Unknown error while connecting");
        return r;
    }
    r.ok = true;
    return r;
}

bool TelnetChannel::send(const QByteArray& bytes, int waitMs)
{
    if (!isOpen()) {
        return false;
    }
    // The escaped bytes reach the socket through the SEND event. The loop then flushes them,
    // waiting up to waitMs per round.
    telnet_send(telnet_, bytes.constData(), static_cast<size_t>(bytes.size()));
    while (socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(waitMs)) {
            return false;
        }
    }
    return true;
}

RouterChannel::Read TelnetChannel::read(QByteArray& out, int waitMs)
{
    // Text already decoded is returned before the socket is touched again.
    if (!pending_.isEmpty()) {
        out.append(pending_);
        pending_.clear();
        return Read::Data;
    }
    if (!socket_) {
        return Read::Closed;
    }
    // Bytes already buffered are read at once, because waitForReadyRead waits only for new data.
    if (socket_->bytesAvailable() > 0 || socket_->waitForReadyRead(waitMs)) {
        const QByteArray raw = socket_->readAll();
        telnet_recv(telnet_, raw.constData(), static_cast<size_t>(raw.size()));
        out.append(pending_);
        pending_.clear();
        // Returns Data even when the bytes were all negotiation and nothing was appended.
        return protocolError_ ? Read::Failed : Read::Data;
    }
    return socket_->state() == QAbstractSocket::ConnectedState ? Read::Silence : Read::Closed;
}

bool TelnetChannel::isOpen() const
{
    return socket_ && telnet_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void TelnetChannel::close()
{
    // The protocol state is freed before the socket it writes to. abort drops any unsent bytes.
    if (telnet_) {
        telnet_free(telnet_);
        telnet_ = nullptr;
    }
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    pending_.clear();
    protocolError_ = false;
}

} // namespace lumaret
