// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's parts: the top strip, the page tree with every chart
// page, and the status strip.

#include "app/MainWindow.h"

#include "app/ChartBrowsing.h"
#include "app/pages/AveragesPage.h"
#include "app/pages/LoginPresets.h"
#include "app/pages/TweakingPage.h"
#include "app/pages/UpgradePage.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/EventLogView.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/PageControl.h"
#include "app/widgets/ToneHistoryChart.h"
#include "app/widgets/ToneHistoryWidget.h"
#include "charts/LineChartInstances.h"
#include "charts/ToneChartInstances.h"
#include "monitor/ToneHistoryLoader.h"
#include "parsing/SampleParser.h"
#include "settings/IniFile.h"
#include "update/Version.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace lumaret {

namespace {

// The Stats page's figures in a grid: each column head sits over its values
// in any font and at any scale, where tabs in a proportional text did not.
// The text itself stays as it is for the clipboard.
class StatsGrid : public QWidget {
public:
    // Builds an empty grid. The label cells are made later, by cell(), the first time showText
    // reaches each one.
    StatsGrid()
    {
        setObjectName(QStringLiteral("StatsGrid"));
        grid_ = new QGridLayout(this);
        // The gap between columns is three wide letters of the widget's own font, so it grows with
        // the font and the scale.
        grid_->setHorizontalSpacing(fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
        // Columns 0 to 2 hold the label and the down and up values. Column 3 takes all spare
        // width, so the figures stay packed on the left instead of spreading across a wide window.
        grid_->setColumnStretch(3, 1);
        // The empty row below the last possible one (row 10) takes all spare height, so the rows
        // stay at the top of the page.
        grid_->setRowStretch(kMaxRows, 1);
    }

    // Parses the Stats text into rows and writes at most kMaxRows of them into the grid. Rows past
    // the tenth are not shown. Rows the text no longer has are set to empty cells, so a shorter
    // text never leaves old figures behind.
    void showText(const QString& text)
    {
        const std::vector<StatsCells> cells = statsPageCells(text);
        for (std::size_t i = 0; i < kMaxRows; ++i) {
            // A row beyond the parsed cells gets default (empty) cells, which clears whatever it
            // showed last time.
            const StatsCells c = i < cells.size() ? cells[i] : StatsCells{};
            QLabel* label = cell(i, 0);
            QLabel* down = cell(i, 1);
            QLabel* up = cell(i, 2);
            label->setText(c.label);
            down->setText(c.down);
            up->setText(c.up);
            // One value (mode, status, type) may run on over both columns.
            grid_->removeWidget(down);
            // Only the first three rows, with a label and no up value, span both value columns.
            // For example, row 1 with label "Status", a down text and an empty up spans columns 1
            // and 2. Row 5 with the same shape keeps one column.
            const bool single = !c.label.isEmpty() && c.up.isEmpty() && i < 3;
            grid_->addWidget(down, static_cast<int>(i), 1, 1, single ? 2 : 1);
        }
    }

private:
    static constexpr std::size_t kMaxRows = 10;

    // Each cell is found by its object name, so it is created once and reused on every later call.
    // For example, row 2, column 1 is "StatsCell2_1".
    QLabel* cell(std::size_t row, int column)
    {
        const QString name = QStringLiteral("StatsCell%1_%2").arg(row).arg(column);
        if (auto* l = findChild<QLabel*>(name)) {
            return l;
        }
        // A new cell joins the grid, and with it the widget's children, so the findChild above
        // finds it next time.
        auto* l = new QLabel;
        l->setObjectName(name);
        // The figures can be selected with the mouse and copied, but not edited.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid_->addWidget(l, static_cast<int>(row), column);
        return l;
    }

    // Owned by the widget, which it lays out. Set once in the constructor.
    QGridLayout* grid_;
};

// A read-only, unwrapped text view in a fixed-pitch font, for the raw telnet output and the Stats
// text. Lines of raw output then keep their columns and run off to the right instead of wrapping.
QPlainTextEdit* textView(const char* name)
{
    auto* v = new QPlainTextEdit;
    v->setObjectName(QString::fromLatin1(name));
    v->setReadOnly(true);
    v->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view is only ever filled by the program, so the document keeps no undo history.
    v->document()->setUndoRedoEnabled(false);
    QFont mono(QStringLiteral("monospace"));
    // The style hint lets the font matcher choose a fixed-pitch family when none is called
    // "monospace".
    mono.setStyleHint(QFont::Monospace);
    v->setFont(mono);
    return v;
}

// "Take snapshot" under a chart, "Save log" under the event log.
// "Export recording..." on the Stats page.
QPushButton* makeExportRecordingButton()
{
    // No signal is connected here. The object name is how the button is found.
    auto* b = new QPushButton(QStringLiteral("Export recording..."));
    b->setObjectName(QStringLiteral("ExportRecordingButton"));
    b->setToolTip(QStringLiteral("Save the time series of the recording as a CSV file"));
    return b;
}

// "Line report..." beside them: the evidence for the ISP, from a recording.
QPushButton* makeLineReportButton()
{
    // Like the export button, it is created without a connection and is known by its object name.
    auto* b = new QPushButton(QStringLiteral("Line report..."));
    b->setObjectName(QStringLiteral("LineReportButton"));
    b->setToolTip(QStringLiteral("Write a PDF report of a recording for your ISP, or a folder of its data"));
    return b;
}

// "Recordings..." beside it: every recording of the store.
QPushButton* makeRecordingsButton()
{
    // Created the same way: a caption, a hint and an object name, with nothing connected here.
    auto* b = new QPushButton(QStringLiteral("Recordings..."));
    b->setObjectName(QStringLiteral("RecordingsButton"));
    b->setToolTip(QStringLiteral("List the recordings kept so far, to open one read-only or export it"));
    return b;
}

// The caption depends on the source. The object name comes from snapshotKind(source).buttonName,
// the same name connectSnapshotButtons looks up to wire the click to the monitor.
QPushButton* snapshotButton(SnapshotSource source)
{
    auto* b = new QPushButton(source == SnapshotSource::EventLog ? QStringLiteral("Save log")
                                                                 : QStringLiteral("Take snapshot"));
    b->setObjectName(QString::fromLatin1(snapshotKind(source).buttonName));
    return b;
}

} // namespace

// Adds the recording buttons, the labels, and Exit at the right end to central's layout. Expects
// central to already have a QVBoxLayout, which the cast below relies on.
void MainWindow::buildTopStrip(QWidget* central)
{
    auto* strip = new QHBoxLayout;
    startButton_ = new QPushButton(QStringLiteral("Start"));
    startButton_->setObjectName(QStringLiteral("StartButton"));
    pauseButton_ = new QPushButton(QStringLiteral("Pause"));
    pauseButton_->setObjectName(QStringLiteral("Pausebutton"));
    stopButton_ = new QPushButton(QStringLiteral("Stop"));
    stopButton_->setObjectName(QStringLiteral("Stopbutton"));
    // Nothing is being recorded at start, so only Start can be pressed. setRecordingButtons
    // changes the three from then on.
    pauseButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    helpButton_ = new QPushButton(QStringLiteral("Help"));
    helpButton_->setObjectName(QStringLiteral("Helpbutton"));
    // Its hint says what it opens once the settings name the web site (or none).
    helpButton_->setToolTip(QStringLiteral("Help"));
    startDateTime_ = new ElidedLabel(QStringLiteral("Not recording"));
    startDateTime_->setObjectName(QStringLiteral("StartDateTime"));
    failedLabel_ = new ElidedLabel(QStringLiteral("Failed to login to router"));
    failedLabel_->setObjectName(QStringLiteral("FailedLabel"));
    failedLabel_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // The login failure and sampling labels start hidden and are shown only while their state
    // holds.
    failedLabel_->hide();
    activityLight_ = new QLabel(QStringLiteral("Sampling"));
    activityLight_->setObjectName(QStringLiteral("Activitylight"));
    activityLight_->setStyleSheet(QStringLiteral("color: white; background: green; padding: 2px"));
    activityLight_->hide();
    // Not kept as a member. Other code can reach it only by its object name "Autosaving".
    auto* autosaving = new QLabel;
    autosaving->setObjectName(QStringLiteral("Autosaving"));
    autosaving->setStyleSheet(QStringLiteral("color: red"));
    autosaving->hide();
    exitButton_ = new QPushButton(QStringLiteral("Exit"));
    exitButton_->setObjectName(QStringLiteral("ExitButton"));
    exitButton_->setToolTip(QStringLiteral("Exit"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{startButton_, pauseButton_, stopButton_, helpButton_, startDateTime_,
                                         failedLabel_, autosaving, activityLight_}) {
        strip->addWidget(w);
    }
    // The style's wide buttons leave the smallest window no room for the
    // recording's start time: a button may narrow to its caption.
    for (QPushButton* b : {startButton_, pauseButton_, stopButton_, helpButton_, exitButton_}) {
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        // Each button's minimum width is its caption plus the style's margin on both sides plus 8
        // pixels. For example, a 40 px caption with a 6 px margin gives 40 + 12 + 8 = 60 px.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 2 * margin + 8);
    }
    // The stretch pushes Exit to the far right, apart from the recording buttons.
    strip->addStretch();
    strip->addWidget(exitButton_);
    static_cast<QVBoxLayout*>(central->layout())->addLayout(strip);

    // Start goes through startButtonClick, which asks the keyring again before the cycle starts.
    connect(startButton_, &QPushButton::clicked, this, [this] { startButtonClick(); });
    // Pause and Stop reach the same cycle call, which tells them apart by its isPause flag: true
    // for Pause, false for Stop.
    connect(pauseButton_, &QPushButton::clicked, this, [this] { cycle().stopButtonClick(true); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { cycle().stopButtonClick(false); });
    connect(exitButton_, &QPushButton::clicked, this, [this] { exitButtonClick(false); });
    connect(helpButton_, &QPushButton::clicked, this, &MainWindow::helpButtonClick);
}

// Each shortcut is a child of the window, so it works whichever page has the focus and is deleted
// with the window.
void MainWindow::buildShortcuts()
{
    // A small helper: make the shortcut and connect its activation to the slot with the window as
    // context.
    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, slot);
        return s;
    };
    // Quit as the tray menu's Quit does, whatever the Exit button is set to.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { exitButtonClick(true); });
    shortcut(QKeySequence(Qt::Key_F1), [this] { helpButtonClick(); });
    // Ctrl+Tab and Ctrl+Shift+Tab step through the top-level page control, forward and back by one
    // page.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { pageControl1_->stepPage(1); });
    // The desktop's Backtab with Shift finds this one too.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { pageControl1_->stepPage(-1); });
    // Ctrl+1 to Ctrl+9. The digit keys are consecutive, so Qt::Key_0 + n is the key for digit n.
    // For example, n = 3 gives Key_3 and calls showNthPage(3).
    for (int n = 1; n <= 9; ++n) {
        shortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n)),
                 [this, n] { pageControl1_->showNthPage(n); });
    }
}

