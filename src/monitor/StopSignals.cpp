// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumaret {

namespace {

// One pair per process: the handler knows no object.
std::array<int, 2> pair = {-1, -1};
constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onStopSignal(int signalNumber)
{
    // write() may change errno, and the interrupted code may be between a failing call and its own
    // errno check, so errno is saved here and put back after the write.
    const int saved = errno;
    // Each of the three handled signals fits in one byte; readPending turns the byte back into the
    // int carried by received.
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a pending stop; nothing more to say.
    [[maybe_unused]] const ssize_t n = ::write(pair[0], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    // The socket pair is process-wide. A second StopSignals finds it taken, keeps notifier_ null
    // and installed_ false, and its destructor then leaves the first one's handlers and sockets
    // untouched.
    if (pair[0] >= 0) {
        return; // one owner per process
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return;
    }
    // The handler must never block, whatever the reader is doing.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    pair = {fds[0], fds[1]};
    // The handler writes to fds[0], and the event loop reads the other end, fds[1], when this
    // notifier fires.
    notifier_ = new QSocketNotifier(fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupted resume rather than fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    installed_ = true;
    for (int s : kSignals) {
        // Every signal is still tried after a failure; installed_ ends true only when all three
        // sigaction calls succeed.
        installed_ = ::sigaction(s, &action, nullptr) == 0 && installed_;
    }
}

StopSignals::~StopSignals()
{
    if (!notifier_) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) {
        ::sigaction(s, &action, nullptr);
    }
    ::close(pair[0]);
    ::close(pair[1]);
    // Marking the pair free lets a later StopSignals set it up again.
    pair = {-1, -1};
}

void StopSignals::readPending()
{
    unsigned char byte = 0;
    // The non-blocking read drains every byte waiting, so two signals that arrive before the loop
    // runs each emit once; read returns -1 once the socket is empty, which ends the loop.
    while (::read(pair[1], &byte, 1) == 1) {
        Q_EMIT received(byte);
    }
}

QString StopSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        // Any other number is named by its value, e.g. 10 gives "signal 10".
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

} // namespace lumaret
