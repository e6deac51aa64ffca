// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one main window: the top strip, the page tree with every chart and
// configuration page, the status strip and the tray icon. It shows what its
// line's Monitor holds and hands every user action to it; the configuration
// pages edit the settings the monitor works with.

#include "app/CommandLine.h"
#include "app/pages/ConfigPages.h"
#include "core/Colour.h"
#include "core/DateTime.h"
#include "monitor/Monitor.h"
#include "monitor/RecordingFeed.h"
#include "monitor/SignalClose.h"
#include "snapshots/SnapshotNames.h"
#include "update/UpdateClient.h"

#include <QHash>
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
class ChartBrowsing;
class EventLogView;
class PageControl;
class PasswordStore;
class AveragesPage;
class TweakingPage;
class UpgradePage;
class RecordingsDialog;
struct LineReportChoice;
class AboutBox;
class StatusMessage;
class ToneHistoryWidget;
class ToneHistoryLoader;

struct AppConfig {
    QString programDir; // with a trailing separator
    bool startRecording = false;
    // The demo window: its own router is offered among the presets.
    bool demo = false;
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
    // Tests: the version the update check compares with (empty: the
    // program's own), its time-outs, and where a web address goes instead
    // of the browser.
    QString versionText;
    UpdateTimings updateTimings;
    // It answers whether a browser took the address, as the desktop does.
    std::function<bool(const QUrl&)> openUrlHook;
    // Where desktop notices go instead of the tray icon (tests), and how
    // long the window gathers line changes into one notice.
    std::function<void(const QString& title, const QString& text)> notificationHook;
    int noticeGroupMs = 3000;
    // A close asked for by a signal waits this long for a running sample
    // before it goes ahead without it.
    int signalGraceMs = 1500;
    // Where "save as" questions go instead of the file dialog (tests): the
    // path, or empty for Cancel.
    std::function<QString(const QString& title, const QString& suggestedPath)> saveFileHook;
};

// The program's icon in every size it is drawn at (16 to 256 pixels).
QIcon programIcon();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppConfig config, const Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    Monitor& monitor() { return *monitor_; }
    SamplingCycle& cycle() { return monitor_->cycle(); }
    EventLog& eventLog() { return monitor_->eventLog(); }
    ConfigPages& config() { return *pages_; }
    LineChartWidget* timeChart(TimeChart chart) const { return timeCharts_[static_cast<size_t>(chart)]; }
    BitChartWidget* bitChart() const { return bitchart1_; }
    BitChartWidget* bitswapChart() const { return bitswapchart_; }
    LinediagChartWidget* snrChart() const { return snrchart_; }
    LinediagChartWidget* qlnChart() const { return qlnchart_; }
    LinediagChartWidget* hlogChart() const { return hlogchart_; }
    AveragesPage* averages() const { return averages_; }
    ToneHistoryWidget* toneHistory() const { return toneHistory_; }
    ChartBrowsing& inspection() { return *inspection_; }
    // The "Recordings..." list, once it has been opened.
    RecordingsDialog* recordingsDialog() const;
    RecordingFeed& recording() { return monitor_->recording(); }
    QString trayHint() const { return monitor_->trayHint(); }
    QString statsText() const;
    int samplesTaken() const { return monitor_->samplesTaken(); }

    void startButtonClick()
    {
        askKeyringAgain();
        monitor_->cycle().startButtonClick();
    }
    // Asks whether to continue a recording an earlier run left open; true
    // when it continued one.
    bool offerResume();
    // The current recording, else the latest, as CSV. Empty on success.
    QString exportRecording(const QString& path) { return monitor_->recording().exportTo(path); }
    // With the password box empty, asks the keyring once more for the entry
    // of the router and login name shown, unless it has answered about that
    // entry in this run (a slow keyring at start may answer now).
    void askKeyringAgain();
    // SIGTERM, SIGINT or SIGHUP (by name): the ordered close, without a
    // question and without minimising. A second signal, or the grace
    // passing, closes without waiting for a running sample.
    void closeOnSignal(const QString& signalName);
    // Another copy of the program was started on our folder.
    void bringToFront() { trayIconClick(); }
    void stopButtonClick(bool isPause) { monitor_->cycle().stopButtonClick(isPause); }

    // A Yes/No question before something that cannot be undone; No is the
    // default button, so Enter never drops a line or deletes figures.
    bool askYesNo(const QString& title, const QString& text);
    // Says what a user's action did, for a few seconds at the window's foot.
    void reportAction(const QString& text);

    // Shows and hides pages after the monitored items.
    void setTabs();
    // Enables what the router can deliver (less for Thomson routers).
    void setOptions();
    // Shows or hides the page (a tab of any page control) of that name.
    void showPage(const char* name, bool visible);
    // The page (or any child of the window) of that name, found once.
    QWidget* page(const char* name);
    // The ini file read at start and its location.
    QString iniPath() const;

