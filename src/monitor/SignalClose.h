// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The close a stop signal asks for (SIGTERM, SIGINT, SIGHUP), alike with and
// without a window: the first signal is logged and asks for the ordered
// close, which may wait for a running sample; a second signal, or the grace
// passing, closes without waiting for it.

#include <QObject>
#include <QString>
#include <functional>

namespace lumaret {

class EventLog;

class SignalClose {
public:
    // close asks for the ordered close (told whether to wait no longer for
    // a running sample); closed says whether it has happened.
    SignalClose(QObject& context, EventLog& log, int graceMs, std::function<bool()> closed,
                std::function<void(bool withoutSample)> close);

    // firstSignal runs after the log line of the first signal, before its
    // close is asked for.
    void received(const QString& signalName, const std::function<void()>& firstSignal = {});

private:
    QObject& context_;
    EventLog& log_;
    int graceMs_;
    std::function<bool()> closed_;
    std::function<void(bool)> close_;
    bool signalled_ = false;
};

} // namespace lumaret
