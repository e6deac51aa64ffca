// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of the snapshots: the "Take snapshot" and "Save log"
// buttons, the automatic pass the sampling tick asks for, and the snapshots
// at exit. It reads the snapshot options off the Graphs page and hands the
// charts' pictures to the widget-free Snapshotter.

#include "snapshots/Snapshotter.h"

#include <QObject>

namespace lumaret {

class MainWindow;

class SnapshotActions : public QObject, public SnapshotTarget {
    Q_OBJECT
public:
    // Every chart's picture takes the one designed size, so that a series of
    // snapshots matches whatever the window and its pages were laid out at.
    SnapshotActions(MainWindow& window, EventLog& log, const Clock& clock);

    // Connects every snapshot button the window has built.
    void connectButtons();

    // MsnapbuttonClick for one button.
    void take(SnapshotSource source);
    // The automatic pass; false when the directory could not be written.
    bool automaticPass();
    // "Save event log on exit", then "Snapshot all active graphs on exit".
    void exitSnapshots();

    // SnapshotTarget.
    bool saveChart(SnapshotSource source, const QString& path) override;
    bool saveBitloadingAs(const QString& path, bool expanded) override;
    bool bitloadingShownExpanded() const override;
    QStringList eventLogLines() const override;
    void showAutosavingWarning(bool shown) override;

private:
    SnapshotSettings settings() const;

    MainWindow& w_;
    EventLog& log_;
    Snapshotter snapshotter_;
};

} // namespace lumaret
