// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the bytes of one router session come and go: a telnet connection on a
// socket, or stdin and stdout when an SSH server runs routersim as the
// command of its channel. The session itself only sees the text typed at the
// router and hands back the text the router shows.

#include <QByteArray>
#include <QObject>

namespace lumaret::sim {

class SessionTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Up to `max` bytes of what the client typed, with any framing (telnet
    // commands) taken out. May be empty when only framing arrived.
    virtual QByteArray read(qint64 max) = 0;
    // Bytes received and not read yet; the session stops reading while too
    // many of its lines wait for an answer, and the rest waits here.
    virtual qint64 bytesAvailable() const = 0;
    virtual void discardInput() = 0;
    // False once the stream is beyond use (a telnet protocol error): the
    // transport has hung up and closed() follows.
    virtual bool usable() const = 0;

    // The router's output, framed as the transport needs.
    virtual void write(const QByteArray& bytes) = 0;
    // Bytes exactly as given, past any framing: what a broken router sends.
    virtual void writeRaw(const QByteArray& bytes) = 0;
    virtual qint64 bytesToWrite() const = 0;
    // Hangs up once everything written has gone out.
    virtual void closeWhenWritten() = 0;

Q_SIGNALS:
    void readyRead();
    void bytesWritten();
    // No more input will come; the output side still works.
    void inputEnded();
    // The conversation is over, either side having ended it.
    void closed();
};

} // namespace lumaret::sim
