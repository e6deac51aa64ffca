// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ToneHistoryLoader.h"

#include "recording/ToneCodec.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace lumaret {

namespace {

QString nothingYet()
{
    return QStringLiteral("No tone pictures recorded yet");
}

QString unreadable(const QString& why)
{
    return QStringLiteral("The tone history cannot be read: ") + why;
}

// A null pointer means the caller cannot cancel, as in loadToneHistory.
bool isCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled != nullptr && cancelled->load();
}

// What one turn reads of the slice from a to b (both included): one kind's
// stored pictures, or the resyncs. A picture or resync at a itself came
// with the slice before, unless this is the first. False when the store
// failed.
constexpr int kStepsPerSlice = StoredToneHistory::KindCount + 1;

bool gather(RecordingStore& store, DateTime a, DateTime b, int step, StoredToneHistory& stored)
{
    // A slice starting at or before the span's start is the first, so it keeps a picture or resync
    // exactly at a; later slices begin at the previous b, which that slice already read. For
    // example, slices [10,11] and [11,12] both contain time 11, and only the first keeps it.
    const bool first = a <= stored.from;
    // Steps 0 to KindCount-1 each read one picture kind; the last step, equal to KindCount, reads
    // the resyncs.
    if (step == StoredToneHistory::KindCount) {
        for (DateTime t : store.resyncTimes(stored.recordingId, a, b)) {
            if (first || t != a) {
                stored.resyncs.push_back(t);
            }
        }
        return true;
    }
    // The step number indexes both the pictures array and kKinds, so the Kind enum order and
    // kKinds must stay aligned.
    auto& into = stored.pictures[static_cast<std::size_t>(step)];
    return store.forEachStoredTone(stored.recordingId,
                                   StoredToneHistory::kKinds[static_cast<std::size_t>(step)], a, b,
                                   [&](RecordingStore::StoredTone&& tone) {
                                       if (first || tone.time != a) {
                                           into.push_back(std::move(tone));
                                       }
                                   });
}

// What the request asks of the store: its recording, span and the pictures
// in force when the span began. An empty message when it can go on.
QString begin(RecordingStore& store, const ToneHistoryRequest& request, StoredToneHistory& stored)
{
    // Without a recording id in the request, the newest recording is used; with neither, there is
    // nothing to show.
    const std::optional<RecordingInfo> info =
        request.recordingId ? store.recording(*request.recordingId) : store.latest();
    if (!info) {
        return nothingYet();
    }
    stored.recordingId = info->id;
    std::tie(stored.from, stored.to) = toneHistorySpan(request, *info);
    // For each kind, the picture in force at the span's start may predate it, so it is fetched
    // separately and later seeds that kind's series.
    for (int k = 0; k < StoredToneHistory::KindCount; ++k) {
        stored.before[static_cast<std::size_t>(k)] = store.toneAtOrBefore(
            info->id, StoredToneHistory::kKinds[static_cast<std::size_t>(k)], stored.from);
    }
    return {};
}

} // namespace

std::pair<DateTime, DateTime> toneHistorySpan(const ToneHistoryRequest& request, const RecordingInfo& info)
{
    // Without an asked end, the span ends at the recording's end, else its newest sample, else its
    // start.
    const DateTime to =
        request.to ? *request.to : info.end.value_or(info.lastSampleTime.value_or(info.header.start));
    // For example, a start of 100 and a newest sample at 150 give from = max(100, 150 - 30) = 120.
    const DateTime from = request.from ? *request.from : std::max(info.header.start, to - kToneHistoryDays);
    // The end is never before the start: from 160 with a default end of 150 yields the empty span
    // {160, 160}.
    return {from, std::max(from, to)};
}

