// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Averages" page: the error averages table of the day chosen in
// DaysEdit and its buttons. The line's error history, errors.dat and
// errors.txt are the monitor's ErrorBook; this page shows it.

#include "monitor/ErrorBook.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace lumaret {

class MainWindow;

class AveragesPage : public QWidget {
    Q_OBJECT
public:
    explicit AveragesPage(QWidget* parent = nullptr);

    // The book shown, DaysEdit (a setting, built with the configuration
    // pages) and the status strip's ES label. DaysEdit's changes redraw the
    // table from here on; its value read from the settings does not.
    void attach(ErrorBook& book, QSpinBox* daysEdit, QLabel* esLabel);
    // The window that asks before "Reset values" and tells what the buttons
    // did.
    void setWindow(MainWindow& window) { window_ = &window; }

    void checkpointUpdate(const ErrorCounters& sample) { book_->checkpointUpdate(sample); }
    void displayErrors() { book_->display(); }
    void resetErrors() { book_->reset(); }
    bool saveErrorText() { return book_->saveText(); }
    const ErrorHistory& history() const { return book_->history(); }

private:
    void showBook();
    void copyToClipboard();
    void resetButtonClick();
    void saveButtonClick();

    ErrorBook* book_ = nullptr;
    MainWindow* window_ = nullptr;
    QLabel* startingLabel_ = nullptr;
    QPlainTextEdit* averageMemo_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QSpinBox* daysEdit_ = nullptr;
    QLabel* esLabel_ = nullptr;
};

} // namespace lumaret
