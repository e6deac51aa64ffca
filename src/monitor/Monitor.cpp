// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/Monitor.h"

#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "charts/ToneChartInstances.h"
#include "monitor/MetricsServer.h"
#include "monitor/RecordingFeed.h"
#include "monitor/SampleProcessor.h"
#include "settings/IniFile.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsRules.h"
#include "update/Version.h"

#include <QDir>

namespace lumaret {

namespace {

MonitorConfig withCaption(MonitorConfig config)
{
    // An empty caption falls back to the program's window caption, which then goes on every chart.
    if (config.caption.isEmpty()) {
        config.caption = windowCaption();
    }
    return config;
}

} // namespace

// The initialisers run in declaration order. log_ needs clock, and errors_ and the snapshotter
// need log_. The errors lambda reads the snapshot directory only when it is called, so settings
// changed later are followed.
Monitor::Monitor(MonitorConfig config, const Clock& clock, QObject* parent)
    : QObject(parent), config_(withCaption(std::move(config))), clock_(clock), log_(clock),
      bits_(clock.now()), bitswaps_(clock.now()),
      errors_(log_, [this] { return settings_.snapshots.directory; }), snapshotter_(*this, log_, clock)
{
    // Each time chart gets its own model and the instance description at the same index in
    // kLineChartInstances.
    for (std::size_t i = 0; i < timeModels_.size(); ++i) {
        auto m = std::make_unique<LineChartModel>(&clock_);
        // A chart never laid out (a run without a window) draws at this size.
        m->setControlSize(kLineChartCreatedSize);
        configureLineChart(*m, kLineChartInstances[i]);
        m->setVersionString(config_.caption);
        timeModels_[i] = std::move(m);
    }
    setupBitchart1(bits_);
    setupBitswapchart(bitswaps_);
    setupSNRchart(snr_);
    setupQLNchart(qln_);
    setupHLogchart(hlog_);
    for (BitChartModel* c : {&bits_, &bitswaps_}) {
        c->setVersionString(config_.caption);
        c->setStartTime(0);
    }
    for (LinediagChartModel* c : {&snr_, &qln_, &hlog_}) {
        c->setVersionString(config_.caption);
    }
    connect(&log_, &EventLog::eventLogged, this, &Monitor::eventLogged);
    // The cycle, the processor and the feed are made after the charts they fill. The feed takes
    // the processor, so the processor must exist first.
    cycle_ = std::make_unique<SamplingCycle>(*this, log_, clock_, config_.timings);
    processor_ = std::make_unique<SampleProcessor>(*this, clock_.now());
    recording_ = std::make_unique<RecordingFeed>(*this, *processor_);
    // settings_ still holds its defaults here. setSettings applies the real ones later.
    applyDisplay(settings_);
}

Monitor::~Monitor()
{
    // The feed writes what is left while the cycle and the log still exist.
    recording_.reset();
}

const ParserState& Monitor::parserState() const
{
    return processor_->state();
}

bool Monitor::noDataYet() const
{
    return processor_->noDataYet();
}

// ---- settings ----

bool Monitor::readKeyring(const QString& key, QString* password)
{
    const auto found = config_.passwordStore->read(key);
    // Only an answer about the entry lets this run change it later: a
    // refused unlock or a keyring that did not answer in time says nothing.
    if (found.status == PasswordStore::Status::Found || found.status == PasswordStore::Status::NotFound) {
        // This records the key for which the keyring gave a definite answer. writeSettings and
        // askKeyringAgain only change or re-ask an entry by comparing against it.
        keyringAnsweredFor_ = key;
    }
    if (found.status != PasswordStore::Status::Found) {
        return false;
    }
    *password = found.password;
    return true;
}

// passwordInFile_ remembers the file's own password so writeSettings can tell when a password
// newly goes into the file. The keyring is asked only when the file has no password and the login
// names an address or a user.
AppSettings Monitor::readSettings()
{
    IniFile ini;
    ini.load(config_.programDir + QStringLiteral("lumaret.ini"));
    AppSettings s = readSettingsFile(ini, config_.programDir);
    passwordInFile_ = s.login.password;
    // A password in the file always wins, so files written before the
    // keyring was used keep working (the next write moves it there).
    auto& login = s.login;
    if (login.password.isEmpty() && config_.passwordStore &&
        !(login.ipAddress.isEmpty() && login.name.isEmpty())) {
        readKeyring(telnetPasswordKey(login.ipAddress, login.name), &login.password);
    }
    return s;
}

// Asks again only when four things hold: a keyring exists, no password is known, the login has an
// address or a name, and the keyring has not already answered for this key. A found password is
// stored in settings_ and returned; every other case gives nullopt.
std::optional<QString> Monitor::askKeyringAgain()
{
    const auto& login = settings_.login;
    if (!config_.passwordStore || !login.password.isEmpty() ||
        (login.ipAddress.isEmpty() && login.name.isEmpty())) {
        return std::nullopt;
    }
    const QString key = telnetPasswordKey(login.ipAddress, login.name);
    QString password;
    if (keyringAnsweredFor_ != key && readKeyring(key, &password)) {
        settings_.login.password = password;
        return password;
    }
    return std::nullopt;
}

bool Monitor::writeSettings(AppSettings s, Positions positions, QString* why)
{
    const QString path = config_.programDir + QStringLiteral("lumaret.ini");
    auto& login = s.login;
    bool inKeyring = false;
    if (config_.passwordStore) {
        // An entry is changed (or removed, for an empty password) only when
        // this run has seen what it holds: a keyring that did not answer at
        // start must not lose the password the box never received.
        const QString key = telnetPasswordKey(login.ipAddress, login.name);
        QString ignored;
        // A keyring that did not answer at start gets one more chance, but only when there is a
        // password to store. Without an answer, nothing is written to it.
        if (keyringAnsweredFor_ != key && !login.password.isEmpty()) {
            readKeyring(key, &ignored);
        }
        // The && stops the write from being tried at all unless the keyring has answered for this
        // very key.
        inKeyring = keyringAnsweredFor_ == key && config_.passwordStore->write(key, login.password);
    }
    if (inKeyring) {
        // s is this function's own copy, so clearing the password here keeps it out of the file
        // without touching settings_.
        login.password.clear();
    } else if (config_.passwordStore && !login.password.isEmpty() && login.password != passwordInFile_) {
        // Said when the password goes into the file, not at every close.
        qInfo("lumaret: no system keyring answered; the telnet password is kept in %s, readable by its owner "
              "only",
              qUtf8Printable(path));
    }

    IniFile ini;
    // The existing file is loaded first, so the settings are written over its current contents.
    ini.load(path);
    writeSettingsFile(ini, s, positions);
    QString error;
    // A failed save is both logged and returned through why when the caller asked for it.
    if (!ini.save(path, &error)) {
        const QString text = QStringLiteral("The settings could not be saved to %1: %2").arg(path, error);
        log_.logEvent(kEventSettingsNotSaved, text);
        if (why) {
            *why = text;
        }
        return false;
    }
    return true;
}

void Monitor::setSettings(const AppSettings& s)
{
    settings_ = s;
    applyDisplay(settings_);
    // Setting the same metrics address again does nothing, because applyMetricsAddress compares it
    // with the address already served.
    applyMetricsAddress();
}

void Monitor::applyMetricsAddress()
{
    // Without its own endpoint the wanted address is empty, so any running server is stopped.
    const QString wanted = config_.ownMetricsEndpoint ? settings_.misc.metricsAddress.trimmed() : QString();
    if (wanted == metricsServedAt_) {
        return;
    }
    // The old server goes first, freeing its port before the new one binds. metricsServedAt_ takes
    // the new address even if binding then fails. A bad address is therefore logged once and not
    // retried until the setting changes.
    metricsServer_.reset();
    metricsServedAt_ = wanted;
    if (wanted.isEmpty()) {
        return;
    }
    QString why;
    const std::optional<ListenAddress> at = parseListenAddress(wanted, &why);
    if (at) {
        const QString name = lineName(settings_, config_.programDir);
        metricsServer_ = std::make_unique<MetricsServer>(
            [this, name](bool openMetrics) { return metricsExposition({{name, &metrics_}}, openMetrics); });
        if (metricsServer_->listen(*at, &why)) {
            return;
        }
        metricsServer_.reset();
    }
    // Both a parse failure and a bind failure end here, with the reason in why.
    log_.addPlainLine(formatDateTime(clock_.now()) + QLatin1Char('\t') + why);
}

quint16 Monitor::metricsPort() const
{
    return metricsServer_ ? metricsServer_->port() : 0;
}

void Monitor::applyDisplay(const AppSettings& s)
{
    // Every setter reports whether it changed anything and repaints only
    // then, so the whole set is applied at every change.
    const auto& g = s.graphs;
    timeModel(TimeChart::Margin).setClipValue(static_cast<float>(g.marginClip));
    timeModel(TimeChart::CRC).setClipValue(static_cast<float>(g.crcClip));
    timeModel(TimeChart::FEC).setClipValue(static_cast<float>(g.fecClip));
    timeModel(TimeChart::Swap).setClipValue(static_cast<float>(g.pmClip));
    timeModel(TimeChart::FEC).setUseClipping(g.fecClipping);
    timeModel(TimeChart::CRC).setUseClipping(g.crcClipping);
    timeModel(TimeChart::Swap).setUseClipping(g.pmClipping);
    timeModel(TimeChart::Margin).setUseClipping(g.marginClipping);
    timeModel(TimeChart::Speed).setShowMaxUp(g.maxAttainableUp);
    timeModel(TimeChart::Speed).setShowMaxDown(g.maxAttainableDown);
    bits_.setExpanded(g.bitloadingExpanded);
    snr_.setExpanded(g.snrExpanded);
    qln_.setExpanded(g.qlnExpanded);
    hlog_.setExpanded(g.hlogExpanded);
    // The bars need bitloading monitored; the SNR curve goes onto this chart
    // only when it is monitored and wanted here rather than on its own page.
    bits_.setDoBitloading(g.items.bitloading);
    bits_.setDoSNRpertone(g.items.snrPerTone && g.items.snrWithBitloading);
    // The bars of the bit charts keep their pen: thicker bars would run
    // into each other.
    for (auto& m : timeModels_) {
        m->setGraphThickness(g.thickness);
    }
    for (LinediagChartModel* c : {&snr_, &qln_, &hlog_}) {
        c->setGraphThickness(g.thickness);
    }
    timeModel(TimeChart::FEC).setLogYScale(g.fecLogY);
    timeModel(TimeChart::CRC).setLogYScale(g.crcLogY);
    timeModel(TimeChart::Swap).setLogYScale(g.pmLogY);
    const std::pair<TimeChart, bool> hidden[] = {{TimeChart::Margin, g.marginHideLegend},
                                                 {TimeChart::Speed, g.speedHideLegend},
                                                 {TimeChart::Swap, g.pmHideLegend},
                                                 {TimeChart::CRC, g.crcHideLegend},
                                                 {TimeChart::FEC, g.fecHideLegend}};
    for (const auto& [chart, hide] : hidden) {
        timeModel(chart).setShowLegend(!hide);
    }

    const auto& c = s.colours;
    for (TimeChart chart : {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC}) {
        LineChartModel& m = timeModel(chart);
        m.setUpColour(c.up);
        m.setDownColour(c.down);
        m.setGraphColour(c.graph);
    }
    // The bitswaps-per-minute chart takes the background only, from its next
    // picture on.
    timeModel(TimeChart::Swap).assignBrushColour(c.graph);
    // The bit charts' band colours also follow the settings at every
    // bitloading; the bitswap chart takes them only then.
    bits_.setBrushColour(c.graph);
    bits_.setUpColour(c.up);
    bits_.setDownColour(c.down);
    bits_.setOtherColour(c.other);
    bits_.setSnrColour(c.snr);
    bitswaps_.setBrushColour(c.graph);
    bitswaps_.setOtherColour(c.other);
    bitswaps_.setSnrColour(c.snr);
    for (LinediagChartModel* m : {&snr_, &qln_, &hlog_}) {
        m->setBrushColour(c.graph);
        m->setUpColour(c.up);
        m->setDownColour(c.down);
    }
    snr_.setOtherColour(c.other);
    // The hours per page are fitted into kHoursPerPageRange before they reach the time charts.
    setHoursPerPage(kHoursPerPageRange.fit(g.hoursPerPage));
}

LoginSettings Monitor::loginSettings()
{
    const AppSettings& a = settings_;
    LoginSettings s;
    s.specialLogin = a.special.enabled;
    s.ipAddress = a.login.ipAddress;
    s.port = a.login.port;
    s.userName = a.login.name;
    s.password = a.login.password;
    s.secondStage = a.login.secondStage;
    s.shellCommand = a.login.shellCommand;
    s.commandIndex = a.commandIndex;
    s.annexM = a.login.annexM;
    // Thomson's command set is a choice within the Broadcom family.
    s.family = a.login.family;
    s.thomson = a.login.thomson && s.family == RouterFamily::Broadcom;
    s.ssh = a.login.ssh;
    s.sshPort = a.login.sshPort;
    s.sshKeyFile = a.login.sshKeyFile;
    s.sshHostKey = a.login.sshHostKey;
    s.sshOldAlgorithms = a.login.sshOldAlgorithms;
    // known_hosts always lives in the program directory, beside lumaret.ini.
    s.knownHostsPath = config_.programDir + QStringLiteral("known_hosts");
    s.specialIp = a.special.ipAddress;
    s.specialPort = a.special.port;
    s.specialCommandIndex = a.sCommandIndex;
    s.prompts = a.special.prompts;
    s.responses = a.special.responses;
    s.insertDelay = a.special.insertDelay;
    s.delayTime = a.special.delayTime;
    s.maxResponse = a.special.maxResponse;
    s.specialAnnexM = a.special.annexM;
    return s;
}

CycleOptions Monitor::cycleOptions()
{
    const AppSettings& a = settings_;
    const auto& items = a.graphs.items;
    CycleOptions o;
    // The interval is kept in milliseconds and divided as integers. For example, 30000 gives 30
    // and 1500 gives 1.
    o.sampleRateSeconds = a.graphs.sampleInterval / 1000;
    o.hoursPerPage = a.graphs.hoursPerPage;
    o.minutesPerPage = a.graphs.hoursPerPage * 60;
    o.pauseAfterLoginError = a.misc.pauseOnError;
    o.diagnostics = a.misc.diagnostics;
    o.fastReplies = a.fastReplies;
    o.doMargin = items.margin;
    o.doSpeed = items.speed;
    o.doCRC = items.crc;
    o.doFEC = items.fec;
    o.doSwapspermin = items.swapsPerMin;
    o.doBitloading = items.bitloading;
    o.doSNRpertone = items.snrPerTone;
    o.doQLN = items.qln;
    o.doHlog = items.hlog;
    o.doStatsperband = items.statsPerBand;
    // The tweak value comes from the monitor's own state, not from the settings.
    o.tweakValue = tweakValue_;
    return o;
}

// ---- what the cycle shows ----

void Monitor::setRecordingLabel(const QString& text, bool visible)
{
    // A hidden label is stored as empty, but the signal still carries the text it was given.
    recordingLabel_ = visible ? text : QString();
    Q_EMIT recordingLabelChanged(text, visible);
}

void Monitor::setFailedLabel(const QString& text, bool visible)
{
    failedLabel_ = visible ? text : QString();
    Q_EMIT failedLabelChanged(text, visible);
}

void Monitor::setActivity(const QString& text, bool visible)
{
    // The cycle shows "Sampling" as a sample begins: its duration counts
    // from here.
    if (visible && text == QStringLiteral("Sampling")) {
        sampleClock_.start();
    }
    Q_EMIT activityChanged(text, visible);
}

void Monitor::setButtons(bool start, bool pause, bool stop)
{
    // A paused recording can be ended without resuming it first: whoever
    // offers Start for it (the pause, the end of a tweak) offers Stop too.
    const bool paused = start && !cycle_->recording() && !cycle_->newRecording();
    Q_EMIT buttonsChanged(start, pause, stop || paused);
}

void Monitor::setTrayHint(const QString& text)
{
    trayHint_ = text;
    Q_EMIT trayHintChanged(text);
}

void Monitor::showMessage(const QString& text)
{
    Q_EMIT messageRaised(text);
}

void Monitor::requestClose()
{
    Q_EMIT closeRequested();
}

// ---- the time charts ----

bool Monitor::lastValues(TimeChart chart, float& up, float& down)
{
    const auto p = timeModel(chart).lastPoint();
    // An empty chart leaves up and down untouched and returns false.
    if (!p) {
        return false;
    }
    up = p->up;
    down = p->down;
    return true;
}

bool Monitor::lastMaxValues(float& up, float& down)
{
    const auto p = timeModel(TimeChart::Speed).lastMaxPoint();
    if (!p) {
        return false;
    }
    up = p->up;
    down = p->down;
    return true;
}

void Monitor::addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down)
{
    // Each point goes to both the chart on screen and the recording feed, so the two stay alike.
    timeModel(chart).addPoint(afterGap, t, up, down);
    recording_->addPoint(chart, afterGap, t, up, down);
}

