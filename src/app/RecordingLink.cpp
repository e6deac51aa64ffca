// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingLink.h"

#include "app/AveragesPage.h"
#include "app/MainWindow.h"
#include "app/SampleProcessor.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "recording/CsvExport.h"
#include "recording/JsonLines.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace lumaret {

// Charts are cast to int and used as series numbers when points are passed on, so the TimeChart
// order must match the series constants one for one.
static_assert(static_cast<int>(TimeChart::Margin) == kSeriesMargin &&
              static_cast<int>(TimeChart::Speed) == kSeriesSpeed &&
              static_cast<int>(TimeChart::CRC) == kSeriesCrc &&
              static_cast<int>(TimeChart::FEC) == kSeriesFec &&
              static_cast<int>(TimeChart::Swap) == kSeriesSwaps);

namespace {

// Each line is flushed at once, so a program reading the pipe gets every JSON line as soon as it
// is written.
void printBytes(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Builds one value per tone, indexed by tone number. For example, a lastTone of 511 gives 512
// values, for tones 0 to 511.
template <typename Read> std::vector<float> toneValues(int lastTone, Read read)
{
    std::vector<float> values(static_cast<std::size_t>(lastTone) + 1);
    for (int tone = 0; tone <= lastTone; ++tone) {
        values[static_cast<std::size_t>(tone)] = read(tone);
    }
    return values;
}

} // namespace

// The object name is how the RecordingLink constructor finds this button to connect it.
QPushButton* makeExportRecordingButton()
{
    auto* b = new QPushButton(QStringLiteral("Export recording..."));
    b->setObjectName(QStringLiteral("ExportRecordingButton"));
    b->setToolTip(QStringLiteral("Save the time series of the recording as a CSV file"));
    return b;
}

// Failures reported by the recorder go into the window's event log, and every event logged there
// is also stored in the recording. In headless JSON mode each event is printed as well. The store
// is then opened in the program directory.
RecordingLink::RecordingLink(MainWindow& window, SampleProcessor& processor, const Clock& clock,
                             const AppConfig& config)
    : QObject(&window), w_(window), processor_(processor), clock_(clock), config_(config)
{
    EventLog& log = w_.eventLog();
    recorder_.setReport([&log](int code, const QString& text) { log.logEvent(code, text); });
    connect(&log, &EventLog::eventLogged, this,
            [this](int code, DateTime time, const QString& text) { recorder_.logEvent(time, code, text); });
    if (config_.headless && config_.json) {
        connect(&log, &EventLog::eventLogged, this, &RecordingLink::printEvent);
    }
    recorder_.open(config_.programDir, clock_.now());
    if (auto* button = w_.findChild<QPushButton*>(QStringLiteral("ExportRecordingButton"))) {
        connect(button, &QPushButton::clicked, this, &RecordingLink::exportButtonClick);
    }
}

// Clearing the report first keeps the final flush from calling into the event log, which has
// already been destroyed.
RecordingLink::~RecordingLink()
{
    // The window's members (its event log among them) are gone by now: what
    // is left is written, and a failure has nowhere to be reported.
    recorder_.setReport({});
    recorder_.flush(true);
}

// Each point goes to the recorder and is also collected in sampleRows_. At the end of the sample,
// the last collected row becomes the series shown in the JSON output.
void RecordingLink::addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down)
{
    recorder_.addPoint(static_cast<int>(chart), afterGap, t, up, down);
    sampleRows_.addPoint(static_cast<int>(chart), afterGap, t, up, down, false);
}

void RecordingLink::addMaxPoint(bool afterGap, DateTime t, float up, float down)
{
    recorder_.addMaxPoint(afterGap, t, up, down);
    sampleRows_.addMaxPoint(afterGap, t, up, down, false);
}

// take() discards any rows left over from outside a sample, so only this sample's points are
// collected.
void RecordingLink::beginSample(DateTime sampleTime)
{
    sampleTime_ = sampleTime;
    sampleRows_.take();
    recorder_.setReading(true);
}

// The last row of the sample is kept as lastSeries_, or cleared when the sample produced no
// points. The tone data and line type are then noted for the current recording.
void RecordingLink::endSample()
{
    recorder_.setReading(false);
    std::vector<SampleRow> rows = sampleRows_.take();
    lastSeries_.reset();
    if (!rows.empty()) {
        lastSeries_ = rows.back();
    }
    noteTones();
    recorder_.noteLineType(processor_.state().lineType);
}

// Reopening the store is retried after every sample, and the recorder's data is flushed. JSON is
// printed only for samples that ended with rcOk or rcNoData.
void RecordingLink::sampleFinished(int result)
{
    recorder_.retryOpen(clock_.now());
    recorder_.flush();
    // Points outside a sample's parse step (fillers) are not part of the
    // next sample's line.
    sampleRows_.take();
    if (config_.headless && config_.json && (result == rcOk || result == rcNoData)) {
        printJson();
    }
}

