// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/RecordingFeed.h"

#include "monitor/Monitor.h"
#include "monitor/RecordedCharts.h"
#include "monitor/SampleProcessor.h"
#include "recording/CsvExport.h"
#include "recording/JsonLines.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace lumaret {

// The live charts take a TimeChart cast to int as their series index in the store and in replay;
// this keeps both numberings equal, so each stored row returns to the chart it came from.
static_assert(static_cast<int>(TimeChart::Margin) == kSeriesMargin &&
              static_cast<int>(TimeChart::Speed) == kSeriesSpeed &&
              static_cast<int>(TimeChart::CRC) == kSeriesCrc &&
              static_cast<int>(TimeChart::FEC) == kSeriesFec &&
              static_cast<int>(TimeChart::Swap) == kSeriesSwaps);

namespace {

// Each call writes one whole JSON line and flushes it, so a reader on a pipe gets every sample and
// event as it happens.
void printBytes(const MonitorConfig& config, const QByteArray& json)
{
    QByteArray line = json;
    if (!config.lineName.isEmpty() && line.startsWith('{')) {
        // {"line":"<name>"} with its closing brace turned into the comma
        // before the object's own first field.
        QByteArray field = QJsonDocument(QJsonObject{{QStringLiteral("line"), config.lineName}})
                               .toJson(QJsonDocument::Compact);
        // Compact output has no trailing newline, so the last byte is the closing brace.
        field.chop(1);
        // Example: name "a" and {"x":1} give {"line":"a","x":1}; an empty object {} has size 2,
        // gets no comma, and gives {"line":"a"}.
        line = field + (line.size() > 2 ? "," : "") + line.mid(1);
    }
    std::FILE* out = config.jsonStream;
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Gives lastTone+1 values, one for each tone from 0 to lastTone inclusive.
template <typename Read> std::vector<float> toneValues(int lastTone, Read read)
{
    std::vector<float> values(static_cast<std::size_t>(lastTone) + 1);
    for (int tone = 0; tone <= lastTone; ++tone) {
        values[static_cast<std::size_t>(tone)] = read(tone);
    }
    return values;
}

} // namespace

// The recorder's own reports go into the event log; every logged event is stored with its time,
// and also printed when JSON is on. The store is opened as soon as the feed exists.
RecordingFeed::RecordingFeed(Monitor& monitor, SampleProcessor& processor)
    : m_(monitor), processor_(processor)
{
    EventLog& log = m_.eventLog();
    recorder_.setReport([&log](int code, const QString& text) { log.logEvent(code, text); });
    connect(&log, &EventLog::eventLogged, this,
            [this](int code, DateTime time, const QString& text) { recorder_.logEvent(time, code, text); });
    if (m_.config().json) {
        connect(&log, &EventLog::eventLogged, this, &RecordingFeed::printEvent);
    }
    recorder_.open(m_.config().programDir, m_.clock().now());
}

RecordingFeed::~RecordingFeed()
{
    // The monitor's event log is gone by now: what is left is written, and a
    // failure has nowhere to be reported.
    recorder_.setReport({});
    recorder_.flush(true);
}

// Each point is both written to the store and gathered in sampleRows_, so endSample can keep this
// sample's last row for the JSON line.
void RecordingFeed::addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down)
{
    recorder_.addPoint(static_cast<int>(chart), afterGap, t, up, down);
    sampleRows_.addPoint(static_cast<int>(chart), afterGap, t, up, down, false);
}

void RecordingFeed::addMaxPoint(bool afterGap, DateTime t, float up, float down)
{
    recorder_.addMaxPoint(afterGap, t, up, down);
    sampleRows_.addMaxPoint(afterGap, t, up, down, false);
}

// Rows left from earlier points are dropped here, so only this sample's points gather.
void RecordingFeed::beginSample(DateTime sampleTime)
{
    sampleTime_ = sampleTime;
    sampleRows_.take();
    recorder_.setReading(true);
}

void RecordingFeed::endSample()
{
    recorder_.setReading(false);
    std::vector<SampleRow> rows = sampleRows_.take();
    // Reset first: a sample that added no point prints no series at all rather than the previous
    // sample's.
    lastSeries_.reset();
    if (!rows.empty()) {
        lastSeries_ = rows.back();
    }
    // This runs after the parse, so the tones, line type and metrics noted are the ones this
    // sample produced.
    noteTones();
    recorder_.noteLineType(processor_.state().lineType);
    const LineMetrics& line = m_.metrics();
    recorder_.noteLineDetails({line.mode, line.profile, line.vendor});
}

