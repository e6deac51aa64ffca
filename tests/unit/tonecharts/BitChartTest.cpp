// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneChartTestSupport.h"

#include "charts/BitChartModel.h"
#include "charts/BitChartPainter.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>

using namespace lumaret;
using namespace lumaret::test;

namespace {

constexpr int kX0 = 40;
constexpr Colour kSnrPurple = 0x800080;

class BitChartPaint : public ::testing::Test {
protected:
    BitChartPaint() : m(45000.5)
    {
        m.setTextMeasure(sixPerChar);
        m.setSize({kW, kH});
        m.setUpColour(kBandUp);
        m.setDownColour(kBandDown);
        m.setOtherColour(kBandOther);
        m.setSnrColour(kSnrPurple);
    }

    void paint(QSize size = {kW, kH})
    {
        canvas.clear();
        paintBitChart(canvas, size, m);
    }

    std::vector<Record> xLabels() const { return textsAtY(canvas, kBottom + 4); }

    // Bars start two pixels above the bottom line.
    std::vector<Record> bars() const
    {
        std::vector<Record> out;
        for (const auto& r : plotLines(canvas)) {
            if (r.x1 == r.x2 && r.y1 == kBottom - 2) {
                out.push_back(r);
            }
        }
        return out;
    }

    BitChartModel m;
    RecordingCanvas canvas;
};

// The squeezed axis labels steps of 1, 2 or 5 times a power of ten, at
// least 40 pixels apart, each under the column its tone is drawn in.
TEST_F(BitChartPaint, CompressedViewSqueezesAllTonesAndLabelsNiceSteps)
{
    struct Case {
        int width;
        int lastTone;
        int tonesperpixel;
        QStringList labels;
    };
    const Case cases[] = {
        {kW, 4095, 6, numbers(0, 500, 4000)},
        {500, 4095, 9, numbers(0, 500, 4000)},
        {1400, 4095, 4, numbers(0, 200, 4000)},
        {kW, 511, 1, numbers(0, 50, 500)},
        {kW, 255, 1, numbers(0, 50, 250)},
    };
    for (const Case& c : cases) {
        m.showData(c.lastTone, 45000.6);
        paint({c.width, kH});
        EXPECT_EQ(m.tonesperpixel(), c.tonesperpixel) << c.lastTone;
        const auto labels = xLabels();
        ASSERT_EQ(labelTexts(labels), c.labels) << c.width << ' ' << c.lastTone;
        for (const auto& label : labels) {
            const int centre = kX0 + label.text.toInt() / c.tonesperpixel;
            EXPECT_EQ(label.x1, centre - sixPerChar(label.text) / 2) << label.text.toStdString();
        }
        // Compressed labels carry no grid lines.
        for (const auto& r : canvas.lines()) {
            EXPECT_FALSE(r.penStyle == PenStyle::Dotted && r.x1 == r.x2) << r.x1;
        }
    }
}

TEST_F(BitChartPaint, SteppedViewsLabelFromFirstTone)
{
    struct Case {
        bool bitswap;
        int firstTone;
        int spacing;
        QStringList labels;
        int maxTone;
    };
    const Case cases[] = {
        // Three pixels per tone: 728 plot pixels hold 242 tones.
        {false, 100, 60, numbers(100, 20, 340), 342},
        {false, 0, 60, numbers(0, 20, 240), 242},
        // One pixel per tone on the bitswap chart.
        {true, 0, 50, numbers(0, 50, 700), 728},
        {true, 400, 50, numbers(400, 50, 1100), 1128},
    };
    for (const Case& c : cases) {
        m.setBitswap(c.bitswap);
        m.setExpanded(!c.bitswap);
        m.setFirstTone(c.firstTone);
        m.showData(4095, 45000.6);
        paint();
        EXPECT_EQ(m.maxTone(), c.maxTone);
        const auto labels = xLabels();
        ASSERT_EQ(labelTexts(labels), c.labels) << c.firstTone;
        // Centred under its tick; the last one moves inside the picture
        // rather than running past its edge.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const int centre = kX0 + c.spacing * static_cast<int>(i);
            const int w = sixPerChar(labels[i].text);
            EXPECT_EQ(labels[i].x1, std::min(centre - w / 2, kW - 1 - w)) << labels[i].text.toStdString();
        }
        // A dotted grid line rises from every major tick right of the axis.
        int grid = 0;
        for (const auto& r : canvas.lines()) {
            if (r.penStyle == PenStyle::Dotted && r.x1 == r.x2 && r.y2 == 0) {
                EXPECT_EQ((r.x1 - kX0) % c.spacing, 0);
                ++grid;
            }
        }
        EXPECT_EQ(grid, c.labels.size() - 1);
    }
}

