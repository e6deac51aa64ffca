// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/ChartBrowsing.h"
#include "app/pages/AveragesPage.h"
#include "app/pages/LoginPresets.h"
#include "app/pages/TweakingPage.h"
#include "app/pages/UpgradePage.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/StatusMessage.h"
#include "monitor/RecordingFeed.h"
#include "update/Version.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaret {

// Builds the monitor before any page, then the pages, charts and connections; the presets are
// loaded before readSettings, and the settings reach the monitor only after every page has been
// read.
MainWindow::MainWindow(AppConfig config, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), config_(std::move(config)), clock_(clock)
{
    setObjectName(QStringLiteral("Tmainform"));
    // The monitor gets only the program folder, the timings and the password store from the
    // application's configuration.
    MonitorConfig mc;
    mc.programDir = config_.programDir;
    mc.timings = config_.timings;
    mc.passwordStore = config_.passwordStore;
    monitor_ = std::make_unique<Monitor>(mc, clock_);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    buildTopStrip(central);
    buildPages();
    // The page control's header sits above it, and the stretch of 1 gives the pages all spare
    // height.
    layout->addWidget(pageControl1_->header());
    layout->addWidget(pageControl1_, 1);
    buildStatusStrip(central);
    // What the user's last action did, for a few seconds over the window's
    // bottom edge.
    actionMessage_ = new StatusMessage(this);
    buildTray();
    buildShortcuts();
    setCentralWidget(central);
    resize(776, 538);
    setMinimumSize(500, 400);
    setMaximumSize(3000, 2000);

    // The charts it browses live on the pages, so this comes after buildPages.
    inspection_ = new ChartBrowsing(*this, clock_);
    inspection_->connectCharts();
    connect(monitor_.get(), &Monitor::extremesFound, inspection_, &ChartBrowsing::showExtremes);
    connectMonitor();
    // The port texts go straight into the cycle's exchange, beside the settings that syncSettings
    // passes on.
    connect(pages_, &ConfigPages::loginPortChanged, this,
            [this](const QString& port) { cycle().exchange().loginPort = port; });
    connect(pages_, &ConfigPages::specialPortChanged, this,
            [this](const QString& port) { cycle().exchange().specialPort = port; });
    connectConfigPages();

    // Either login page's Annex M box moves the ADSL band edges at once; the
    // layout follows the Login page's box, as the parsers do.
    for (QCheckBox* box : {pages_->annexM, pages_->sAnnexM}) {
        // syncSettings runs first so the monitor holds the current settings, then annexMChanged
        // gets the Login page's box even when the other page's box was toggled.
        connect(box, &QCheckBox::toggled, this, [this] {
            syncSettings();
            monitor_->annexMChanged(pages_->annexM->isChecked());
        });
    }

    // The preset lists are filled before the settings are read, so that the
    // stored prefix choices select entries of filled lists.
    new LoginPresets(*pages_, loadPresetData(config_.programDir, config_.demo), presetMessages(config_, this), this);
    tweaking_ = new TweakingPage(*this, config_.tweakTickMs);
    readSettings();
    connectSnapshotButtons();
    averages_->attach(monitor_->errors(), pages_->daysEdit, findChild<QLabel*>(QStringLiteral("ES")));
    averages_->setWindow(*this);
    monitor_->errors().readFile(config_.programDir);
    setTabs();
    setOptions();
    // From here on every change of a page reaches the monitor, after the
    // page's own reactions.
    pages_->connectChanges([this] { syncSettings(); });
    // Changes made while reading the settings were not yet connected, so one push here hands the
    // monitor the whole state read.
    syncSettings();

    setWindowTitle(windowCaption());
    checkConfig();
    startUpdateCheck();

    // The minimum is lowered before the value is set, or a value below the box's minimum would be
    // clamped.
    if (config_.testIntervalSeconds > 0) {
        // Tests only: ticks come due after this many seconds.
        pages_->sampleRateEdit->setMinimum(1);
        pages_->sampleRateEdit->setValue(config_.testIntervalSeconds);
    }
    if (config_.startRecording) {
        // timer5Timer starts recording through startButtonClick three seconds after the window is
        // built.
        QTimer::singleShot(3000, this, &MainWindow::timer5Timer);
    }
    // Asked once the window is up.
    QTimer::singleShot(0, this, &MainWindow::offerResume);
    // A caught signal closes like the Quit item: quitConfirmed_ skips the question and
    // minimise-on-close, and a close without a sample, once asked for, is never undone by a later
    // request.
    signalClose_ = std::make_unique<SignalClose>(
        *this, eventLog(), config_.signalGraceMs, [this] { return closed_; },
        [this](bool withoutSample) {
            closeWithoutSample_ = closeWithoutSample_ || withoutSample;
            quitConfirmed_ = true;
            close();
        });
    // Each second timer4Timer keeps the tray's Minimise item in step and hides a minimised window
    // to the tray.
    timer4_ = new QTimer(this);
    timer4_->setInterval(1000);
    connect(timer4_, &QTimer::timeout, this, &MainWindow::timer4Timer);
    timer4_->start();
}

