// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot buttons, the automatic pass and the exit snapshots of the real
// window, and the Averages page with its files.

#include "WindowFixture.h"
#include "app/pages/AveragesPage.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/StatusMessage.h"
#include "errors/ErrorRecord.h"
#include "snapshots/SnapshotNames.h"
#include "support/RouterSim.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;
using lumaret::test::SettingsWindow;

namespace {

// A function, not a constant: the date conversion must not run before its
// own statics are set up.
DateTime march3At1407()
{
    // Builds the fixed moment from a local time; the same call sets each test's clock and the
    // expected file names, so the two always agree.
    return toDateTime(QDateTime(QDate(2013, 3, 3), QTime(14, 7, 30)));
}

// Event messages without their time stamps, from line `from` on.
QStringList events(MainWindow& w, qsizetype from = 0)
{
    // Keeps the text after the first tab of each log line, which drops the time stamp. `mid(from)`
    // returns an empty list when `from` is at or past the end, so a count taken before an action
    // leaves just that action's messages.
    QStringList out;
    for (const QString& line : w.eventLog().lines().mid(from)) {
        out << line.section(QLatin1Char('\t'), 1);
    }
    return out;
}

QStringList filesIn(const QString& dir, const QString& filter = QStringLiteral("*"))
{
    // Names only, files only, sorted by name, so the tests can compare them with a literal list in
    // alphabetical order.
    return QDir(dir).entryList({filter}, QDir::Files, QDir::Name);
}

// Clicks every snapshot button in turn and checks each one's file, status strip, log line and
// image size, then switches to date-first naming for one more click.
TEST(SnapshotButtons, EveryButtonWritesItsOwnFile)
{
    SettingsWindow win;
    win.clock.set(march3At1407());
    // The page shown is laid out at the window's size, the others not at all.
    win.w->resize(900, 620);
    win.w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
    // The margin chart must already differ from the designed size here, or the image size check
    // below could not tell a picture drawn at the designed size from a grab of the widget.
    ASSERT_NE(win.w->timeChart(TimeChart::Margin)->size(), ChartWidget::kDefaultSize);
    const auto* status = win.find<StatusMessage>("ActionMessage");
    ASSERT_TRUE(status);
    const qsizetype before = win.w->eventLog().lines().size();
    // Steps through the source values 0 up to and including `EventLog`, one button per value.
    for (int i = 0; i <= static_cast<int>(SnapshotSource::EventLog); ++i) {
        const auto source = static_cast<SnapshotSource>(i);
        auto* button = win.find<QPushButton>(snapshotKind(source).buttonName);
        ASSERT_TRUE(button) << snapshotKind(source).buttonName;
        button->click();
        // The expected path is built by the same naming function with word-first order, the order
        // in effect before the radio button below changes it.
        const QString path = snapshotFileName(win.programDir(), source, NameOrder::WordFirst, march3At1407());
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        // The strip says what was written, with the whole path, and the log
        // keeps the line.
        const QString said = (source == SnapshotSource::EventLog
                                  ? QStringLiteral("Event log")
                                  : QString::fromLatin1(snapshotKind(source).displayName) +
                                        QStringLiteral(" snapshot")) +
                             QStringLiteral(" saved to ") + QDir::toNativeSeparators(path);
        EXPECT_EQ(status->message(), said);
        EXPECT_EQ(events(*win.w).last(), said);
        if (source != SnapshotSource::EventLog) {
            // Every chart's picture has the one designed size.
            EXPECT_EQ(QImage(path).size(), ChartWidget::kDefaultSize) << path.toStdString();
        }
    }

    win.find<QRadioButton>("Dateorder")->setChecked(true);
    win.find<QPushButton>("SSnapButton")->click();
    // With date order chosen, the stamp comes before the word in the name.
    EXPECT_TRUE(QFileInfo::exists(win.programDir() + QStringLiteral("2013-03-03-14.07.30-Speed.png")));
    // One "saved to" line per source in the loop (`EventLog` + 1 of them) plus the speed click
    // after it, hence `EventLog` + 2.
    EXPECT_EQ(events(*win.w, before).filter(QStringLiteral(" saved to ")).size(),
              static_cast<int>(SnapshotSource::EventLog) + 2);
}

TEST(SnapshotButtons, AReadOnlyDirectoryIsOneEventPerClick)
{
    SettingsWindow win;
    // The directory under the program directory does not exist, so every write into it fails.
    win.find<QLineEdit>("SnapDirEdit")->setText(win.programDir() + QStringLiteral("missing"));
    const qsizetype before = win.w->eventLog().lines().size();
    win.find<QPushButton>("MSnapButton")->click();
    win.find<QPushButton>("MSnapButton")->click();
    // Two clicks give exactly two identical messages: a failure is reported once per click, not
    // once per attempt or once in all.
    EXPECT_EQ(events(*win.w, before), (QStringList{QStringLiteral("Snapshot directory is read-only"),
                                                   QStringLiteral("Snapshot directory is read-only")}));
    const auto* warning = win.find<QLabel>("Autosaving");
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text(), QStringLiteral("Unable to save snapshot"));
    // No picture lands in the program directory, so a failed write is not redirected there.
    EXPECT_TRUE(filesIn(win.programDir(), QStringLiteral("*.png")).isEmpty());
    EXPECT_EQ(win.find<StatusMessage>("ActionMessage")->message(),
              QStringLiteral("SNR margin snapshot not saved: cannot write to the snapshot directory ") +
                  QDir::toNativeSeparators(win.programDir() + QStringLiteral("missing")));
}

