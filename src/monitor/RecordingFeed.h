// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line's side of the recording store: the hooks that hand each applied
// sample, filler and event to the Recorder, the offer to continue a recording
// an earlier run left open, the replay of that recording into the chart
// models, the CSV export and the JSON lines of a run without a window. The
// store itself and all its formats live in recording/.

#include "core/DateTime.h"
#include "recording/Recorder.h"
#include "recording/SampleRows.h"
#include "sampling/SamplingCycle.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumaret {

class Monitor;
class RecordedCharts;
class SampleProcessor;

// A long read of the store reports (done, total) and learns whether to go on.
using ReadProgress = std::function<bool(std::int64_t done, std::int64_t total)>;
// What shows a long read's progress while it runs (the window's dialog): made
// when the read starts, destroyed when it ends. It polls progress() for
// (done, total) and calls cancel() when the user asks.
struct ProgressWatch {
    std::function<std::pair<std::int64_t, std::int64_t>()> progress;
    std::function<void()> cancel;
};
using ProgressView =
    std::function<std::unique_ptr<QObject>(const QString& label, bool cancellable, ProgressWatch watch)>;

class RecordingFeed : public QObject {
    Q_OBJECT
public:
    RecordingFeed(Monitor& monitor, SampleProcessor& processor);
    ~RecordingFeed() override;

    // Where long reads show their progress; none waits without showing.
    void setProgressView(ProgressView view) { progressView_ = std::move(view); }

    Recorder& recorder() { return recorder_; }

    // Chart points, as the window hands them to its charts.
    void addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down);
    void addMaxPoint(bool afterGap, DateTime t, float up, float down);
    // Around the parse step of a sample: its points are readings.
    void beginSample(DateTime sampleTime);
    void endSample();
    // The sample's statistics show the line trained again: the tone
    // pictures of before and after it are both kept.
    void noteResync() { recorder_.noteResync(); }
    // After every operation: what the charts got since the last write goes
    // to the store; headless JSON runs print the sample.
    void sampleFinished(int result);
    void newRecording(DateTime now);
    void recordingStopped(DateTime now);

    // At start: asks whether to continue an open recording (the question's
    // text in, Yes out). True when it continued one.
    bool offerResume(const std::function<bool(const QString& question)>& ask);
    // Loads the recording into the charts and goes on recording it.
    bool continueRecording(const RecordingInfo& info);
    // The recording of the given id (by default the current one, else the
    // latest) as CSV. Empty on success, else why not.
    QString exportTo(const QString& path, std::optional<std::int64_t> id = std::nullopt);

    // Every recording of the store, newest first; what the running one
    // gathered is written first, so that its count is up to date.
    std::vector<RecordingInfo> recordingList();
    // The recording samples are added to now, if any.
    std::optional<std::int64_t> currentId() const { return recorder_.currentId(); }
    // Reads a recording into charts of its own (as far back as a resume
    // would), off this thread with the progress shown; the live charts and
    // the recording under way go on. Empty on success, else why not (and
    // *cancelled set when the user called it off).
    QString readInto(std::int64_t id, RecordedCharts& charts, bool* cancelled = nullptr);
    // Hands the store to work run off this thread, with the progress shown
    // under label, while the live charts and the recording go on (the line
    // report). work returns why it failed, empty on success; so does this.
    using StoreWork = std::function<QString(RecordingStore& store, const ReadProgress& progress)>;
    QString readStore(const QString& label, const StoreWork& work);
    // A long read of the store is under way; another waits for it to end.
    bool busyReading() const { return longRead_; }

    // How far back a resume loads: what the charts can show.
    static constexpr double kResumeDays = 31.0;

private:
    void noteTones();
    std::vector<ToneSnapshot> toneSnapshots() const;
    void replay(const RecordingInfo& info);
    // Runs a long read of the store on a thread of its own while the window
    // goes on painting, with a progress bar after half a second. False when
    // another read was under way (nothing was done) or this one cancelled.
    bool runWithProgress(const QString& label, bool cancellable,
                         const std::function<void(const ReadProgress&)>& work);
    void printJson();
    void printEvent(int code, DateTime time, const QString& text);
    RecordingHeader header(DateTime start);

    Monitor& m_;
    SampleProcessor& processor_;
    ProgressView progressView_;
    Recorder recorder_;
    // The points of the sample being applied, for the JSON line.
    SampleRowBuilder sampleRows_;
    std::optional<SampleRow> lastSeries_;
    DateTime sampleTime_ = 0.0;
    bool replaying_ = false;
    bool longRead_ = false;
    bool offered_ = false;
};

} // namespace lumaret