ToneHistoryLoad buildToneHistory(const StoredToneHistory& stored, const std::atomic<bool>* cancelled)
{
    // The SNR overlay pictures are built as an SNR series of their own and merged into the SNR
    // series below.
    std::array<ToneSeriesBuilder, StoredToneHistory::KindCount> builders = {
        ToneSeriesBuilder(ToneHistoryKind::Bits), ToneSeriesBuilder(ToneHistoryKind::Snr),
        ToneSeriesBuilder(ToneHistoryKind::Snr)};
    for (std::size_t k = 0; k < builders.size(); ++k) {
        const std::optional<ToneSnapshot>& before = stored.before[k];
        if (before) {
            builders[k].add(before->time, before->values);
        }
        for (const RecordingStore::StoredTone& tone : stored.pictures[k]) {
            // Cancellation is checked once per picture, so a called-off build stops within one
            // decode and returns a load with no history and no message.
            if (isCancelled(cancelled)) {
                return {};
            }
            // The picture in force at the start may be the first of the span.
            if (before && tone.time == before->time) {
                continue;
            }
            // One that does not decode is left out, as the store's own
            // reader leaves it out.
            if (const auto values = decodeTones(tone.bytes)) {
                builders[k].add(tone.time, *values);
            }
        }
    }
    // Resyncs and the span are copied unchanged; only the pictures are decoded.
    auto history = std::make_shared<ToneHistory>();
    history->bits = builders[StoredToneHistory::Bits].finish();
    history->snr = mergeToneSeries(builders[StoredToneHistory::Snr].finish(),
                                   builders[StoredToneHistory::SnrOverlay].finish());
    history->resyncs = stored.resyncs;
    history->from = stored.from;
    history->to = stored.to;
    ToneHistoryLoad out;
    out.recordingId = stored.recordingId;
    // A span with no pictures still returns its history, with the same message as a missing store.
    if (history->empty()) {
        out.message = nothingYet();
    }
    out.history = std::move(history);
    return out;
}

ToneHistoryLoad loadToneHistory(const QString& path, const ToneHistoryRequest& request)
{
    ToneHistoryLoad out;
    // A missing file is treated as no recordings yet, not as an error.
    if (!QFileInfo::exists(path)) {
        out.message = nothingYet();
        return out;
    }
    RecordingStore store;
    if (const QString why = store.openExisting(path); !why.isEmpty()) {
        out.message = unreadable(why);
        return out;
    }
    StoredToneHistory stored;
    if (const QString why = begin(store, request, stored); !why.isEmpty()) {
        out.message = why;
        return out;
    }
    // One call per step over the whole span: the same gather as the sliced reader, with a single
    // slice.
    for (int step = 0; step < kStepsPerSlice; ++step) {
        if (!gather(store, stored.from, stored.to, step, stored)) {
            out.message = unreadable(store.lastError());
            return out;
        }
    }
    return buildToneHistory(stored);
}

struct ToneHistoryLoader::Reading {
    // Matches generation_ while this reading is the newest; timers carry it so that a stale one
    // does nothing.
    std::uint64_t generation = 0;
    RecordingStore* store = nullptr;
    // Empty means the store may always be used; otherwise readSome retries until it returns true.
    std::function<bool()> free;
    ToneHistoryRequest request;
    std::unique_ptr<StoredToneHistory> stored;
    bool begun = false;
    // The slice being read and the step within it.
    DateTime next = 0.0;
    int step = 0;
};

struct ToneHistoryLoader::Job {
    // Set from the loader's thread and read by the build thread, hence atomic.
    std::atomic<bool> cancelled{false};
    // Held by the job so that the build thread's lambda, which shares the job, reads data that
    // outlives the loader's own pointers.
    std::unique_ptr<StoredToneHistory> stored;
    ToneHistoryLoad result;
};

ToneHistoryLoader::ToneHistoryLoader(QObject* parent) : QObject(parent) {}

ToneHistoryLoader::~ToneHistoryLoader()
{
    if (thread_) {
        // The build checks this flag per picture, so the wait below ends soon after it is set.
        job_->cancelled = true;
        thread_->wait();
    }
}

void ToneHistoryLoader::load(RecordingStore& store, const ToneHistoryRequest& request,
                             std::function<bool()> free)
{
    // Whatever was read or built for an older request is of no use now.
    if (job_) {
        // Only flagged here: the running thread is still awaited by finished, which drops its
        // result.
        job_->cancelled = true;
    }
    // A store waiting for a build belongs to the older request, so it is dropped.
    waiting_.reset();
    reading_ = std::make_unique<Reading>();
    reading_->generation = ++generation_;
    reading_->store = &store;
    reading_->free = std::move(free);
    reading_->request = request;
    reading_->stored = std::make_unique<StoredToneHistory>();
    // Reading starts on a later turn of the loop, never inside the caller's call; a newer load in
    // between changes the generation and this timer does nothing.
    QTimer::singleShot(0, this, [this, g = generation_] {
        if (reading_ && reading_->generation == g) {
            readSome();
        }
    });
}

