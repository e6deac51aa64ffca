// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line's monitor: the settings in force, the sampling cycle, what each
// sample's replies parse to (the status figures, the reply views, the chart
// models), the event log, the error history, the recording store and the
// snapshots. It applies every sample itself, in the order the window showed
// them before, and tells whoever watches through plain signals; a run without
// a window drives it alone, the window shows what it holds and calls it for
// every user action.

#include "charts/BitChartModel.h"
#include "charts/LineChartModel.h"
#include "charts/LinediagChartModel.h"
#include "core/DateTime.h"
#include "monitor/ErrorBook.h"
#include "monitor/LineMetrics.h"
#include "monitor/LineWatch.h"
#include "parsing/ParseTypes.h"
#include "sampling/EventLog.h"
#include "sampling/SamplingCycle.h"
#include "settings/AppSettings.h"
#include "snapshots/Snapshotter.h"

#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace lumaret {

class MetricsServer;
class PasswordStore;
class RecordingFeed;
class SampleProcessor;

struct MonitorConfig {
    QString programDir; // with a trailing separator
    TelnetTimings timings;
    // The system keyring for the telnet password; none keeps it in the
    // (owner-only) settings file.
    std::shared_ptr<PasswordStore> passwordStore;
    // A run without a window: JSON lines on stdout for every sample (with the
    // per-tone arrays when asked) and every event.
    bool json = false;
    bool jsonTones = false;
    // Where the JSON lines go, and the line's name each then carries as its
    // "line" field (a service of many lines); no field when empty.
    std::FILE* jsonStream = stdout;
    QString lineName;
    // Serves this line's metrics where the settings' "Metrics address"
    // says; a service of many lines serves them all at one place instead.
    bool ownMetricsEndpoint = true;
    // The caption the charts print in their corner (the program's name and
    // version when empty).
    QString caption;
};

// The status strip's figures; each keeps the last value a sample gave.
struct LineFigures {
    QString downspeed, upspeed, downSnrMargin, upSnrMargin, interleave, uptime, sysUptime;
};

// The "Telnet data" views and the Stats page's text.
struct ReplyViews {
    QString stats, bits, pbParams, snr, qln, hlog;
    QString statsText;
};

class Monitor : public QObject, public CycleHost, private SnapshotTarget {
    Q_OBJECT
public:
    Monitor(MonitorConfig config, const Clock& clock, QObject* parent = nullptr);
    ~Monitor() override;

    const MonitorConfig& config() const { return config_; }
    const Clock& clock() const { return clock_; }
    EventLog& eventLog() { return log_; }
    SamplingCycle& cycle() { return *cycle_; }
    ErrorBook& errors() { return errors_; }
    RecordingFeed& recording() { return *recording_; }
    LineChartModel& timeModel(TimeChart chart) { return *timeModels_[static_cast<std::size_t>(chart)]; }
    BitChartModel& bitModel() { return bits_; }
    BitChartModel& bitswapModel() { return bitswaps_; }
    LinediagChartModel& snrModel() { return snr_; }
    LinediagChartModel& qlnModel() { return qln_; }
    LinediagChartModel& hlogModel() { return hlog_; }
    const LineFigures& figures() const { return figures_; }
    // When the sample the figures come from was taken (0: none yet), and
    // whether samples have failed since, so that they are no longer current.
    DateTime figuresTime() const { return figuresTime_; }
    bool figuresStale() const { return figuresStale_; }
    const ReplyViews& views() const { return views_; }
    const ParserState& parserState() const;
    // No sample of this recording has succeeded yet.
    bool noDataYet() const;
    int samplesTaken() const { return samplesTaken_; }
    // What the samples add up to for a metrics scraper; current after every
    // sample, never waiting on one.
    const LineMetrics& metrics() const { return metrics_; }
    // Where this line's own endpoint listens (its port chosen when 0 was
    // asked for); 0 when none does.
    quint16 metricsPort() const;
    QString trayHint() const { return trayHint_; }
    // The top strip's words as the window shows them; empty when hidden.
    const QString& recordingLabel() const { return recordingLabel_; }
    const QString& failedLabel() const { return failedLabel_; }

    // lumaret.ini as stored, with the telnet password from the keyring when
    // the file has none. The settings in force are not changed.
    AppSettings readSettings();
    // The password box is empty: asks the keyring once more for the entry of
    // the router and login name in force, unless it answered about that
    // entry in this run. The password when it has one now.
    std::optional<QString> askKeyringAgain();
    // Replaces lumaret.ini with these settings, the password going to the
    // keyring where one answers. False (the event logged, the text in *why)
    // when the file could not be written.
    bool writeSettings(AppSettings s, Positions positions, QString* why);

    const AppSettings& settings() const { return settings_; }
    // The settings in force from now on; what changed reaches the charts.
    void setSettings(const AppSettings& s);
    // The configure value of the tweak's last Reconnect.
    void setTweakValue(int value) { tweakValue_ = value; }

    // The Annex M choice of the Login page changed: the ADSL band layout
    // follows it.
    void annexMChanged(bool annexM);
    // "Reset graph" of the bitswap chart.
    void resetBitswapGraph();

