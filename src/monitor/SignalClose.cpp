// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/SignalClose.h"

#include "sampling/EventLog.h"

#include <QTimer>

namespace lumaret {

SignalClose::SignalClose(QObject& context, EventLog& log, int graceMs, std::function<bool()> closed,
                         std::function<void(bool withoutSample)> close)
    : context_(context), log_(log), graceMs_(graceMs), closed_(std::move(closed)), close_(std::move(close))
{
}

void SignalClose::received(const QString& signalName, const std::function<void()>& firstSignal)
{
    if (closed_()) {
        return;
    }
    if (signalled_) {
        close_(true);
        return;
    }
    signalled_ = true;
    log_.logEvent(kEventStopSignal, signalName + QStringLiteral(" received: closing"));
    if (firstSignal) {
        firstSignal();
    }
    close_(false);
    if (!closed_()) {
        // Whoever sent the signal waits for us: a sample stuck in a slow
        // router's time-outs must not hold the close for a minute.
        QTimer::singleShot(graceMs_, &context_, [this] {
            if (!closed_()) {
                close_(true);
            }
        });
    }
}

} // namespace lumaret
