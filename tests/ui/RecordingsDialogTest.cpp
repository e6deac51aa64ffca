// SPDX-License-Identifier: GPL-3.0-or-later
// "Recordings..." on the Stats page: the list of the store, a recording
// opened read-only in a viewer of its own, and the export of the one chosen,
// all while the main window goes on.

#include "app/RecordingsDialog.h"
#include "app/LineReportDialog.h"
#include "app/MainWindow.h"
#include "app/RecordingViewer.h"
#include "app/widgets/LineChartWidget.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

constexpr DateTime kMinute = 1.0 / (24.0 * 60.0);
constexpr DateTime kFirstStart = 45000.25;
constexpr DateTime kSecondStart = 45001.5;

struct RecordingsWindow {
    QTemporaryDir dir;
    ManualClock clock{45002.5};
    QStringList messages;
    QStringList asked;
    QString savePath;
    std::unique_ptr<MainWindow> w;

    QString programDir() const { return dir.path() + QLatin1Char('/'); }

    // Before the window: five hours a minute apart, ended with Stop, then
    // two samples, also stopped.
    void fillStore()
    {
        RecordingStore store;
        ASSERT_NE(store.open(programDir() + RecordingStore::fileName(), clock.now()).outcome,
                  StoreOpenReport::Outcome::Unavailable);
        auto record = [&store](DateTime start, int rows, float margin) {
            RecordingHeader h;
            h.start = start;
            const auto id = store.beginRecording(h);
            ASSERT_TRUE(id);
            std::vector<SampleRow> list;
            for (int i = 1; i <= rows; ++i) {
                SampleRow r;
                r.time = start + i * kMinute;
                r.charts[kSeriesMargin] = SeriesPair{margin, margin + 1};
                list.push_back(r);
            }
            ASSERT_TRUE(store.writeSample(*id, list, {}));
            ASSERT_TRUE(store.endRecording(*id, list.back().time, EndReason::Stopped));
        };
        record(kFirstStart, 300, 6.0F);
        record(kSecondStart, 2, 9.0F);
        store.close();
    }

    void open()
    {
        AppConfig config;
        config.programDir = programDir();
        config.messageHook = [this](const QString& m) { messages << m; };
        config.questionHook = [](const QString&, const QString&) { return false; };
        config.saveFileHook = [this](const QString&, const QString& suggested) {
            asked << suggested;
            return savePath;
        };
        w = std::make_unique<MainWindow>(config, clock);
    }

    RecordingsDialog* showList()
    {
        w->findChild<QPushButton*>(QStringLiteral("RecordingsButton"))->click();
        return w->recordingsDialog();
    }
};

QStringList rowTexts(const QTreeWidget* list, int row)
{
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return {item->text(0), item->text(1), item->text(2)};
}

} // namespace