// Works in two passes. First every button to be enabled is enabled. Then each button to be
// disabled hands the focus to the first enabled button of its pair before it is disabled. For
// example, pressing Start gives start false and pause and stop true. Pause and Stop are enabled
// first, then Start, holding the focus, passes it to Stop.
void MainWindow::setRecordingButtons(bool start, bool pause, bool stop)
{
    // Enabled first, so the focus has somewhere to go: the button the user
    // wants next (Stop after Start, Start after Stop or Pause). Left to
    // itself, a disabled button hands the focus to whatever follows it.
    struct Entry {
        QPushButton* button;
        bool enabled;
        std::array<QPushButton*, 2> next;
    };
    // The order of each pair is the preference. Start prefers Stop, then Pause. Pause and Stop
    // both prefer Start.
    const Entry entries[] = {{startButton_, start, {stopButton_, pauseButton_}},
                             {pauseButton_, pause, {startButton_, stopButton_}},
                             {stopButton_, stop, {startButton_, pauseButton_}}};
    for (const Entry& e : entries) {
        if (e.enabled) {
            e.button->setEnabled(true);
        }
    }
    for (const Entry& e : entries) {
        if (e.enabled) {
            continue;
        }
        // Only the focused button moves the focus. If neither button in its pair is enabled, the
        // focus is left to Qt when the button is disabled.
        if (focusWidget() == e.button) {
            for (QPushButton* next : e.next) {
                if (next->isEnabled()) {
                    next->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        e.button->setEnabled(false);
    }
}

// Wraps a chart, a nested tab control or a text view in a margin-free page. A snapshot button goes
// under it, on the left, only when a source is given.
QWidget* MainWindow::chartPage(QWidget* chart, std::optional<SnapshotSource> snapshot)
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chart);
    if (snapshot) {
        l->addWidget(snapshotButton(*snapshot), 0, Qt::AlignLeft);
    }
    return page;
}

// The bit-loading chart on the left takes all spare width. The tone read-out sits on the right in
// a scrolling group.
QWidget* MainWindow::bitloadingPage()
{
    auto* page = new QWidget;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->addWidget(bitchart1_, 1);
    column->addWidget(snapshotButton(SnapshotSource::Bitloading), 0, Qt::AlignLeft);
    l->addLayout(column, 1);
    auto* group = new QGroupBox(QString::fromLatin1(kToneDetailsGroupCaption));
    group->setObjectName(QStringLiteral("ToneDetailsGroup"));
    auto* form = new QFormLayout(group);
    const std::pair<const char*, const char*> rows[] = {{kToneNumberCaption, "ToneNumber"},
                                                        {kFrequencyCaption, "Frequency"},
                                                        {kNumberOfBitsCaption, "NumberOfBits"},
                                                        {kSNRCaption, "ToneSNR"}};
    // The values take the room of the widest they get (the frequency of the
    // highest tone), so a read-out never narrows the chart beside it; the
    // hint wraps within that width.
    const QFontMetrics fm = group->fontMetrics();
    // The widest value the read-out shows sets one minimum width for every value label, so moving
    // along the chart never changes the chart's width.
    const int valueWidth = fm.horizontalAdvance(QStringLiteral("17659.6875 kHz"));
    for (const auto& [caption, name] : rows) {
        auto* value = new QLabel;
        value->setObjectName(QString::fromLatin1(name));
        value->setMinimumWidth(valueWidth);
        form->addRow(QString::fromLatin1(caption), value);
    }
    auto* hint = new QLabel(QString::fromLatin1(kToneDetailsHint));
    hint->setObjectName(QStringLiteral("ToneDetailsHint"));
    hint->setWordWrap(true);
    // The hint is kept about as wide as the form: the widest caption, two spaces and the value
    // width.
    hint->setMaximumWidth(
        fm.horizontalAdvance(QString::fromLatin1(kNumberOfBitsCaption) + QStringLiteral("  ")) + valueWidth);
    // A wrapped label tells the form nothing of its height: without this a
    // short window cuts the hint to a line.
    hint->setMinimumHeight(hint->heightForWidth(hint->maximumWidth()));
    // Added as a full-width row with no caption.
    form->addRow(hint);
    // In a short window the read-out scrolls rather than being cut.
    auto* side = new QScrollArea;
    side->setWidget(group);
    side->setWidgetResizable(true);
    side->setFrameShape(QFrame::NoFrame);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The group's width plus a vertical scroll bar's width. With horizontal scrolling off, the bar
    // appearing never cuts the read-out.
    side->setMinimumWidth(group->sizeHint().width() + side->verticalScrollBar()->sizeHint().width());
    l->addWidget(side);
    return page;
}

// The bitswap chart takes all spare height. Below it sit the reset and snapshot buttons, held to
// the left by a stretch.
QWidget* MainWindow::bitswapPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(bitswapchart_, 1);
    auto* reset = new QPushButton(QString::fromLatin1(kResetGraphCaption));
    reset->setObjectName(QStringLiteral("ResetButton"));
    reset->setToolTip(QString::fromLatin1(kResetGraphHint));
    // Reset clears the monitor's bitswap graph directly. The chart shows whatever the monitor's
    // model then holds.
    connect(reset, &QPushButton::clicked, this, [this] { monitor_->resetBitswapGraph(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(snapshotButton(SnapshotSource::Bitswap));
    buttons->addStretch();
    l->addLayout(buttons);
    return page;
}

// The widget itself is the page, not wrapped by chartPage. It is created here, and its snapshot
// button is connected here rather than by connectSnapshotButtons. The loader is a child of the
// window.
QWidget* MainWindow::toneHistoryPage()
{
    toneHistory_ = new ToneHistoryWidget;
    toneHistoryLoader_ = new ToneHistoryLoader(this);
    // Each load first points the widget at the live bit-loading model, then asks the loader to
    // read the current recording from the store. The callback it is given reports whether the
    // recording is not busy with a read of its own.
    connect(toneHistory_, &ToneHistoryWidget::loadWanted, this, [this] {
        Monitor& m = *monitor_;
        toneHistory_->followLine(m.bitModel());
        ToneHistoryRequest request;
        request.recordingId = m.recording().currentId();
        toneHistoryLoader_->load(m.recording().recorder().store(), request,
                                 [this] { return !monitor_->recording().busyReading(); });
    });
    // toneHistory_ is the context, so the connection ends with the widget.
    connect(toneHistoryLoader_, &ToneHistoryLoader::loaded, toneHistory_,
            [this](const ToneHistoryLoad& load) { toneHistory_->showLoad(load.history, load.message); });
    connect(toneHistory_->snapshotButton(), &QPushButton::clicked, this, [this] {
        // Builds the snapshot settings from the monitor's own: the same folder, with names ordered
        // date-first or word-first.
        const auto& s = monitor_->settings().snapshots;
        SnapshotSettings settings;
        settings.directory = s.directory;
        settings.order = s.dateOrder ? NameOrder::DateFirst : NameOrder::WordFirst;
        const PictureSnapshot shot = takePictureSnapshot(
            toneHistorySnapshotKind(), settings, eventLog(), clock_.now(),
            [this](const QString& path) { return toneHistory_->chart()->saveImage(path, kChartSnapshotSize); });
        const QString path = QDir::toNativeSeparators(shot.path);
        // On success, the path is logged and shown. On failure, an empty path means no file could
        // be made in the snapshot directory, and otherwise the named file could not be written.
        if (shot.saved) {
            const QString text = QStringLiteral("Tone history snapshot saved to ") + path;
            eventLog().logEvent(kEventFileSaved, text);
            reportAction(text);
        } else {
            reportAction(path.isEmpty() ? QStringLiteral("Tone history snapshot not saved: cannot write to the "
                                                         "snapshot directory")
                                        : QStringLiteral("Tone history snapshot could not be written to ") + path);
        }
    });
    return toneHistory_;
}

// Order matters here. The charts must exist before the pages that hold them are built. The order
// of the addPage calls on pageControl1_ is the order of the top-level tabs.
void MainWindow::buildPages()
{
    pageControl1_ = new PageControl;
    pageControl1_->setObjectName(QStringLiteral("PageControl1"));

    // The charts draw the monitor's models, set up there as designed.
    static constexpr LineChartInstance kInstances[] = {
        LineChartInstance::Marginchart, LineChartInstance::Speedchart1, LineChartInstance::CRCchart,
        LineChartInstance::FECchart, LineChartInstance::Swapsperminchart};
    Monitor& m = *monitor_;
    for (size_t i = 0; i < timeCharts_.size(); ++i) {
        auto* w = new LineChartWidget(m.timeModel(static_cast<TimeChart>(i)), nullptr, &clock_);
        w->setObjectName(lineChartInstanceName(kInstances[i]));
        timeCharts_[i] = w;
    }
    // Sets an object name and gives back the same typed pointer, so each member can be assigned in
    // one line.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    bitchart1_ = named(new BitChartWidget(m.bitModel(), nullptr, &clock_), "Bitchart1");
    bitswapchart_ = named(new BitChartWidget(m.bitswapModel(), nullptr, &clock_), "Bitswapchart");
    snrchart_ = named(new LinediagChartWidget(m.snrModel(), nullptr, &clock_), "SNRchart");
    qlnchart_ = named(new LinediagChartWidget(m.qlnModel(), nullptr, &clock_), "QLNchart");
    hlogchart_ = named(new LinediagChartWidget(m.hlogModel(), nullptr, &clock_), "HLogchart");
    // A picture saved from a chart matches the monitor's snapshots, whatever
    // the window was laid out at.
    std::vector<ChartWidget*> charts{bitchart1_, bitswapchart_, snrchart_, qlnchart_, hlogchart_};
    charts.insert(charts.end(), timeCharts_.begin(), timeCharts_.end());
    for (ChartWidget* chart : charts) {
        chart->setSnapshotSize(kChartSnapshotSize);
    }

    // The object name set here is what page() and showPage look pages up by.
    auto addPage = [](QTabWidget* tabs, QWidget* page, const char* name, const QString& caption) {
        page->setObjectName(QString::fromLatin1(name));
        tabs->addTab(page, caption);
        return page;
    };
    addPage(pageControl1_, chartPage(timeChart(TimeChart::Margin), SnapshotSource::Margin), "SNRmarginTab",
            QStringLiteral("SNR margin"));
    addPage(pageControl1_, chartPage(timeChart(TimeChart::Speed), SnapshotSource::Speed), "SpeedTab",
            QStringLiteral("Connection speed"));

    pageControl4_ = new QTabWidget;
    pageControl4_->setObjectName(QStringLiteral("PageControl4"));
    addPage(pageControl4_, bitloadingPage(), "BitloadingTab", QString::fromLatin1(kBitloadingPageTitle));
    addPage(pageControl4_, bitswapPage(), "BitswapTab", QString::fromLatin1(kBitswapPageTitle));
    addPage(pageControl4_, chartPage(timeChart(TimeChart::Swap), SnapshotSource::Swapspermin),
            "Swapspermintab", QStringLiteral("Bitswaps per min"));
    addPage(pageControl4_, chartPage(snrchart_, SnapshotSource::SNR), "SNRTab",
            QString::fromLatin1(kSNRPageTitle));
    addPage(pageControl4_, toneHistoryPage(), "ToneHistoryTab", QStringLiteral("Tone history"));
    // The inner tab control becomes one top-level page with no snapshot button of its own. The
    // inner pages carry their own buttons.
    addPage(pageControl1_, chartPage(pageControl4_), "TonesTab", QStringLiteral("Tones"));

    pageControl5_ = new QTabWidget;
    pageControl5_->setObjectName(QStringLiteral("PageControl5"));
    addPage(pageControl5_, chartPage(timeChart(TimeChart::CRC), SnapshotSource::CRC), "CRCTab",
            QStringLiteral("CRC errors"));
    addPage(pageControl5_, chartPage(timeChart(TimeChart::FEC), SnapshotSource::FEC), "FECTab",
            QStringLiteral("FEC errors"));
    averages_ = new AveragesPage;
    addPage(pageControl5_, averages_, "AveragesTab", QStringLiteral("Averages"));
    addPage(pageControl1_, chartPage(pageControl5_), "ErrorTab", QStringLiteral("Errors"));

    addPage(pageControl1_, chartPage(qlnchart_, SnapshotSource::QLN), "QLNTab",
            QString::fromLatin1(kQLNPageTitle));
    addPage(pageControl1_, chartPage(hlogchart_, SnapshotSource::HLog), "HLogTab",
            QString::fromLatin1(kHLogPageTitle));

    auto* statsPage = new QWidget;
    auto* sl = new QVBoxLayout(statsPage);
    // Holds the Stats text for the clipboard but is hidden. Every change to it redraws the grid
    // that the page shows.
    statsText_ = textView("StatsText");
    auto* clip = new QPushButton(QStringLiteral("Copy to clipboard"));
    clip->setObjectName(QStringLiteral("ClipButton2"));
    connect(clip, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(statsText_->toPlainText());
        const QString text = QStringLiteral("Stats copied to the clipboard");
        eventLog().logEvent(kEventCopied, text);
        reportAction(text);
    });
    // The text is what the clipboard takes; the grid is what the page shows.
    auto* grid = new StatsGrid;
    // The grid is the context, so the redraw stops if the grid is deleted.
    connect(statsText_, &QPlainTextEdit::textChanged, grid,
            [this, grid] { grid->showText(statsText_->toPlainText()); });
    auto* gridScroll = new QScrollArea;
    gridScroll->setWidget(grid);
    gridScroll->setWidgetResizable(true);
    gridScroll->setFrameShape(QFrame::NoFrame);
    sl->addWidget(gridScroll, 1);
    sl->addWidget(statsText_);
    statsText_->hide();
    // The page's figures leave by the clipboard, the recording by a file.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clip);
    buttons->addWidget(makeExportRecordingButton());
    buttons->addWidget(makeRecordingsButton());
    buttons->addWidget(makeLineReportButton());
    buttons->addStretch();
    sl->addLayout(buttons);
    addPage(pageControl1_, statsPage, "StatsTab", QStringLiteral("Stats"));

    pageControl3_ = new QTabWidget;
    pageControl3_->setObjectName(QStringLiteral("PageControl3"));
    // Of the raw telnet views, only the connection stats one is kept as a member. The other five
    // are known only by their object names.
    statsList_ = textView("StatsList");
    addPage(pageControl3_, chartPage(statsList_), "TelnetTab", QStringLiteral("Connection stats"));
    addPage(pageControl3_, chartPage(textView("BitsList")), "TelnetBitTab", QStringLiteral("Bitloading"));
    addPage(pageControl3_, chartPage(textView("PbParamsList")), "TelnetParamsTab",
            QStringLiteral("pbParams"));
    addPage(pageControl3_, chartPage(textView("QLNList")), "TelnetQLNTab", QStringLiteral("QLN"));
    addPage(pageControl3_, chartPage(textView("HlogList")), "TelnetHlogTab", QStringLiteral("HLog"));
    addPage(pageControl3_, chartPage(textView("SNRList")), "TelnetSNRTab", QStringLiteral("SNR"));
    addPage(pageControl1_, chartPage(pageControl3_), "TelnetDataTab", QStringLiteral("Telnet data"));

    // The configuration pages are created here, so config() may only be used after buildPages.
    pages_ = new ConfigPages;
    addPage(pageControl1_, pages_, "ConfigurationTab", QStringLiteral("Configuration"));

    // Given the SnapshotSource::EventLog source, chartPage puts "Save log" under the log.
    eventList_ = new EventLogView(eventLog());
    addPage(pageControl1_, chartPage(eventList_, SnapshotSource::EventLog), "EventlogTab",
            QStringLiteral("Event log"));
    addPage(pageControl1_, chartPage(buildUpgradePage()), "UpgradeTab", QStringLiteral("Upgrade"));
}

namespace {

// A status field as wide as the longest text it shows in practice, so that
// a value growing ("55 sec" to "1 min 25 sec") never reflows the strip and
// with it every chart above. A text longer still widens it, never cut.
class StatusField : public QLabel {
public:
    // The longest text is given at construction and only ever widens the hints.
    explicit StatusField(QString longest) : longest_(std::move(longest)) {}
    QSize sizeHint() const override { return reserved(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return reserved(QLabel::minimumSizeHint()); }

private:
    // Adds the width of the longest text, the contents margins and the label's margin on both
    // sides, and keeps the larger of that and Qt's own width. For example, a reserve of 180 px
    // against a hint of 200 px keeps 200 px.
    QSize reserved(QSize size) const
    {
        const QMargins m = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(longest_) + m.left() + m.right() + 2 * margin();
        return {std::max(size.width(), width), size.height()};
    }

    QString longest_;
};

} // namespace

// Adds one flow-laid field per entry to central's QVBoxLayout, which the cast below expects to be
// there.
void MainWindow::buildStatusStrip(QWidget* central)
{
    // Fields that do not fit on one row move to a second one rather than
    // being cut; each keeps the width of its longest form, so how many rows
    // there are depends on the window's width alone.
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("StatusStrip"));
    auto* flow = new FlowLayout(strip, 14);
    // Each pair is an object name and the longest text that field is sized for. The zeros stand in
    // for digits.
    const std::pair<const char*, const char*> fields[] = {
        {"SysUptime", "System uptime: 000 days 00 hours 00 min 00 sec"},
        {"Uptime", "DSL uptime: 000 days 00 hours 00 min 00 sec"},
        {"Downspeed", "Down speed: 000000 kbps"},
        {"Upspeed", "Up speed: 000000 kbps"},
        {"DownSNRMargin", "Down SNRM: -00.0 dB"},
        {"UpSNRMargin", "Up SNRM: -00.0 dB"},
        {"Interleave", "Interleave: OFF"},
        {"ES", "ES/hour: 0000.00"},
        // Shown while samples fail: when the figures were last current.
        {"FiguresAsOf", "as of 00:00:00"}};
    for (const auto& [name, longest] : fields) {
        auto* l = new StatusField(QString::fromLatin1(longest));
        l->setObjectName(QString::fromLatin1(name));
        flow->addWidget(l);
    }
    // The strip goes below the pages, since buildPages is expected to have added them to the same
    // layout first.
    static_cast<QVBoxLayout*>(central->layout())->addWidget(strip);
}

} // namespace lumaret

namespace lumaret {

// Wires every "Take snapshot" button and "Save log" to the monitor by object name. It must run
// after the pages are in the window, or findChild finds nothing.
void MainWindow::connectSnapshotButtons()
{
    // Walks the sources from 0 up to and including EventLog, taking the values in between to be
    // consecutive.
    for (int i = 0; i <= static_cast<int>(SnapshotSource::EventLog); ++i) {
        const auto source = static_cast<SnapshotSource>(i);
        const QString name = QString::fromLatin1(snapshotKind(source).buttonName);
        // A source whose button is not found is skipped. If two buttons share a name, only the
        // first found is connected.
        if (auto* b = findChild<QPushButton*>(name)) {
            connect(b, &QPushButton::clicked, this, [this, source] { monitor_->takeSnapshot(source); });
        }
    }
}

} // namespace lumaret
