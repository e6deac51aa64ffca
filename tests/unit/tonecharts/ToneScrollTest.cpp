// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling the per-tone charts: the step rules in numbers, then a real drag,
// wheel and keys on a shown widget.

#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/ToneChartSetup.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// 768 pixels wide with XOffset 40: 242 tones fit expanded, 728 on the
// bitswap chart.
TEST(BitChartScroll, StepsOfFiveOrTwentyTonesUpToTheLinesLastTone)
{
    // Each case gives the chart mode, the first tone before the step, the direction (-1 towards
    // higher tones, +1 towards tone 0), the line's last tone index, and the first tone expected
    // after one step.
    struct Case {
        const char* name;
        bool bitswap;
        int firstTone;
        int direction;
        int lastToneIndex;
        int expectedFirst;
    };
    // Steps are 5 tones, or 20 on the bitswap chart, and clamp at tone 0 (3 → 0, 15 → 0). A step
    // towards the end is taken whole while the last tone is out of view, so 265 goes to 270, past
    // the 269 where scrollToEnd stops in the next test; from 270 nothing moves. A 512-tone line
    // fits whole in 728 bitswap tones and never scrolls.
    const Case cases[] = {
        {"towards the end", false, 0, -1, 511, 5},
        {"towards the start", false, 10, 1, 511, 5},
        {"less than a step from tone 0", false, 3, 1, 511, 0},
        {"at tone 0", false, 0, 1, 511, 0},
        {"last tone not yet in view", false, 265, -1, 511, 270},
        {"last tone in view", false, 270, -1, 511, 270},
        {"bitswap towards the end", true, 0, -1, 4095, 20},
        {"bitswap less than a step from tone 0", true, 15, 1, 4095, 0},
        {"bitswap towards the start", true, 40, 1, 4095, 20},
        {"bitswap: an ADSL line fits whole", true, 0, -1, 511, 0},
    };
    // A fresh model per case, so no mode or first tone carries over from the case before.
    for (const Case& c : cases) {
        BitChartModel m;
        m.setBitswap(c.bitswap);
        m.setSize({768, 300});
        m.setFirstTone(c.firstTone);
        // scrollStep reports whether the first tone changed, and the checks hold that to the
        // expected tone.
        const bool moved = m.scrollStep(c.direction, c.lastToneIndex);
        EXPECT_EQ(m.firstTone(), c.expectedFirst) << c.name;
        EXPECT_EQ(moved, c.expectedFirst != c.firstTone) << c.name;
    }
}

// scrollToEnd brings even an out-of-range first tone such as 3000 to 511 - 242 = 269, with the
// last tone at the right edge, and from there a step towards the end is refused. On the bitswap
// chart the whole line fits, so the end is tone 0.
TEST(BitChartScroll, EndShowsTheLastToneAtTheRightEdge)
{
    BitChartModel m;
    m.setSize({768, 300});
    m.setFirstTone(3000);
    EXPECT_TRUE(m.scrollToEnd(511));
    EXPECT_EQ(m.firstTone(), 511 - 242);
    EXPECT_FALSE(m.scrollStep(-1, 511));
    m.setBitswap(true);
    m.setSize({768, 300});
    m.scrollToEnd(511);
    EXPECT_EQ(m.firstTone(), 0);
}

// 768 pixels wide with XOffset 50: 718 pixels of plot. ADSL tones are 50 (or,
// expanded, 20) to 50 pixels; VDSL2 ones 250 (50).
TEST(LinediagChartScroll, StepsOfFiveTonesStopOnceTheLastToneIsInView)
{
    // Unlike the bit chart, the last tone is set on the model once rather than passed with each
    // step, and expansion changes how many tones fit.
    struct Case {
        const char* name;
        bool expanded;
        int lastTone;
        int firstTone;
        int direction;
        int expectedFirst;
    };
    // Every step is 5 tones. Expanded ADSL stops at 225 once the last tone is in view, unexpanded
    // ADSL never moves because the whole line fits, and VDSL2 steps from 500 to 505 but stays at
    // 510.
    const Case cases[] = {
        {"expanded, towards the end", true, 511, 0, -1, 5},
        {"expanded, last tone just out of view", true, 511, 220, -1, 225},
        {"expanded, last tone in view", true, 511, 225, -1, 225},
        {"a whole ADSL line fits", false, 511, 0, -1, 0},
        {"VDSL2, towards the end", false, 4095, 500, -1, 505},
        {"VDSL2, last tone in view", false, 4095, 510, -1, 510},
        {"towards the start", true, 511, 3, 1, 0},
        {"at tone 0", true, 511, 0, 1, 0},
    };
    for (const Case& c : cases) {
        LinediagChartModel m;
        m.setSize({768, 300});
        m.setLastTone(c.lastTone);
        m.setExpanded(c.expanded);
        m.setFirstTone(c.firstTone);
        EXPECT_EQ(m.scrollStep(c.direction), c.expectedFirst != c.firstTone) << c.name;
        EXPECT_EQ(m.firstTone(), c.expectedFirst) << c.name;
    }
}