void ToneHistoryLoader::readSome()
{
    Reading& r = *reading_;
    // Schedules the next turn; the generation check keeps a reading that has since been replaced
    // or finished from being continued.
    const auto again = [this, g = r.generation](int ms) {
        QTimer::singleShot(ms, this, [this, g] {
            if (reading_ && reading_->generation == g) {
                readSome();
            }
        });
    };
    // While the store is lent to another thread, the loader polls every kLentRetryMs rather than
    // block the loop.
    if (r.free && !r.free()) {
        again(kLentRetryMs);
        return;
    }
    // A closed store delivers a load with no history and recording id 0.
    if (!r.store->isOpen()) {
        reading_.reset();
        deliver({nullptr, QStringLiteral("No recordings are kept: tone pictures cannot be shown"), 0});
        return;
    }
    StoredToneHistory& stored = *r.stored;
    // The first turn resolves the recording and the span before any slice is read.
    if (!r.begun) {
        if (const QString why = begin(*r.store, r.request, stored); !why.isEmpty()) {
            reading_.reset();
            deliver({nullptr, why, 0});
            return;
        }
        r.begun = true;
        r.next = stored.from;
    }
    const DateTime a = r.next;
    // For example, from 10.0 to 12.5 gives the slices [10,11], [11,12] and [12,12.5], each read in
    // kStepsPerSlice turns, twelve turns in all.
    const DateTime b = std::min(stored.to, a + kDaysPerTurn);
    if (!gather(*r.store, a, b, r.step, stored)) {
        const QString why = r.store->lastError();
        reading_.reset();
        deliver({nullptr, unreadable(why), 0});
        return;
    }
    // After the last step of a slice, the next slice starts where this one ended.
    if (++r.step == kStepsPerSlice) {
        r.step = 0;
        r.next = b;
    }
    // Reading ends only after the final step of the slice reaching to; a span with from equal to
    // to still takes one slice of kStepsPerSlice steps.
    if (r.step != 0 || b < stored.to) {
        again(0);
        return;
    }
    // The data is moved out before reading_ is reset, since r refers into reading_.
    std::unique_ptr<StoredToneHistory> done = std::move(r.stored);
    reading_.reset();
    startBuilding(std::move(done));
}

void ToneHistoryLoader::startBuilding(std::unique_ptr<StoredToneHistory> stored)
{
    if (thread_) {
        // One build at a time: the older one is called off, this one waits
        // for its thread.
        job_->cancelled = true;
        // Only the newest read is kept: a third request arriving during a build replaces any store
        // already waiting.
        waiting_ = std::move(stored);
        return;
    }
    job_ = std::make_shared<Job>();
    job_->stored = std::move(stored);
    thread_.reset(
        QThread::create([job = job_] { job->result = buildToneHistory(*job->stored, &job->cancelled); }));
    thread_->setObjectName(QStringLiteral("ToneHistoryBuild"));
    connect(thread_.get(), &QThread::finished, this, &ToneHistoryLoader::finished);
    thread_->start(QThread::LowPriority);
}

void ToneHistoryLoader::finished()
{
    // The thread has signalled finished, and wait ensures it has fully stopped before the object
    // is let go.
    thread_->wait();
    // Deleted once this slot has returned to the loop that delivered it.
    thread_.release()->deleteLater();
    const std::shared_ptr<Job> job = std::move(job_);
    // A waiting store means this build was called off; its result is dropped, and the newest store
    // is built in its place.
    if (waiting_) {
        startBuilding(std::move(waiting_));
        return;
    }
    // A build called off by load is not delivered, even if it completed.
    if (!job->cancelled) {
        deliver(job->result);
    }
}

void ToneHistoryLoader::deliver(const ToneHistoryLoad& result)
{
    Q_EMIT loaded(result);
}

} // namespace lumaret
