// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"

#include "app/AveragesPage.h"
#include "app/ChartBrowsing.h"
#include "app/widgets/EventLogView.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/PageControl.h"
#include "app/RecordingLink.h"
#include "settings/IniFile.h"
#include "app/LoginPresets.h"
#include "app/SampleProcessor.h"
#include "app/SnapshotActions.h"
#include "app/TweakingPage.h"
#include "app/UpgradePage.h"
#include "update/Version.h"
#include "app/widgets/BitChartWidget.h"
#include "charts/LineChartInstances.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "charts/ToneChartInstances.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace lumaret {

namespace {

void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

MainWindow::MainWindow(AppConfig config, const Clock& clock, QWidget* parent)
    : QMainWindow(parent), config_(std::move(config)), clock_(clock)
{
    setObjectName(QStringLiteral("Tmainform"));
    log_ = std::make_unique<EventLog>(clock_);
    cycle_ = std::make_unique<SamplingCycle>(*this, *log_, clock_, config_.timings);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    buildTopStrip(central);
    buildPages();
    layout->addWidget(pageControl1_->header());
    layout->addWidget(pageControl1_, 1);
    buildStatusStrip(central);
    buildTray();
    setCentralWidget(central);
    resize(776, 538);
    setMinimumSize(500, 400);
    setMaximumSize(3000, 2000);

    processor_ = std::make_unique<SampleProcessor>(*this, clock_.now());
    inspection_ = new ChartBrowsing(*this, *processor_, clock_);
    inspection_->connectCharts();
    snapshots_ = std::make_unique<SnapshotActions>(*this, *log_, clock_);

    if (config_.headless && !config_.json) {
        connect(log_.get(), &EventLog::lineAdded, this, [](const QString& line) { printLine(stdout, line); });
    }
    recording_ = new RecordingLink(*this, *processor_, clock_, config_);
    connect(pages_, &ConfigPages::loginPortChanged, this,
            [this](const QString& port) { cycle_->exchange().loginPort = port; });
    connect(pages_, &ConfigPages::specialPortChanged, this,
            [this](const QString& port) { cycle_->exchange().specialPort = port; });
    connectConfigPages();

    // Either login page's Annex M box moves the ADSL band edges at once; the
    // layout follows the Login page's box, as the parsers do.
    for (QCheckBox* box : {pages_->annexM, pages_->sAnnexM}) {
        connect(box, &QCheckBox::toggled, this,
                [this] { processor_->annexMChanged(pages_->annexM->isChecked()); });
    }

    // The preset lists are filled before the settings are read, so that the
    // stored prefix choices select entries of filled lists.
    new LoginPresets(*pages_, loadPresetData(config_.programDir), presetMessages(config_, this), this);
    tweaking_ = new TweakingPage(*this, config_.tweakTickMs);
    readSettings();
    snapshots_->connectButtons();
    averages_->attach(pages_->daysEdit, findChild<QLabel*>(QStringLiteral("ES")),
                      [this] { return pages_->snapDirEdit->text(); });
    averages_->readErrorFile(config_.programDir);
    setTabs();
    setOptions();

    const QString caption = windowCaption();
    setWindowTitle(caption);
    for (LineChartWidget* c : timeCharts_) {
        c->model().setVersionString(caption);
    }
    for (BitChartWidget* c : {bitchart1_, bitswapchart_}) {
        c->setVersionString(caption);
        c->setStartTime(0);
    }
    for (LinediagChartWidget* c : {snrchart_, qlnchart_, hlogchart_}) {
        c->setVersionString(caption);
    }
    checkConfig();
    startUpdateCheck();

    if (config_.testIntervalSeconds > 0) {
        // Tests only: ticks come due after this many seconds.
        pages_->sampleRateEdit->setMinimum(1);
        pages_->sampleRateEdit->setValue(config_.testIntervalSeconds);
    }
    if (config_.headless) {
        QTimer::singleShot(0, this, [this] {
            askKeyringAgain();
            if (!recording_->offerResume()) {
                cycle_->startButtonClick();
            }
        });
    } else if (config_.startRecording) {
        QTimer::singleShot(3000, this, &MainWindow::timer5Timer);
    }
    if (!config_.headless) {
        // Asked once the window is up.
        QTimer::singleShot(0, recording_, &RecordingLink::offerResume);
    }
    timer4_ = new QTimer(this);
    timer4_->setInterval(1000);
    connect(timer4_, &QTimer::timeout, this, &MainWindow::timer4Timer);
    timer4_->start();
}

MainWindow::~MainWindow() = default;

void MainWindow::timer5Timer()
{
    startButtonClick();
}

QString MainWindow::iniPath() const
{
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

LoginSettings MainWindow::loginSettings()
{
    const ConfigPages& p = *pages_;
    LoginSettings s;
    s.specialLogin = p.specialLogin->isChecked();
    s.ipAddress = p.ipEdit->text();
    s.port = p.portEdit->text();
    s.userName = p.nameEdit->text();
    s.password = p.passwordEdit->text();
    s.secondStage = p.secondStage->isChecked();
    s.shellCommand = p.shellCommand->text();
    s.commandIndex = p.commandIndex;
    s.annexM = p.annexM->isChecked();
    s.thomson = p.thomBox->isChecked();
    s.specialIp = p.sIpEdit->text();
    s.specialPort = p.sPortEdit->text();
    s.specialCommandIndex = p.sCommandIndex;
    for (size_t n = 0; n < 10; ++n) {
        s.prompts[n] = p.promptEdits[n]->text();
        s.responses[n] = p.responseEdits[n]->text();
    }
    s.insertDelay = p.insertDelayBox->isChecked();
    s.delayTime = p.delayTimeEdit->value();
    s.maxResponse = p.maxResponse->value();
    s.specialAnnexM = p.sAnnexM->isChecked();
    return s;
}

CycleOptions MainWindow::cycleOptions()
{
    const ConfigPages& p = *pages_;
    CycleOptions o;
    o.sampleRateSeconds = p.sampleRateEdit->value();
    o.hoursPerPage = p.timePerPageEdit->value();
    o.minutesPerPage = p.minutesPerPage;
    o.pauseAfterLoginError = p.pauseBox->isChecked();
    o.diagnostics = p.diagnosticsBox->isChecked();
    o.fastReplies = p.fastRepliesBox->isChecked();
    o.doMargin = p.doMargin->isChecked();
    o.doSpeed = p.doSpeed->isChecked();
    o.doCRC = p.doCRC->isChecked();
    o.doFEC = p.doFEC->isChecked();
    o.doSwapspermin = p.doSwapspermin->isChecked();
    o.doBitloading = p.doBitloading->isChecked();
    o.doSNRpertone = p.doSNRpertone->isChecked();
    o.doQLN = p.doQLN->isChecked();
    o.doHlog = p.doHlog->isChecked();
    o.doStatsperband = p.doStatsperband->isChecked();
    if (tweaking_) {
        o.tweakValue = tweaking_->value();
    }
    return o;
}

void MainWindow::setRecordingLabel(const QString& text, bool visible)
{
    if (!text.isEmpty()) {
        startDateTime_->setText(text);
    }
    startDateTime_->setVisible(visible);
}

void MainWindow::setFailedLabel(const QString& text, bool visible)
{
    if (!text.isEmpty()) {
        failedLabel_->setText(text);
    }
    failedLabel_->setVisible(visible);
}

void MainWindow::setActivity(const QString& text, bool visible)
{
    if (!text.isEmpty()) {
        activityLight_->setText(text);
    }
    activityLight_->setVisible(visible);
}

void MainWindow::setButtons(bool start, bool pause, bool stop)
{
    startButton_->setEnabled(start);
    pauseButton_->setEnabled(pause);
    stopButton_->setEnabled(stop);
}

void MainWindow::setTrayHint(const QString& text)
{
    trayHint_ = text;
    if (tray_) {
        tray_->setToolTip(text);
    }
}

void MainWindow::showMessage(const QString& text)
{
    if (config_.messageHook) {
        config_.messageHook(text);
        return;
    }
    if (config_.headless) {
        // Only a refused start asks anything of the user: the run cannot go on.
        printLine(stderr, text);
        exitStatus_ = 1;
        requestClose();
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

void MainWindow::requestClose()
{
    QTimer::singleShot(0, this, &QWidget::close);
}

bool MainWindow::lastValues(TimeChart chart, float& up, float& down)
{
    const auto p = timeChart(chart)->model().lastPoint();
    if (!p) {
        return false;
    }
    up = p->up;
    down = p->down;
    return true;
}

bool MainWindow::lastMaxValues(float& up, float& down)
{
    const auto p = timeChart(TimeChart::Speed)->model().lastMaxPoint();
    if (!p) {
        return false;
    }
    up = p->up;
    down = p->down;
    return true;
}

void MainWindow::addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down)
{
    timeChart(chart)->model().addPoint(afterGap, t, up, down);
    recording_->addPoint(chart, afterGap, t, up, down);
}

void MainWindow::addMaxPoint(bool afterGap, DateTime t, float up, float down)
{
    timeChart(TimeChart::Speed)->model().addMaxPoint(afterGap, t, up, down);
    recording_->addMaxPoint(afterGap, t, up, down);
}

void MainWindow::setPageStart(DateTime t)
{
    for (LineChartWidget* c : timeCharts_) {
        c->model().setPageStart(t);
    }
}

void MainWindow::setHoursPerPage(int hours)
{
    for (LineChartWidget* c : timeCharts_) {
        c->model().setHoursPerPage(hours);
    }
}

void MainWindow::zeroGraphs(bool repeat)
{
    processor_->zeroGraphs(repeat, clock_.now());
}

void MainWindow::resetForNewRecording(DateTime now)
{
    processor_->resetForNewRecording(now);
    recording_->newRecording(now);
}

void MainWindow::recordingStopped(DateTime now)
{
    recording_->recordingStopped(now);
}

void MainWindow::resetPreviousCounters(bool bitswapsOnly)
{
    processor_->resetPreviousCounters(bitswapsOnly);
}

void MainWindow::setLastSampleTime(DateTime t)
{
    processor_->setLastSampleTime(t);
}

void MainWindow::clearStatsView()
{
    statsList_->clear();
}

int MainWindow::processSample(Exchange& ex, bool afterGap, DateTime sampleTime)
{
    recording_->beginSample(sampleTime);
    const int result = processor_->process(ex, afterGap, sampleTime);
    recording_->endSample();
    return result;
}

void MainWindow::saveEventLog()
{
    snapshots_->take(SnapshotSource::EventLog);
}

bool MainWindow::autoSnapshots()
{
    return snapshots_->automaticPass();
}

void MainWindow::sampleFinished(int result)
{
    ++samplesTaken_;
    recording_->sampleFinished(result);
    if (!config_.testSnapshot.isEmpty() && samplesTaken_ == 1) {
        QTimer::singleShot(500, this, [this] {
            writeTestSnapshot();
            quitConfirmed_ = true;
            close();
        });
    }
    if (!config_.headless) {
        return;
    }
    if ((result == 0 || result == rcNoData) && !config_.json) {
        printLine(stdout, statsText());
    }
    if (cycle_->pausedAfterLoginError()) {
        // Nobody is there to press Start again: end the run so that scripts
        // and service managers see the failure (the events are logged first,
        // the close comes from the event loop).
        exitStatus_ = 1;
        requestClose();
    } else if (config_.maxSamples > 0 && samplesTaken_ >= config_.maxSamples) {
        requestClose();
    }
}


} // namespace lumaret
