// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one main window: the top strip, the page tree with every chart and
// configuration page, the status strip and the tray icon. It drives the
// sampling cycle and applies what the parsers return; the cycle reaches the
// window only through CycleHost.

#include "app/CommandLine.h"
#include "app/ConfigPages.h"
#include "update/UpdateClient.h"
#include "core/Colour.h"
#include "core/DateTime.h"
#include "sampling/EventLog.h"
#include "sampling/SamplingCycle.h"
#include "snapshots/SnapshotNames.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;
class QCheckBox;
class QMenu;
class QAction;

namespace lumaret {

class LineChartWidget;
class BitChartWidget;
class LinediagChartWidget;
class SampleProcessor;
class ChartBrowsing;
class EventLogView;
class PageControl;
class PasswordStore;
class AveragesPage;
class SnapshotActions;
class TweakingPage;
class RecordingLink;
class UpgradePage;

struct AppConfig {
    QString programDir; // with a trailing separator
    bool headless = false;
    int maxSamples = 0;
    bool startRecording = false;
    TelnetTimings timings;
    int testIntervalSeconds = -1;
    // Tests only: after the first sample, the window's picture goes to this
    // PNG file and its layout report to the same name + ".json"; then it closes.
    QString testSnapshot;
    // Where message boxes go instead of the screen (tests).
    std::function<void(const QString&)> messageHook;
    // Where Yes/No questions go instead of the screen (tests); true is Yes.
    std::function<bool(const QString& title, const QString& text)> questionHook;
    // The system keyring for the telnet password; none keeps it in the
    // (owner-only) settings file.
    std::shared_ptr<PasswordStore> passwordStore;
    // Period of the tweak's one-second timers (tests shorten it).
    int tweakTickMs = 1000;
    // Headless: continue an open recording without asking; print JSON lines
    // (with the per-tone arrays) instead of text.
    bool resume = false;
    bool json = false;
    bool jsonTones = false;
    // Tests: the version the update check compares with (empty: the
    // program's own), its time-outs, and where a web address goes instead
    // of the browser.
    QString versionText;
    UpdateTimings updateTimings;
    std::function<void(const QUrl&)> openUrlHook;
    // A close asked for by a signal waits this long for a running sample
    // before it goes ahead without it.
    int signalGraceMs = 1500;
};

class MainWindow : public QMainWindow, public CycleHost {
    Q_OBJECT
public:
    MainWindow(AppConfig config, const Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    SamplingCycle& cycle() { return *cycle_; }
    EventLog& eventLog() { return *log_; }
    ConfigPages& config() { return *pages_; }
    LineChartWidget* timeChart(TimeChart chart) const { return timeCharts_[static_cast<size_t>(chart)]; }
    BitChartWidget* bitChart() const { return bitchart1_; }
    BitChartWidget* bitswapChart() const { return bitswapchart_; }
    LinediagChartWidget* snrChart() const { return snrchart_; }
    LinediagChartWidget* qlnChart() const { return qlnchart_; }
    LinediagChartWidget* hlogChart() const { return hlogchart_; }
    AveragesPage* averages() const { return averages_; }
    SnapshotActions& snapshots() { return *snapshots_; }
    ChartBrowsing& inspection() { return *inspection_; }
    RecordingLink& recording() { return *recording_; }
    QString trayHint() const { return trayHint_; }
    QString statsText() const;
    int samplesTaken() const { return samplesTaken_; }

    void startButtonClick()
    {
        askKeyringAgain();
        cycle_->startButtonClick();
    }
    // With the password box empty, asks the keyring once more for the entry
    // of the router and login name shown, unless it has answered about that
    // entry in this run (a slow keyring at start may answer now).
    void askKeyringAgain();
    // SIGTERM, SIGINT or SIGHUP (by name): the ordered close, without a
    // question and without minimising. A headless recording ends as with
    // Stop, unless the run is to be continued (--resume). A second signal,
    // or the grace passing, closes without waiting for a running sample.
    void closeOnSignal(const QString& signalName);
    // Another copy of the program was started on our folder.
    void bringToFront() { trayIconClick(); }
    void stopButtonClick(bool isPause) { cycle_->stopButtonClick(isPause); }

    // Shows and hides pages after the monitored items.
    void setTabs();
    // Enables what the router can deliver (less for Thomson routers).
    void setOptions();
    // Shows or hides the page (a tab of any page control) of that name.
    void showPage(const char* name, bool visible);
    // Band colours of the per-tone charts.
    Colour upColour() const;
    Colour downColour() const;

    // The ini file read at start and its location.
    QString iniPath() const;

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
    // Headless runs: the program should end with this status.
    void finished(int exitStatus);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildTopStrip(QWidget* central);
    void buildPages();
    void buildStatusStrip(QWidget* central);
    // A chart with its "Take snapshot" button (or the event log with "Save log").
    QWidget* chartPage(QWidget* chart, std::optional<SnapshotSource> snapshot = std::nullopt);
    QWidget* bitloadingPage();
    QWidget* bitswapPage();
    void readSettings();
    // Rewrites lumaret.ini; run once, by the close.
    void writeSettings();
    // The keyring's entry for this key, when it has one; notes the key when
    // the keyring answered about it.
    bool readKeyring(const QString& key, QString* password);
    // Tells the user something that asks nothing of them: a message box, or
    // a line on stderr in a run without a window (which goes on).
    void notify(const QString& text, bool warning = false);
    void checkConfig();
    void timer5Timer();
    // The Upgrade page and the update check (MainWindowUpgrade.cpp).
    QWidget* buildUpgradePage();
    void startUpdateCheck();
    void applyWindowBounds(int left, int top, int width, int height);

    // Reactions of the configuration pages (PageLayout.cpp).
    void connectConfigPages();
    void updateBitChartItems();
    void doMarginChange(QCheckBox* sender);
    void doSNRpertoneChange();
    void snrWithBitloadingChange();
    void snrSnapChange();
    void sampleRateEditChange();
    void timeperpageEditChange();
    void thomBoxChange();
    bool autosaveAllows(QCheckBox* snap, QCheckBox* item, const char* graph);
    // The charts' display options (DisplayOptions.cpp).
    void connectDisplayOptions();
    void applyDisplayOptions();
    void doThickness();
    void logYBoxChange();
    void mHideLegendChange();
    void setColours();

    // Start-up and close (Lifecycle.cpp).
    void buildTray();
    // The exit button's hint says what it will do.
    void minimiseOnCloseBoxChange();
    void timer4Timer();
    void trayIconClick();
    // The exit button, or the tray menu's Quit (which needs no confirmation).
    void exitButtonClick(bool fromQuitItem);
    bool boxChecked(const char* name, bool fallback) const;
    void writeTestSnapshot();

    AppConfig config_;
    const Clock& clock_;
    std::unique_ptr<EventLog> log_;
    std::unique_ptr<SamplingCycle> cycle_;
    std::unique_ptr<SampleProcessor> processor_;
    // Owned by the window as its child, like the dialog it holds.
    ChartBrowsing* inspection_ = nullptr;
    std::unique_ptr<SnapshotActions> snapshots_;
    ConfigPages* pages_ = nullptr;
    TweakingPage* tweaking_ = nullptr;
    // The recording store's hooks; a child of the window.
    RecordingLink* recording_ = nullptr;
    UpgradePage* upgrade_ = nullptr;

    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QLabel* startDateTime_ = nullptr;
    QLabel* failedLabel_ = nullptr;
    QLabel* activityLight_ = nullptr;
    PageControl* pageControl1_ = nullptr;
    QTabWidget* pageControl3_ = nullptr;
    QTabWidget* pageControl4_ = nullptr;
    QTabWidget* pageControl5_ = nullptr;
    EventLogView* eventList_ = nullptr;
    QPlainTextEdit* statsList_ = nullptr;
    QPlainTextEdit* statsText_ = nullptr;
    std::array<LineChartWidget*, 5> timeCharts_{};
    BitChartWidget* bitchart1_ = nullptr;
    BitChartWidget* bitswapchart_ = nullptr;
    LinediagChartWidget* snrchart_ = nullptr;
    LinediagChartWidget* qlnchart_ = nullptr;
    LinediagChartWidget* hlogchart_ = nullptr;
    AveragesPage* averages_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* minimiseItem_ = nullptr;
    QTimer* timer4_ = nullptr;
    // The user confirmed closing, or chose Quit in the tray menu.
    bool quitConfirmed_ = false;
    bool closed_ = false;
    // A signal asked for the close; the close no longer waits for a sample;
    // the signal ends the recording.
    bool signalled_ = false;
    bool closeWithoutSample_ = false;
    bool stopOnSignal_ = false;
    QString trayHint_ = QStringLiteral("Not recording");
    int samplesTaken_ = 0;
    // The telnet password as lumaret.ini held it at start, and the keyring
    // entry this run has an answer about (only that one may be changed).
    QString passwordInFile_;
    QString keyringAnsweredFor_;
    // Headless runs: 1 after a refused start or a pause on a login error.
    int exitStatus_ = 0;
};

} // namespace lumaret
