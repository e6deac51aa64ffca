// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and scrolling the charts in the real window: dragging the time
// charts within the recording, the max/min dialog, the tone read-out, the
// display options, the placeholder samples and the bitswap reset.

#include "app/ChartBrowsing.h"
#include "WindowFixture.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/ColourButton.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/MaxMinDialog.h"
#include "sampling/Exchange.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

// The five time charts, which page together; the helpers loop over them so every check covers all
// five.
constexpr TimeChart kTimeCharts[] = {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC,
                                     TimeChart::Swap};

// Shows the real window on a controllable clock and loads one ADSL2+ statistics reply; each test
// feeds samples through the monitor, then drives the window with mouse and key events and reads
// the chart models back.
class ChartBrowsingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The C locale makes numbers format with a point, so read-outs compare equal to texts such
        // as "3.0 dB" or "86.25 kHz" on any system.
        QLocale::setDefault(QLocale::c());
        stats = test::readFixture(QStringLiteral("router-replies/stats-adsl2plus-pastebin-7W2u5S0g.txt"));
        // sample() swaps exactly this line for its own margins; if the fixture lost it, the
        // replace would change nothing without notice, so the test stops here instead.
        ASSERT_TRUE(stats.contains(QStringLiteral("SNR (dB): 6.1 8.5")));
        win.w->show();
        // Mouse positions and the visibility checks need laid-out, exposed widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
        // Every time in the tests is an offset from this moment.
        start = win.w->cycle().recordingStart();
    }

    // One successful sample of an ADSL2+ line with these margins.
    void sample(DateTime t, double down, double up)
    {
        // The clock is set before the sample so the monitor's now is the sample's own time.
        win.clock.set(t);
        Exchange ex;
        // The replace runs on a copy, so stats keeps its 6.1 / 8.5 line for the next call;
        // sample(t, 3.0, 8.7) writes "SNR (dB): 3 8.7".
        ex.statsOutput = QString(stats).replace(QStringLiteral("SNR (dB): 6.1 8.5"),
                                                QStringLiteral("SNR (dB): %1 %2").arg(down).arg(up));
        win.w->monitor().processSample(ex, false, t);
    }
    void showPage(const char* name)
    {
        // Walks up from the page, and in each enclosing tab widget that lists the current page,
        // selects it; page then becomes that tab widget's parent, the widget an outer tab widget
        // lists as its tab, so nested tabs open from the inside out.
        QWidget* page = win.find<QWidget>(name);
        for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(p); tabs && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
                page = tabs->parentWidget();
            }
        }
        // Lets the tab switch show and lay out the page before the test clicks on it.
        QCoreApplication::processEvents();
    }
    // The model of one time chart, from which the tests read page start, points and options.
    LineChartModel& model(TimeChart c) { return win.w->timeChart(c)->model(); }
    // DateTime differences divided by one minute: start + 90 * kOneMinute gives 90.
    double minutesAfterStart(DateTime t) const { return (t - start) / kOneMinute; }
    MaxMinDialog* dialog() { return win.w->findChild<MaxMinDialog*>(); }
    // A right-click without modifiers, at a point in the widget's own coordinates.
    void rightClick(QWidget* w, QPoint at) { QTest::mouseClick(w, Qt::RightButton, {}, at); }

    // The window under test, with its clock and a lookup of widgets by name.
    SettingsWindow win;
    QString stats;
    DateTime start = 0;
};

// Three hours of samples, one a minute, on all five charts; now is the last.
class ThreeHoursRecorded : public ChartBrowsingTest {
protected:
    // One real sample ten seconds in (DateTime counts days, hence the division by kSecondsPerDay),
    // then a point a minute for 180 minutes on every chart; with the clock at minute 180 and
    // two-hour pages, the page that ends now starts at minute 60.
    void SetUp() override
    {
        ChartBrowsingTest::SetUp();
        sample(start + 10.0 / kSecondsPerDay, 6.1, 8.5);
        for (int minute = 1; minute <= 180; ++minute) {
            for (TimeChart c : kTimeCharts) {
                win.w->monitor().addPoint(c, false, start + minute * kOneMinute, 5, 6);
            }
        }
        win.clock.set(start + 180 * kOneMinute);
        // Shows the margin chart so drags and keys reach a visible widget.
        showPage("SNRmarginTab");
    }
    void expectAllStartsAt(double minutes, const char* what)
    {
        for (TimeChart c : kTimeCharts) {
            EXPECT_NEAR(minutesAfterStart(model(c).pageStart()), minutes, 1e-6)
                << what << ", chart " << static_cast<int>(c);
        }
    }
    // Press at x = 300, move through xs, release.
    void drag(LineChartWidget* chart, const std::vector<int>& xs)
    {
        // Each mouseMove is its own event, so a drag given several xs checks that the page follows
        // the pointer's total travel, not only its last step.
        QTest::mousePress(chart, Qt::LeftButton, {}, QPoint(300, 150));
        for (int x : xs) {
            QTest::mouseMove(chart, QPoint(x, 150));
        }
        // With no moves the release lands where the press did.
        QTest::mouseRelease(chart, Qt::LeftButton, {}, QPoint(xs.empty() ? 300 : xs.back(), 150));
    }
    // A sample on all five charts at this minute, which becomes now.
    void nextSample(int minute)
    {
        // Now advances to the new point first, so a page that follows the samples moves with it.
        win.clock.set(start + minute * kOneMinute);
        for (TimeChart c : kTimeCharts) {
            win.w->monitor().addPoint(c, false, start + minute * kOneMinute, 5, 6);
        }
    }
    // One notch of the wheel at x, with Ctrl held: up (+1) or down (-1).
    static void ctrlWheel(QWidget* chart, int x, int direction)
    {
        const QPointF at(x, 150);
        // One notch is an angle delta of 120, Qt's unit for a single wheel step; sendEvent
        // delivers it at once, so the chart has handled it when the function returns.
        QWheelEvent e(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 120 * direction), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &e);
    }
    // The x of the moment this far into the page, as the chart last drew it.
    static int xAt(const LineChartModel& m, double fraction)
    {
        // The time axis starts 5 pixels right of the model's x offset and spans timeWidth pixels:
        // with an offset of 40 and a width of 600, a quarter into the page is at x = 40 + 5 + 150
        // = 195.
        return m.xOffset() + 5 + qRound(fraction * m.timeWidth());
    }
    static double fractionAt(const LineChartModel& m, int x)
    {
        // The inverse of xAt; the tests recompute the fraction from the rounded x, since that is
        // the moment the chart sees under the pointer.
        return (x - m.xOffset() - 5) / static_cast<double>(m.timeWidth());
    }
    void expectHoursPerPage(int hours, const char* what)
    {
        // The box on the Graphs page, the stored setting and each chart's model must all agree.
        EXPECT_EQ(win.find<QSpinBox>("TimeperpageEdit")->value(), hours) << what;
        EXPECT_EQ(win.w->monitor().settings().graphs.hoursPerPage, hours) << what;
        for (TimeChart c : kTimeCharts) {
            EXPECT_EQ(model(c).hoursPerPage(), hours) << what << ", chart " << static_cast<int>(c);
        }
    }
    // count moves of 10 pixels from 300 on, to the right (+1) or left (-1).
    static std::vector<int> moves(int count, int direction)
    {
        // moves(3, 1) gives 310, 320, 330; moves(1, -1) gives 290.
        std::vector<int> xs;
        for (int i = 1; i <= count; ++i) {
            xs.push_back(300 + direction * 10 * i);
        }
        return xs;
    }
};