TEST(BitChartModelRules, SetBitsGrowsTheBitsAxisInSteps)
{
    struct Case {
        int value;
        int yMax;
        int yIncrement;
        int xOffset;
    };
    const Case cases[] = {
        {20, 20, 2, 40},  // not above YMax: nothing moves
        {37, 40, 4, 42},
        {200, 220, 22, 48},
        {250, 300, 30, 48},
        {2500, 3000, 300, 54},
        {25000, 30000, 3000, 60},
        // The next step would not fit an int; it is capped instead of wrapping.
        {INT_MAX, INT_MAX, INT_MAX / 10, 90},
    };
    for (const Case& c : cases) {
        BitChartModel m;
        m.setTextMeasure(sixPerChar);
        m.setBits(7, c.value);
        EXPECT_EQ(m.getBitswaps(7), c.value);
        EXPECT_EQ(m.yMax(), c.yMax) << c.value;
        EXPECT_EQ(m.yIncrement(), c.yIncrement) << c.value;
        EXPECT_EQ(m.xOffset(), c.xOffset) << c.value;
    }
}

TEST_F(BitChartPaint, BarsTakeTheColourOfTheirBand)
{
    m.setUpBand(0, 0);
    m.setUpBand(1, 31);
    m.setUpBand(2, 60);
    m.setUpBand(3, 80);
    m.setDownBand(0, 20);
    m.setDownBand(1, 100);
    for (int k = 0; k <= 300; ++k) {
        m.setBits(k, 4);
    }
    m.setExpanded(true);
    m.setDoBitloading(true);
    m.showData(300, 45000.6);
    paint();

    struct Case {
        int tone;
        Colour colour;
    };
    // Up wins where an up and a down band overlap.
    for (const Case c : {Case{5, kBandUp}, {25, kBandUp}, {50, kBandDown}, {70, kBandUp}, {200, kBandOther}}) {
        bool found = false;
        for (const auto& r : bars()) {
            if (r.x1 == kX0 + 3 * c.tone) {
                found = true;
                EXPECT_EQ(r.penColour, c.colour) << c.tone;
                // 4 bits at 25 pixels per 2 bits.
                EXPECT_EQ(r.y2, kBottom - 2 - 50);
            }
        }
        EXPECT_TRUE(found) << c.tone;
    }
    EXPECT_EQ(m.bandColour(25), kBandUp);
    EXPECT_EQ(m.bandColour(4000), kBandOther);
}

// Bars start at FirstTone on the axis, each tone's own height at its own
// column: three pixels per tone when expanded (only with DoBitloading), one
// per tone on the bitswap chart, which draws its counts with or without it.
TEST_F(BitChartPaint, BarsStartAtFirstToneInTheSteppedViews)
{
    struct Case {
        const char* what;
        bool bitswap;
        bool doBitloading;
        int firstTone;
        int step; // pixels per tone; 0: no bars
    };
    const Case cases[] = {
        {"expanded from 100", false, true, 100, 3},
        {"expanded without bitloading", false, false, 100, 0},
        {"bitswap from 0 without bitloading", true, false, 0, 1},
        {"bitswap from 400 without bitloading", true, false, 400, 1},
        {"bitswap from 400 with bitloading", true, true, 400, 1},
    };
    // 25 pixels per 2 bits: 12.5 per bit, to the nearest pixel.
    const auto value = [](int tone) { return 1 + tone % 7; };
    for (const Case& c : cases) {
        BitChartModel model(45000.5);
        model.setTextMeasure(sixPerChar);
        model.setSize({kW, kH});
        model.setBitswap(c.bitswap);
        model.setExpanded(!c.bitswap);
        model.setDoBitloading(c.doBitloading);
        model.setFirstTone(c.firstTone);
        for (int k = 0; k <= 4095; ++k) {
            model.setBits(k, value(k));
        }
        model.showData(4095, 45000.6);
        RecordingCanvas rc;
        paintBitChart(rc, {kW, kH}, model);
        std::vector<Record> drawn;
        for (const auto& r : plotLines(rc)) {
            if (r.x1 == r.x2 && r.y1 == kBottom - 2) {
                drawn.push_back(r);
            }
        }
        if (c.step == 0) {
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        // Bars up to the right edge of the plot.
        ASSERT_EQ(static_cast<int>(drawn.size()), (kW - kX0 + c.step - 1) / c.step) << c.what;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const int tone = c.firstTone + static_cast<int>(i);
            EXPECT_EQ(drawn[i].x1, kX0 + c.step * static_cast<int>(i)) << c.what << " tone " << tone;
            EXPECT_EQ(drawn[i].y2, kBottom - 2 - static_cast<int>(std::nearbyint(value(tone) * 12.5)))
                << c.what << " tone " << tone;
        }
    }
}