    // Snapshots: a button, the automatic pass and those of the close. A
    // button's snapshot says what it did (actionReported), with the file's
    // path, and the log keeps the line.
    void takeSnapshot(SnapshotSource source);
    void exitSnapshots();
    // The engine's part of the ordered close, once it waits for no sample:
    // with a sample still running (left to the program's end) what the store
    // holds is made final, and the recording ended first when asked; then
    // the exit snapshots, the settings (written by writeSettings), errors.dat
    // (a failure keeps the old file whole: nobody is left to tell), and the
    // store closed so that it is left whole without recovery.
    void closeDown(const std::function<void()>& writeSettings, bool endRecording);

    // CycleHost.
    LoginSettings loginSettings() override;
    CycleOptions cycleOptions() override;
    void setRecordingLabel(const QString& text, bool visible) override;
    void setFailedLabel(const QString& text, bool visible) override;
    void setActivity(const QString& text, bool visible) override;
    void setButtons(bool start, bool pause, bool stop) override;
    void setTrayHint(const QString& text) override;
    void showMessage(const QString& text) override;
    void requestClose() override;
    bool lastValues(TimeChart chart, float& up, float& down) override;
    bool lastMaxValues(float& up, float& down) override;
    void addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down) override;
    void addMaxPoint(bool afterGap, DateTime t, float up, float down) override;
    void setPageStart(DateTime t) override;
    void setHoursPerPage(int hours) override;
    void zeroGraphs(bool repeat) override;
    void resetForNewRecording(DateTime now) override;
    void resetPreviousCounters(bool bitswapsOnly) override;
    void setLastSampleTime(DateTime t) override;
    void clearStatsView() override;
    int processSample(Exchange& ex, bool afterGap, DateTime sampleTime) override;
    void saveEventLog() override;
    void sampleFinished(int result) override;
    void recordingStopped(DateTime now) override;
    bool autoSnapshots() override;

Q_SIGNALS:
    // A sample's replies were parsed and applied (figures, views, models).
    void sampleApplied(int result);
    // An operation of the cycle ended with this result.
    void operationFinished(int result);
    void figuresChanged();
    void viewsChanged();
    void eventLogged(int code, DateTime time, const QString& text);
    void recordingStateChanged();
    // The top strip and the tray.
    void recordingLabelChanged(const QString& text, bool visible);
    void failedLabelChanged(const QString& text, bool visible);
    void activityChanged(const QString& text, bool visible);
    void buttonsChanged(bool start, bool pause, bool stop);
    void trayHintChanged(const QString& text);
    // Something the user must read; the run cannot go on without them.
    void messageRaised(const QString& text);
    void closeRequested();
    // The band parameters page can (not) be shown for this line; when not,
    // "Stats per band" is no longer monitored.
    void bandPageChecked(bool shown);
    void extremesFound(const SnrExtremes& extremes);
    // The "Unable to save snapshot" warning.
    void snapshotWarning(bool shown);
    // The line or the way to the router changed: a resync, the line down,
    // the router lost or back (once per change; the event log keeps its own
    // lines).
    void lineChanged(LineChange kind, const QString& text);
    // What a user's action did, for a few seconds in the window.
    void actionReported(const QString& text);

private:
    friend class SampleProcessor;
    void applyDisplay(const AppSettings& s);
    void applyMetricsAddress();
    SnapshotSettings snapshotSettings() const;
    bool readKeyring(const QString& key, QString* password);

    // SnapshotTarget.
    bool saveChart(SnapshotSource source, const QString& path) override;
    bool saveBitloadingAs(const QString& path, bool expanded) override;
    bool bitloadingShownExpanded() const override;
    QStringList eventLogLines() const override;
    void showAutosavingWarning(bool shown) override;

    MonitorConfig config_;
    const Clock& clock_;
    AppSettings settings_;
    int tweakValue_ = 0;
    EventLog log_;
    std::array<std::unique_ptr<LineChartModel>, 5> timeModels_;
    BitChartModel bits_;
    BitChartModel bitswaps_;
    LinediagChartModel snr_;
    LinediagChartModel qln_;
    LinediagChartModel hlog_;
    LineFigures figures_;
    ReplyViews views_;
    ErrorBook errors_;
    Snapshotter snapshotter_;
    std::unique_ptr<SamplingCycle> cycle_;
    std::unique_ptr<SampleProcessor> processor_;
    std::unique_ptr<RecordingFeed> recording_;
    int samplesTaken_ = 0;
    DateTime figuresTime_ = 0;
    bool figuresStale_ = false;
    LineWatch lineWatch_;
    LineMetrics metrics_;
    QElapsedTimer sampleClock_;
    std::unique_ptr<MetricsServer> metricsServer_;
    QString metricsServedAt_;
    QString trayHint_ = QStringLiteral("Not recording");
    QString recordingLabel_ = QStringLiteral("Not recording");
    QString failedLabel_;
    // The keyring entry this run has an answer about (only that one may be
    // changed), and the password as lumaret.ini held it.
    QString keyringAnsweredFor_;
    QString passwordInFile_;
};

} // namespace lumaret