void RecordingFeed::sampleFinished(int result)
{
    // Trying to open again on every finished sample gives a store that failed to open another
    // chance without a restart.
    recorder_.retryOpen(m_.clock().now());
    recorder_.flush();
    // Points outside a sample's parse step (fillers) are not part of the
    // next sample's line.
    sampleRows_.take();
    // Failed samples print no sample line; their events still go out through printEvent.
    if (m_.config().json && (result == rcOk || result == rcNoData)) {
        printJson();
    }
}

RecordingHeader RecordingFeed::header(DateTime start)
{
    const LoginSettings login = m_.loginSettings();
    const CycleOptions o = m_.cycleOptions();
    RecordingHeader h;
    h.start = start;
    // With the special login the router is reached at its special address, and that one is
    // recorded.
    h.routerAddress = login.specialLogin ? login.specialIp : login.ipAddress;
    QJsonObject items{{QStringLiteral("margin"), o.doMargin},     {QStringLiteral("speed"), o.doSpeed},
                      {QStringLiteral("crc"), o.doCRC},           {QStringLiteral("fec"), o.doFEC},
                      {QStringLiteral("swaps"), o.doSwapspermin}, {QStringLiteral("bits"), o.doBitloading},
                      {QStringLiteral("snr"), o.doSNRpertone},    {QStringLiteral("qln"), o.doQLN},
                      {QStringLiteral("hlog"), o.doHlog}};
    // Sample interval, page length and the monitored items go into the header as one compact JSON
    // text.
    const QJsonObject settings{{QStringLiteral("sample_interval_s"), o.sampleRateSeconds},
                               {QStringLiteral("hours_per_page"), o.hoursPerPage},
                               {QStringLiteral("monitored"), items}};
    h.settingsJson = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    return h;
}

void RecordingFeed::newRecording(DateTime now)
{
    // Nothing is begun in the store while replay() is filling the charts; only a recording begun
    // outside it writes a new header.
    if (!replaying_) {
        recorder_.begin(header(now));
    }
}

void RecordingFeed::recordingStopped(DateTime now)
{
    recorder_.stop(now);
}

// Built from the charts as they stand, each snapshot stamped with the current sample's time; only
// the items turned on in the graph settings, and only charts that hold data, add one.
std::vector<ToneSnapshot> RecordingFeed::toneSnapshots() const
{
    const AppSettings::Items& items = m_.settings().graphs.items;
    std::vector<ToneSnapshot> list;
    auto add = [&](ToneKind kind, std::vector<float> values, DateTime since = 0.0) {
        ToneSnapshot t;
        t.time = sampleTime_;
        t.kind = kind;
        t.values = std::move(values);
        t.since = since;
        list.push_back(std::move(t));
    };
    // A bit chart that never showed data still stands at tone 0.
    const BitChartModel& bits = m_.bitModel();
    if (items.bitloading && bits.lastTone() > 0) {
        add(ToneKind::Bits,
            toneValues(bits.lastTone(), [&bits](int t) { return static_cast<float>(bits.getBits(t)); }));
    }
    const BitChartModel& swaps = m_.bitswapModel();
    if (items.bitswaps && swaps.lastTone() > 0) {
        add(ToneKind::Bitswaps,
            toneValues(swaps.lastTone(), [&swaps](int t) { return static_cast<float>(swaps.getBits(t)); }),
            swaps.startTime());
    }
    const bool snr = items.snrPerTone;
    if (snr && items.snrWithBitloading && bits.lastTone() > 0) {
        add(ToneKind::SnrOverlay, toneValues(bits.lastTone(), [&bits](int t) { return bits.getSnr(t); }));
    }
    auto curve = [&](ToneKind kind, bool on, const LinediagChartModel& c) {
        if (on && c.hasData()) {
            add(kind, toneValues(c.lastTone(), [&c](int t) { return c.value(t); }));
        }
    };
    // The SNR is taken from the bit chart's overlay or from its own chart, never both.
    curve(ToneKind::Snr, snr && !items.snrWithBitloading, m_.snrModel());
    curve(ToneKind::Qln, items.qln, m_.qlnModel());
    curve(ToneKind::Hlog, items.hlog, m_.hlogModel());
    return list;
}