Q_SIGNALS:
    // The window has closed: the program should end with this status.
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
    // The "Tone history" page, which reads the store off this thread.
    QWidget* toneHistoryPage();
    void readSettings();
    // The pages' settings become the monitor's.
    void syncSettings();
    void connectMonitor();
    void showFigures();
    void showViews();
    // Rewrites lumaret.ini; run once, by the close.
    void writeSettings();
    // Tells the user something that asks nothing of them.
    void notify(const QString& text, bool warning = false);
    void showMessage(const QString& text);
    void connectSnapshotButtons();
    void sampleFinished(int result);
    // The router offered an SSH host key lumaret does not know: the user is
    // shown its fingerprint and asked whether to accept it.
    void askAboutHostKey(const QString& fingerprint);
    // The recording's window side (RecordingActions.cpp): "Export
    // recording...", "Recordings..." and the progress of a long read of the
    // store.
    void exportButtonClick();
    void recordingsButtonClick();
    // "Line report...": asks which recording and span, where to, then writes it.
    void lineReportButtonClick();
    void writeLineReportAs(const LineReportChoice& choice);
    // Asks where to save a file, starting in the snapshot folder.
    QString askSavePath(const QString& title, const QString& suggestedName,
                        const QString& filter = QStringLiteral("CSV files (*.csv)"));
    std::unique_ptr<QObject> progressDialog(const QString& label, bool cancellable, ProgressWatch watch);
    void checkConfig();
    void timer5Timer();
    // The Upgrade page and the update check (MainWindowUpgrade.cpp).
    QWidget* buildUpgradePage();
    void startUpdateCheck();
    void applyWindowBounds(int left, int top, int width, int height);

    // Reactions of the configuration pages (PageLayout.cpp).
    void connectConfigPages();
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
    void logYBoxChange();

    // Start-up and close (Lifecycle.cpp).
    void buildTray();
    // A line change becomes a desktop notice from the tray icon; those that
    // come close together share one.
    void lineChanged(LineChange kind, const QString& text);
    void showLineNotices();
    // The keys every desktop program has: quit, help, the next page.
    void buildShortcuts();
    // Help: the web site when one is set, else the About box.
    void helpButtonClick();
    void showAbout();
    // Opens an address in the browser; says so when none could be started.
    void openWebAddress(const QUrl& url);
    // The top strip's recording buttons, with the keyboard focus kept on the
    // strip when the focused one is disabled.
    void setRecordingButtons(bool start, bool pause, bool stop);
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
    std::unique_ptr<Monitor> monitor_;
    // Owned by the window as its child, like the dialog it holds.
    ChartBrowsing* inspection_ = nullptr;
    ConfigPages* pages_ = nullptr;
    QString hostKeyAsked_;
    TweakingPage* tweaking_ = nullptr;
    UpgradePage* upgrade_ = nullptr;

    QPushButton* startButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
    QPointer<AboutBox> about_;
    QPointer<RecordingsDialog> recordingsDialog_;
    QTimer* noticeTimer_ = nullptr;
    QStringList notices_;
    bool noticeWarning_ = false;
    QLabel* startDateTime_ = nullptr;
    QLabel* failedLabel_ = nullptr;
    QLabel* activityLight_ = nullptr;
    StatusMessage* actionMessage_ = nullptr;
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
    ToneHistoryWidget* toneHistory_ = nullptr;
    ToneHistoryLoader* toneHistoryLoader_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QAction* minimiseItem_ = nullptr;
    QTimer* timer4_ = nullptr;
    // The user confirmed closing, or chose Quit in the tray menu.
    bool quitConfirmed_ = false;
    bool closed_ = false;
    // A signal asked for the close; the close no longer waits for a sample.
    std::unique_ptr<SignalClose> signalClose_;
    bool closeWithoutSample_ = false;
    QHash<QString, QPointer<QWidget>> pagesByName_;
};

} // namespace lumaret
