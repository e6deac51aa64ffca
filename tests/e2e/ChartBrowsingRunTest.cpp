// SPDX-License-Identifier: GPL-3.0-or-later
// The charts handled as a user would, against routersim: two samples, the
// margin chart dragged, the max/min dialog opened with a right-click and the
// chart centred from it, the downstream colour changed, and the margin
// chart's snapshot in the new colour.

#include "app/widgets/ColourButton.h"
#include "app/MainWindow.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/MaxMinDialog.h"
#include "support/RouterSim.h"

#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

int pixelsOf(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

TEST(ChartBrowsingRun, DragCentreFromTheDialogAndRecolourTheMarginChart)
{
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("lumaret.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                               "TelnetPort=%1\n[stats]\nCommandindex=6\n")
                    .arg(sim.port())
                    .toUtf8());
    }
    ManualClock clock(toDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0))));
    AppConfig config;
    config.programDir = dir.path() + QLatin1Char('/');
    config.timings.silenceMs = 150;
    config.timings.stepWaitMs = 1;
    MainWindow w(config, clock);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.startButtonClick();
    ASSERT_TRUE(w.cycle().recording());
    clock.advanceSeconds(30.5);
    w.cycle().timer1Timer();
    ASSERT_EQ(w.samplesTaken(), 2);

    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("SNRmarginTab")));
    auto* chart = w.findChild<LineChartWidget*>(QStringLiteral("Marginchart"));
    ASSERT_TRUE(chart->isVisible());
    LineChartModel& margin = chart->model();
    const DateTime recordingStart = w.cycle().recordingStart();
    ASSERT_EQ(margin.pageStart(), margin.point(0).time)
        << "less than a page: the page starts at the first sample";

    // Three hours on, forward 20 pixels of time, then back to the recording
    // start and no further.
    clock.advanceSeconds(3 * 3600);
    auto drag = [chart](std::initializer_list<int> xs) {
        QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(300, 150));
        for (int x : xs) {
            QTest::mouseMove(chart, QPoint(x, 150));
        }
        QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(300, 150));
    };
    drag({290, 280});
    EXPECT_NEAR((margin.pageStart() - recordingStart) / kOneMinute, 20 * 120.0 / margin.timeWidth(), 1e-6);
    drag({310, 320, 330});
    EXPECT_EQ(margin.pageStart(), recordingStart);
    drag({290, 280});
    ASSERT_GT(margin.pageStart(), margin.point(0).time);

    QTest::mouseClick(chart, Qt::RightButton, {}, QPoint(300, 150));
    auto* dialog = w.findChild<MaxMinDialog*>();
    ASSERT_TRUE(dialog->isVisible());
    auto* maxUp = dialog->findChild<QToolButton*>(QStringLiteral("MaxUpbutton"));
    ASSERT_TRUE(maxUp->isEnabled());
    QTest::mouseClick(maxUp, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Half a page before the moment lies before the first sample: the page
    // starts there.
    EXPECT_EQ(margin.pageStart(), margin.point(0).time);

    constexpr QRgb kNewDown = 0xFF00C0C0;
    w.findChild<ColourButton*>(QStringLiteral("Downcolour"))
        ->setColour(fromQColor(QColor::fromRgb(kNewDown)));
    EXPECT_EQ(margin.downColour(), fromQColor(QColor::fromRgb(kNewDown)));
    const QString png = dir.filePath(QStringLiteral("margin.png"));
    ASSERT_TRUE(chart->saveImage(png));
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The legend's downstream stroke and the data line at least.
    EXPECT_GT(pixelsOf(image, QColor::fromRgb(kNewDown)), 15);
    EXPECT_EQ(pixelsOf(image, toQColor(kDownColourDefault)), 0) << "the old colour is gone";
}

} // namespace