void RecordingFeed::noteTones()
{
    // Without an open recording there is nowhere to note the tones.
    if (!recorder_.currentId()) {
        return;
    }
    for (ToneSnapshot& t : toneSnapshots()) {
        recorder_.noteTones(std::move(t));
    }
}

// The ask callback gets the question and returns the user's answer; true is returned only when the
// old recording was actually continued.
bool RecordingFeed::offerResume(const std::function<bool(const QString& question)>& ask)
{
    // Once per run, and never about the recording being made.
    if (offered_ || recorder_.currentId()) {
        return false;
    }
    offered_ = true;
    const std::optional<RecordingInfo> info = recorder_.resumable();
    if (!info) {
        return false;
    }
    // The question says what either answer does: No must not read as
    // "delete it".
    const bool yes = ask(QStringLiteral("The recording started %1 was not stopped when the program "
                                        "closed.\n\nYes continues it now.\nNo starts a new recording at "
                                        "the next Start; the earlier one is kept.")
                             .arg(formatDateTime(info->header.start)));
    // The automatic start of the command line may have begun a new
    // recording while the question was open; that one set the old aside.
    if (m_.cycle().recording() || m_.cycle().busy() || recorder_.currentId()) {
        return false;
    }
    if (!yes) {
        // Asked once: the next start does not ask about it again.
        recorder_.store().abandonOpenRecordings();
        return false;
    }
    return continueRecording(*info);
}

void RecordingFeed::replay(const RecordingInfo& info)
{
    replaying_ = true;
    m_.resetForNewRecording(info.header.start);
    // The page slides with every point as it did while recording.
    m_.setHoursPerPage(m_.cycleOptions().hoursPerPage);
    std::array<LineChartModel*, kSeriesChartCount> charts{};
    // The time charts are collected by series index, as addRowToCharts expects them.
    for (int c = 0; c < kSeriesChartCount; ++c) {
        charts[static_cast<std::size_t>(c)] = &m_.timeModel(static_cast<TimeChart>(c));
    }
    // Only what the charts can show: a year of rows would keep the window
    // waiting for points nobody can scroll to. The rows come off the store
    // on another thread; the charts take them here.
    std::vector<SampleRow> rows;
    RecordingStore& store = recorder_.store();
    // Not cancellable: the whole tail is needed before recording can go on. progress is reported
    // every 4096 rows.
    runWithProgress(QStringLiteral("Loading the recording..."), false, [&](const auto& progress) {
        const RecordingStore::Tail tail = store.tail(info.id, kResumeDays);
        rows.reserve(static_cast<std::size_t>(tail.count));
        store.forEachSample(
            info.id,
            [&](const SampleRow& row) {
                rows.push_back(row);
                if (rows.size() % 4096 == 0) {
                    progress(static_cast<std::int64_t>(rows.size()), tail.count);
                }
            },
            tail.firstSeq);
    });
    for (const SampleRow& row : rows) {
        addRowToCharts(row, charts);
    }
    rows = {};

    BitChartModel& bits = m_.bitModel();
    BitChartModel& swaps = m_.bitswapModel();
    const DateTime now = m_.clock().now();
    for (const ToneSnapshot& t : recorder_.store().latestTones(info.id)) {
        // last is the highest tone index; an empty snapshot is skipped.
        const int last = static_cast<int>(t.values.size()) - 1;
        if (last < 0) {
            continue;
        }
        auto each = [&t](auto set) {
            for (std::size_t tone = 0; tone < t.values.size(); ++tone) {
                set(static_cast<int>(tone), t.values[tone]);
            }
        };
        switch (t.kind) {
        case ToneKind::Bits:
            each([&bits](int tone, float v) { bits.setBits(tone, static_cast<int>(v)); });
            bits.showData(last, now);
            break;
        case ToneKind::Bitswaps: {
            std::vector<int> counts;
            each([&](int tone, float v) {
                swaps.setBits(tone, static_cast<int>(v));
                counts.push_back(static_cast<int>(v));
            });
            swaps.setStartTime(t.since);
            swaps.showData(last, now);
            // The counts also go to the processor, so the swaps counted after the resume add to
            // the restored ones instead of starting from zero.
            processor_.restoreBitswapCounts(counts);
            break;
        }
        case ToneKind::SnrOverlay:
            each([&bits](int tone, float v) { bits.setSnr(tone, v); });
            // An overlay shorter than the bits must not cut the bit chart short, so the larger
            // last tone wins.
            bits.showData(std::max(last, bits.lastTone()), now);
            break;
        case ToneKind::Snr:
            each([this](int tone, float v) { m_.snrModel().setValue(tone, v); });
            m_.snrModel().showData(last);
            break;
        case ToneKind::Qln:
            // The QLN and Hlog charts get fixed Y ranges before their values are set.
            m_.qlnModel().setYMax(-80);
            m_.qlnModel().setYMin(-180);
            each([this](int tone, float v) { m_.qlnModel().setValue(tone, v); });
            m_.qlnModel().showData(last);
            break;
        case ToneKind::Hlog:
            m_.hlogModel().setYMax(0);
            m_.hlogModel().setYMin(-200);
            each([this](int tone, float v) { m_.hlogModel().setValue(tone, v); });
            m_.hlogModel().showData(last);
            break;
        }
    }
    // Any path out of replay has to clear replaying_, or later new recordings would never reach
    // the store.
    replaying_ = false;
}

