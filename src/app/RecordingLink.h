// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of the recording store: the hooks that hand each applied
// sample, filler and event to the Recorder, the offer to continue a recording
// an earlier run left open, the replay of that recording into the charts,
// "Export recording..." and the headless JSON lines. The store itself and all
// its formats live in recording/; this class only reads and feeds widgets.

#include "core/DateTime.h"
#include "recording/Recorder.h"
#include "recording/SampleRows.h"
#include "sampling/SamplingCycle.h"

#include <QObject>

#include <functional>
#include <optional>

class QPushButton;

namespace lumaret {

class MainWindow;
class SampleProcessor;
struct AppConfig;

// "Export recording..." on the Stats page; the link finds it by name.
QPushButton* makeExportRecordingButton();

class RecordingLink : public QObject {
    Q_OBJECT
public:
    RecordingLink(MainWindow& window, SampleProcessor& processor, const Clock& clock,
                  const AppConfig& config);
    ~RecordingLink() override;

    Recorder& recorder() { return recorder_; }

    // Chart points, as the window hands them to its charts.
    void addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down);
    void addMaxPoint(bool afterGap, DateTime t, float up, float down);
    // Around the parse step of a sample: its points are readings.
    void beginSample(DateTime sampleTime);
    void endSample();
    // After every operation: what the charts got since the last write goes
    // to the store; headless JSON runs print the sample.
    void sampleFinished(int result);
    void newRecording(DateTime now);
    void recordingStopped(DateTime now);

    // At start: asks whether to continue an open recording (headless: goes
    // on when --resume was given). True when it continued one.
    bool offerResume();
    // Loads the recording into the charts and goes on recording it.
    bool continueRecording(const RecordingInfo& info);
    // The current recording, else the latest, as CSV. Empty on success.
    QString exportTo(const QString& path);

    // How far back a resume loads: what the charts can show.
    static constexpr double kResumeDays = 31.0;

private:
    void exportButtonClick();
    void noteTones();
    std::vector<ToneSnapshot> toneSnapshots() const;
    void replay(const RecordingInfo& info);
    // Runs a long read of the store on a thread of its own while the window
    // goes on painting, with a progress bar after half a second.
    void
    runWithProgress(const QString& label, bool cancellable,
                    const std::function<void(const std::function<bool(std::int64_t, std::int64_t)>&)>& work);
    void printJson();
    void printEvent(int code, DateTime time, const QString& text);
    RecordingHeader header(DateTime start);

    MainWindow& w_;
    SampleProcessor& processor_;
    const Clock& clock_;
    const AppConfig& config_;
    Recorder recorder_;
    // The points of the sample being applied, for the JSON line.
    SampleRowBuilder sampleRows_;
    std::optional<SampleRow> lastSeries_;
    DateTime sampleTime_ = 0.0;
    bool replaying_ = false;
    bool offered_ = false;
};

} // namespace lumaret
