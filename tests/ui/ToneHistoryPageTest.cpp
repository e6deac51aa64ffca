// SPDX-License-Identifier: GPL-3.0-or-later
// The "Tone history" page of the real window: it reads the recording its
// store holds (building the pictures off the window's thread), shows them,
// reads a cell out on a right click, switches to SNR and takes a snapshot;
// the web view draws the same history.

#include "WindowFixture.h"
#include "app/widgets/ToneHistoryChart.h"
#include "app/widgets/ToneHistoryWidget.h"
#include "charts/ChartImage.h"
#include "monitor/WebCharts.h"
#include "recording/RecordingStore.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

constexpr DateTime kStart = 45000.0;
constexpr DateTime kResync = kStart + 1.25;
constexpr DateTime kEnd = kStart + 2.0;
constexpr int kTones = 512;

// Builds one picture with every tone at its kind's normal value. When dropped is set, tones 100
// through 200 inclusive take the low value instead, so a Bits picture goes from 10 to 6 and an SNR
// picture from 30 to 18.
ToneSnapshot picture(DateTime t, ToneKind kind, bool dropped)
{
    ToneSnapshot s;
    s.time = t;
    s.kind = kind;
    const float normal = kind == ToneKind::Bits ? 10.0F : 30.0F;
    const float low = kind == ToneKind::Bits ? 6.0F : 18.0F;
    s.values.assign(kTones, normal);
    for (int k = 100; dropped && k <= 200; ++k) {
        s.values[static_cast<std::size_t>(k)] = low;
    }
    return s;
}

// Two days of an ADSL2+ line: tones 100-200 lose 4 bits and 12 dB at a
// resync on the second morning; the recording ended with Stop.
void writeRecording(const QString& dir)
{
    RecordingStore store;
    ASSERT_NE(store.open(dir + RecordingStore::fileName(), kEnd).outcome,
              StoreOpenReport::Outcome::Unavailable);
    RecordingHeader h;
    h.start = kStart;
    const auto id = store.beginRecording(h);
    ASSERT_TRUE(id);
    auto row = [](DateTime t, bool resync) {
        SampleRow r;
        r.time = t;
        r.resync = resync;
        r.charts[kSeriesMargin] = SeriesPair{6.0F, 8.0F};
        return r;
    };
    // The last undropped pictures are taken one minute before the resync.
    const DateTime before = kResync - 1.0 / 1440.0;
    ASSERT_TRUE(
        store.writeSample(*id, {row(kStart, false)},
                          {picture(kStart, ToneKind::Bits, false), picture(kStart, ToneKind::Snr, false)}));
    ASSERT_TRUE(
        store.writeSample(*id, {row(before, false)},
                          {picture(before, ToneKind::Bits, false), picture(before, ToneKind::Snr, false)}));
    ASSERT_TRUE(
        store.writeSample(*id, {row(kResync, true)},
                          {picture(kResync, ToneKind::Bits, true), picture(kResync, ToneKind::Snr, true)}));
    // The closing sample carries no pictures, so four rows are written but the history holds three
    // pictures of each kind, as the first test expects.
    ASSERT_TRUE(store.writeSample(*id, {row(kEnd, false)}, {}));
    ASSERT_TRUE(store.endRecording(*id, kEnd, EndReason::Stopped));
    store.close();
}

// Climbs from the named page through its ancestors. At each tab widget that holds the current
// widget, it makes that widget current and carries on from the tab widget's parent, so every
// enclosing level of tabs is switched to reach a nested page.
void showPage(SettingsWindow& win, const char* name)
{
    QWidget* page = win.find<QWidget>(name);
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p); tabs && tabs->indexOf(page) >= 0) {
            tabs->setCurrentWidget(page);
            page = tabs->parentWidget();
        }
    }
    QCoreApplication::processEvents();
}

// The widget point of a tone on the newest row of the pictures.
QPoint newestRowAt(const ToneHistoryModel& m, int tone)
{
    // Steps x across the grid's columns until it reaches the first column whose end tone lies past
    // the tone, or the last column. The y sits two pixels below the plot's top, the newest row.
    const QRect plot = m.plotRect();
    const ToneViewGrid g = m.grid(plot.size());
    int x = 0;
    while (x + 1 < g.width && g.endTone(x) <= tone) {
        ++x;
    }
    return {plot.left() + x, plot.top() + 2};
}

} // namespace