bool RecordingFeed::continueRecording(const RecordingInfo& info)
{
    // A recording without a single sample has no last sample time to continue from.
    if (!info.lastSampleTime) {
        return false;
    }
    // The charts are refilled before the store resumes, so the cycle continues on top of the old
    // points.
    replay(info);
    if (!recorder_.resume(info.id)) {
        return false;
    }
    m_.cycle().continueRecording(info.header.start, *info.lastSampleTime);
    return true;
}

// Exports the given recording, else the one being made, else the latest stored; an empty string
// means success.
QString RecordingFeed::exportTo(const QString& path, std::optional<std::int64_t> id)
{
    recorder_.flush();
    RecordingStore& store = recorder_.store();
    if (!store.isOpen()) {
        return QStringLiteral("There is no recording store.");
    }
    if (!id) {
        id = recorder_.currentId();
    }
    if (!id) {
        if (const auto latest = store.latest()) {
            id = latest->id;
        }
    }
    if (!id) {
        return QStringLiteral("There is no recording to export yet.");
    }
    // Checked here so the user sees why nothing happened, since runWithProgress would otherwise
    // refuse in silence.
    if (busyReading()) {
        return QStringLiteral("the recordings are being read; try again when that is done");
    }
    QString error;
    runWithProgress(QStringLiteral("Exporting the recording..."), true, [&](const auto& progress) {
        error = exportCsv(store, *id, path, QTimeZone::systemTimeZone(), progress);
    });
    return error;
}

QString RecordingFeed::readStore(const QString& label, const StoreWork& work)
{
    recorder_.flush();
    RecordingStore& store = recorder_.store();
    if (!store.isOpen()) {
        return QStringLiteral("there is no recording store");
    }
    QString error;
    const bool done =
        runWithProgress(label, true, [&](const ReadProgress& progress) { error = work(store, progress); });
    // runWithProgress returns false both when another read holds it and on cancel; with no error
    // from the work, busyReading tells the two apart.
    if (!done && error.isEmpty()) {
        return busyReading() ? QStringLiteral("the recordings are being read; try again when that is done")
                             : QStringLiteral("it was cancelled");
    }
    return error;
}

std::vector<RecordingInfo> RecordingFeed::recordingList()
{
    recorder_.flush();
    RecordingStore& store = recorder_.store();
    if (!store.isOpen()) {
        return {};
    }
    std::vector<RecordingInfo> list = store.recordings();
    // The store's order is reversed for the list.
    std::reverse(list.begin(), list.end());
    return list;
}

