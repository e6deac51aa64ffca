// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording as the window sees it: which recording of the store is being
// appended to, the chart points and tone pictures gathered since the last
// write, and the moments that begin, continue and end a recording. A plain
// class the window feeds through a few hooks; tests drive it without one.
//
// Nothing here stops recording: when the store cannot be written, the
// charts in memory go on and the failure is reported as an event.

#include "recording/RecordingStore.h"
#include "recording/SampleRows.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lumaret {

// Events of the store, numbered past the fixed ones of the event log.
inline constexpr int kEventRecordingWriteFailed = 101;
inline constexpr int kEventRecordingSetAside = 102;
inline constexpr int kEventRecordingUnavailable = 103;
inline constexpr int kEventRecordingWritesRecovered = 104;
inline constexpr int kEventRecordingStoreReopened = 105;

class Recorder {
public:
    // Where the store's own problems go (the window's event log).
    using Report = std::function<void(int code, const QString& text)>;

    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    void setReport(Report report) { report_ = std::move(report); }
    // Opens recordings.db in dir (with a trailing separator); an unusable
    // file is set aside and reported.
    StoreOpenReport open(const QString& dir, DateTime now);
    // A store that could not be used at open is tried again once
    // kReopenSpacing has passed; a recording under way goes on in it.
    static constexpr double kReopenSpacing = 5.0 / (24.0 * 60.0);
    void retryOpen(DateTime now);
    RecordingStore& store() { return store_; }

    // The last recording when it did not end with Stop and holds samples.
    std::optional<RecordingInfo> resumable();
    // A new recording: any still open will not be continued.
    void begin(const RecordingHeader& header);
    // Goes on appending to an earlier recording; the tone pictures it holds
    // count as written.
    bool resume(std::int64_t id);
    // Stop: what is gathered is written and the recording ends.
    void stop(DateTime now);
    std::optional<std::int64_t> currentId() const { return current_; }

    // Points the charts get while a sample's replies are applied are
    // readings; every other point stands in for one.
    void setReading(bool reading) { reading_ = reading; }
    void addPoint(int chart, bool afterGap, DateTime time, float up, float down);
    void addMaxPoint(bool afterGap, DateTime time, float up, float down);
    // The committed values of one per-tone chart; kept only when they
    // changed, and written at most once per kTonePictureSpacing (then at Stop
    // and close): SNR per tone changes with every sample, and a picture a
    // sample would make the store grow by 4 KB every 15 seconds.
    static constexpr double kTonePictureSpacing = 15.0 / (24.0 * 60.0);
    void noteTones(ToneSnapshot snapshot);
    // The line trained again: its tones changed at once, and how is what a
    // history of them is for. The pictures held back (the line before) are
    // written now, and the next ones (the line after) whatever the spacing.
    void noteResync();
    void noteLineType(int lineType);
    void noteLineDetails(const LineDetails& details);
    // Writes what was gathered, in one transaction; `final` writes the tone
    // pictures held back too.
    void flush(bool final = false);
    void logEvent(DateTime time, int code, const QString& text);

private:
    void report(int code, const QString& text);
    // A failed write is reported once; the ones after it are counted until
    // a write succeeds again.
    void writeFailed(const QString& what);
    void writeSucceeded();

    RecordingStore store_;
    Report report_;
    SampleRowBuilder rows_;
    std::optional<std::int64_t> current_;
    // What a recording begun without a store needs once the store opens.
    std::optional<RecordingHeader> waiting_;
    QString dir_;
    std::optional<DateTime> lastOpenAttempt_;
    int failedWrites_ = 0;
    int lineType_ = -1;
    LineDetails lineDetails_;
    bool reading_ = false;
    bool reporting_ = false;
    std::array<std::optional<ToneSnapshot>, kToneKindCount> written_;
    std::array<std::optional<ToneSnapshot>, kToneKindCount> pending_;
    // The pictures held back when the line trained again, and whether the
    // next ones are due at once.
    std::vector<ToneSnapshot> beforeResync_;
    bool afterResync_ = false;
};

} // namespace lumaret