// The bits axis counts down from YMax at the top line in steps of
// YIncrement, PPS pixels apart, right-aligned 4 pixels left of the plot.
TEST(BitChartAxis, LeftLabelsStepDownFromYMax)
{
    struct Case {
        int yMax, yIncrement;
        int pps, top;
    };
    // The plot is 260 pixels high; 255 of them are shared out between steps.
    const Case cases[] = {
        {20, 2, 25, 260 - 250 - 1},
        {40, 4, 25, 260 - 250 - 1},
        {30, 5, 42, 260 - 252 - 1},
        {300, 30, 25, 260 - 250 - 1},
    };
    for (const Case& c : cases) {
        BitChartModel model(45000.5);
        model.setTextMeasure(sixPerChar);
        model.setSize({kW, kH});
        model.setYMax(c.yMax);
        model.setYIncrement(c.yIncrement);
        // The margin a grown bits axis gets.
        const int x0 = sixPerChar(QString::number(c.yMax)) + 30;
        model.setXOffset(x0);
        RecordingCanvas rc;
        paintBitChart(rc, {kW, kH}, model);
        QStringList texts;
        std::vector<int> ys;
        for (const auto& r : rc.texts()) {
            if (r.orientation == 0 && r.x1 + sixPerChar(r.text) + 4 == x0) {
                texts << r.text;
                ys.push_back(r.y1);
            }
        }
        QStringList expected;
        for (int b = c.yMax; b >= 0; b -= c.yIncrement) {
            expected << QString::number(b);
        }
        ASSERT_EQ(texts, expected) << c.yMax;
        for (std::size_t i = 0; i < ys.size(); ++i) {
            EXPECT_EQ(ys[i], c.top + c.pps * static_cast<int>(i) - 6)
                << c.yMax << ' ' << expected[static_cast<int>(i)].toStdString();
        }
    }
}

