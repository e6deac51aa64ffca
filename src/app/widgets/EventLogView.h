// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Event log" page: a read-only view of the event log that follows new
// lines while the user is at its bottom and otherwise stays where the user
// scrolled, also when the oldest lines are trimmed away.

#include <QPlainTextEdit>

namespace lumaret {

class EventLog;

class EventLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EventLogView(const EventLog& log, QWidget* parent = nullptr);

private:
    void append(const QString& line);
    void dropFirstLines(int count);

    // An empty document still has one block, and an empty plain line is a
    // line: whether the view holds lines cannot be read off the document.
    bool holdsLines_ = false;
};

} // namespace lumaret