void MainWindow::syncSettings()
{
    // Each call replaces the monitor's settings with a whole new copy read from the pages, not
    // just the changed field.
    monitor_->setSettings(pages_->settings());
}

void MainWindow::connectMonitor()
{
    Monitor& m = *monitor_;
    // An empty text keeps the label's last text while its visibility still follows; the same holds
    // for the two handlers below.
    connect(&m, &Monitor::recordingLabelChanged, this, [this](const QString& text, bool visible) {
        if (!text.isEmpty()) {
            startDateTime_->setText(text);
        }
        startDateTime_->setVisible(visible);
    });
    connect(&m, &Monitor::failedLabelChanged, this, [this](const QString& text, bool visible) {
        if (!text.isEmpty()) {
            failedLabel_->setText(text);
        }
        failedLabel_->setVisible(visible);
    });
    connect(&m, &Monitor::activityChanged, this, [this](const QString& text, bool visible) {
        if (!text.isEmpty()) {
            activityLight_->setText(text);
        }
        activityLight_->setVisible(visible);
    });
    connect(&m, &Monitor::buttonsChanged, this, &MainWindow::setRecordingButtons);
    connect(&m, &Monitor::lineChanged, this, &MainWindow::lineChanged);
    connect(&m, &Monitor::trayHintChanged, this, [this](const QString& text) {
        if (tray_) {
            tray_->setToolTip(text);
        }
    });
    connect(&m, &Monitor::messageRaised, this, &MainWindow::showMessage);
    connect(&m, &Monitor::actionReported, this, &MainWindow::reportAction);
    // Deferred to the event loop, so the window closes after the monitor's signal has returned
    // rather than inside it.
    connect(&m, &Monitor::closeRequested, this, [this] { QTimer::singleShot(0, this, &QWidget::close); });
    connect(&m, &Monitor::figuresChanged, this, &MainWindow::showFigures);
    connect(&m, &Monitor::viewsChanged, this, &MainWindow::showViews);
    connect(&m, &Monitor::bandPageChecked, this, [this](bool shown) {
        pages_->doStatsperband->setEnabled(shown);
        // A hidden band page leaves nothing to keep statistics for, so the box is also cleared,
        // not only disabled.
        if (!shown) {
            pages_->doStatsperband->setChecked(false);
        }
        showPage("TelnetParamsTab", shown);
    });
    connect(&m, &Monitor::snapshotWarning, this, [this](bool shown) {
        if (auto* label = findChild<QLabel*>(QStringLiteral("Autosaving"))) {
            // The text is set only when shown; hiding leaves it for the next time.
            if (shown) {
                label->setText(QStringLiteral("Unable to save snapshot"));
            }
            label->setVisible(shown);
        }
    });
    connect(&m, &Monitor::operationFinished, this, &MainWindow::sampleFinished);
    m.recording().setProgressView([this](const QString& label, bool cancellable, ProgressWatch watch) {
        return progressDialog(label, cancellable, std::move(watch));
    });
    // Each button is connected only where a page holds it.
    if (auto* button = findChild<QPushButton*>(QStringLiteral("ExportRecordingButton"))) {
        connect(button, &QPushButton::clicked, this, &MainWindow::exportButtonClick);
    }
    if (auto* button = findChild<QPushButton*>(QStringLiteral("RecordingsButton"))) {
        connect(button, &QPushButton::clicked, this, &MainWindow::recordingsButtonClick);
    }
    if (auto* button = findChild<QPushButton*>(QStringLiteral("LineReportButton"))) {
        connect(button, &QPushButton::clicked, this, &MainWindow::lineReportButtonClick);
    }
}

void MainWindow::showFigures()
{
    const LineFigures& f = monitor_->figures();
    const std::pair<const char*, const QString*> labels[] = {
        {"Downspeed", &f.downspeed},     {"Upspeed", &f.upspeed},       {"DownSNRMargin", &f.downSnrMargin},
        {"UpSNRMargin", &f.upSnrMargin}, {"Interleave", &f.interleave}, {"Uptime", &f.uptime},
        {"SysUptime", &f.sysUptime}};
    for (const auto& [name, text] : labels) {
        auto* l = findChild<QLabel*>(QString::fromLatin1(name));
        // A figure no sample has given keeps the designed caption.
        if (l && !text->isEmpty()) {
            l->setText(*text);
        }
    }
    // While samples fail the figures are those of the last good one: greyed,
    // with its time, so nobody reads them as the line's state now.
    const bool stale = monitor_->figuresStale();
    QString asOf;
    QString why;
    if (stale) {
        const QDateTime at = toQDateTime(monitor_->figuresTime());
        // A time from an earlier day adds its day and month; one from today shows only the hours,
        // minutes and seconds.
        const bool today = at.date() == toQDateTime(monitor_->clock().now()).date();
        asOf = QStringLiteral("as of ") +
               at.toString(today ? QStringLiteral("HH:mm:ss") : QStringLiteral("d MMM HH:mm:ss"));
        why = QStringLiteral("No sample has succeeded since this one; the figures are ") + asOf;
    }
    // ES and the as-of label grey with the figures; when the figures are fresh, asOf and why are
    // empty and clear the label and its tip.
    for (const char* name : {"SysUptime", "Uptime", "Downspeed", "Upspeed", "DownSNRMargin", "UpSNRMargin",
                             "Interleave", "ES", "FiguresAsOf"}) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name))) {
            l->setEnabled(!stale);
        }
    }
    if (auto* l = findChild<QLabel*>(QStringLiteral("FiguresAsOf"))) {
        l->setText(asOf);
        l->setToolTip(why);
    }
}

