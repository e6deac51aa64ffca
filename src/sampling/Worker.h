// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One telnet conversation per operation, on a thread of its own.

#include "sampling/Exchange.h"
#include "sampling/TelnetClient.h"

#include <functional>
#include <thread>

namespace lumaret {

// The worker's whole run: connect, log in, the extra login steps, then the
// sample's commands or the configure command, logout. Writes the outputs of
// `ex` and sets `done` last on every path. Callable directly (tests) or on
// the worker thread.
void runWorker(Exchange& ex, TelnetClient& client);

// Starts runWorker on a new thread after the exchange's inputs are written.
// At most one runs at a time; the previous thread has always finished (its
// `done` was seen) before the next starts, so joining it costs nothing.
class WorkerLauncher {
public:
    WorkerLauncher() = default;
    ~WorkerLauncher();
    WorkerLauncher(const WorkerLauncher&) = delete;
    WorkerLauncher& operator=(const WorkerLauncher&) = delete;

    void start(Exchange& ex, TelnetClient& client);
    // Called on the worker's thread once it has marked the exchange done, so
    // that whoever waits can wake at once instead of at its next look.
    void setFinishedHandler(std::function<void()> finished) { finished_ = std::move(finished); }
    // Blocks until the running worker (if any) has ended.
    void join();

private:
    std::thread thread_;
    std::function<void()> finished_;
};

} // namespace lumaret