void Monitor::addMaxPoint(bool afterGap, DateTime t, float up, float down)
{
    timeModel(TimeChart::Speed).addMaxPoint(afterGap, t, up, down);
    recording_->addMaxPoint(afterGap, t, up, down);
}

void Monitor::setPageStart(DateTime t)
{
    for (auto& m : timeModels_) {
        m->setPageStart(t);
    }
}

void Monitor::setHoursPerPage(int hours)
{
    for (auto& m : timeModels_) {
        m->setHoursPerPage(hours);
    }
}

void Monitor::zeroGraphs(bool repeat)
{
    processor_->zeroGraphs(repeat, clock_.now());
}

void Monitor::resetForNewRecording(DateTime now)
{
    processor_->resetForNewRecording(now);
    // The line watch is cleared with the rest, so a drop or resync from before this recording is
    // not reported in it.
    lineWatch_.reset();
    recording_->newRecording(now);
    Q_EMIT recordingStateChanged();
}

void Monitor::recordingStopped(DateTime now)
{
    recording_->recordingStopped(now);
    Q_EMIT recordingStateChanged();
}

void Monitor::resetPreviousCounters(bool bitswapsOnly)
{
    processor_->resetPreviousCounters(bitswapsOnly);
}

void Monitor::setLastSampleTime(DateTime t)
{
    processor_->setLastSampleTime(t);
}