void MainWindow::showViews()
{
    const ReplyViews& v = monitor_->views();
    const std::pair<const char*, const QString*> views[] = {
        {"StatsList", &v.stats}, {"BitsList", &v.bits}, {"PbParamsList", &v.pbParams}, {"SNRList", &v.snr},
        {"QLNList", &v.qln},     {"HlogList", &v.hlog}, {"StatsText", &v.statsText}};
    for (const auto& [name, text] : views) {
        auto* view = findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        // Rewriting an unchanged view would lose where the user scrolled.
        if (view && view->toPlainText() != *text) {
            view->setPlainText(*text);
        }
    }
}

bool MainWindow::offerResume()
{
    return monitor_->recording().offerResume(
        [this](const QString& text) { return askYesNo(QStringLiteral("Continue the recording?"), text); });
}

void MainWindow::askAboutHostKey(const QString& fingerprint)
{
    // Asked once per key in a run: a No stands until the key changes.
    if (fingerprint.isEmpty() || fingerprint == hostKeyAsked_) {
        return;
    }
    // Stored before asking, so a No also counts as asked and the same fingerprint returns at once
    // next time.
    hostKeyAsked_ = fingerprint;
    const QString address = pages_->ipEdit->text().trimmed();
    if (askYesNo(QStringLiteral("New SSH host key"),
                 QStringLiteral("The router at %1 identifies itself with the SSH host key\n\n%2\n\n"
                                "which lumaret has not seen before. If the router's own pages show this "
                                "fingerprint, accept it and the next sample logs in; lumaret then refuses "
                                "any other key from this router.\n\nAccept this host key?")
                     .arg(address, fingerprint))) {
        // The accepted key enters the settings through its edit and syncSettings, ready for the
        // next sample's login.
        pages_->sshHostKeyEdit->setText(fingerprint);
        syncSettings();
    }
}

bool MainWindow::askYesNo(const QString& title, const QString& text)
{
    // A hook, where set, answers instead of the dialog; without one the dialog's default is No.
    if (config_.questionHook) {
        return config_.questionHook(title, text);
    }
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void MainWindow::reportAction(const QString& text)
{
    actionMessage_->showMessage(text);
}

MainWindow::~MainWindow()
{
    // The charts draw the monitor's models: they go before it does, and
    // nothing the monitor still says reaches the window.
    QObject::disconnect(monitor_.get(), nullptr, this, nullptr);
    delete takeCentralWidget();
}

void MainWindow::timer5Timer()
{
    startButtonClick();
}

QString MainWindow::iniPath() const
{
    // A plain concatenation: programDir must already end in a separator to name a file inside it.
    return config_.programDir + QStringLiteral("lumaret.ini");
}

QString MainWindow::statsText() const
{
    return statsText_->toPlainText();
}

void MainWindow::checkConfig()
{
    const bool special = pages_->specialLogin->isChecked();
    const QString address = special ? pages_->sIpEdit->text() : pages_->ipEdit->text();
    // With no router address the window opens on the login tab that is in use, the special one
    // when Special login is checked.
    if (address.isEmpty()) {
        pageControl1_->setCurrentWidget(pages_);
        pages_->pageControl2->setCurrentWidget(special ? pages_->specialTab : pages_->loginTab);
        return;
    }
    // The first chart page the monitored items show (the SNR margin page
    // unless it is hidden); the Stats page is always there.
    for (int i = 0; i < pageControl1_->count(); ++i) {
        if (pageControl1_->isTabVisible(i)) {
            pageControl1_->setCurrentIndex(i);
            return;
        }
    }
}

void MainWindow::showMessage(const QString& text)
{
    if (config_.messageHook) {
        config_.messageHook(text);
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

void MainWindow::sampleFinished(int result)
{
    // An unknown host key makes the sample ask the user to accept the router's fingerprint.
    if (result == rcHostKeyUnknown) {
        askAboutHostKey(cycle().exchange().hostKeyFingerprint);
    }
    // In a snapshot test run the snapshot is written half a second after the first sample, then
    // the window closes without asking.
    if (!config_.testSnapshot.isEmpty() && samplesTaken() == 1) {
        QTimer::singleShot(500, this, [this] {
            writeTestSnapshot();
            quitConfirmed_ = true;
            close();
        });
    }
}

} // namespace lumaret