TEST_F(BitChartPaint, SnrCurveAloneInCompressedView)
{
    for (int k = 0; k <= 511; ++k) {
        m.setBits(k, 10);
        m.setSnr(k, 30.0f);
    }
    m.setDoSNRpertone(true);
    m.setDoBitloading(false);
    m.showData(511, 45000.6);
    paint();

    EXPECT_TRUE(bars().empty());
    const auto curve = plotLines(canvas);
    ASSERT_EQ(curve.size(), 511u);  // tones 1..511, none for tone 0
    for (const auto& r : curve) {
        EXPECT_EQ(r.penColour, kSnrPurple);
    }
    // The curve starts on the bottom line; 30 dB at 25/12 pixels per dB per bit step.
    EXPECT_EQ(curve.front().x1, kX0);
    EXPECT_EQ(curve.front().y1, kBottom - 1);
    EXPECT_EQ(curve.front().y2, kBottom - 125 - 1);
    EXPECT_EQ(curve.back().x2, kX0 + 511);

    // Right-hand axis: SNR labels at three times the bits, in the curve colour.
    const int right = kW - kX0;
    const Record* top = canvas.findText(QStringLiteral("60"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->x1, right + 4);
    EXPECT_EQ(top->penColour, kSnrPurple);
    const Record* title = canvas.findText(QStringLiteral("SNR (dB)"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x1, right + 20);
    EXPECT_EQ(title->orientation, 90);
}

// The SNR curve is read against the right-hand axis: a tone whose SNR equals
// a label's value lies on that label's line, in either view and whatever the
// bits step (the axis gives 3 dB per bit).
TEST_F(BitChartPaint, SnrCurveMatchesItsAxis)
{
    struct Case {
        bool expanded;
        int yMax, yIncrement;
        int labelsFromTop;
    };
    const Case cases[] = {
        {false, 20, 2, 5}, {true, 20, 2, 3}, {true, 40, 4, 2}, {false, 30, 5, 4}, {true, 200, 20, 3},
    };
    const int right = kW - kX0;
    for (const Case& c : cases) {
        BitChartModel model(45000.5);
        model.setTextMeasure(sixPerChar);
        model.setSize({kW, kH});
        model.setSnrColour(kSnrPurple);
        model.setDoSNRpertone(true);
        model.setExpanded(c.expanded);
        model.setYMax(c.yMax);
        model.setYIncrement(c.yIncrement);
        const int snr = 3 * (c.yMax - c.labelsFromTop * c.yIncrement);
        for (int k = 0; k <= 511; ++k) {
            model.setSnr(k, static_cast<float>(snr));
        }
        model.showData(511, 45000.6);
        RecordingCanvas rc;
        paintBitChart(rc, {kW, kH}, model);

        const auto texts = rc.texts();
        const Record* label = nullptr;
        for (const auto& r : texts) {
            if (r.x1 == right + 4 && r.text == QString::number(snr)) {
                label = &r;
            }
        }
        ASSERT_NE(label, nullptr) << c.yMax << '/' << c.yIncrement;
        const int axisY = label->y1 + 6;
        const auto curve = plotLines(rc);
        ASSERT_FALSE(curve.empty());
        for (const auto& r : curve) {
            EXPECT_EQ(r.y2, axisY) << c.expanded << ' ' << c.yMax << '/' << c.yIncrement << " x " << r.x2;
        }
        if (c.expanded) {
            // Three pixels per tone, from tone 0 at the axis to tone 1.
            EXPECT_EQ(curve.front().x1, kX0);
            EXPECT_EQ(curve.front().x2, kX0 + 3);
            EXPECT_EQ(curve.front().y1, axisY);
        }
    }
}

TEST_F(BitChartPaint, StartTimeShownOnlyOnBitswapChartWhenSet)
{
    struct Case {
        bool bitswap;
        DateTime start;
        bool shown;
    };
    for (const Case c : {Case{true, 45000.25, true}, {true, 0.0, false}, {false, 45000.25, false}}) {
        m.setBitswap(c.bitswap);
        m.setStartTime(c.start);
        m.showData(511, 45000.6);
        paint();
        const auto atRow = textsAtY(canvas, 30);
        const bool shown = !atRow.empty() && atRow.front().text.startsWith(QStringLiteral("Start time: "));
        EXPECT_EQ(shown, c.shown) << c.bitswap << ' ' << c.start;
        if (shown) {
            EXPECT_EQ(atRow.front().text, QStringLiteral("Start time: ") + formatDateTime(c.start));
        }
        EXPECT_NE(canvas.findText(c.bitswap ? QStringLiteral("Bits swapped") : QStringLiteral("Bits")), nullptr);
    }
}

TEST_F(BitChartPaint, NoDataYetDrawsAxesOnly)
{
    m.setDoBitloading(true);
    m.setDoSNRpertone(true);
    m.setBits(3, 9);
    for (bool expanded : {false, true}) {
        m.setExpanded(expanded);
        paint();
        EXPECT_TRUE(plotLines(canvas).empty());
        EXPECT_NE(canvas.findText(QStringLiteral("Tone number")), nullptr);
        EXPECT_NE(canvas.findText(formatDateTime(45000.5)), nullptr);
    }
}

TEST_F(BitChartPaint, DegenerateScalesAndSizesStillFinish)
{
    struct Case {
        const char* what;
        int yMin, yMax, yIncrement, bitsValue;
        QSize size;
    };
    const Case cases[] = {
        {"zero increment", 0, 20, 0, 5, {kW, kH}},
        {"negative increment", 0, 20, -3, 5, {kW, kH}},
        {"huge range, tiny step", 0, INT_MAX, 1, INT_MAX, {kW, kH}},
        {"negative range", -50, -10, 2, 5, {kW, kH}},
        {"control smaller than margins", 0, 20, 2, 5, {10, 10}},
    };
    for (const Case& c : cases) {
        BitChartModel model(45000.5);
        model.setTextMeasure(sixPerChar);
        model.setSize({kW, kH});
        model.setDoBitloading(true);
        model.setDoSNRpertone(true);
        model.setBits(100, c.bitsValue);
        model.setYMin(c.yMin);
        model.setYMax(c.yMax);
        model.setYIncrement(c.yIncrement);
        model.setSnr(100, 1e30f);
        for (bool expanded : {false, true}) {
            model.setExpanded(expanded);
            model.showData(4095, 45000.6);
            RecordingCanvas rc;
            paintBitChart(rc, c.size, model);
            EXPECT_LT(rc.records().size(), 40000u) << c.what;
            for (const auto& r : rc.lines()) {
                EXPECT_LE(std::abs(r.y2), 1000000) << c.what;
            }
        }
    }
}

TEST(BitChartModelRules, ToneIndicesStayInsideTheArrays)
{
    BitChartModel m;
    struct Case {
        int tone;
        int storedAt;
    };
    for (const Case c : {Case{-5, 0}, {4096, 4095}, {INT_MAX, 4095}, {INT_MIN, 0}, {1234, 1234}}) {
        m.setBits(c.tone, 7 + c.storedAt);
        m.setSnr(c.tone, 1.5f);
        EXPECT_EQ(m.getBits(c.storedAt), 7 + c.storedAt) << c.tone;
        EXPECT_EQ(m.getBits(c.tone), 7 + c.storedAt) << c.tone;
        EXPECT_EQ(m.getSnr(c.storedAt), 1.5f);
    }
    m.showData(100000, 1.0);
    EXPECT_EQ(m.lastTone(), 4095);
    m.showData(-1, 1.0);
    EXPECT_EQ(m.lastTone(), 0);
    m.setFirstTone(-20);
    EXPECT_EQ(m.firstTone(), 0);

    // A garbled SNR never reaches the pixel arithmetic.
    m.setSnr(9, std::nanf(""));
    EXPECT_EQ(m.getSnr(9), 0.0f);
    m.setSnr(9, -INFINITY);
    EXPECT_EQ(m.getSnr(9), 0.0f);
}

TEST(BitChartModelRules, SettersReportChangesAndGuardEachOther)
{
    BitChartModel m;
    m.setSize({768, 300});
    EXPECT_FALSE(m.setXOffset(384)) << "half the width is refused";
    EXPECT_TRUE(m.setXOffset(383));
    EXPECT_FALSE(m.setXOffset(383)) << "unchanged";
    EXPECT_FALSE(m.setYOffset(150));
    EXPECT_TRUE(m.setYOffset(60));
    EXPECT_FALSE(m.setYMin(20)) << "not below YMax";
    EXPECT_FALSE(m.setYMax(0)) << "not above YMin";
    EXPECT_TRUE(m.setYMin(-5));
    EXPECT_TRUE(m.setYMax(1));
    EXPECT_FALSE(m.setBrushColour(0x123456)) << "brush is copied without a repaint";
    EXPECT_EQ(m.brushColour(), 0x123456u);

    m.setXOffset(40);
    EXPECT_TRUE(m.setFirstTone(100));
    EXPECT_EQ(m.maxTone(), 100 + 728 / 3);
    m.setBitswap(true);
    m.setSize({500, 300});
    EXPECT_EQ(m.maxTone(), 100 + 460);
}

TEST(BitChartModelRules, ToneUnderTheMouseIsAlwaysAValidIndex)
{
    BitChartModel m;
    m.setSize({768, 300});
    m.setFirstTone(100);
    m.setView(342, 20, 6);
    struct Case {
        int x;
        bool expanded;
        int tone;
    };
    // Compressed, column x - 40 holds tones 6(x - 40) to 6(x - 40) + 5.
    for (const Case c : {Case{40, true, 100}, {101, true, 120}, {40, false, 0}, {45, false, 30}, {767, false, 4095},
                         {-100000, false, 0}, {INT_MAX, true, 4095}}) {
        EXPECT_EQ(m.toneAtX(c.x, c.expanded), c.tone) << c.x;
    }
}

} // namespace