void Monitor::clearStatsView()
{
    views_.stats.clear();
    Q_EMIT viewsChanged();
}

int Monitor::processSample(Exchange& ex, bool afterGap, DateTime sampleTime)
{
    // The feed's begin and end bracket the processing. Any resync the line watch has seen by then
    // is noted inside the sample, before sampleFinished clears the flag.
    recording_->beginSample(sampleTime);
    const int result = processor_->process(ex, afterGap, sampleTime);
    if (lineWatch_.resyncSeen()) {
        recording_->noteResync();
    }
    recording_->endSample();
    if (result == rcOk) {
        figuresTime_ = sampleTime;
        // Figures become fresh again on any good sample. The signal fires only when they had been
        // marked stale.
        if (figuresStale_) {
            figuresStale_ = false;
            Q_EMIT figuresChanged();
        }
    }
    Q_EMIT sampleApplied(result);
    return result;
}

void Monitor::sampleFinished(int result)
{
    ++samplesTaken_;
    recording_->sampleFinished(result);
    // A tick that found a sample still running says nothing of the line.
    if (result != rcOk && result != rcBusy && figuresTime_ > 0 && !figuresStale_) {
        figuresStale_ = true;
        Q_EMIT figuresChanged();
    }
    // The duration is measured from the last "Sampling" activity, or is 0 if none has started yet.
    // The time is given in whole seconds since the epoch.
    metrics_.sampleEnded(result, sampleClock_.isValid() ? sampleClock_.nsecsElapsed() / 1e9 : 0.0,
                         toQDateTime(clock_.now()).toSecsSinceEpoch());
    metrics_.recording = cycle_->recording();
    // Every change is emitted. Resyncs, and the line coming back up, are also counted in the
    // metrics and written to the event log.
    for (const LineNews& news : lineWatch_.sampleEnded(result)) {
        if (news.kind == LineChange::Resynced) {
            ++metrics_.resyncs;
            log_.logEvent(kEventLineResynced, news.text);
        }
        Q_EMIT lineChanged(news.kind, news.text);
    }
    Q_EMIT operationFinished(result);
}