// Each test gets a fresh expanded curve chart set up by setupSNRchart, 768 by 300 and shown. The
// assertion stops the test if the window is never exposed, since the drag, wheel and key checks
// need a shown widget.
class ShownCurveChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        setupSNRchart(chart);
        chart.resize(768, 300);
        chart.setExpanded(true);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }
    // Sends one vertical wheel event at the chart's middle, with 120 per notch and negative values
    // towards the end, and no pixel delta. sendEvent delivers it directly, so it is handled before
    // this returns.
    void wheel(int delta)
    {
        const QPointF at(300, 150);
        QWheelEvent e(at, chart.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chart, &e);
    }
    LinediagChartWidget chart;
};

// Every move counts as the new reference on a curve chart: a move refused at
// tone 0 still turns the drag round.
TEST_F(ShownCurveChart, DragMovesOneStepPerMoveAndFollowsEveryMove)
{
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_TRUE(chart.dragging());
    EXPECT_EQ(chart.cursor().shape(), Qt::ClosedHandCursor);
    // Moving 50 pixels left is still a single step of 5.
    QTest::mouseMove(&chart, QPoint(250, 150));
    EXPECT_EQ(chart.firstTone(), 5) << "one step however far the mouse went";
    // Ten pixels back to the right steps back to 0.
    QTest::mouseMove(&chart, QPoint(260, 150));
    EXPECT_EQ(chart.firstTone(), 0);
    // Refused at tone 0, yet 270 becomes the reference, so the next five pixels left to 265 step
    // forward to 5.
    QTest::mouseMove(&chart, QPoint(270, 150));
    EXPECT_EQ(chart.firstTone(), 0);
    QTest::mouseMove(&chart, QPoint(265, 150));
    EXPECT_EQ(chart.firstTone(), 5);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(265, 150));
    EXPECT_FALSE(chart.dragging());
    EXPECT_EQ(chart.cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(&chart, QPoint(200, 150));
    EXPECT_EQ(chart.firstTone(), 5) << "no drag without a held button";

    // The right button reads values elsewhere; it never drags.
    QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(300, 150));
    EXPECT_FALSE(chart.dragging());
    QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(300, 150));
}

TEST_F(ShownCurveChart, WheelAndKeysScrollWithinTheSameBounds)
{
    // One notch down moves from 0 to 5.
    wheel(-120);
    EXPECT_EQ(chart.firstTone(), 5);
    wheel(-60);
    EXPECT_EQ(chart.firstTone(), 5) << "half a notch waits for the other half";
    // The second half-notch completes 120 and steps to 10.
    wheel(-60);
    EXPECT_EQ(chart.firstTone(), 10);
    // Three notches up from 10 give 5, then 0, and the third is refused.
    wheel(3 * 120);
    EXPECT_EQ(chart.firstTone(), 0) << "stops at tone 0";
    wheel(-120);
    EXPECT_EQ(chart.firstTone(), 5) << "travel past the bound is not saved up";

    // End puts the last tone at the right edge: 511 - 287 = 224. Right then tries a step towards
    // the end, and Left steps back towards 0, to 219.
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_EQ(chart.firstTone(), 511 - 287);
    QTest::keyClick(&chart, Qt::Key_Right);
    EXPECT_EQ(chart.firstTone(), 511 - 287) << "the end is in view";
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_EQ(chart.firstTone(), 511 - 292);
    QTest::keyClick(&chart, Qt::Key_Home);
    EXPECT_EQ(chart.firstTone(), 0);
}

// The bit charts scroll only once the window allows it (a sample has come).
TEST(BitChartWidgetScroll, TheGateKeepsTheChartStillUntilItOpens)
{
    // A bitswap chart is wired to a 4095-tone line and a gate that reads the captured flag, so
    // setting open later takes effect without enabling scrolling again.
    BitChartWidget chart;
    setupBitswapchart(chart);
    chart.resize(768, 300);
    bool open = false;
    chart.enableScrolling([] { return 4095; }, [&open] { return open; });
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    // With the gate shut, neither this drag nor End moves the chart.
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(&chart, QPoint(250, 150));
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(250, 150));
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_EQ(chart.firstTone(), 0);

    open = true;
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(300, 150));
    // With the gate open, 50 pixels left gives one bitswap step of 20.
    QTest::mouseMove(&chart, QPoint(250, 150));
    EXPECT_EQ(chart.firstTone(), 20);
    // Refused moves leave the reference: back right of 250 steps back.
    QTest::mouseMove(&chart, QPoint(255, 150));
    EXPECT_EQ(chart.firstTone(), 0);
    // 260 is refused at tone 0 and, unlike on the curve chart, does not become the reference.
    QTest::mouseMove(&chart, QPoint(260, 150));
    EXPECT_EQ(chart.firstTone(), 0);
    QTest::mouseMove(&chart, QPoint(258, 150));
    EXPECT_EQ(chart.firstTone(), 0) << "measured from 255, where the last step was taken";
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(258, 150));
    // End gives 4095 - 728 = 3367, with the last 728 tones filling the plot.
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_EQ(chart.firstTone(), 4095 - 728);
}

} // namespace