TEST(ToneHistoryPage, ShowsTheRecordedHistoryAndReadsACellOut)
{
    // The C locale keeps the read-out's numbers in the plain form the expected strings use.
    QLocale::setDefault(QLocale::c());
    SettingsWindow win;
    // The store is written before the window opens it.
    win.w.reset();
    writeRecording(win.programDir());
    win.open();
    win.w->resize(900, 640);
    win.w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));

    auto* tabs = win.find<QTabWidget>("PageControl4");
    QWidget* page = win.find<QWidget>("ToneHistoryTab");
    ASSERT_TRUE(page);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), QStringLiteral("Tone history"));

    showPage(win, "ToneHistoryTab");
    ToneHistoryWidget* history = win.w->toneHistory();
    ToneHistoryModel& m = history->model();
    // The pictures are built off the window's thread, so the test polls for up to ten seconds and
    // prints the model's message on a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.history() != nullptr; }, 10000)) << m.message().toStdString();
    EXPECT_EQ(m.message(), QString());
    EXPECT_EQ(m.history()->bits.pictureCount(), 3);
    EXPECT_EQ(m.history()->snr.pictureCount(), 3);
    // Only the row written with its resync flag set counts as a resync.
    EXPECT_EQ(m.history()->resyncs, std::vector<DateTime>{kResync});
    EXPECT_DOUBLE_EQ(m.pageEnd(), kEnd);

    ToneHistoryChart* chart = history->chart();
    chart->grab(); // lays the chart out as it paints
    // Tone 150 lies in the dropped band of the newest (resync) pictures, so it reads 6 bits and 18
    // dB; tone 50 keeps 10 and 30.
    QTest::mouseClick(chart, Qt::RightButton, {}, newestRowAt(m, 150));
    EXPECT_EQ(history->readOut()->text(),
              QStringLiteral("Tone 150 at %1: 6 bits, SNR 18 dB").arg(formatDateTime(kResync)));
    QTest::mouseClick(chart, Qt::RightButton, {}, newestRowAt(m, 50));
    EXPECT_EQ(history->readOut()->text(),
              QStringLiteral("Tone 50 at %1: 10 bits, SNR 30 dB").arg(formatDateTime(kResync)));
    // The point (2, 2) is off the pictures, so the read-out falls back to the hint.
    QTest::mouseClick(chart, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(history->readOut()->text(), QString::fromLatin1(kToneHistoryHint)) << "off the pictures";

    win.find<QRadioButton>("ToneHistorySNR")->click();
    EXPECT_EQ(m.kind(), ToneHistoryKind::Snr);

    history->snapshotButton()->click();
    // The snapshot is saved in the program directory; exactly one file must match the pattern.
    const QStringList shots = QDir(win.programDir()).entryList({QStringLiteral("ToneHistory-*.png")});
    ASSERT_EQ(shots.size(), 1);
    EXPECT_EQ(QImage(win.programDir() + shots.front()).size(), kChartSnapshotSize);
}

TEST(ToneHistoryPage, SaysSoWhenNothingWasRecorded)
{
    SettingsWindow win;
    win.w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
    showPage(win, "ToneHistoryTab");
    ToneHistoryModel& m = win.w->toneHistory()->model();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m.message() == QStringLiteral("No tone pictures recorded yet"); }, 10000))
        << m.message().toStdString();
}

TEST(ToneHistoryPage, WebViewDrawsTheHistoryOnceRead)
{
    SettingsWindow win;
    win.w.reset();
    writeRecording(win.programDir());
    win.open();
    Monitor& m = win.w->monitor();
    const WebChartInfo* info = webChartNamed(QStringLiteral("tonehistory"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(webChartShown(m, info->kind));
    WebChartAsk ask;
    ask.kind = info->kind;
    ask.size = QSize(640, 300);
    // The first asks for the read and says it is reading; a later one has
    // the pictures.
    const QByteArray reading = renderWebChart(m, ask, kEnd);
    QByteArray read;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Keeps asking until the reply differs from the first, "reading" one.
            read = renderWebChart(m, ask, kEnd);
            return read != reading;
        },
        10000));
    EXPECT_EQ(QImage::fromData(read, "PNG").size(), ask.size);
}
