// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line's error history behind the Averages page: errors.dat in the
// configuration directory, a checkpoint from every parsed sample, the table
// of the chosen day and its export to errors.txt. The history and its text
// are worked out in errors/; this class keeps them for the line and logs
// what happened to the files.

#include "errors/ErrorHistory.h"
#include "errors/ErrorTable.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace lumaret {

class EventLog;

class ErrorBook : public QObject {
    Q_OBJECT
public:
    // snapshotDirectory gives the directory errors.txt goes to, as typed.
    ErrorBook(EventLog& log, std::function<QString()> snapshotDirectory);

    // errors.dat in the configuration directory: a missing, short, long or
    // damaged file starts a fresh history (reset as usual); a file that is
    // there but cannot be used is set aside under a name of its own, and the
    // log names it.
    void readFile(const QString& programDir);
    // Replaces errors.dat; false when it could not be written.
    bool writeFile() const;

    // The error block of each parsed sample. Each new checkpoint is written
    // to errors.dat at once, so a crash loses no more than the current day.
    void checkpointUpdate(const ErrorCounters& sample);
    // The day shown (1 is the current, unfinished period); it never goes
    // above the days the history holds.
    void setDays(int days);
    // The same without drawing the table again (the day read from the
    // settings).
    void chooseDays(int days);
    int days() const { return days_; }
    // Works out the chosen day's table again.
    void display();
    // Exports the history to errors.txt, then clears it. False when there
    // were figures and the export failed (the history is cleared all the same).
    bool reset();
    // errors.txt: every day there is to show. Nothing is written (and a
    // previous file stays) while there is no figure to export; false when
    // the file could not be written, the previous one then kept whole.
    bool saveText();
    // Where saveText writes: errors.txt in the snapshot directory; empty
    // while no directory is set.
    QString textPath() const;
    // "Save error text" has something to save.
    bool hasText() const { return !errorsText(history_, shownTable_).isEmpty(); }

    const ErrorHistory& history() const { return history_; }
    // What the page shows: the caption (hidden when empty), the table and
    // the status strip's ES figure.
    const QString& startingLabel() const { return startingLabel_; }
    const QStringList& shownTable() const { return shownTable_; }
    const QString& esLabel() const { return esLabel_; }

Q_SIGNALS:
    void changed();

private:
    EventLog& log_;
    std::function<QString()> snapshotDirectory_;
    ErrorHistory history_;
    QString programDir_; // where errors.dat is, once read
    int days_ = 1;
    QString startingLabel_;
    QStringList shownTable_;
    QString esLabel_;
};

} // namespace lumaret
