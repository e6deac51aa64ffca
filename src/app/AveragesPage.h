// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Averages" page: the error averages table of the day chosen in
// DaysEdit, its buttons, and the errors.dat / errors.txt files behind it. The
// history and its text are worked out in errors/; this page shows them and
// logs what happened to the files.

#include "errors/ErrorHistory.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace lumaret {

class EventLog;

class AveragesPage : public QWidget {
    Q_OBJECT
public:
    explicit AveragesPage(EventLog& log, QWidget* parent = nullptr);

    // DaysEdit (a setting, built with the configuration pages), the status
    // strip's ES label and where the snapshot directory is read. DaysEdit's
    // changes redraw the table from here on; its value read from the
    // settings does not.
    void attach(QSpinBox* daysEdit, QLabel* esLabel, std::function<QString()> snapshotDirectory);

    // errors.dat in the configuration directory: a missing, short, long or
    // damaged file starts a fresh history (reset as usual); a file that is
    // there but cannot be used is set aside under a name of its own, and the
    // log names it.
    void readErrorFile(const QString& programDir);
    // Replaces errors.dat; false when it could not be written.
    bool writeErrorFile(const QString& programDir) const;

    // The error block of each parsed sample. Each new checkpoint is written
    // to errors.dat at once, so a crash loses no more than the current day.
    void checkpointUpdate(const ErrorCounters& sample);
    void displayErrors();
    // Exports the history to errors.txt, then clears it.
    void resetErrors();
    // errors.txt: every day the page can show. Nothing is written (and a
    // previous file stays) while there is no figure to export; false when
    // the file could not be written, the previous one then kept whole.
    bool saveErrorText();

    const ErrorHistory& history() const { return history_; }

private:
    void copyToClipboard();
    // The memo's lines; none when it is empty.
    QStringList shownTable() const;
    void updateSaveButton();

    EventLog& log_;
    ErrorHistory history_;
    QLabel* startingLabel_ = nullptr;
    QPlainTextEdit* averageMemo_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QSpinBox* daysEdit_ = nullptr;
    QLabel* esLabel_ = nullptr;
    std::function<QString()> snapshotDirectory_;
    QString programDir_; // where errors.dat is, once read
};

} // namespace lumaret