void Monitor::annexMChanged(bool annexM)
{
    processor_->annexMChanged(annexM, views_.pbParams);
}

void Monitor::resetBitswapGraph()
{
    processor_->resetBitswapGraph(clock_.now());
}

void Monitor::closeDown(const std::function<void()>& writeSettings, bool endRecording)
{
    // The state is read once, so the flush before and the store close after agree even though the
    // timer stops in between.
    const bool sampleRunning = cycle_->busy();
    Recorder& recorder = recording_->recorder();
    if (sampleRunning) {
        if (endRecording) {
            log_.logEvent(24);
            recording_->recordingStopped(clock_.now());
        }
        recorder.flush(true);
    }
    // The order matters here. Snapshots and the settings file are written after the timer stops,
    // and the recording store is closed only after all of them.
    cycle_->stopTimer();
    exitSnapshots();
    writeSettings();
    errors_.writeFile();
    if (sampleRunning) {
        recorder.store().close();
    }
}

// ---- snapshots ----

SnapshotSettings Monitor::snapshotSettings() const
{
    SnapshotSettings s;
    s.directory = settings_.snapshots.directory;
    s.order = settings_.snapshots.dateOrder ? NameOrder::DateFirst : NameOrder::WordFirst;
    s.expandedBitloading = settings_.snapshots.bitloadingExpanded;
    return s;
}

