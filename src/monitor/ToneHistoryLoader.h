// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a recording's tone pictures for the tone history chart without
// making the window wait: the bit and SNR pictures of a span, with the ones
// in force when it began, and the resyncs; the pictures are decoded and the
// chart's series built on a thread of its own, and handed back to the
// thread that asked.
//
// The running program keeps its store to itself (no other connection can
// open it), so the loader reads through the program's own connection on
// the program's thread: only the stored bytes, a day of one kind per turn
// of the event loop, each a moment's work. A store nobody holds (a copy, a
// test's, a benchmark's) can be read whole by loadToneHistory instead.

#include "charts/ToneHistoryModel.h"
#include "core/DateTime.h"
#include "recording/RecordingStore.h"

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThread;

namespace lumaret {

// A month of pictures is what the chart can page through.
inline constexpr double kToneHistoryDays = 30.0;

struct ToneHistoryRequest {
    // The latest recording when none is named.
    std::optional<std::int64_t> recordingId;
    // The span; by default the last kToneHistoryDays of the recording, up
    // to its end or its newest sample.
    std::optional<DateTime> from;
    std::optional<DateTime> to;
};

struct ToneHistoryLoad {
    // Null when nothing could be read.
    std::shared_ptr<const ToneHistory> history;
    // Empty when there are pictures to show; else what the chart says.
    QString message;
    std::int64_t recordingId = 0;
};

// What the store gave, undecoded: the bit pictures, the SNR per tone ones
// (kept as its own chart's or as the curve over the bits, whichever was
// shown at the time), each kind's picture in force when the span began, and
// the resyncs.
struct StoredToneHistory {
    enum Kind { Bits, Snr, SnrOverlay, KindCount };
    static constexpr std::array<ToneKind, KindCount> kKinds = {ToneKind::Bits, ToneKind::Snr,
                                                               ToneKind::SnrOverlay};
    std::array<std::optional<ToneSnapshot>, KindCount> before;
    std::array<std::vector<RecordingStore::StoredTone>, KindCount> pictures;
    std::vector<DateTime> resyncs;
    DateTime from = 0.0;
    DateTime to = 0.0;
    std::int64_t recordingId = 0;
};

// The span a request asks of a recording.
std::pair<DateTime, DateTime> toneHistorySpan(const ToneHistoryRequest& request, const RecordingInfo& info);
// Decodes and builds (any thread); nothing when cancelled on the way.
ToneHistoryLoad buildToneHistory(const StoredToneHistory& stored,
                                 const std::atomic<bool>* cancelled = nullptr);
// Opens the store at path on the calling thread and reads the request whole.
ToneHistoryLoad loadToneHistory(const QString& path, const ToneHistoryRequest& request);

// One load at a time; the newest request wins. Lives on the thread that
// uses the store, where `loaded` arrives.
class ToneHistoryLoader : public QObject {
    Q_OBJECT
public:
    explicit ToneHistoryLoader(QObject* parent = nullptr);
    // Calls off a load under way and waits for its thread.
    ~ToneHistoryLoader() override;

    // Reads through store, which must outlive the loader's reading; `free`
    // says whether this thread may use it now (a long read may have lent
    // it to another thread), and the loader waits while it may not. A load
    // under way is called off: only this one's result arrives.
    void load(RecordingStore& store, const ToneHistoryRequest& request, std::function<bool()> free = {});
    bool busy() const { return reading_ != nullptr || thread_ != nullptr; }

    // A turn of the event loop reads one kind's pictures of this many days
    // (or their resyncs). The store finds pictures by recording and kind,
    // not by time, so each read costs a walk over the kind's rows, a few
    // milliseconds for a month (see bench/tone_history): a day a turn keeps
    // every turn about that short without reading the month many times.
    static constexpr double kDaysPerTurn = 1.0;
    static constexpr int kLentRetryMs = 250;

Q_SIGNALS:
    void loaded(const lumaret::ToneHistoryLoad& result);

private:
    struct Reading;
    struct Job;
    void readSome();
    void startBuilding(std::unique_ptr<StoredToneHistory> stored);
    void finished();
    void deliver(const ToneHistoryLoad& result);

    std::unique_ptr<Reading> reading_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<Job> job_;
    // Read while a build was under way, waiting for its thread.
    std::unique_ptr<StoredToneHistory> waiting_;
    std::uint64_t generation_ = 0;
};

} // namespace lumaret
