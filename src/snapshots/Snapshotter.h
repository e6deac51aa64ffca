// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The snapshot handler behind every "Take snapshot" button, "Save log", the
// automatic pass of the sampling tick and the snapshots at exit. It knows no
// widget: the window supplies the pictures and the log lines through
// SnapshotTarget and reads its options into SnapshotSettings.

#include "core/DateTime.h"
#include "sampling/EventLog.h"
#include "snapshots/SnapshotNames.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace lumaret {

class SnapshotTarget {
public:
    virtual ~SnapshotTarget() = default;
    // Writes the chart as a PNG at its snapshot size, in the screen's colours
    // and options.
    virtual bool saveChart(SnapshotSource source, const QString& path) = 0;
    // The bitloading chart in the given form, the screen left as it is.
    virtual bool saveBitloadingAs(const QString& path, bool expanded) = 0;
    virtual bool bitloadingShownExpanded() const = 0;
    virtual QStringList eventLogLines() const = 0;
    // The red "Unable to save snapshot" warning of the top strip.
    virtual void showAutosavingWarning(bool shown) = 0;
};

struct SnapshotSettings {
    QString directory; // as typed in the snapshot directory box
    NameOrder order = NameOrder::WordFirst;
    bool expandedBitloading = false; // the form chosen for automatic bitloading snapshots
};

// A picture the monitor does not draw (toneHistorySnapshotKind): the
// directory probed, the file named like a chart's and written by `write`,
// a failure logged as a chart's is. `path` is the file written or tried,
// empty when the directory failed its probe.
struct PictureSnapshot {
    bool saved = false;
    QString path;
};
PictureSnapshot takePictureSnapshot(const SnapshotKind& kind, const SnapshotSettings& settings, EventLog& log,
                                    DateTime now, const std::function<bool(const QString& path)>& write);

class Snapshotter {
public:
    Snapshotter(SnapshotTarget& target, EventLog& log, const Clock& clock);

    // One button: probes the directory, then writes the file. A failure is
    // logged as an event and never stops the caller. True when written.
    bool take(SnapshotSource source, const SnapshotSettings& settings);
    // The file the last take wrote or tried to write; empty when the
    // directory failed its probe.
    const QString& lastPath() const { return lastPath_; }
    // "Snapshot all active graphs on exit": one probe, then every chart of
    // the list; only a failing probe is reported.
    void takeAll(const std::vector<SnapshotSource>& sources, const SnapshotSettings& settings);
    // The automatic pass of the sampling tick. False when the directory
    // could not be written, so that the next sample tries again.
    bool automaticPass(const std::vector<SnapshotSource>& sources, const SnapshotSettings& settings);

private:
    bool probe(const QString& dir);
    bool save(SnapshotSource source, const QString& dir, const SnapshotSettings& settings);
    void reportFailure(SnapshotSource source);

    SnapshotTarget& target_;
    EventLog& log_;
    const Clock& clock_;
    // Set while the automatic pass runs: its one probe serves all its files,
    // and its bitloading picture takes the chosen form.
    bool autoSnapshotting_ = false;
    bool snapDirWritable_ = false;
    QString lastPath_;
};

} // namespace lumaret
