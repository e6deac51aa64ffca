// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session's bytes on two file descriptors (stdin and stdout), for an SSH
// server that runs routersim as its channel's command: plain bytes, no
// telnet. When the input is a terminal (the client asked for a PTY) it is put
// in raw mode for the session's length, so that the session alone echoes and
// its bytes reach the client as they would over telnet, line ends included.

#include "SessionTransport.h"

#include <QSocketNotifier>

#include <termios.h>

namespace lumaret::sim {

class StdioTransport : public SessionTransport {
    Q_OBJECT
public:
    StdioTransport(int inFd, int outFd, QObject* parent = nullptr);
    ~StdioTransport() override;

    StdioTransport(const StdioTransport&) = delete;
    StdioTransport& operator=(const StdioTransport&) = delete;

    QByteArray read(qint64 max) override;
    qint64 bytesAvailable() const override { return input_.size(); }
    void discardInput() override { input_.clear(); }
    bool usable() const override { return !closed_; }
    void write(const QByteArray& bytes) override;
    void writeRaw(const QByteArray& bytes) override { write(bytes); }
    qint64 bytesToWrite() const override { return output_.size(); }
    void closeWhenWritten() override;

private:
    void fill();
    void flush();
    void finish();

    int in_;
    int out_;
    QSocketNotifier readNotifier_;
    QSocketNotifier writeNotifier_;
    QByteArray input_;
    QByteArray output_;
    bool inputEnded_ = false;
    bool closing_ = false;
    bool closed_ = false;
    int savedOutFlags_ = -1;
    bool restoreTerminal_ = false;
    termios savedTerminal_{};
};

} // namespace lumaret::sim