// The picture moves with the pointer: a pixel of drag is a pixel of time,
// however many mouse moves carry it.
TEST_F(ThreeHoursRecorded, DraggingMovesAllFiveChartsWithThePointerWithinTheRecording)
{
    // With two-hour pages, the page that ends at minute 180 starts at minute 60.
    expectAllStartsAt(60, "the newest page");
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    ASSERT_TRUE(margin->isVisible());
    // A page of 120 minutes spans timeWidth pixels: at a width of 600 one pixel is 0.2 minutes, so
    // 30 pixels to the right moves the page back to minute 54.
    const double minutesPerPixel = 120.0 / margin->model().timeWidth();

    drag(margin, moves(3, 1));
    expectAllStartsAt(60 - 30 * minutesPerPixel, "30 pixels to the right in three moves");
    drag(margin, {300 - 30});
    expectAllStartsAt(60, "and back in one");

    // 2000 pixels would reach before the recording, so the page stops at its start.
    drag(margin, {300 + 2000});
    expectAllStartsAt(0, "stopped at the recording start");
    drag(margin, moves(1, 1));
    expectAllStartsAt(0, "and stays there");

    // Any chart of the five drags them all; to the left they stop at the
    // page that ends now.
    showPage("CRCTab");
    LineChartWidget* crc = win.find<LineChartWidget>("CRCchart");
    ASSERT_TRUE(crc->isVisible());
    drag(crc, moves(1, -1));
    // From minute 0, ten pixels to the left moves the page forward by ten pixels' worth of
    // minutes, taken from the CRC chart's own width.
    expectAllStartsAt(10 * 120.0 / crc->model().timeWidth(), "ten pixels to the left");
    drag(crc, {300 - 2000});
    expectAllStartsAt(60, "never past one page before now");
}

// Studying an earlier event while recording: a page moved back stays where
// it is as samples arrive (their points are kept); End, or a drag back to
// the page that ends now, follows the samples again.
TEST_F(ThreeHoursRecorded, APageMovedBackStaysWhileSamplesArriveUntilItIsBroughtBackToNow)
{
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    // Sets the clock first and gives every chart a point at that minute, as the fixture's
    // nextSample does.
    const auto nextSample = [this](int minute) {
        win.clock.set(start + minute * kOneMinute);
        for (TimeChart c : kTimeCharts) {
            win.w->monitor().addPoint(c, false, start + minute * kOneMinute, 5, 6);
        }
    };
    QTest::keyClick(margin, Qt::Key_Home);
    nextSample(181);
    expectAllStartsAt(0, "Home, then a sample");
    // The sample ten seconds in, the 180 points and this one make 182: points keep arriving though
    // the page stays at the start.
    EXPECT_EQ(model(TimeChart::Margin).pointCount(), 182);

    drag(margin, moves(3, -1));
    // Thirty pixels to the left from minute 0, in minutes.
    const double dragged = 30 * 120.0 / margin->model().timeWidth();
    nextSample(182);
    expectAllStartsAt(dragged, "dragged forward but not to now, then a sample");

    QTest::keyClick(margin, Qt::Key_End);
    // End shows the page that ends at minute 182: 182 - 120 = 62.
    expectAllStartsAt(62, "End");
    nextSample(183);
    // A following page moves with each sample: 183 - 120 = 63.
    expectAllStartsAt(63, "live again: the page moves with the sample");

    // A step back stops following; the 100-pixel drag to the left is then held at the page that
    // ends now, so the sample at 184 moves it to 64.
    QTest::keyClick(margin, Qt::Key_Left);
    drag(margin, {300 - 100});
    nextSample(184);
    expectAllStartsAt(64, "a drag back to now follows again");
}