// With bitloading shown compressed but the expanded form chosen for snapshots, the automatic pass
// must save the expanded picture and leave the on-screen chart compressed.
TEST(AutomaticSnapshots, BitloadingTakesTheChosenFormWhileTheScreenKeepsItsOwn)
{
    SettingsWindow win(QStringLiteral("[graphs]\nShowbitloading=1\nExpandedView=0\n"
                                      "[snapshots]\nBitsnapshot=1\nExpBitsnapshot=1\n"));
    win.clock.set(march3At1407());
    BitChartWidget* chart = win.w->bitChart();
    // Tones 33 to 255 get between 2 and 10 bits, e.g. tone 33 gets 2 + 33 % 9 = 8, so the two
    // forms draw visibly different pictures.
    for (int tone = 33; tone < 256; ++tone) {
        chart->setBits(tone, 2 + tone % 9);
    }
    chart->showData(255);
    ASSERT_FALSE(chart->expanded());

    // The call runs the automatic pass itself and reports whether it ran.
    EXPECT_TRUE(win.w->monitor().autoSnapshots());
    const QImage taken(win.programDir() + QStringLiteral("Bitloading-2013-03-03-14.07.30.png"));
    ASSERT_FALSE(taken.isNull());
    const QString expanded = win.programDir() + QStringLiteral("expanded.png");
    const QString compressed = win.programDir() + QStringLiteral("compressed.png");
    ASSERT_TRUE(chart->saveImageAs(expanded, true));
    ASSERT_TRUE(chart->saveImage(compressed));
    // The automatic file matches a fresh expanded render and not a compressed one; the chart is
    // still compressed afterwards.
    EXPECT_EQ(taken, QImage(expanded));
    EXPECT_NE(taken, QImage(compressed));
    EXPECT_FALSE(chart->expanded());
    EXPECT_EQ(events(*win.w).last(), QStringLiteral("Auto snapshots taken"));
}

// `name` becomes the test name suffix; `graphs` is extra `[graphs]` lines placed into the settings
// text.
struct ExitCase {
    const char* name;
    const char* graphs;
};