void Monitor::takeSnapshot(SnapshotSource source)
{
    const SnapshotSettings settings = snapshotSettings();
    const bool saved = snapshotter_.take(source, settings);
    const QString path = QDir::toNativeSeparators(snapshotter_.lastPath());
    // The event log has no snapshot kind of its own, so its name is set here.
    const QString what = source == SnapshotSource::EventLog
                             ? QStringLiteral("Event log")
                             : QString::fromLatin1(snapshotKind(source).displayName) + QStringLiteral(" snapshot");
    if (saved) {
        const QString text = what + QStringLiteral(" saved to ") + path;
        log_.logEvent(kEventFileSaved, text);
        Q_EMIT actionReported(text);
        return;
    }
    // The log has the failure already; the window names the folder or file.
    if (!path.isEmpty()) {
        Q_EMIT actionReported(what + QStringLiteral(" could not be written to ") + path);
    } else if (settings.directory.isEmpty()) {
        Q_EMIT actionReported(what + QStringLiteral(" not saved: no snapshot directory is set"));
    } else {
        Q_EMIT actionReported(what + QStringLiteral(" not saved: cannot write to the snapshot directory ") +
                              QDir::toNativeSeparators(settings.directory));
    }
}

void Monitor::saveEventLog()
{
    // After a failed login's diagnostics: kept quietly, as the exit's copy is.
    snapshotter_.take(SnapshotSource::EventLog, snapshotSettings());
}

