// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-stamped event log: at most 500 lines after each event, oldest
// dropped first. Views listen to `changed`; headless runs print lineAdded.

#include "core/DateTime.h"

#include <QObject>
#include <QStringList>

namespace lumaret {

// Events of this program's own, beyond the fixed table (logged with their
// text). One list, so that no two parts of the program share a code; the
// recording store's own (101-105) sit beside its recorder.
inline constexpr int kEventErrorCountersReset = 120;
inline constexpr int kEventStopSignal = 130;
inline constexpr int kEventErrorFileSetAside = 131;
inline constexpr int kEventErrorFileNotWritten = 132;
inline constexpr int kEventSettingsNotSaved = 140;
// The cycle's own: a refused connection (also its result code), the wait
// before the next login after a failed one, and a login changed while
// recording.
inline constexpr int kEventConnectionRefused = 150;
inline constexpr int kEventLoginRetryLater = 151;
inline constexpr int kEventLoginChanged = 152;
// SSH host keys (also their result codes): nothing is sent to such a router.
inline constexpr int kEventHostKeyChanged = 155;
inline constexpr int kEventHostKeyUnknown = 156;
// The line trained again (with the watch's words for how it was seen): the
// evidence a line report counts, so it stays in the log and the recording.
inline constexpr int kEventLineResynced = 160;
// What a user's own action did: a file saved (with its path) or a table
// copied to the clipboard.
inline constexpr int kEventFileSaved = 170;
inline constexpr int kEventCopied = 171;

class EventLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 500;

    explicit EventLog(const Clock& clock, QObject* parent = nullptr);

    // The fixed message of an event code ("Unknown Event" outside 1..38).
    QString message(int code) const;
    void logEvent(int code);
    // An event of this program's own beyond the fixed ones, with its text.
    void logEvent(int code, const QString& text);
    // A text without event code (diagnostics, download message): each of its
    // lines stamped with the time, blank ones left out; trimmed with the
    // rest at the next event.
    void addPlainLine(const QString& text);
    // Name used by the "snapshot failed" event.
    void setSnapshotName(const QString& name) { snapshotName_ = name; }

    const QStringList& lines() const { return lines_; }
    const Clock& clock() const { return clock_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

Q_SIGNALS:
    void lineAdded(const QString& line);
    // The same event as its parts, for the recording store and headless
    // JSON output; a plain line comes with code 0.
    void eventLogged(int code, DateTime time, const QString& text);
    // Lines were removed from the top (count) after a line was added.
    void trimmed(int count);

private:
    const Clock& clock_;
    QStringList lines_;
    QString snapshotName_;
};

} // namespace lumaret