// Each time chart offers "Live" while its page is away from the samples; it
// brings all five back to the page that ends now, following again.
TEST_F(ThreeHoursRecorded, TheLiveButtonShowsWhileMovedBackAndReturnsAllFiveToTheSamples)
{
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    QToolButton* live = win.find<QToolButton>("MarginchartLive");
    ASSERT_NE(live, nullptr);
    // isVisible is meaningful here because the margin chart's tab is showing.
    EXPECT_FALSE(live->isVisible()) << "following: nothing to return to";

    QTest::keyClick(margin, Qt::Key_Home);
    EXPECT_TRUE(live->isVisible());
    // These charts sit on tabs that are not shown, where isVisible is false whatever the button's
    // own state, so isHidden checks the button itself.
    for (const char* name : {"Speedchart1Live", "CRCchartLive", "FECchartLive", "SwapsperminchartLive"}) {
        ASSERT_NE(win.find<QToolButton>(name), nullptr) << name;
        EXPECT_FALSE(win.find<QToolButton>(name)->isHidden()) << name;
    }
    nextSample(181);
    // A page moved back keeps its place: still minute 0 after the sample at 181.
    expectAllStartsAt(0, "moved back, then a sample");
    EXPECT_TRUE(live->isVisible());

    QTest::mouseClick(live, Qt::LeftButton);
    // 181 - 120 = 61.
    expectAllStartsAt(61, "Live: the page that ends now");
    EXPECT_FALSE(live->isVisible());
    nextSample(182);
    expectAllStartsAt(62, "following the samples again");

    // The margin chart centred on its own from the dialog is away too.
    win.w->inspection().showMoment(start + 30 * kOneMinute, QStringLiteral("Min downstream 3.0 dB"));
    EXPECT_TRUE(live->isVisible());
    QTest::mouseClick(live, Qt::LeftButton);
    // The sample at 182 is the newest, so Live puts every page at 62.
    expectAllStartsAt(62, "all five together again");
}