bool Monitor::autoSnapshots()
{
    const auto& sn = settings_.snapshots;
    AutoSnapshotChoice c;
    c.margin = sn.margin;
    c.speed = sn.speed;
    c.bitloading = sn.bitloading;
    c.swapsPerTone = sn.swapsPerTone;
    c.swapsPerMin = sn.swapsPerMin;
    c.snrPerTone = sn.snrPerTone;
    c.crc = sn.crc;
    c.fec = sn.fec;
    c.eventLog = sn.eventLog;
    // The choices are copied field by field from the snapshot settings into the snapshotter's own
    // form.
    return snapshotter_.automaticPass(autoSnapshotSources(c), snapshotSettings());
}

void Monitor::exitSnapshots()
{
    if (settings_.misc.saveEventLog) {
        saveEventLog();
    }
    // Exit snapshots cover only the charts being monitored, as set in the graph items.
    if (settings_.snapshots.allOnExit) {
        const auto& items = settings_.graphs.items;
        MonitoredCharts m;
        m.margin = items.margin;
        m.speed = items.speed;
        m.crc = items.crc;
        m.fec = items.fec;
        m.swapsPerMin = items.swapsPerMin;
        m.bitloading = items.bitloading;
        m.bitswaps = items.bitswaps;
        m.qln = items.qln;
        m.hlog = items.hlog;
        m.snrPerTone = items.snrPerTone;
        m.snrWithBitloading = items.snrWithBitloading;
        snapshotter_.takeAll(exitSnapshotSources(m), snapshotSettings());
    }
}

