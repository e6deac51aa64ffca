// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Recordings...": every recording of the store, newest first, with its
// start, its end and its samples; the one chosen opens read-only in a
// viewer of its own or goes to a CSV file. Not modal: the window goes on
// recording and painting while it is open, and it follows the store.

#include "monitor/Monitor.h"
#include "recording/RecordingTypes.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lumaret {

class RecordingViewer;

struct RecordingsDialogHooks {
    // Where to write the CSV of a recording (the name suggested in); empty
    // when the user thought better of it.
    std::function<QString(const QString& suggestedName)> savePath;
    // Something went wrong; the text says what.
    std::function<void(const QString& text)> message;
};

class RecordingsDialog : public QDialog {
    Q_OBJECT
public:
    RecordingsDialog(Monitor& monitor, RecordingsDialogHooks hooks, QWidget* parent);

    // Reads the list again, keeping the recording chosen.
    void refresh();
    QTreeWidget* list() const { return list_; }
    std::optional<std::int64_t> chosenId() const;
    void choose(std::int64_t id);

    // Opens the chosen recording in a viewer (a window of its own beside the
    // main one); the viewer, or null when nothing was opened.
    RecordingViewer* openChosen();
    // Asks where, then writes the chosen recording as CSV; true when written.
    bool exportChosen();

    // Column texts of a recording: start, end, samples.
    static QStringList rowTexts(const RecordingInfo& info, bool current);

private:
    void updateButtons();
    void setWorking(bool working);

    Monitor& monitor_;
    RecordingsDialogHooks hooks_;
    QTreeWidget* list_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* export_ = nullptr;
    bool working_ = false;
};

} // namespace lumaret
