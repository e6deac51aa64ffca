// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/Recorder.h"

#include <algorithm>

namespace lumaret {

// The destructor writes what is left but does not end the recording in the store.
Recorder::~Recorder()
{
    // Points gathered after the last sample (fillers of a tick that was
    // stopped) and the newest tone pictures still belong to the recording.
    flush(true);
}

void Recorder::report(int code, const QString& text)
{
    // The report comes back as an event to write; a store that cannot write
    // must not report that again and again.
    if (report_ && !reporting_) {
        // report_ may lead straight back here, for example through an event that fails to be
        // written. The flag drops such a nested report rather than recursing.
        reporting_ = true;
        report_(code, text);
        reporting_ = false;
    }
}

void Recorder::writeFailed(const QString& what)
{
    // Only the first of a run of failures is reported. The rest just raise the count that
    // writeSucceeded gives once a write works again.
    if (failedWrites_++ == 0) {
        report(kEventRecordingWriteFailed,
               what + store_.lastError() +
                   QStringLiteral(" (further failures are counted, and told once writing works again)"));
    }
}

void Recorder::writeSucceeded()
{
    // Called after each successful write in flush. It reports, and resets, only when failures came
    // before.
    if (failedWrites_ > 0) {
        const int failed = failedWrites_;
        failedWrites_ = 0;
        report(kEventRecordingWritesRecovered,
               QStringLiteral("Recording is saved again; %1 write(s) had failed and their data is missing")
                   .arg(failed));
    }
}

StoreOpenReport Recorder::open(const QString& dir, DateTime now)
{
    // The directory and the time of the attempt are kept for retryOpen.
    dir_ = dir;
    lastOpenAttempt_ = now;
    const StoreOpenReport r = store_.open(dir + RecordingStore::fileName(), now);
    // A store in a newer layout is left alone and gets its own message instead of the retry notice
    // below.
    if (r.outcome == StoreOpenReport::Outcome::Unavailable && r.newerLayout) {
        report(kEventRecordingUnavailable,
               QStringLiteral("Recording store %1 was %2: it is left as it is and this run records nothing. "
                              "Update lumaret, or move the file away to begin a new store.")
                   .arg(RecordingStore::fileName(), r.reason));
        return r;
    }
    switch (r.outcome) {
    case StoreOpenReport::Outcome::Opened:
        break;
    case StoreOpenReport::Outcome::SetAside:
        report(kEventRecordingSetAside,
               QStringLiteral(
                   "Recording store %1 was unusable (%2): set aside as %3, recording goes on in a new store")
                   .arg(RecordingStore::fileName(), r.reason, r.setAsideName));
        break;
    case StoreOpenReport::Outcome::Unavailable:
        report(kEventRecordingUnavailable,
               QStringLiteral("Recording store %1 cannot be used (%2): the charts keep this run in memory, "
                              "and the store is tried again every few minutes")
                   .arg(RecordingStore::fileName(), r.reason));
        break;
    }
    return r;
}

void Recorder::retryOpen(DateTime now)
{
    if (store_.isOpen() || dir_.isEmpty()) {
        return;
    }
    // A clock set back counts as due.
    if (lastOpenAttempt_ && now >= *lastOpenAttempt_ && now - *lastOpenAttempt_ < kReopenSpacing - 1e-9) {
        return;
    }
    lastOpenAttempt_ = now;
    // Quietly: the trouble was told at start, and a store that set a file
    // aside reports that by its outcome.
    const StoreOpenReport r = store_.open(dir_ + RecordingStore::fileName(), now);
    // A failed retry stays silent. Its time is already kept, so the next try waits a full spacing.
    if (!store_.isOpen()) {
        return;
    }
    QString text = QStringLiteral("Recording store %1 can be used again").arg(RecordingStore::fileName());
    if (r.outcome == StoreOpenReport::Outcome::SetAside) {
        text += QStringLiteral(" (the unusable file was set aside as %1)").arg(r.setAsideName);
    }
    // waiting_ holds the header that begin kept while the store was closed.
    if (waiting_) {
        // The recording under way goes on in the store from here.
        store_.abandonOpenRecordings();
        current_ = store_.beginRecording(*waiting_);
        text += current_ ? QStringLiteral("; the recording under way is saved from now on")
                         : QStringLiteral("; the recording could not be saved: ") + store_.lastError();
        waiting_.reset();
    }
    report(kEventRecordingStoreReopened, text);
}

std::optional<RecordingInfo> Recorder::resumable()
{
    if (!store_.isOpen()) {
        return std::nullopt;
    }
    auto last = store_.latest();
    // Only the newest recording qualifies, and only when it is still open and has at least one
    // sample.
    if (!last || last->endReason != EndReason::Open || last->sampleCount == 0) {
        return std::nullopt;
    }
    return last;
}

void Recorder::begin(const RecordingHeader& header)
{
    // The flush runs while current_ still names the old recording, so its leftover rows go there
    // before everything is reset.
    flush(true);
    current_.reset();
    written_ = {};
    pending_ = {};
    lineType_ = header.lineType;
    lineDetails_ = {};
    waiting_.reset();
    if (!store_.isOpen()) {
        // With the store closed, the header waits here for retryOpen to begin the recording.
        waiting_ = header;
        return;
    }
    store_.abandonOpenRecordings();
    current_ = store_.beginRecording(header);
    if (!current_) {
        writeFailed(QStringLiteral("Recording could not be saved: "));
    }
}

bool Recorder::resume(std::int64_t id)
{
    // The flush goes to the recording in use before the switch. An unknown id then returns false
    // with that recording still current.
    flush(true);
    const auto info = store_.recording(id);
    if (!info) {
        return false;
    }
    current_ = id;
    lineType_ = info->header.lineType;
    lineDetails_ = info->lineDetails;
    written_ = {};
    pending_ = {};
    // Seeding written_ with the stored pictures lets noteTones drop a picture identical to one
    // already saved.
    for (ToneSnapshot& t : store_.latestTones(id)) {
        const auto k = static_cast<std::size_t>(t.kind);
        written_[k] = std::move(t);
    }
    return true;
}

void Recorder::stop(DateTime now)
{
    flush(true);
    if (current_ && !store_.endRecording(*current_, now, EndReason::Stopped)) {
        writeFailed(QStringLiteral("Recording could not be ended: "));
    }
    current_.reset();
    // Clearing waiting_ stops a later reopen from beginning a recording that was stopped.
    waiting_.reset();
}

void Recorder::addPoint(int chart, bool afterGap, DateTime time, float up, float down)
{
    if (current_) {
        rows_.addPoint(chart, afterGap, time, up, down, !reading_);
    }
}

void Recorder::addMaxPoint(bool afterGap, DateTime time, float up, float down)
{
    if (current_) {
        rows_.addMaxPoint(afterGap, time, up, down, !reading_);
    }
}

void Recorder::noteTones(ToneSnapshot snapshot)
{
    if (!current_) {
        return;
    }
    const auto k = static_cast<std::size_t>(snapshot.kind);
    auto same = [&snapshot](const std::optional<ToneSnapshot>& s) {
        return s && s->values == snapshot.values && s->since == snapshot.since;
    };
    // Three cases follow. A picture equal to the pending one only refreshes its time. With nothing
    // pending, one equal to the last written picture is dropped. Anything else replaces the
    // pending picture.
    if (same(pending_[k])) {
        // Still the picture held back: it is as new as this sample, and due
        // once the spacing has passed.
        pending_[k]->time = snapshot.time;
        return;
    }
    if (!pending_[k] && same(written_[k])) {
        return;
    }
    pending_[k] = std::move(snapshot);
}

void Recorder::noteLineType(int lineType)
{
    if (!current_ || lineType == lineType_) {
        return;
    }
    // lineType_ changes even if the store write fails, so a failed write is not retried for the
    // same type.
    lineType_ = lineType;
    if (!store_.setLineType(*current_, lineType)) {
        writeFailed(QStringLiteral("Recording could not be saved: "));
    }
}

void Recorder::noteLineDetails(const LineDetails& details)
{
    // Details left all at their defaults are never written over stored ones.
    if (!current_ || details == lineDetails_ || details == LineDetails{}) {
        return;
    }
    lineDetails_ = details;
    if (!store_.setLineDetails(*current_, details)) {
        writeFailed(QStringLiteral("Recording could not be saved: "));
    }
}

void Recorder::noteResync()
{
    if (current_) {
        rows_.markResync();
    }
    for (auto& p : pending_) {
        if (p) {
            // Pictures from before the resync are set aside, so the next flush writes them as they
            // were and later pictures cannot replace them. This happens even with no recording.
            beforeResync_.push_back(std::move(*p));
            p.reset();
        }
    }
    afterResync_ = true;
}

void Recorder::flush(bool final)
{
    std::vector<SampleRow> rows = rows_.take();
    std::vector<ToneSnapshot> tones = beforeResync_;
    std::array<bool, kToneKindCount> due{};
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        const auto& p = pending_[k];
        // A picture is due when the write is final, just after a resync, or first of its kind, or
        // when kTonePictureSpacing has passed since the last written one. A pending time earlier
        // than the written one (a clock set back) also makes it due.
        due[k] =
            p && (final || afterResync_ || !written_[k] ||
                  p->time - written_[k]->time >= kTonePictureSpacing - 1e-9 || p->time < written_[k]->time);
        if (due[k]) {
            tones.push_back(*p);
        }
    }
    // With no recording, nothing is written; pending pictures and beforeResync_ are kept, but the
    // taken rows are gone.
    if (!current_ || (rows.empty() && tones.empty())) {
        return;
    }
    if (!store_.writeSample(*current_, rows, tones)) {
        // The tone pictures stay pending: the next sample tries them again.
        writeFailed(QStringLiteral("Recording could not be saved: "));
        return;
    }
    writeSucceeded();
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        if (due[k]) {
            written_[k] = std::move(pending_[k]);
            pending_[k].reset();
        }
    }
    beforeResync_.clear();
    // The first pictures after a resync are written; the spacing holds again.
    if (std::find(due.begin(), due.end(), true) != due.end()) {
        afterResync_ = false;
    }
}

void Recorder::logEvent(DateTime time, int code, const QString& text)
{
    // A line with neither a code nor a text (a spacer of the log) is no event.
    if (code == 0 && text.trimmed().isEmpty()) {
        return;
    }
    // With the store closed, events are dropped without a word. A failure to write the
    // write-failed event itself does not call writeFailed again.
    if (store_.isOpen() && !store_.writeEvent(time, code, text) && code != kEventRecordingWriteFailed) {
        writeFailed(QStringLiteral("Event could not be saved: "));
    }
}

} // namespace lumaret