QString RecordingFeed::readInto(std::int64_t id, RecordedCharts& charts, bool* cancelled)
{
    recorder_.flush();
    RecordingStore& store = recorder_.store();
    if (!store.isOpen()) {
        return QStringLiteral("there is no recording store");
    }
    if (busyReading()) {
        return QStringLiteral("the recordings are being read; try again when that is done");
    }
    const std::optional<RecordingInfo> info = store.recording(id);
    if (!info) {
        return QStringLiteral("there is no such recording");
    }
    // What a resume would load: years of rows would fill the memory with
    // points nobody scrolls to; the export has them all.
    std::vector<SampleRow> rows;
    bool read = true;
    bool whole = true;
    const bool done =
        runWithProgress(QStringLiteral("Reading the recording..."), true, [&](const ReadProgress& progress) {
            const RecordingStore::Tail tail = store.tail(id, kResumeDays);
            // Whole only when the tail reaches every sample the recording counts.
            whole = tail.count >= info->sampleCount;
            rows.reserve(static_cast<std::size_t>(tail.count));
            bool going = true;
            read = store.forEachSample(
                id,
                [&](const SampleRow& row) {
                    // After a cancel the remaining rows are skipped rather than kept.
                    if (!going) {
                        return;
                    }
                    rows.push_back(row);
                    if (rows.size() % 4096 == 0) {
                        going = progress(static_cast<std::int64_t>(rows.size()), tail.count);
                    }
                },
                tail.firstSeq);
        });
    if (!done) {
        if (cancelled) {
            *cancelled = true;
        }
        return QStringLiteral("the reading was cancelled");
    }
    if (!read) {
        return QStringLiteral("the store could not be read: ") + store.lastError();
    }
    // The charts are touched only after a complete read, so a cancelled or failed read leaves what
    // they show.
    charts.begin(*info);
    for (const SampleRow& row : rows) {
        charts.add(row);
    }
    charts.finish(whole);
    return QString();
}

// Runs work on its own thread while a local event loop keeps the window live. It returns false
// without running when a read is already under way, and false after a cancel. The counters are
// atomics because the worker and the view share them.
bool RecordingFeed::runWithProgress(const QString& label, bool cancellable,
                                    const std::function<void(const ReadProgress&)>& work)
{
    // One read at a time: the window's own loop runs while it waits, and a
    // second read begun from there would end the first one's wait.
    if (longRead_) {
        return false;
    }
    longRead_ = true;
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> cancelled{false};
    const ReadProgress progress = [&](std::int64_t d, std::int64_t t) {
        done = d;
        total = t;
        // The work sees false once the user cancels and can stop early.
        return !cancelled.load();
    };
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { work(progress); }));
    // Connected before start, so the quit cannot be missed.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // The window stays live (it paints and moves) while the store is read.
    std::unique_ptr<QObject> view;
    if (progressView_) {
        view =
            progressView_(label, cancellable,
                          {[&] { return std::pair<std::int64_t, std::int64_t>(done.load(), total.load()); },
                           [&cancelled] { cancelled = true; }});
    }
    thread->start();
    // A thread that has already ended would never quit the loop, so exec is skipped then.
    if (!thread->isFinished()) {
        loop.exec();
    }
    // The worker's closure refers to these locals; waiting keeps them alive until it has returned.
    thread->wait();
    longRead_ = false;
    return !cancelled.load();
}

void RecordingFeed::printJson()
{
    const ParserState& st = processor_.state();
    JsonSample s;
    s.time = sampleTime_;
    s.statsTable = st.statsTable;
    s.vendorId = st.vendorId;
    s.lineType = st.lineType;
    s.bandPlanKnown = st.bandPlanKnown;
    s.bands = st.bands;
    // The latest error record is the one this sample wrote.
    for (const ErrorRecord& r : m_.errors().history().records()) {
        if (r.time == sampleTime_ && sampleTime_ != 0.0) {
            ErrorCounters e;
            e.time = r.time;
            e.crcDown = r.crcDown;
            e.crcUp = r.crcUp;
            e.fec = CounterPair{r.fecDown, r.fecUp};
            e.hec = CounterPair{r.hecDown, r.hecUp};
            e.es = CounterPair{r.esDown, r.esUp};
            s.errors = e;
        }
    }
    s.series = lastSeries_;
    if (m_.config().jsonTones) {
        s.tones = toneSnapshots();
    }
    printBytes(m_.config(), sampleJsonLine(s));
}

void RecordingFeed::printEvent(int code, DateTime time, const QString& text)
{
    // A spacer line of the log has neither code nor text: no event.
    if (code == 0 && text.trimmed().isEmpty()) {
        return;
    }
    // The event's time is written in the system time zone.
    printBytes(m_.config(), eventJsonLine(time, code, text, QTimeZone::systemTimeZone()));
}

} // namespace lumaret
