// SPDX-License-Identifier: GPL-3.0-or-later
#include "StdioTransport.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lumaret::sim {

namespace {

// As much as the socket side buffers: beyond it the client waits.
constexpr qsizetype kInputBuffer = 64 * 1024;
constexpr qsizetype kReadPiece = 4096;

int setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
    return flags;
}

} // namespace

StdioTransport::StdioTransport(int inFd, int outFd, QObject* parent)
    : SessionTransport(parent), in_(inFd), out_(outFd), readNotifier_(inFd, QSocketNotifier::Read),
      writeNotifier_(outFd, QSocketNotifier::Write)
{
    if (::isatty(in_) && ::tcgetattr(in_, &savedTerminal_) == 0) {
        // The PTY would otherwise echo every line a second time, hold input
        // back until a line end, turn CR into LF and LF into CR LF.
        termios raw = savedTerminal_;
        ::cfmakeraw(&raw);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        restoreTerminal_ = ::tcsetattr(in_, TCSANOW, &raw) == 0;
    }
    // Output waits in our buffer, not in a blocked write(), so that a client
    // that stops reading never freezes the timers of the session. Input and
    // output of a PTY are one open file; its flags are put back at the end.
    setNonBlocking(in_);
    savedOutFlags_ = setNonBlocking(out_);
    writeNotifier_.setEnabled(false);
    connect(&readNotifier_, &QSocketNotifier::activated, this, &StdioTransport::fill);
    connect(&writeNotifier_, &QSocketNotifier::activated, this, [this] {
        const qint64 before = output_.size();
        flush();
        if (output_.size() < before) {
            Q_EMIT bytesWritten();
        }
    });
}

StdioTransport::~StdioTransport()
{
    if (restoreTerminal_) {
        ::tcsetattr(in_, TCSADRAIN, &savedTerminal_);
    }
    if (savedOutFlags_ >= 0) {
        ::fcntl(out_, F_SETFL, savedOutFlags_);
    }
}

void StdioTransport::fill()
{
    const qsizetype before = input_.size();
    bool ended = false;
    char piece[kReadPiece];
    while (input_.size() < kInputBuffer) {
        const auto n =
            ::read(in_, piece, static_cast<std::size_t>(std::min(kReadPiece, kInputBuffer - input_.size())));
        if (n > 0) {
            input_.append(piece, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // End of file, or EIO from a PTY whose client side has gone.
        ended = true;
        break;
    }
    inputEnded_ = inputEnded_ || ended;
    readNotifier_.setEnabled(!inputEnded_ && input_.size() < kInputBuffer);
    if (input_.size() > before) {
        Q_EMIT readyRead();
    }
    if (ended) {
        Q_EMIT inputEnded();
    }
}

QByteArray StdioTransport::read(qint64 max)
{
    const QByteArray head = input_.left(max);
    input_.remove(0, head.size());
    if (!inputEnded_ && !closed_ && input_.size() < kInputBuffer) {
        readNotifier_.setEnabled(true);
    }
    return head;
}

void StdioTransport::write(const QByteArray& bytes)
{
    if (closed_) {
        return;
    }
    output_ += bytes;
    // No bytesWritten() from here: the session is still in the middle of
    // what it writes and must not be called back into.
    flush();
}

void StdioTransport::flush()
{
    while (!output_.isEmpty()) {
        const auto n = ::write(out_, output_.constData(), static_cast<std::size_t>(output_.size()));
        if (n > 0) {
            output_.remove(0, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        // The reader has gone (EPIPE; SIGPIPE is ignored): nobody will see
        // the rest.
        output_.clear();
        finish();
        return;
    }
    writeNotifier_.setEnabled(!closed_ && !output_.isEmpty());
    if (closing_ && output_.isEmpty()) {
        finish();
    }
}

void StdioTransport::closeWhenWritten()
{
    closing_ = true;
    if (output_.isEmpty()) {
        finish();
    }
}

void StdioTransport::finish()
{
    if (closed_) {
        return;
    }
    closed_ = true;
    readNotifier_.setEnabled(false);
    writeNotifier_.setEnabled(false);
    Q_EMIT closed();
}

} // namespace lumaret::sim