bool Monitor::saveChart(SnapshotSource source, const QString& path)
{
    // Every picture takes the one designed size, so that a series of
    // snapshots matches whatever the window was laid out at.
    const QSize size = kChartSnapshotSize;
    // The three helpers differ only in their painters. Each one renders at the fixed size into
    // path.
    auto line = [&](TimeChart chart) {
        LineChartModel& m = timeModel(chart);
        return saveChartPng(
            size, [&m](Canvas& c, QSize s) { paintLineChart(m, c, s); }, path);
    };
    auto curve = [&](LinediagChartModel& m) {
        // The time is read once, so a curve picture is drawn against a single instant.
        const DateTime now = clock_.now();
        return saveChartPng(
            size, [&m, now](Canvas& c, QSize s) { paintLinediagChart(c, s, m, now); }, path);
    };
    auto bars = [&](BitChartModel& m) {
        return saveChartPng(
            size, [&m](Canvas& c, QSize s) { paintBitChart(c, s, m); }, path);
    };
    switch (source) {
    case SnapshotSource::Margin:
        return line(TimeChart::Margin);
    case SnapshotSource::Speed:
        return line(TimeChart::Speed);
    case SnapshotSource::CRC:
        return line(TimeChart::CRC);
    case SnapshotSource::FEC:
        return line(TimeChart::FEC);
    case SnapshotSource::Swapspermin:
        return line(TimeChart::Swap);
    case SnapshotSource::Bitloading:
        return bars(bits_);
    case SnapshotSource::Bitswap:
        return bars(bitswaps_);
    case SnapshotSource::QLN:
        return curve(qln_);
    case SnapshotSource::HLog:
        return curve(hlog_);
    case SnapshotSource::SNR:
        return curve(snr_);
    // The event log has no chart, so it yields false here.
    case SnapshotSource::EventLog:
        break;
    }
    return false;
}

bool Monitor::saveBitloadingAs(const QString& path, bool expanded)
{
    // The snapshot borrows the view and gives it back; the screen never
    // changes, so it must not repaint.
    const auto hold = bits_.holdRepaints();
    const bool shown = bits_.expanded();
    // The hold lasts until the function returns. The view's own expansion is restored whether or
    // not the save succeeded.
    bits_.setExpanded(expanded);
    const bool ok = saveChart(SnapshotSource::Bitloading, path);
    bits_.setExpanded(shown);
    return ok;
}

bool Monitor::bitloadingShownExpanded() const
{
    // Gives the setting rather than the chart's current state, so an expansion borrowed by
    // saveBitloadingAs is never reported.
    return settings_.graphs.bitloadingExpanded;
}

QStringList Monitor::eventLogLines() const
{
    return log_.lines();
}

void Monitor::showAutosavingWarning(bool shown)
{
    Q_EMIT snapshotWarning(shown);
}

} // namespace lumaret