TEST(RecordingsDialog, ListsOpensReadOnlyAndExportsTheChosenRecording)
{
    RecordingsWindow win;
    win.fillStore();
    win.open();
    MainWindow& w = *win.w;
    // The one being made, as Start would begin it.
    RecordingHeader now;
    now.start = win.clock.now();
    w.recording().recorder().begin(now);

    RecordingsDialog* dialog = win.showList();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    const QTreeWidget* list = dialog->list();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(list, 0),
              (QStringList{formatDateTime(now.start), QStringLiteral("recording"), QStringLiteral("0")}));
    EXPECT_EQ(rowTexts(list, 1),
              (QStringList{formatDateTime(kSecondStart), formatDateTime(kSecondStart + 2 * kMinute),
                           QStringLiteral("2")}));
    EXPECT_EQ(rowTexts(list, 2),
              (QStringList{formatDateTime(kFirstStart), formatDateTime(kFirstStart + 300 * kMinute),
                           QStringLiteral("300")}));
    EXPECT_EQ(dialog->chosenId(), w.recording().currentId()) << "the newest is chosen";

    // Open the long one: a window of its own, the main window's charts as
    // they were.
    dialog->list()->setCurrentItem(list->topLevelItem(2));
    dialog->findChild<QPushButton*>(QStringLiteral("OpenRecordingButton"))->click();
    const QList<RecordingViewer*> viewers = w.findChildren<RecordingViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    RecordingViewer* viewer = viewers.first();
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->windowTitle().contains(formatDateTime(kFirstStart)))
        << viewer->windowTitle().toStdString();
    EXPECT_TRUE(viewer->windowTitle().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(viewer->findChild<QLabel*>(QStringLiteral("RecordingInfo"))
                    ->text()
                    .contains(QStringLiteral("300 samples")));
    LineChartWidget* margin = viewer->chart(TimeChart::Margin);
    ASSERT_EQ(margin->model().pointCount(), 300);
    EXPECT_FLOAT_EQ(margin->model().point(0).up, 6.0F);
    EXPECT_EQ(w.monitor().timeModel(TimeChart::Margin).pointCount(), 0);
    EXPECT_EQ(w.recording().currentId(),
              dialog->list()->topLevelItem(0)->data(0, Qt::UserRole).value<qint64>());

    // It browses like the live charts, within the recording; the five move
    // together.
    viewer->findChild<QSpinBox*>(QStringLiteral("ViewerTimePerPage"))->setValue(2);
    const DateTime lastPage = kFirstStart + 300 * kMinute - 2 * kOneHour;
    EXPECT_NEAR(margin->model().pageStart(), lastPage, 1e-9);
    QTest::keyClick(margin, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(margin->model().pageStart(), kFirstStart);
    EXPECT_DOUBLE_EQ(viewer->chart(TimeChart::FEC)->model().pageStart(), kFirstStart);
    QTest::keyClick(margin, Qt::Key_PageDown);
    EXPECT_NEAR(margin->model().pageStart(), kFirstStart + 2 * kOneHour, 1e-9);
    QTest::keyClick(margin, Qt::Key_End);
    EXPECT_NEAR(margin->model().pageStart(), lastPage, 1e-9);
    // + shows less time per page, and the box says so; the main window's
    // page length stays.
    const int mainHours = w.monitor().timeModel(TimeChart::Margin).hoursPerPage();
    QTest::keyClick(margin, Qt::Key_Plus);
    EXPECT_EQ(margin->model().hoursPerPage(), 1);
    EXPECT_EQ(viewer->findChild<QSpinBox*>(QStringLiteral("ViewerTimePerPage"))->value(), 1);
    EXPECT_EQ(w.monitor().timeModel(TimeChart::Margin).hoursPerPage(), mainHours);

    // Export the short one: its rows, to the file chosen.
    dialog->choose(list->topLevelItem(1)->data(0, Qt::UserRole).value<qint64>());
    win.savePath = win.programDir() + QStringLiteral("chosen.csv");
    dialog->findChild<QPushButton*>(QStringLiteral("ExportChosenButton"))->click();
    ASSERT_EQ(win.asked.size(), 1);
    EXPECT_TRUE(win.asked[0].endsWith(QStringLiteral(".csv"))) << win.asked[0].toStdString();
    QFile csv(win.savePath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains(",10,9,")) << lines[1].constData();
    EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join(QLatin1Char('\n')).toStdString();

    // Cancelled in the file question: nothing written, nothing said.
    win.savePath.clear();
    EXPECT_FALSE(dialog->exportChosen());
    EXPECT_TRUE(win.messages.isEmpty());
}

TEST(RecordingsDialog, AnEmptyStoreSaysSoAndOffersNothing)
{
    RecordingsWindow win;
    win.open();
    RecordingsDialog* dialog = win.showList();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->list()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("RecordingsNote"))
                    ->text()
                    .startsWith(QStringLiteral("No recordings")));
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("OpenRecordingButton"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("ExportChosenButton"))->isEnabled());
    EXPECT_EQ(dialog->openChosen(), nullptr);
}

// "Line report..." beside it: the recording and span chosen, then the PDF
// written off the window's thread while the window goes on.
TEST(LineReportDialog, WritesTheReportOfTheChosenRecordingAndSpan)
{
    RecordingsWindow win;
    win.fillStore();
    win.open();
    MainWindow& w = *win.w;
    auto ask = [&w] {
        w.findChild<QPushButton*>(QStringLiteral("LineReportButton"))->click();
        return w.findChild<LineReportDialog*>(QStringLiteral("LineReportDialog"));
    };
    LineReportDialog* dialog = ask();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    // Newest first, and the newest chosen; its two minutes are widened to
    // the hour a report needs, and the dialog says so.
    ASSERT_EQ(dialog->recordingBox()->count(), 2);
    EXPECT_EQ(dialog->choice().recordingId, 2);
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("ReportSpanNote"))->text().isEmpty());
    // The long one: all of it by default.
    dialog->recordingBox()->setCurrentIndex(1);
    LineReportChoice c = dialog->choice();
    EXPECT_EQ(c.recordingId, 1);
    EXPECT_NEAR(c.from, kFirstStart, kMinute);
    EXPECT_NEAR(c.to, kFirstStart + 300 * kMinute, kMinute);
    EXPECT_FALSE(c.folder);

    win.savePath = win.dir.filePath(QStringLiteral("report.pdf"));
    dialog->accept();
    QFile pdf(win.savePath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << win.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    EXPECT_TRUE(win.asked.last().endsWith(QStringLiteral(".pdf"))) << win.asked.last().toStdString();
    EXPECT_TRUE(w.eventLog().text().contains(QStringLiteral("Line report saved as")))
        << w.eventLog().text().toStdString();

    // A folder that cannot be made is told, not taken for written.
    dialog = ask();
    ASSERT_TRUE(dialog);
    dialog->folderButton()->setChecked(true);
    QFile blocker(win.dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    win.savePath = win.dir.filePath(QStringLiteral("taken/report"));
    win.messages.clear();
    dialog->accept();
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_TRUE(win.messages[0].startsWith(QStringLiteral("The line report was not written: ")))
        << win.messages[0].toStdString();
}