class ExitSnapshots : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitSnapshots, ExactlyTheMonitoredChartsAndTheLog)
{
    QTemporaryDir snaps;
    // `%1` adds the case's graph lines; `%2` points snapshots at a temporary directory, with a
    // trailing slash. Only the SNR margin is on among the time charts, so any extra picture would
    // be a fault of the exit pass.
    SettingsWindow win(QStringLiteral("[graphs]\nShowSNRmargin=1\nShowSpeed=0\nShowCRC=0\nShowFEC=0\n%1"
                                      "[snapshots]\nSnapshotdir=%2/\nSnapOnExit=1\n[misc]\nSaveEventLog=1\n")
                           .arg(QString::fromLatin1(GetParam().graphs), snaps.path()));
    win.clock.set(march3At1407());
    // Closing the window runs the exit snapshots and the event log save.
    win.close();
    EXPECT_EQ(filesIn(snaps.path(), QStringLiteral("*.png")),
              (QStringList{QStringLiteral("Bitloading-2013-03-03-14.07.30.png"),
                           QStringLiteral("SNRMargin-2013-03-03-14.07.30.png")}));
    for (const QString& png : filesIn(snaps.path(), QStringLiteral("*.png"))) {
        EXPECT_FALSE(QImage(snaps.filePath(png)).isNull()) << png.toStdString();
    }
    // No errors.txt: a first start has no averages to export.
    EXPECT_EQ(filesIn(snaps.path(), QStringLiteral("*.txt")),
              (QStringList{QStringLiteral("Eventlog-2013-03-03-14.07.30.txt")}));
    // The close writes the error history file at its full fixed size.
    EXPECT_EQ(QFileInfo(win.programDir() + QStringLiteral("errors.dat")).size(), kErrorFileSize);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ExitSnapshots,
    ::testing::Values(ExitCase{"MarginAndBitloading", "Showbitloading=1\n"},
                      // SNR per tone lies over the bitloading: it has no chart of its own to save.
                      ExitCase{"SnrAsOverlay", "Showbitloading=1\nShowSNRpertone=1\nSNRwithbitloading=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the time, the downstream CRC count and the downstream errored seconds are set; all other
// counters keep their defaults.
ErrorCounters counters(DateTime t, std::uint32_t crcDown, std::uint32_t esDown = 0)
{
    ErrorCounters c;
    c.time = t;
    c.crcDown = crcDown;
    c.es = CounterPair{esDown, 0};
    return c;
}

TEST(AveragesPage, ShowsTheChosenDayAndResetsThroughTheExport)
{
    SettingsWindow win;
    AveragesPage* page = win.w->averages();
    auto* days = win.find<QSpinBox>("DaysEdit");
    auto* memo = win.find<QPlainTextEdit>("AverageMemo");
    auto* save = win.find<QPushButton>("SaveErrorTextButton");
    // Nothing to save yet: the button would write a heading alone.
    EXPECT_FALSE(save->isEnabled());
    const DateTime day1 = toDateTime(QDateTime(QDate(2013, 3, 1), QTime(10, 0)));
    page->checkpointUpdate(counters(day1, 100, 10));
    // 88200 seconds is 24.5 hours after the first checkpoint and 90000 seconds is 25 hours, so the
    // checkpoints span two days.
    page->checkpointUpdate(counters(day1 + 88200.0 / kSecondsPerDay, 148, 10));
    page->checkpointUpdate(counters(day1 + 90000.0 / kSecondsPerDay, 150, 13));
    EXPECT_EQ(days->maximum(), 2);
    // From the last two checkpoints: 13 - 10 = 3 errored seconds in 1800 seconds, i.e. 6.00 per
    // hour.
    EXPECT_EQ(win.find<QLabel>("ES")->text(), QStringLiteral("ES/hour: 6.00"));
    EXPECT_TRUE(save->isEnabled());

    days->setValue(2);
    const auto* starting = win.find<QLabel>("StartingLabel");
    EXPECT_FALSE(starting->isHidden());
    EXPECT_EQ(starting->text(), QStringLiteral("24 hours starting ") + formatDateTime(day1));
    // The memo's third line holds the downstream figures; the expected number uses the system
    // decimal point, so the check holds under any locale.
    const QString down = memo->toPlainText().split(QLatin1Char('\n')).at(2);
    EXPECT_TRUE(
        down.endsWith(QStringLiteral("\t47") + QLocale::system().decimalPoint() + QStringLiteral("0\t")))
        << down.toStdString();

    win.find<QPushButton>("ClipButton1")->click();
    // The first copy button copies the memo text exactly.
    EXPECT_EQ(QApplication::clipboard()->text(), memo->toPlainText());

    // Every day's figures go: asked first, and No keeps them.
    const qsizetype before = win.w->eventLog().lines().size();
    const QString errorsTxt = QDir::toNativeSeparators(win.programDir() + QStringLiteral("errors.txt"));
    const QString question = QStringLiteral("Reset values: This clears the error averages of every day. They are "
                                            "saved to %1 first. Reset the values now?")
                                 .arg(errorsTxt);
    // The window's question handler answers No: the question is recorded, and nothing is exported,
    // reset or logged.
    win.answer = false;
    win.find<QPushButton>("ErrorResetButton")->click();
    EXPECT_EQ(win.questions, QStringList{question});
    EXPECT_EQ(page->history().errorDays(), 2);
    EXPECT_TRUE(events(*win.w, before).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(errorsTxt));

    win.answer = true;
    // With Yes, the export comes first and the reset second, as the two log lines in that order
    // show.
    win.find<QPushButton>("ErrorResetButton")->click();
    EXPECT_EQ(win.questions, (QStringList{question, question}));
    EXPECT_EQ(win.find<StatusMessage>("ActionMessage")->message(),
              QStringLiteral("Error averages reset; the earlier figures were saved to ") + errorsTxt);
    EXPECT_EQ(events(*win.w, before),
              (QStringList{QStringLiteral("Average errors saved as 'errors.txt' in snapshot directory"),
                           QStringLiteral("Average error data reset")}));
    QFile text(win.programDir() + QStringLiteral("errors.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(text.readAll());
    // Both days the page could show, the first one too.
    EXPECT_TRUE(exported.contains(formatDateTime(day1 + 88200.0 / kSecondsPerDay))) << exported.toStdString();
    EXPECT_TRUE(exported.contains(QStringLiteral("starting ") + formatDateTime(day1)))
        << exported.toStdString();
    EXPECT_TRUE(exported.contains(down)) << exported.toStdString();
    EXPECT_EQ(page->history().errorDays(), 0);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(starting->isHidden());
    EXPECT_EQ(win.find<QLabel>("ES")->text(), QStringLiteral("ES/hour: 0"));
    // The day spinner keeps its value even though the history is now empty.
    EXPECT_EQ(days->value(), 2);
}

// Each copy button puts the same message in the status strip and as the last log line.
TEST(CopyButtons, SayWhatTheyCopied)
{
    SettingsWindow win;
    const std::pair<const char*, const char*> buttons[] = {
        {"ClipButton1", "Error averages copied to the clipboard"},
        {"ClipButton2", "Stats copied to the clipboard"},
    };
    // The button name is streamed into each failure so the failing button can be told apart.
    for (const auto& [name, said] : buttons) {
        win.find<QPushButton>(name)->click();
        EXPECT_EQ(win.find<StatusMessage>("ActionMessage")->message(), QString::fromLatin1(said)) << name;
        EXPECT_EQ(events(*win.w).last(), QString::fromLatin1(said)) << name;
    }
}

TEST(AveragesPage, AnUnwritableSnapshotDirectoryNeverStopsAReset)
{
    SettingsWindow win;
    win.w->averages()->checkpointUpdate(counters(45000.5, 100));
    win.w->averages()->checkpointUpdate(counters(45000.55, 120));
    // The snapshot directory does not exist, so the export before the reset cannot be written.
    win.find<QLineEdit>("SnapDirEdit")->setText(win.programDir() + QStringLiteral("missing/"));
    const qsizetype before = win.w->eventLog().lines().size();
    // Counters below the checkpoint: the history is exported, then reset.
    win.w->averages()->checkpointUpdate(counters(45000.6, 50));
    EXPECT_EQ(events(*win.w, before), (QStringList{QStringLiteral("Average errors snapshot failed"),
                                                   QStringLiteral("Average error data reset")}));
    EXPECT_EQ(win.w->averages()->history().errorDays(), 0);
}

TEST(ErrorFileAcrossRuns, KeptByTheCloseReadAtTheStartAndAShortFileIsMissing)
{
    SettingsWindow win;
    // The first start has no file: nothing to export, nothing reset, and
    // nothing said about either.
    const QStringList start = events(*win.w);
    EXPECT_FALSE(
        start.contains(QStringLiteral("Average errors saved as 'errors.txt' in snapshot directory")));
    EXPECT_FALSE(start.contains(QStringLiteral("Average error data reset")));
    const QString txt = win.programDir() + QStringLiteral("errors.txt");
    EXPECT_FALSE(QFileInfo::exists(txt));

    win.w->averages()->checkpointUpdate(counters(45000.5, 100));
    win.w->averages()->checkpointUpdate(counters(45000.6, 130));
    // A manual save writes errors.txt in the program directory, the default snapshot directory in
    // this fixture.
    win.find<QPushButton>("SaveErrorTextButton")->click();
    EXPECT_EQ(win.find<StatusMessage>("ActionMessage")->message(),
              QStringLiteral("Error averages saved to ") + QDir::toNativeSeparators(txt));
    QFile text(txt);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray exported = text.readAll();
    text.close();
    EXPECT_TRUE(exported.contains("Per second")) << exported.constData();
    // Reopening reads back errors.dat; one day survives and no reset is logged.
    win.reopen();
    EXPECT_EQ(win.w->averages()->history().errorDays(), 1);
    EXPECT_FALSE(events(*win.w).contains(QStringLiteral("Average error data reset")));

    // A file one byte short, as a crash of another writer could leave it.
    win.w.reset();
    const QString dat = win.programDir() + QStringLiteral("errors.dat");
    QFile f(dat);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // One byte short of the fixed size, so the next start must reject the file.
    ASSERT_TRUE(f.resize(kErrorFileSize - 1));
    f.close();
    win.open();
    // The short file is treated as no history: zero days and a logged reset.
    EXPECT_EQ(win.w->averages()->history().errorDays(), 0);
    EXPECT_TRUE(events(*win.w).contains(QStringLiteral("Average error data reset")));
    // Its bytes are kept aside for whoever wants them back, and the log says
    // where.
    const QStringList aside =
        QDir(win.programDir()).entryList({QStringLiteral("errors-set-aside-*.dat")}, QDir::Files);
    // Exactly one set-aside copy, with the truncated size, and exactly one log line naming it.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(win.programDir() + aside.first()).size(), kErrorFileSize - 1);
    EXPECT_EQ(events(*win.w).filter(aside.first()).size(), 1)
        << events(*win.w).join(QLatin1Char('\n')).toStdString();
    // The reset of an empty history leaves the last export as it was.
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), exported);
    text.close();
    win.close();
    // Closing writes a full-size file again over the short one.
    EXPECT_EQ(QFileInfo(dat).size(), kErrorFileSize);
}

TEST(ErrorFileAcrossRuns, EachNewCheckpointIsWrittenAtOnce)
{
    SettingsWindow win;
    const QString dat = win.programDir() + QStringLiteral("errors.dat");
    // Gives -1 when the file cannot be read or its records form no history, so a missing write is
    // not mistaken for zero days.
    auto daysOnDisk = [&dat] {
        const auto records = readErrorFile(dat);
        const auto h = records ? ErrorHistory::fromRecords(*records) : std::nullopt;
        return h ? h->errorDays() : -1;
    };
    AveragesPage* page = win.w->averages();
    page->checkpointUpdate(counters(45000.5, 100));
    // The first checkpoint is on disk at once, without any close.
    EXPECT_EQ(daysOnDisk(), 1);
    page->checkpointUpdate(counters(45000.9, 110));
    // 45001.5 falls one whole day after 45000.5, so a second day begins.
    page->checkpointUpdate(counters(45001.5, 120));
    // Written without a close: a crash from here on loses the current day only.
    EXPECT_EQ(daysOnDisk(), 2);
}

TEST(AutomaticSnapshots, OncePerPageWhileRecording)
{
    // Starts a simulated router whose port the settings below point the telnet login at.
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("lumaret.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One hour per page, with the SNR margin snapshot switched on.
        f.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                               "TelnetPort=%1\n[stats]\nCommandindex=6\n[graphs]\nHoursperpage=1\n"
                               "[snapshots]\nSNRsnapshot=1\n")
                    .arg(sim.port())
                    .toUtf8());
    }
    ManualClock clock(march3At1407());
    AppConfig config;
    config.programDir = dir.path() + QLatin1Char('/');
    // Short silence and step waits keep each simulated exchange quick; the message hook discards
    // messages.
    config.timings.silenceMs = 150;
    config.timings.stepWaitMs = 1;
    config.messageHook = [](const QString&) {};
    MainWindow w(config, clock);
    // Counts log lines announcing an automatic pass.
    auto passes = [&w] { return events(w).count(QStringLiteral("Auto snapshots taken")); };

    w.startButtonClick();
    ASSERT_TRUE(w.cycle().recording());
    // 30.5 seconds in, one sample is well inside the first page, so no pass yet.
    clock.advanceSeconds(30.5);
    w.cycle().timer1Timer();
    EXPECT_EQ(passes(), 0);
    // An hour's page after the start: the pass, and not again the next sample.
    clock.advanceSeconds(3600 - 30.5);
    w.cycle().timer1Timer();
    EXPECT_EQ(passes(), 1);
    EXPECT_EQ(filesIn(dir.path(), QStringLiteral("SNRMargin-*.png")),
              QStringList{QStringLiteral("SNRMargin-2013-03-03-15.07.30.png")});
    // The next sample, 30.5 seconds later, does not repeat the pass for the same page.
    clock.advanceSeconds(30.5);
    w.cycle().timer1Timer();
    EXPECT_EQ(passes(), 1);
}

} // namespace