// The header records the router address that was actually used (the special IP under a special
// login) and the sampling settings as compact JSON.
RecordingHeader RecordingLink::header(DateTime start)
{
    const LoginSettings login = w_.loginSettings();
    const CycleOptions o = w_.cycleOptions();
    RecordingHeader h;
    h.start = start;
    h.routerAddress = login.specialLogin ? login.specialIp : login.ipAddress;
    QJsonObject items{{QStringLiteral("margin"), o.doMargin},     {QStringLiteral("speed"), o.doSpeed},
                      {QStringLiteral("crc"), o.doCRC},           {QStringLiteral("fec"), o.doFEC},
                      {QStringLiteral("swaps"), o.doSwapspermin}, {QStringLiteral("bits"), o.doBitloading},
                      {QStringLiteral("snr"), o.doSNRpertone},    {QStringLiteral("qln"), o.doQLN},
                      {QStringLiteral("hlog"), o.doHlog}};
    const QJsonObject settings{{QStringLiteral("sample_interval_s"), o.sampleRateSeconds},
                               {QStringLiteral("hours_per_page"), o.hoursPerPage},
                               {QStringLiteral("monitored"), items}};
    h.settingsJson = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    return h;
}

void RecordingLink::newRecording(DateTime now)
{
    // During a replay the charts are reset for the recording being restored, and no new recording
    // must be begun for it.
    if (!replaying_) {
        recorder_.begin(header(now));
    }
}

void RecordingLink::recordingStopped(DateTime now)
{
    recorder_.stop(now);
}

// Collects the current per-tone data of every enabled chart, stamped with the sample's time. SNR
// goes either as an overlay on the bit chart or as its own chart, depending on snrWithBitloading,
// and never as both.
std::vector<ToneSnapshot> RecordingLink::toneSnapshots() const
{
    ConfigPages& p = w_.config();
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
    BitChartWidget* bits = w_.bitChart();
    if (p.doBitloading->isChecked() && bits->lastTone() > 0) {
        add(ToneKind::Bits,
            toneValues(bits->lastTone(), [bits](int t) { return static_cast<float>(bits->getBits(t)); }));
    }
    BitChartWidget* swaps = w_.bitswapChart();
    if (p.doBitswaps->isChecked() && swaps->lastTone() > 0) {
        add(ToneKind::Bitswaps,
            toneValues(swaps->lastTone(), [swaps](int t) { return static_cast<float>(swaps->getBits(t)); }),
            swaps->model().startTime());
    }
    const bool snr = p.doSNRpertone->isChecked();
    // The overlay uses the bit chart's tone range, because it is drawn on that chart.
    if (snr && p.snrWithBitloading->isChecked() && bits->lastTone() > 0) {
        add(ToneKind::SnrOverlay, toneValues(bits->lastTone(), [bits](int t) { return bits->getSnr(t); }));
    }
    auto curve = [&](ToneKind kind, bool on, LinediagChartWidget* c) {
        if (on && c->model().hasData()) {
            add(kind, toneValues(c->lastTone(), [c](int t) { return c->value(t); }));
        }
    };
    curve(ToneKind::Snr, snr && !p.snrWithBitloading->isChecked(), w_.snrChart());
    curve(ToneKind::Qln, p.doQLN->isChecked(), w_.qlnChart());
    curve(ToneKind::Hlog, p.doHlog->isChecked(), w_.hlogChart());
    return list;
}

// Tone data is kept only while a recording is being made.
void RecordingLink::noteTones()
{
    if (!recorder_.currentId()) {
        return;
    }
    for (ToneSnapshot& t : toneSnapshots()) {
        recorder_.noteTones(std::move(t));
    }
}

// Returns true only when an earlier recording was replayed and recording has resumed on it.
bool RecordingLink::offerResume()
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
    // Without a window, the configured answer is used and no question is asked.
    bool yes = config_.resume;
    if (!config_.headless) {
        const QString title = w_.windowTitle();
        const QString text =
            QStringLiteral("Continue the recording of %1?").arg(formatDateTime(info->header.start));
        yes = config_.questionHook
                  ? config_.questionHook(title, text)
                  : QMessageBox::question(&w_, title, text, QMessageBox::Yes | QMessageBox::No) ==
                        QMessageBox::Yes;
    }
    // The automatic start of the command line may have begun a new
    // recording while the question was open; that one set the old aside.
    if (w_.cycle().recording() || w_.cycle().busy() || recorder_.currentId()) {
        return false;
    }
    if (!yes) {
        // Asked once: the next start does not ask about it again.
        recorder_.store().abandonOpenRecordings();
        return false;
    }
    return continueRecording(*info);
}

