// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/EventLog.h"

#include <QRegularExpression>

#include <array>

namespace lumaret {

namespace {

// Indexed by event code, so entry n is code n's message and the order must follow the codes.
// Entries 0 and 35 are never returned: message() rejects 0 and builds 35 itself.
const std::array<const char*, 39> kMessages = {
    "",
    "Previous sample still being processed",
    "No DSL connection",
    "Router failed to respond to telnet request",
    "Unable to login to router",
    "Second stage login failed",
    "Unable to login to CLI",
    "No data received",
    "No stats received",
    "No bitloading data received",
    "Unable to resume after long pause",
    "No SNR per tone data received",
    "No QLN data received",
    "No HLog data received",
    "No pbParams data received",
    "No vendor data received",
    "No uptime data received",
    "Snapshot directory is read-only",
    "Tweaking SNR margin",
    "Attempt to tweak SNR margin failed",
    "SNR margin clipped",
    "Recording started",
    "Recording resumed",
    "Recording paused",
    "Recording stopped",
    "Incorrect login name or password",
    "No BTAgent process running",
    "CLI command failed to execute",
    "Disable BTAgent command issued",
    "Router failed to respond",
    "Resync command issued",
    "Auto snapshots taken",
    "Exception during telnet login",
    "File download failed",
    "Updated version downloaded",
    "", // 35: built from the snapshot name
    "Special login failed",
    "Average errors saved as 'errors.txt' in snapshot directory",
    "Average error data reset",
};

} // namespace

EventLog::EventLog(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

QString EventLog::message(int code) const
{
    // The program's own codes lie outside 1..38, so they are checked before the range test. Other
    // codes of its own, such as kEventLineResynced, get "Unknown Event" here and need the
    // two-argument logEvent.
    if (code == kEventConnectionRefused) {
        return QStringLiteral("Connection refused by the router");
    }
    if (code == kEventHostKeyChanged) {
        return QStringLiteral("The router's SSH host key has changed");
    }
    if (code == kEventHostKeyUnknown) {
        return QStringLiteral("The router's SSH host key is not known");
    }
    // 38 is the last index of the 39 entries.
    if (code < 1 || code > 38) {
        return QStringLiteral("Unknown Event");
    }
    // With a snapshot name "Daily", this gives "Daily snapshot failed".
    if (code == 35) {
        return snapshotName_ + QStringLiteral(" snapshot failed");
    }
    return QString::fromLatin1(kMessages[static_cast<size_t>(code)]);
}

void EventLog::logEvent(int code)
{
    logEvent(code, message(code));
}

void EventLog::logEvent(int code, const QString& text)
{
    // One clock reading stamps both the line and eventLogged, so the two agree.
    const DateTime now = clock_.now();
    const QString line = formatDateTime(now) + QLatin1Char('\t') + text;
    lines_.append(line);
    // Both signals go out before trimming, so listeners see the new line first.
    Q_EMIT lineAdded(line);
    Q_EMIT eventLogged(code, now, text);
    // Plain lines added since the last event count here as well. For example, 500 lines, then 3
    // plain lines and this event make 504, so the first 4 go and trimmed(4) is sent.
    const int excess = static_cast<int>(lines_.size()) - kMaxLines;
    if (excess > 0) {
        lines_.remove(0, excess);
        Q_EMIT trimmed(excess);
    }
}

void EventLog::addPlainLine(const QString& text)
{
    // A router's reply comes in several lines, some blank: each line of it
    // is stamped like an event, and a blank one says nothing.
    const DateTime now = clock_.now();
    // Every line of one reply shares one stamp.
    const QString stamp = formatDateTime(now) + QLatin1Char('\t');
    // A run of CR and LF is one break, and the empty parts it leaves are skipped.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        const QString line = part.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        lines_.append(stamp + line);
        Q_EMIT lineAdded(lines_.last());
        // Nothing is trimmed here, so plain lines may pass kMaxLines until the next logEvent.
        Q_EMIT eventLogged(0, now, line);
    }
}

} // namespace lumaret
