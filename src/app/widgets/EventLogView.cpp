// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/EventLogView.h"

#include "sampling/EventLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace lumaret {

EventLogView::EventLogView(const EventLog& log, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Eventlist"));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view lives as long as the program and only ever grows at the end:
    // an undo history would keep every line ever shown.
    document()->setUndoRedoEnabled(false);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    setFont(mono);
    setPlainText(log.text());
    holdsLines_ = !log.lines().isEmpty();
    connect(&log, &EventLog::lineAdded, this, &EventLogView::append);
    connect(&log, &EventLog::trimmed, this, &EventLogView::dropFirstLines);
}

void EventLogView::append(const QString& line)
{
    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    const int kept = bar->value();
    // Appending through a cursor leaves the scroll position to us; the
    // widget's own append follows the tail only while it is visible.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (holdsLines_) {
        cursor.insertBlock();
    }
    cursor.insertText(line);
    holdsLines_ = true;
    bar->setValue(atBottom ? bar->maximum() : kept);
}

void EventLogView::dropFirstLines(int count)
{
    QScrollBar* bar = verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    const int kept = bar->value();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
    cursor.removeSelectedText();
    // Lines are one scroll step each: the line the user looked at moved up
    // by as many lines as were dropped.
    bar->setValue(atBottom ? bar->maximum() : std::max(0, kept - count));
}

} // namespace lumaret