// Ctrl+wheel steps the time per page around the moment under the pointer,
// + and - around the page centre; the Graphs page's box and the setting
// take the new length, and the five charts move together.
TEST_F(ThreeHoursRecorded, CtrlWheelAndPlusMinusZoomTheTimePerPageAroundTheMoment)
{
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    const LineChartModel& m = margin->model();
    // Two hours per page is the starting length.
    expectHoursPerPage(2, "as designed");
    expectAllStartsAt(60, "the page that ends now");

    // A quarter into the page from 60 is about minute 90; zoomed in to an hour, that moment keeps
    // its fraction, so the page starts near 90 - 15 = 75.
    int x = xAt(m, 0.25);
    double frac = fractionAt(m, x);
    ctrlWheel(margin, x, 1);
    expectHoursPerPage(1, "wheel up zooms in");
    expectAllStartsAt(60 + frac * 120 - frac * 60, "the moment under the pointer stays");
    EXPECT_FALSE(m.following()) << "the page no longer reaches now";
    const double zoomedStart = minutesAfterStart(m.pageStart());
    // One hour is the shortest page; a further notch in changes nothing.
    ctrlWheel(margin, x, 1);
    expectHoursPerPage(1, "no shorter page");
    expectAllStartsAt(zoomedStart, "and nothing moved");

    // Three quarters into the hour page from 75 is about minute 120; zoomed out to two hours at
    // that fraction, the page starts near 120 - 90 = 30.
    x = xAt(m, 0.75);
    frac = fractionAt(m, x);
    ctrlWheel(margin, x, -1);
    expectHoursPerPage(2, "wheel down zooms out");
    expectAllStartsAt(zoomedStart + frac * 60 - frac * 120, "around the pointer again");

    QTest::keyClick(margin, Qt::Key_End);
    QTest::keyClick(margin, Qt::Key_Left);
    // End gives 60; Left steps back 2.4 minutes to 57.6, so the page no longer follows.
    expectAllStartsAt(57.6, "a step before now, not following");
    // Keys zoom around the page centre, 57.6 + 60 = 117.6: an hour page then starts at 117.6 - 30
    // = 87.6.
    QTest::keyClick(margin, Qt::Key_Plus, Qt::ShiftModifier);
    expectHoursPerPage(1, "+ with Shift");
    expectAllStartsAt(117.6 - 30, "around the page centre");
    QTest::keyClick(margin, Qt::Key_Minus);
    expectHoursPerPage(2, "-");
    // Back to two hours around the same centre: 117.6 - 60 = 57.6.
    expectAllStartsAt(117.6 - 60, "around the centre again");
    QTest::keyClick(margin, Qt::Key_Minus);
    expectHoursPerPage(3, "- again");
    // Three hours around 117.6 would start at 27.6 and end past now, so it is held at the page
    // that ends now, which for 180 minutes is 0.
    expectAllStartsAt(0, "the whole three-hour recording");
    EXPECT_TRUE(m.following()) << "a page holding all of it ends now";

    // A page that follows the samples keeps following them.
    QTest::keyClick(margin, Qt::Key_Equal);
    expectHoursPerPage(2, "= is + without Shift");
    expectAllStartsAt(60, "the two hours that end now");
    QTest::keyClick(margin, Qt::Key_Plus, Qt::KeypadModifier);
    expectHoursPerPage(1, "+ on the keypad");
    expectAllStartsAt(120, "the hour that ends now");
    EXPECT_TRUE(m.following());
    // Zooming out on a following page keeps it ending now rather than keeping the moment under the
    // pointer.
    ctrlWheel(margin, xAt(m, 0.5), -1);
    expectAllStartsAt(60, "zoomed out at the live page: still the page that ends now");
    EXPECT_TRUE(m.following());

    // So does one whose length is set in the box itself.
    win.find<QSpinBox>("TimeperpageEdit")->setValue(1);
    expectAllStartsAt(120, "the box: the hour that ends now, at once");
    win.find<QSpinBox>("TimeperpageEdit")->setValue(2);
    expectAllStartsAt(60, "the box: two hours");

    // A plain wheel still scrolls.
    const QPointF at(300, 150);
    // Without Ctrl the wheel scrolls: one notch up goes 2.4 minutes back and leaves the length
    // alone.
    QWheelEvent up(at, margin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(margin, &up);
    expectHoursPerPage(2, "a plain wheel");
    expectAllStartsAt(60 - 2.4, "scrolls back a step");
}

// Page Up and Page Down move a whole page, within the recording; the page
// that ends now is live again.
TEST_F(ThreeHoursRecorded, PageKeysMoveAWholePage)
{
    // With hour pages End starts at 180 - 60 = 120, and Page Up moves a whole 60 minutes.
    win.find<QSpinBox>("TimeperpageEdit")->setValue(1);
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    QTest::keyClick(margin, Qt::Key_End);
    expectAllStartsAt(120, "End, pages of an hour");
    QTest::keyClick(margin, Qt::Key_PageUp);
    expectAllStartsAt(60, "Page Up");
    // Left first to 57.6, so Page Up would reach -2.4; it stops at 0.
    QTest::keyClick(margin, Qt::Key_Left);
    QTest::keyClick(margin, Qt::Key_PageUp);
    expectAllStartsAt(0, "never before the recording");
    QTest::keyClick(margin, Qt::Key_PageDown);
    expectAllStartsAt(60, "Page Down");
    EXPECT_FALSE(model(TimeChart::Margin).following());
    // Two Page Downs from 60 would pass 120, the page that ends now; it stops there and follows
    // again.
    QTest::keyClick(margin, Qt::Key_PageDown);
    QTest::keyClick(margin, Qt::Key_PageDown);
    expectAllStartsAt(120, "never past the page that ends now");
    EXPECT_TRUE(model(TimeChart::Margin).following());
}

// Wheel, Home, Left, Right and End clamp to the same bounds as a drag: 0 at the start and 60, the
// page that ends now.
TEST_F(ThreeHoursRecorded, WheelAndKeysScrollTheTimeChartsWithinTheSameBounds)
{
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    const QPointF at(300, 150);
    QWheelEvent up(at, margin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(margin, &up);
    expectAllStartsAt(60 - 2.4, "wheel up goes back");
    QTest::keyClick(margin, Qt::Key_Home);
    expectAllStartsAt(0, "Home");
    QTest::keyClick(margin, Qt::Key_Left);
    expectAllStartsAt(0, "nothing before the recording");
    // Right moves forward by the same 2.4-minute step that a wheel notch or Left moves back.
    QTest::keyClick(margin, Qt::Key_Right);
    expectAllStartsAt(2.4, "Right goes forward");
    QTest::keyClick(margin, Qt::Key_End);
    expectAllStartsAt(60, "End");
}

TEST_F(ChartBrowsingTest, BeforeTheFirstSampleTheTimeChartsNeitherDragNorOpenTheDialog)
{
    showPage("SNRmarginTab");
    LineChartWidget* margin = win.find<LineChartWidget>("Marginchart");
    // No sample has been processed yet, so there is nothing to page through.
    const DateTime before = model(TimeChart::Margin).pageStart();
    // Five hours on, End would move a chart that accepted it; the page start must stay as it was.
    win.clock.set(start + 5 * kOneHour);
    QTest::mousePress(margin, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(margin, QPoint(200, 150));
    QTest::mouseRelease(margin, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::keyClick(margin, Qt::Key_End);
    EXPECT_EQ(model(TimeChart::Margin).pageStart(), before);
    rightClick(margin, QPoint(300, 150));
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(ChartBrowsingTest, TheMarginChartsRightClickOpensTheDialogWhoseRowCentresOnlyTheMarginChart)
{
    // Three samples give a downstream minimum of 3.0 dB at minute 90, a downstream maximum of 7.0
    // at 180 and an upstream maximum of 8.7 at 90.
    sample(start + 1 * kOneMinute, 6.1, 8.5);
    sample(start + 90 * kOneMinute, 3.0, 8.7);
    sample(start + 180 * kOneMinute, 7.0, 8.4);
    EXPECT_EQ(win.find<QLabel>("Mindown")->text(), QStringLiteral("3.0 dB"));
    // The time label uses the dialog's own formatting, so the texts can be compared directly.
    EXPECT_EQ(win.find<QLabel>("Mindowntime")->text(), MaxMinDialog::timeText(start + 90 * kOneMinute));
    EXPECT_EQ(win.find<QLabel>("Maxup")->text(), QStringLiteral("8.7 dB"));

    // The speed chart has no read-out of its own.
    showPage("SpeedTab");
    rightClick(win.find<QWidget>("Speedchart1"), QPoint(300, 150));
    EXPECT_FALSE(dialog()->isVisible());

    showPage("SNRmarginTab");
    // Recorded so the test can check that only the margin chart's page moves.
    std::map<TimeChart, DateTime> before;
    for (TimeChart c : kTimeCharts) {
        before[c] = model(c).pageStart();
    }
    rightClick(win.find<QWidget>("Marginchart"), QPoint(300, 150));
    ASSERT_TRUE(dialog()->isVisible());
    // Stop and Pause stay within reach while it is open, and asking again
    // brings the same dialog forward.
    EXPECT_FALSE(dialog()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A second right-click while the dialog is open must not create another one.
    rightClick(win.find<QWidget>("Marginchart"), QPoint(300, 150));
    EXPECT_EQ(win.w->findChildren<MaxMinDialog*>().size(), 1);
    EXPECT_TRUE(dialog()->isVisible());
    // The button closes the dialog and centres the minimum: on a two-hour page, minute 90 puts the
    // start at 30.
    QTest::mouseClick(win.find<QToolButton>("MinDownbutton"), Qt::LeftButton);
    EXPECT_FALSE(dialog()->isVisible());
    // The minimum sits half a page (an hour) from the left edge.
    EXPECT_NEAR(minutesAfterStart(model(TimeChart::Margin).pageStart()), 90 - 60, 1e-6);
    for (TimeChart c : {TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        EXPECT_EQ(model(c).pageStart(), before[c]) << static_cast<int>(c);
    }

    // The moment is marked, halfway across the page, until the next one or a
    // click on the chart.
    auto* margin = win.find<LineChartWidget>("Marginchart");
    ASSERT_EQ(margin->markerTime(), std::optional<DateTime>(start + 90 * kOneMinute));
    EXPECT_EQ(margin->markerCaption(), QStringLiteral("Min downstream 3.0 dB"));
    ASSERT_TRUE(margin->markerX().has_value());
    const LineChartModel& m = model(TimeChart::Margin);
    // The marker is drawn at the middle of the time axis, offset + 5 + timeWidth / 2, within a
    // pixel.
    EXPECT_NEAR(*margin->markerX(), m.xOffset() + 5 + m.timeWidth() / 2.0, 1.0);
    EXPECT_TRUE(win.find<LineChartWidget>("CRCchart")->markerTime() == std::nullopt);
    // Keys move the page under the mark; it stays with its moment.
    QTest::keyClick(margin, Qt::Key_Left);
    EXPECT_TRUE(margin->markerTime().has_value());

    rightClick(margin, QPoint(300, 150));
    // The maximum at minute 180 is centred the same way, on a page reaching past now.
    QTest::mouseClick(win.find<QToolButton>("MaxDownbutton"), Qt::LeftButton);
    EXPECT_EQ(margin->markerTime(), std::optional<DateTime>(start + 180 * kOneMinute));
    EXPECT_EQ(margin->markerCaption(), QStringLiteral("Max downstream 7.0 dB"));
    EXPECT_NEAR(*margin->markerX(), m.xOffset() + 5 + m.timeWidth() / 2.0, 1.0);
    // What the screen shows of it never reaches a snapshot.
    const QString withMark = win.programDir() + QStringLiteral("with.png");
    // The image saved with the marker on screen must equal the one saved after it is cleared, so
    // saveImage draws no marker.
    ASSERT_TRUE(margin->saveImage(withMark));
    // A left click at (100, 100) on the chart clears the marker.
    QTest::mouseClick(margin, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(margin->markerTime().has_value()) << "a click elsewhere on the chart clears it";
    EXPECT_FALSE(margin->markerX().has_value());
    const QString withoutMark = win.programDir() + QStringLiteral("without.png");
    ASSERT_TRUE(margin->saveImage(withoutMark));
    EXPECT_EQ(QImage(withMark), QImage(withoutMark));
}

TEST_F(ChartBrowsingTest, RightClickReadsAToneAndRightClickBelowTheChartClearsIt)
{
    showPage("BitloadingTab");
    BitChartWidget* chart = win.w->bitChart();
    ASSERT_TRUE(chart->isVisible());
    ASSERT_TRUE(win.find<QCheckBox>("Expandbutton")->isChecked());
    // Tone 20 gets 9 bits before the chart is drawn.
    chart->setBits(20, 9);
    chart->showData(511);
    // Plot positions are taken from the chart's offset; x0 + 59 falls on tone 20 in this layout.
    const int x0 = chart->xOffset();

    rightClick(chart, QPoint(x0 - 1, 100));
    EXPECT_TRUE(win.find<QLabel>("ToneNumber")->text().isEmpty()) << "left of the plot: nothing";
    rightClick(chart, QPoint(x0 + 59, 100));
    EXPECT_EQ(win.find<QLabel>("ToneNumber")->text(), QStringLiteral("20"));
    // Tone 20 at the ADSL tone spacing of 4.3125 kHz: 20 × 4.3125 = 86.25 kHz.
    EXPECT_EQ(win.find<QLabel>("Frequency")->text(), QStringLiteral("86.25 kHz"));
    EXPECT_EQ(win.find<QLabel>("NumberOfBits")->text(), QStringLiteral("9"));
    // With no SNR for the tone, the label says so rather than staying empty.
    EXPECT_EQ(win.find<QLabel>("ToneSNR")->text(), QStringLiteral("Not recorded"));

    // A left click below the chart clears nothing; a right click does, on the
    // panel or on a control of it.
    QWidget* below = win.find<QWidget>("Bitchart1Options");
    ASSERT_NE(below, nullptr);
    ASSERT_EQ(below->parentWidget(), chart->parentWidget());
    // The options panel is a sibling placed below the chart.
    EXPECT_GT(below->geometry().top(), chart->geometry().bottom());
    // A left click near the panel's right edge must leave the read-out as it is.
    QTest::mouseClick(below, Qt::LeftButton, {}, QPoint(below->width() - 5, 5));
    EXPECT_EQ(win.find<QLabel>("ToneNumber")->text(), QStringLiteral("20"));
    // Right-clicking one of the panel's labels clears all four.
    rightClick(win.find<QLabel>("Frequency"), QPoint(2, 2));
    for (const char* name : {"ToneNumber", "Frequency", "NumberOfBits", "ToneSNR"}) {
        EXPECT_TRUE(win.find<QLabel>(name)->text().isEmpty()) << name;
    }
    rightClick(chart, QPoint(x0 + 59, 100));
    rightClick(below, QPoint(below->width() - 5, 5));
    EXPECT_TRUE(win.find<QLabel>("ToneNumber")->text().isEmpty());
}

// A retrain changes the bits under a read-out the user left open: each
// sample brings the panel up to date, and the chart marks its tone until the
// read-out is cleared.
TEST_F(ChartBrowsingTest, TheReadOutFollowsEachSampleAndMarksItsTone)
{
    // With SNR per tone on, a read-out before any sample says the SNR is not sampled yet rather
    // than not recorded.
    win.find<QCheckBox>("DoSNRpertone")->setChecked(true);
    win.find<QCheckBox>("SNRwithbitloading")->setChecked(true);
    showPage("BitloadingTab");
    BitChartWidget* chart = win.w->bitChart();
    rightClick(chart, QPoint(chart->xOffset() + 59, 100));
    EXPECT_EQ(win.find<QLabel>("ToneNumber")->text(), QStringLiteral("20"));
    EXPECT_EQ(win.find<QLabel>("ToneSNR")->text(), QStringLiteral("Not sampled yet"));
    EXPECT_EQ(chart->markedTone(), std::optional(20));

    // Builds bit-loading and SNR replies: a title line, ten header lines, a column heading, then
    // tones 0 to 511 with 2 bits and 30.0 dB except tone 20; each reply ends with a prompt line.
    const auto sampleWith = [this](int bits20, const char* snr20) {
        QStringList bits{QStringLiteral("xdslctl: ADSL driver and PHY status")};
        QStringList snr = bits;
        for (int i = 0; i < 10; ++i) {
            bits << QStringLiteral("Header line %1").arg(i);
            snr << QStringLiteral("Header line %1").arg(i);
        }
        bits << QStringLiteral("Tone number Bit Allocation");
        snr << QStringLiteral("Tone number SNR");
        for (int tone = 0; tone <= 511; ++tone) {
            bits << QStringLiteral("%1 %2").arg(tone).arg(tone == 20 ? bits20 : 2);
            snr << QStringLiteral("%1 %2").arg(tone).arg(tone == 20 ? QLatin1String(snr20)
                                                                    : QLatin1String("30.0"));
        }
        Exchange ex;
        ex.statsOutput = stats;
        ex.bitsOutput = bits.join(u'\n') + QStringLiteral("\n > ");
        ex.snrOutput = snr.join(u'\n') + QStringLiteral("\n > ");
        // Each call is a minute after the last, so every reply is a new sample.
        const DateTime t = win.clock.now() + kOneMinute;
        win.clock.set(t);
        // Returns the monitor's result, which the test expects to be 0.
        return win.w->monitor().processSample(ex, false, t);
    };
    ASSERT_EQ(sampleWith(9, "41.5"), 0);
    EXPECT_EQ(win.find<QLabel>("NumberOfBits")->text(), QStringLiteral("9"));
    EXPECT_EQ(win.find<QLabel>("ToneSNR")->text(), QStringLiteral("41.5 dB"));
    ASSERT_EQ(sampleWith(4, "12.0"), 0);
    EXPECT_EQ(win.find<QLabel>("NumberOfBits")->text(), QStringLiteral("4")) << "after a retrain";
    // The SNR text drops a trailing zero: "12.0" reads "12 dB", while "41.5" keeps its decimal.
    EXPECT_EQ(win.find<QLabel>("ToneSNR")->text(), QStringLiteral("12 dB"));

    // Clearing the read-out removes the tone mark too.
    rightClick(win.find<QLabel>("Frequency"), QPoint(2, 2));
    EXPECT_FALSE(chart->markedTone().has_value());
    ASSERT_EQ(sampleWith(7, "20.0"), 0);
    EXPECT_TRUE(win.find<QLabel>("NumberOfBits")->text().isEmpty()) << "a cleared read-out stays cleared";
}

// The read-out shows the SNR of the newest sample wherever it was drawn, and
// the frequency by the tone spacing of the profile the statistics name.
TEST_F(ChartBrowsingTest, ToneReadOutTakesTheNewestSnrAndTheProfilesToneSpacing)
{
    win.find<QCheckBox>("DoSNRpertone")->setChecked(true);
    win.find<QCheckBox>("SNRwithbitloading")->setChecked(false);
    showPage("BitloadingTab");
    BitChartWidget* chart = win.w->bitChart();
    // Left over from a time the SNR was laid over the bars.
    chart->setSnr(20, 42.75f);
    const auto replies = [this](Exchange& ex, const char* profileLine, const char* snr20) {
        // The profile line goes right after the status line, so the fixture must contain "Status:
        // Showtime".
        ex.statsOutput =
            QString(stats).replace(QStringLiteral("Status: Showtime"),
                                   QStringLiteral("Status: Showtime\n") + QLatin1String(profileLine));
        QStringList snr{QStringLiteral("xdslctl: ADSL driver and PHY status")};
        for (int i = 0; i < 10; ++i) {
            snr << QStringLiteral("Header line %1").arg(i);
        }
        snr << QStringLiteral("Tone number SNR");
        for (int tone = 0; tone <= 511; ++tone) {
            snr << QStringLiteral("%1 %2").arg(tone).arg(tone == 20 ? QLatin1String(snr20)
                                                                    : QLatin1String("30.0000"));
        }
        snr << QStringLiteral(" > ");
        ex.snrOutput = snr.join(u'\n');
    };
    // Each case: the profile line, tone 20's SNR as replied, and the expected frequency and SNR
    // texts.
    struct Case {
        const char* profileLine;
        const char* snr20;
        const char* frequency;
        const char* snrText;
    };
    // Profile 30a gives 20 × 8.625 = 172.5 kHz; 17a and an unnamed profile keep 4.3125 kHz. The
    // SNR texts drop trailing zeros: "9.2500" reads "9.25 dB".
    const Case cases[] = {
        {"VDSL2 Profile:\tProfile 30a", "11.1000", "172.5 kHz", "11.1 dB"},
        {"VDSL2 Profile:          Profile 17a", "35.1000", "86.25 kHz", "35.1 dB"},
        {"Line 0 Profile: none", "9.2500", "86.25 kHz", "9.25 dB"},
    };
    DateTime t = start;
    for (const Case& c : cases) {
        // Failures inside the loop name the case's profile line.
        SCOPED_TRACE(c.profileLine);
        t += kOneMinute;
        Exchange ex;
        replies(ex, c.profileLine, c.snr20);
        win.clock.set(t);
        ASSERT_EQ(win.w->monitor().processSample(ex, false, t), 0);
        // The read-out is taken afresh after each sample.
        rightClick(chart, QPoint(chart->xOffset() + 59, 100));
        EXPECT_EQ(win.find<QLabel>("ToneNumber")->text(), QStringLiteral("20"));
        EXPECT_EQ(win.find<QLabel>("Frequency")->text(), QString::fromLatin1(c.frequency));
        EXPECT_EQ(win.find<QLabel>("ToneSNR")->text(), QString::fromLatin1(c.snrText));
    }
}

TEST_F(ChartBrowsingTest, TheLogScaleBoxSwitchesTheFecClipControlsOffAndOn)
{
    // With a logarithmic FEC scale the clip box, its value and its label are disabled; unchecking
    // enables all three again.
    auto* logY = win.find<QCheckBox>("LogYBox");
    QWidget* controls[] = {win.find<QWidget>("EnableClippingBox"), win.find<QWidget>("FECClip"),
                           win.find<QWidget>("FECClipLabel")};
    for (QWidget* w : controls) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
    logY->setChecked(true);
    EXPECT_TRUE(model(TimeChart::FEC).logYScale());
    for (QWidget* w : controls) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    logY->setChecked(false);
    EXPECT_FALSE(model(TimeChart::FEC).logYScale());
    for (QWidget* w : controls) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
}

TEST_F(ChartBrowsingTest, EachChartsOptionsSitUnderItAndReachIt)
{
    // Each chart's options widget is named after the chart plus "Options" and shares its parent.
    for (const char* chart : {"Marginchart", "Speedchart1", "CRCchart", "FECchart", "Swapsperminchart",
                              "Bitchart1", "SNRchart", "QLNchart", "HLogchart"}) {
        QWidget* c = win.find<QWidget>(chart);
        QWidget* options = win.find<QWidget>((std::string(chart) + "Options").c_str());
        ASSERT_NE(options, nullptr) << chart;
        EXPECT_EQ(options->parentWidget(), c->parentWidget()) << chart;
    }

    const std::pair<const char*, TimeChart> legends[] = {{"MHideLegend", TimeChart::Margin},
                                                         {"SHideLegend", TimeChart::Speed},
                                                         {"PMHideLegend", TimeChart::Swap},
                                                         {"CHideLegend", TimeChart::CRC},
                                                         {"FHideLegend", TimeChart::FEC}};
    // Only one legend box is checked at a time, and unchecked before the next, so exactly its own
    // chart hides the legend.
    for (const auto& [box, chart] : legends) {
        win.find<QCheckBox>(box)->setChecked(true);
        for (const auto& [other, otherChart] : legends) {
            EXPECT_EQ(model(otherChart).showLegend(), other != box) << box << " / " << other;
        }
        win.find<QCheckBox>(box)->setChecked(false);
    }

    win.find<QSpinBox>("ThicknessEdit")->setValue(3);
    for (TimeChart c : kTimeCharts) {
        EXPECT_EQ(model(c).graphThickness(), 3) << static_cast<int>(c);
    }
    // The thickness applies to the three line-diagram charts too.
    for (LinediagChartWidget* c : {win.w->snrChart(), win.w->qlnChart(), win.w->hlogChart()}) {
        EXPECT_EQ(c->model().graphThickness(), 3) << c->objectName().toStdString();
    }
    // The bit chart's bars keep a pen width of 1.
    EXPECT_EQ(win.w->bitChart()->model().pen().width, 1) << "bars keep their width";

    win.find<QSpinBox>("MarginClip")->setValue(50);
    // The margin clip takes the box's value as it is.
    EXPECT_EQ(model(TimeChart::Margin).clipValue(), 50.0F);
    win.find<QCheckBox>("ShowMaxDownBox")->setChecked(false);
    EXPECT_FALSE(model(TimeChart::Speed).showMaxDown());
}

// Each colour box goes exactly to the charts and properties of its table; a
// property not named there keeps its value.
TEST_F(ChartBrowsingTest, ColoursGoExactlyWhereTheyBelong)
{
    // Distinct values show which box set each property.
    constexpr Colour graph = 0x101010, up = 0x202020, down = 0x303030, other = 0x404040, snr = 0x505050;
    // Captured before the boxes change, since QLN and HLog keep their other colour.
    const Colour otherBefore[] = {win.w->qlnChart()->model().otherColour(),
                                  win.w->hlogChart()->model().otherColour()};
    win.find<ColourButton>("Graphcolour")->setColour(graph);
    win.find<ColourButton>("Upcolour")->setColour(up);
    win.find<ColourButton>("Downcolour")->setColour(down);
    win.find<ColourButton>("Othercolour")->setColour(other);
    win.find<ColourButton>("SNRColour")->setColour(snr);

    for (TimeChart c : {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC}) {
        EXPECT_EQ(model(c).upColour(), up);
        EXPECT_EQ(model(c).downColour(), down);
        EXPECT_EQ(model(c).graphColour(), graph);
        EXPECT_EQ(model(c).brushColour(), graph);
    }
    // The swap chart takes only the graph colour, as its brush; its up and down colours stay at
    // the defaults.
    const LineChartModel& swaps = model(TimeChart::Swap);
    EXPECT_EQ(swaps.brushColour(), graph);
    EXPECT_EQ(swaps.upColour(), kUpColourDefault);
    EXPECT_EQ(swaps.downColour(), kDownColourDefault);

    const BitChartModel& bits = win.w->bitChart()->model();
    EXPECT_EQ(std::make_tuple(bits.brushColour(), bits.upColour(), bits.downColour(), bits.otherColour(),
                              bits.snrColour()),
              std::make_tuple(graph, up, down, other, snr));
    // The bitswap chart takes the graph, other and SNR colours but keeps the default up and down
    // colours.
    const BitChartModel& bitswaps = win.w->bitswapChart()->model();
    EXPECT_EQ(std::make_tuple(bitswaps.brushColour(), bitswaps.upColour(), bitswaps.downColour(),
                              bitswaps.otherColour(), bitswaps.snrColour()),
              std::make_tuple(graph, kUpColourDefault, kDownColourDefault, other, snr));
    const LinediagChartModel& snrChart = win.w->snrChart()->model();
    EXPECT_EQ(std::make_tuple(snrChart.brushColour(), snrChart.upColour(), snrChart.downColour(),
                              snrChart.otherColour()),
              std::make_tuple(graph, up, down, other));
    // QLN and HLog take brush, up and down but keep the other colour captured above.
    const LinediagChartModel* curves[] = {&win.w->qlnChart()->model(), &win.w->hlogChart()->model()};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::make_tuple(curves[i]->brushColour(), curves[i]->upColour(), curves[i]->downColour(),
                                  curves[i]->otherColour()),
                  std::make_tuple(graph, up, down, otherBefore[i]));
    }

    // The band colours every bitloading gives both bit charts.
    const AppSettings::Colours& colours = win.w->monitor().settings().colours;
    EXPECT_EQ(std::make_pair(colours.up, colours.down), std::make_pair(up, down));
}

// Placeholder samples: zeros drawn solid until the margin chart has two
// samples, then each chart's own last values drawn dotted.
TEST_F(ChartBrowsingTest, ZeroGraphsAddsZerosUntilThereAreTwoMarginSamplesThenRepeatsDotted)
{
    // With no samples yet, each chart gets one zero point drawn solid (afterGap false), and the
    // speed chart's max line one too.
    win.w->monitor().zeroGraphs(true);
    for (TimeChart c : kTimeCharts) {
        ASSERT_EQ(model(c).pointCount(), 1);
        const LineChartPoint p = *model(c).lastPoint();
        EXPECT_EQ(std::make_tuple(p.up, p.down, p.afterGap), std::make_tuple(0.0F, 0.0F, false));
    }
    EXPECT_EQ(model(TimeChart::Speed).lastMaxPoint()->afterGap, false);

    // A real sample makes the margin chart's second point; from here on placeholders repeat
    // values.
    sample(start + kOneMinute, 6.1, 8.5);
    ASSERT_EQ(model(TimeChart::Margin).pointCount(), 2);
    std::map<TimeChart, LineChartPoint> last;
    for (TimeChart c : kTimeCharts) {
        last[c] = *model(c).lastPoint();
    }
    // The maximum speed line lies above the current one, so its repeat can be told apart.
    const LineChartPoint lastMax = *model(TimeChart::Speed).lastMaxPoint();
    EXPECT_GT(last[TimeChart::Margin].up, 0.0F);
    EXPECT_GT(lastMax.down, last[TimeChart::Speed].down);

    const DateTime now = start + 2 * kOneMinute;
    win.clock.set(now);
    // A minute later the placeholder repeats each chart's last values at the current time with
    // afterGap set, the dotted style; the max line repeats its own last point.
    win.w->monitor().zeroGraphs(true);
    for (TimeChart c : kTimeCharts) {
        const LineChartPoint p = *model(c).lastPoint();
        EXPECT_EQ(std::make_tuple(p.up, p.down, p.afterGap, p.time),
                  std::make_tuple(last[c].up, last[c].down, true, now))
            << static_cast<int>(c);
    }
    const LineChartPoint max = *model(TimeChart::Speed).lastMaxPoint();
    EXPECT_EQ(std::make_tuple(max.up, max.down, max.afterGap),
              std::make_tuple(lastMax.up, lastMax.down, true));
}

TEST_F(ChartBrowsingTest, ResetGraphZeroesTonesUpToTheLastOneAndShowsTheNewStartAtOnce)
{
    sample(start + kOneMinute, 6.1, 8.5);
    // Tone 600 lies beyond the last tone of the ADSL2+ line in the sample.
    BitChartWidget* swaps = win.w->bitswapChart();
    for (int tone : {0, 300, 511, 600}) {
        swaps->setBits(tone, 7);
    }
    showPage("BitswapTab");
    // The reset comes an hour later, and its start time must show at once.
    win.clock.set(start + kOneHour);
    QTest::mouseClick(win.find<QPushButton>("ResetButton"), Qt::LeftButton);
    for (int tone : {0, 300, 511}) {
        EXPECT_EQ(swaps->getBitswaps(tone), 0) << tone;
    }
    EXPECT_EQ(swaps->getBitswaps(600), 7) << "beyond the ADSL2+ line's last tone";
    // Only tones up to the line's last tone, 511, are zeroed.
    EXPECT_EQ(swaps->lastTone(), 511);
    EXPECT_EQ(swaps->model().startTime(), start + kOneHour);
    EXPECT_EQ(swaps->model().dataTime(), start + kOneHour);
}

} // namespace
