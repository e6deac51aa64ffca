// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshots/Snapshotter.h"

#include "snapshots/SnapshotFiles.h"

namespace lumaret {

namespace {
// Event numbers passed to EventLog::logEvent; their texts are defined by the event log.
constexpr int kEventReadOnly = 17;
constexpr int kEventAutoSnapshots = 31;
constexpr int kEventSnapshotFailed = 35;
} // namespace

PictureSnapshot takePictureSnapshot(const SnapshotKind& kind, const SnapshotSettings& settings, EventLog& log,
                                    DateTime now, const std::function<bool(const QString& path)>& write)
{
    PictureSnapshot out;
    // Same probe as a button's take, but with no SnapshotTarget there is no warning strip to show;
    // only the event is logged.
    const QString dir = snapshotDirectory(settings.directory);
    if (!testWrite(dir)) {
        log.logEvent(kEventReadOnly);
        return out;
    }
    // freeFileName adds "-2", "-3", ... when two pictures fall in the same second.
    out.path = freeFileName(snapshotFileName(dir, kind, settings.order, now));
    out.saved = write(out.path);
    if (!out.saved) {
        // The name is set before the event is logged, as reportFailure does, so the failure entry
        // can name this picture.
        log.setSnapshotName(QString::fromLatin1(kind.displayName));
        log.logEvent(kEventSnapshotFailed);
    }
    return out;
}

// Only references are kept: target, log and clock must live as long as the Snapshotter.
Snapshotter::Snapshotter(SnapshotTarget& target, EventLog& log, const Clock& clock)
    : target_(target), log_(log), clock_(clock)
{
}

bool Snapshotter::probe(const QString& dir)
{
    if (testWrite(dir)) {
        return true;
    }
    // Shown here and hidden again at the start of the next take or takeAll, so the warning lasts
    // until the next attempt.
    target_.showAutosavingWarning(true);
    log_.logEvent(kEventReadOnly);
    return false;
}

void Snapshotter::reportFailure(SnapshotSource source)
{
    log_.setSnapshotName(QString::fromLatin1(snapshotKind(source).displayName));
    log_.logEvent(kEventSnapshotFailed);
}

bool Snapshotter::save(SnapshotSource source, const QString& dir, const SnapshotSettings& settings)
{
    const QString path = freeFileName(snapshotFileName(dir, source, settings.order, clock_.now()));
    // Recorded before writing, so lastPath() names the file even when the write fails.
    lastPath_ = path;
    if (source == SnapshotSource::EventLog) {
        return writeTextLines(path, target_.eventLogLines());
    }
    // Only the automatic pass uses the chosen form, and only when the screen shows the other one;
    // a button saves what the screen shows.
    if (source == SnapshotSource::Bitloading && autoSnapshotting_ &&
        target_.bitloadingShownExpanded() != settings.expandedBitloading) {
        return target_.saveBitloadingAs(path, settings.expandedBitloading);
    }
    return target_.saveChart(source, path);
}

bool Snapshotter::take(SnapshotSource source, const SnapshotSettings& settings)
{
    target_.showAutosavingWarning(false);
    // Cleared first, so a failing probe leaves lastPath() empty.
    lastPath_.clear();
    const QString dir = snapshotDirectory(settings.directory);
    // snapDirWritable_ is true only inside automaticPass, whose single probe has already passed;
    // otherwise each take probes.
    if (!snapDirWritable_ && !probe(dir)) {
        return false;
    }
    // The event log is the user's record as much as a picture is: a failed
    // write of it is reported like a failed picture.
    if (!save(source, dir, settings)) {
        reportFailure(source);
        return false;
    }
    return true;
}

void Snapshotter::takeAll(const std::vector<SnapshotSource>& sources, const SnapshotSettings& settings)
{
    target_.showAutosavingWarning(false);
    const QString dir = snapshotDirectory(settings.directory);
    if (!snapDirWritable_ && !probe(dir)) {
        return;
    }
    for (SnapshotSource s : sources) {
        // Results are ignored: at exit a failed chart is neither logged nor stops the rest.
        save(s, dir, settings);
    }
}

bool Snapshotter::automaticPass(const std::vector<SnapshotSource>& sources, const SnapshotSettings& settings)
{
    // Nothing chosen, nothing to probe: a directory nobody writes to must not
    // fill the log with "read-only" after every sample.
    if (sources.empty()) {
        return true;
    }
    autoSnapshotting_ = true;
    // One probe for the whole pass; a failure shows the warning and logs a single event.
    snapDirWritable_ = probe(snapshotDirectory(settings.directory));
    const bool writable = snapDirWritable_;
    if (writable) {
        bool taken = false;
        for (SnapshotSource s : sources) {
            // take comes first so it runs for every source; "taken || take(...)" would stop
            // calling it after the first success.
            taken = take(s, settings) || taken;
        }
        if (taken) {
            // Logged once per pass, and only if at least one file was written.
            log_.logEvent(kEventAutoSnapshots);
        }
    }
    // Reset so that later button takes probe again and save the bitloading as shown.
    autoSnapshotting_ = false;
    snapDirWritable_ = false;
    return writable;
}

} // namespace lumaret
