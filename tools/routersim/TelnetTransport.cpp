// SPDX-License-Identifier: GPL-3.0-or-later
#include "TelnetTransport.h"

#include <QTcpSocket>

#include <utility>

namespace lumaret::sim {

namespace {

// Rows are option, our answer for our side, and our answer for the client's side. So we accept DO
// ECHO, but refuse a client that offers to echo. SGA is agreed both ways. We never send a window
// size, but accept the client's. The -1 row ends the table.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

TelnetTransport::TelnetTransport(QTcpSocket* socket, QObject* parent)
    : SessionTransport(parent), socket_(socket)
{
    // Reparenting ties the socket's lifetime to the transport.
    socket_->setParent(this);
    // With the buffer capped, a flooding client is held back by TCP once the session stops
    // reading.
    socket_->setReadBufferSize(64 * 1024);
    // Without this the tail of a long reply waits for the client's delayed
    // ACK (Nagle), adding 40 ms to answers that should be instant.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, &SessionTransport::readyRead);
    connect(socket_, &QTcpSocket::bytesWritten, this, &SessionTransport::bytesWritten);
    // A disconnect from either side is reported as closed().
    connect(socket_, &QTcpSocket::disconnected, this, &SessionTransport::closed);
    telnet_ = telnet_init(kTelopts, &TelnetTransport::telnetEvent, 0, this);
    // With no telnet_, usable() is false and write() does nothing. Only the hang-up is left to
    // report.
    if (!telnet_) {
        socket_->abort();
        return;
    }
    // What real routers open with: they echo and want no go-aheads, and ask
    // for the window size.
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
}

TelnetTransport::~TelnetTransport()
{
    if (telnet_) {
        telnet_free(telnet_);
    }
}

// libtelnet calls this synchronously from telnet_recv and telnet_send, with self being the
// transport. DATA is plain text for read() to return. SEND is encoded bytes (negotiation answers,
// escaped output) for the socket. Other events, such as negotiation and window size, are ignored.
void TelnetTransport::telnetEvent(telnet_t*, telnet_event_t* event, void* self)
{
    auto* t = static_cast<TelnetTransport*>(self);
    switch (event->type) {
    case TELNET_EV_DATA:
        t->decoded_.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
        break;
    case TELNET_EV_SEND:
        t->socket_->write(event->data.buffer, static_cast<qint64>(event->data.size));
        break;
    case TELNET_EV_ERROR:
        t->broken_ = true;
        break;
    default:
        break;
    }
}

QByteArray TelnetTransport::read(qint64 max)
{
    // Draining keeps unread bytes from piling up once the stream is dead.
    if (!usable()) {
        socket_->readAll();
        return {};
    }
    // max counts raw bytes, so the decoded result can be shorter, or empty when only telnet
    // commands arrived.
    const QByteArray chunk = socket_->read(max);
    telnet_recv(telnet_, chunk.constData(), static_cast<std::size_t>(chunk.size()));
    if (broken_) {
        decoded_.clear();
        // Aborting leads to disconnected(), and so to closed().
        socket_->abort();
        return {};
    }
    return std::exchange(decoded_, {});
}

qint64 TelnetTransport::bytesAvailable() const
{
    return socket_->bytesAvailable();
}

void TelnetTransport::discardInput()
{
    socket_->readAll();
}

void TelnetTransport::write(const QByteArray& bytes)
{
    // telnet_send doubles any 0xFF byte and hands the result back through a SEND event.
    if (telnet_ && !bytes.isEmpty()) {
        telnet_send(telnet_, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
}

void TelnetTransport::writeRaw(const QByteArray& bytes)
{
    // This goes past libtelnet, so a 0xFF byte goes out unescaped.
    socket_->write(bytes);
}

qint64 TelnetTransport::bytesToWrite() const
{
    return socket_->bytesToWrite();
}

void TelnetTransport::closeWhenWritten()
{
    // Pending bytes are written before the connection closes.
    socket_->disconnectFromHost();
}

} // namespace lumaret::sim