// replaying_ stays set while the charts are rebuilt. Rows come off the store on a worker thread
// through runWithProgress and are then fed to the charts here, in order, with the latest tone
// snapshots after them.
void RecordingLink::replay(const RecordingInfo& info)
{
    replaying_ = true;
    w_.resetForNewRecording(info.header.start);
    // The page slides with every point as it did while recording.
    w_.setHoursPerPage(w_.cycleOptions().hoursPerPage);
    std::array<LineChartModel*, kSeriesChartCount> charts{};
    for (int c = 0; c < kSeriesChartCount; ++c) {
        charts[static_cast<std::size_t>(c)] = &w_.timeChart(static_cast<TimeChart>(c))->model();
    }
    // Only what the charts can show: a year of rows would keep the window
    // waiting for points nobody can scroll to. The rows come off the store
    // on another thread; the charts take them here.
    std::vector<SampleRow> rows;
    RecordingStore& store = recorder_.store();
    runWithProgress(QStringLiteral("Loading the recording..."), false, [&](const auto& progress) {
        // The tail covers only the last kResumeDays of the recording and gives the sequence to
        // start from and the number of rows to expect.
        const RecordingStore::Tail tail = store.tail(info.id, kResumeDays);
        rows.reserve(static_cast<std::size_t>(tail.count));
        store.forEachSample(
            info.id,
            [&](const SampleRow& row) {
                rows.push_back(row);
                // Progress is reported every 4096 rows, which keeps the calls rare in a long read.
                if (rows.size() % 4096 == 0) {
                    progress(static_cast<std::int64_t>(rows.size()), tail.count);
                }
            },
            tail.firstSeq);
    });
    for (const SampleRow& row : rows) {
        // A sample's maximum goes to the speed chart before that sample's own points.
        if (row.max) {
            charts[kSeriesSpeed]->addMaxPoint(row.afterGap, row.time, row.max->up, row.max->down);
        }
        for (std::size_t c = 0; c < charts.size(); ++c) {
            if (const auto& p = row.charts[c]) {
                charts[c]->addPoint(row.afterGap, row.time, p->up, p->down);
            }
        }
    }
    // Assigning an empty vector frees the rows' memory right away instead of at the end of the
    // function.
    rows = {};

    for (const ToneSnapshot& t : recorder_.store().latestTones(info.id)) {
        // Each snapshot is indexed by tone, so the last tone is its size minus one; an empty
        // snapshot is skipped.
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
            each([this](int tone, float v) { w_.bitChart()->setBits(tone, static_cast<int>(v)); });
            w_.bitChart()->showData(last);
            break;
        case ToneKind::Bitswaps: {
            std::vector<int> counts;
            each([&](int tone, float v) {
                w_.bitswapChart()->setBits(tone, static_cast<int>(v));
                counts.push_back(static_cast<int>(v));
            });
            w_.bitswapChart()->setStartTime(t.since);
            w_.bitswapChart()->showData(last);
            // The per-tone counts also restore the processor's bitswap counters, so the totals go
            // on from where they stopped.
            processor_.restoreBitswapCounts(counts);
            break;
        }
        case ToneKind::SnrOverlay:
            each([this](int tone, float v) { w_.bitChart()->setSnr(tone, v); });
            // The overlay may reach beyond the tones of the bit chart, so the chart shows the
            // larger of the two ranges.
            w_.bitChart()->showData(std::max(last, w_.bitChart()->lastTone()));
            break;
        case ToneKind::Snr:
            each([this](int tone, float v) { w_.snrChart()->setValue(tone, v); });
            w_.snrChart()->showData(last);
            break;
        case ToneKind::Qln:
            // The axis ranges are set before the values are filled in.
            w_.qlnChart()->setYMax(-80);
            w_.qlnChart()->setYMin(-180);
            each([this](int tone, float v) { w_.qlnChart()->setValue(tone, v); });
            w_.qlnChart()->showData(last);
            break;
        case ToneKind::Hlog:
            w_.hlogChart()->setYMax(0);
            w_.hlogChart()->setYMin(-200);
            each([this](int tone, float v) { w_.hlogChart()->setValue(tone, v); });
            w_.hlogChart()->showData(last);
            break;
        }
    }
    replaying_ = false;
}

bool RecordingLink::continueRecording(const RecordingInfo& info)
{
    // A recording with no samples yet cannot be continued.
    if (!info.lastSampleTime) {
        return false;
    }
    // The charts are rebuilt before the recorder resumes. If resuming fails, the replayed charts
    // stay as they are.
    replay(info);
    if (!recorder_.resume(info.id)) {
        return false;
    }
    // The cycle goes on from the recording's start and its last sample time.
    w_.cycle().continueRecording(info.header.start, *info.lastSampleTime);
    return true;
}

