#include "recording/Recorder.h"

namespace lumaret {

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
        reporting_ = true;
        report_(code, text);
        reporting_ = false;
    }
}

StoreOpenReport Recorder::open(const QString& dir, DateTime now)
{
    const StoreOpenReport r = store_.open(dir + RecordingStore::fileName(), now);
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
               QStringLiteral("Recording store %1 cannot be used (%2): this run is kept in memory only")
                   .arg(RecordingStore::fileName(), r.reason));
        break;
    }
    return r;
}

std::optional<RecordingInfo> Recorder::resumable()
{
    if (!store_.isOpen()) {
        return std::nullopt;
    }
    auto last = store_.latest();
    if (!last || last->endReason != EndReason::Open || last->sampleCount == 0) {
        return std::nullopt;
    }
    return last;
}

void Recorder::begin(const RecordingHeader& header)
{
    flush(true);
    current_.reset();
    written_ = {};
    pending_ = {};
    lineType_ = header.lineType;
    if (!store_.isOpen()) {
        return;
    }
    store_.abandonOpenRecordings();
    current_ = store_.beginRecording(header);
    if (!current_) {
        report(kEventRecordingWriteFailed,
               QStringLiteral("Recording could not be saved: ") + store_.lastError());
    }
}

bool Recorder::resume(std::int64_t id)
{
    flush(true);
    const auto info = store_.recording(id);
    if (!info) {
        return false;
    }
    current_ = id;
    lineType_ = info->header.lineType;
    written_ = {};
    pending_ = {};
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
        report(kEventRecordingWriteFailed,
               QStringLiteral("Recording could not be ended: ") + store_.lastError());
    }
    current_.reset();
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
    lineType_ = lineType;
    if (!store_.setLineType(*current_, lineType)) {
        report(kEventRecordingWriteFailed,
               QStringLiteral("Recording could not be saved: ") + store_.lastError());
    }
}

void Recorder::flush(bool final)
{
    std::vector<SampleRow> rows = rows_.take();
    std::vector<ToneSnapshot> tones;
    std::array<bool, kToneKindCount> due{};
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        const auto& p = pending_[k];
        due[k] = p && (final || !written_[k] || p->time - written_[k]->time >= kTonePictureSpacing - 1e-9 ||
                       p->time < written_[k]->time);
        if (due[k]) {
            tones.push_back(*p);
        }
    }
    if (!current_ || (rows.empty() && tones.empty())) {
        return;
    }
    if (!store_.writeSample(*current_, rows, tones)) {
        // The tone pictures stay pending: the next sample tries them again.
        report(kEventRecordingWriteFailed,
               QStringLiteral("Recording could not be saved: ") + store_.lastError());
        return;
    }
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        if (due[k]) {
            written_[k] = std::move(pending_[k]);
            pending_[k].reset();
        }
    }
}

void Recorder::logEvent(DateTime time, int code, const QString& text)
{
    if (store_.isOpen() && !store_.writeEvent(time, code, text) && code != kEventRecordingWriteFailed) {
        report(kEventRecordingWriteFailed, QStringLiteral("Event could not be saved: ") + store_.lastError());
    }
}

} // namespace lumaret