QString RecordingLink::exportTo(const QString& path)
{
    // Flushing first puts the latest rows into the store before it is read.
    recorder_.flush();
    RecordingStore& store = recorder_.store();
    if (!store.isOpen()) {
        return QStringLiteral("There is no recording store.");
    }
    // The recording being made is exported; when none is being made, the latest one in the store
    // is.
    std::optional<std::int64_t> id = recorder_.currentId();
    if (!id) {
        if (const auto latest = store.latest()) {
            id = latest->id;
        }
    }
    if (!id) {
        return QStringLiteral("There is no recording to export yet.");
    }
    QString error;
    runWithProgress(QStringLiteral("Exporting the recording..."), true, [&](const auto& progress) {
        error = exportCsv(store, *id, path, QTimeZone::systemTimeZone(), progress);
    });
    return error;
}

// Runs work on a new thread while this thread spins a local event loop. The progress callback
// stores its numbers in atomics and returns false once Cancel has been pressed. A timer reads
// those numbers every 100 ms for the dialog. Without a window there is no dialog, but the call
// still waits for the work.
void RecordingLink::runWithProgress(
    const QString& label, bool cancellable,
    const std::function<void(const std::function<bool(std::int64_t, std::int64_t)>&)>& work)
{
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
    std::atomic<bool> cancelled{false};
    const auto progress = [&](std::int64_t d, std::int64_t t) {
        done = d;
        total = t;
        return !cancelled.load();
    };
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] { work(progress); }));
    // finished is emitted from the worker thread and is delivered to the loop in this thread,
    // which ends the wait.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    if (!config_.headless) {
        // Window-modal: the window paints and moves, but nothing starts
        // while the store is being read.
        dialog = std::make_unique<QProgressDialog>(label, cancellable ? QStringLiteral("Cancel") : QString(),
                                                   0, 1000, &w_);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(500);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        if (!cancellable) {
            dialog->setCancelButton(nullptr);
        }
        dialog->setValue(0);
        connect(dialog.get(), &QProgressDialog::canceled, this, [&cancelled] { cancelled = true; });
        connect(&tick, &QTimer::timeout, this, [&] {
            const std::int64_t t = total.load();
            dialog->setValue(t > 0 ? static_cast<int>(std::min<std::int64_t>(1000, done.load() * 1000 / t))
                                   : 0);
        });
        tick.start(100);
    }
    thread->start();
    // When the work has already ended, the loop is not entered.
    if (!thread->isFinished()) {
        loop.exec();
    }
    // Waiting here ensures the thread has ended before the atomics, the loop and the work it
    // refers to go out of scope.
    thread->wait();
    tick.stop();
}

void RecordingLink::exportButtonClick()
{
    QString dir = w_.config().snapDirEdit->text();
    if (dir.isEmpty() || !QDir(dir).exists()) {
        dir = QDir::homePath();
    }
    // The suggested file sits in the snapshot folder, or in the home folder when that folder is
    // unset or missing, and is named with the clock's time to the minute.
    const QString suggested =
        QDir(dir).filePath(QStringLiteral("lumaret-recording-%1.csv")
                               .arg(toQDateTime(clock_.now()).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString path = QFileDialog::getSaveFileName(&w_, QStringLiteral("Export recording"), suggested,
                                                      QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    const QString error = exportTo(path);
    if (!error.isEmpty()) {
        w_.showMessage(QStringLiteral("The recording could not be exported: ") + error);
    }
}

// Builds one JSON line from the parser state of the sample just finished, the error counters
// recorded at this sample's time, the last series row and, if configured, the tone data.
void RecordingLink::printJson()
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
    if (const AveragesPage* averages = w_.averages()) {
        for (const ErrorRecord& r : averages->history().records()) {
            // A sampleTime_ of 0 means no sample time is known, so no record can match it. If
            // several records share the time, the last one wins.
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
    }
    s.series = lastSeries_;
    if (config_.jsonTones) {
        s.tones = toneSnapshots();
    }
    // The line goes straight to stdout and is flushed there, so it is not held back in a buffer.
    printBytes(sampleJsonLine(s));
}

void RecordingLink::printEvent(int code, DateTime time, const QString& text)
{
    // A spacer line of the log has neither code nor text: no event.
    if (code == 0 && text.trimmed().isEmpty()) {
        return;
    }
    printBytes(eventJsonLine(time, code, text, QTimeZone::systemTimeZone()));
}

} // namespace lumaret
