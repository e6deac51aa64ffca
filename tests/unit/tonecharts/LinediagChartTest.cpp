// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneChartTestSupport.h"

#include "charts/LinediagChartModel.h"
#include "charts/LinediagChartPainter.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// x of the plot's left axis at the fixture's size; tone labels are centred on kX0 plus multiples
// of 50 pixels, and at one pixel per tone the segment into tone k ends at kX0 + k, e.g. tone 31 at
// x 81.
constexpr int kX0 = 50;

// Holds one model sized kW x kH with the three band colours from the support header; tests change
// graph type, range and values on m and then call paint, so in a looped test one case's settings
// carry into the next unless that case sets them again.
class LinediagPaint : public ::testing::Test {
protected:
    LinediagPaint()
    {
        m.setSize({kW, kH});
        m.setUpColour(kBandUp);
        m.setDownColour(kBandDown);
        m.setOtherColour(kBandOther);
    }

    // Sets tones 0 through lastTone inclusive; this only stores values, and the chart draws none
    // of them until showData commits the set.
    void fill(int lastTone, float v)
    {
        for (int k = 0; k <= lastTone; ++k) {
            m.setValue(k, v);
        }
    }

    // Clearing first keeps an earlier case's records out of the helpers' scans, which read the
    // whole canvas; the size may differ from the model's own, so narrow and short charts can be
    // painted without resizing the model.
    void paint(QSize size = {kW, kH})
    {
        canvas.clear();
        paintLinediagChart(canvas, size, m, 45000.5);
    }

    // Collects the right-hand x of every plot line; with one pixel per tone, a tone whose kX0 +
    // tone is missing from the set had no segment drawn into it, which is how gaps in the curve
    // are found.
    std::set<int> segmentEnds() const
    {
        std::set<int> out;
        for (const auto& r : plotLines(canvas)) {
            out.insert(r.x2);
        }
        return out;
    }

    LinediagChartModel m;
    RecordingCanvas canvas;
};

// Labels sit at kBottom + 4, one per 50 pixels from kX0, each centred on its tick at six pixels a
// character: "500", 18 pixels wide, on tick x 550 starts at 541. The highest label printed also
// becomes the model's maxTone.
TEST_F(LinediagPaint, ToneLabelsFollowLineTypeAndExpansion)
{
    struct Case {
        int lastTone;
        bool expanded;
        QStringList labels;
    };
    // Tones per 50-pixel division are 50 or 20 for 511 and 250 or 50 for 4095; the three longer
    // lists stop at tick x 750 because the next tick, 800, lies past the 768-pixel width, while
    // 511 compressed stops at 500 because 550 is past the last tone.
    const Case cases[] = {
        {511, false, numbers(0, 50, 500)},   // ADSL2+: 50 tones per 50 pixels
        {511, true, numbers(0, 20, 280)},    // stops at the right edge
        {4095, false, numbers(0, 250, 3500)},
        {4095, true, numbers(0, 50, 700)},
    };
    for (const Case& c : cases) {
        m.setExpanded(c.expanded);
        m.showData(c.lastTone);
        paint();
        const auto labels = textsAtY(canvas, kBottom + 4);
        ASSERT_EQ(labelTexts(labels), c.labels) << c.lastTone << ' ' << c.expanded;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].x1, kX0 + 50 * static_cast<int>(i) - sixPerChar(labels[i].text) / 2);
        }
        EXPECT_EQ(m.maxTone(), c.labels.back().toInt());
    }
}

// With no bands set on the fixture, tones up to 31 take the upstream colour and later ones the
// downstream colour; the curve joins tone 0 to tone 510, hence 510 segments.
TEST_F(LinediagPaint, AdslCurveIsUpstreamBelowTone32AndStopsBeforeLastTone)
{
    m.setGraphType(GraphType::gtSNR);
    fill(511, 30.0f);
    m.showData(511);
    paint();
    const auto curve = plotLines(canvas);
    ASSERT_EQ(curve.size(), 510u);  // tones 1..510 end a segment; 511 is not drawn
    // One pixel per tone, so the segment ending at tone k ends at x0 + k.
    for (const auto& r : curve) {
        const int tone = r.x2 - kX0;
        EXPECT_EQ(r.penColour, tone <= 31 ? kBandUp : kBandDown) << tone;
        // 30 dB on a 0..60 axis: halfway up the 250-pixel span.
        EXPECT_EQ(r.y2, kBottom - 250 - 1 + 125);
    }
    // The last segment ends at tone 510, so tone 511's value feeds no segment at all.
    EXPECT_EQ(curve.back().x2, kX0 + 510);
}

// Values and a last tone alone draw nothing: the curve waits for showData,
// which commits a complete set.
TEST_F(LinediagPaint, NoCurveBeforeShowData)
{
    m.setGraphType(GraphType::gtSNR);
    fill(511, 30.0f);
    m.setLastTone(511);
    paint();
    // setLastTone alone leaves hasData false; axes and title are still painted, so a chart without
    // data is not a blank picture.
    EXPECT_FALSE(m.hasData());
    EXPECT_TRUE(plotLines(canvas).empty());
    EXPECT_NE(canvas.findText(QStringLiteral("SNR per tone (dB)")), nullptr);
    // After showData(511) the same 510 segments appear as in the previous test.
    m.showData(511);
    paint();
    EXPECT_EQ(plotLines(canvas).size(), 510u);
}

// From FirstTone on, each tone's own value at its own X: the first tone
// starts the curve at the axis and labels count from it.
TEST_F(LinediagPaint, CurveStartsAtFirstTone)
{
    struct Case {
        int lastTone;
        bool expanded;
        int firstTone;
        int tonesPerDivision;
    };
    // Tone x is kX0 + (tone - firstTone) x 50 / tonesPerDivision rounded by std::nearbyint, which
    // in the default mode takes halves to even: in the expanded case tone 38 lies 2.5 pixels right
    // of tone 37 and lands at x 52.
    const Case cases[] = {
        {511, false, 100, 50},
        {511, true, 37, 20},
        {4095, false, 1000, 250},
    };
    // Values 0..59 dB on the 0..60 axis: v dB lies v x 250 / 60 pixels above
    // the bottom line at 259.
    const auto value = [](int tone) { return static_cast<float>(tone % 60); };
    for (const Case& c : cases) {
        LinediagChartModel model;
        model.setSize({kW, kH});
        model.setGraphType(GraphType::gtSNR);
        model.setExpanded(c.expanded);
        model.setFirstTone(c.firstTone);
        for (int k = 0; k <= c.lastTone; ++k) {
            model.setValue(k, value(k));
        }
        model.showData(c.lastTone);
        RecordingCanvas rc;
        paintLinediagChart(rc, {kW, kH}, model, 45000.5);
        const auto pointOf = [&](int tone) {
            const int x =
                kX0 + static_cast<int>(std::nearbyint((tone - c.firstTone) * 50.0 / c.tonesPerDivision));
            // Tone 59 has value 59: 59 x 250 / 60 = 245.83 rounds to 246, so y = 260 - 1 - 246 =
            // 13.
            const int y = kBottom - 1 - static_cast<int>(std::nearbyint(value(tone) * 250.0 / 60.0));
            return std::pair{x, y};
        };
        const auto curve = plotLines(rc);
        ASSERT_FALSE(curve.empty());
        // The first segment starts at firstTone itself, so no tone before it is drawn.
        EXPECT_EQ(std::pair(curve.front().x1, curve.front().y1), pointOf(c.firstTone)) << c.firstTone;
        for (std::size_t i = 0; i < curve.size(); ++i) {
            // Segment i must end at firstTone + 1 + i, so every later tone ends exactly one
            // segment and none is skipped.
            const int tone = c.firstTone + 1 + static_cast<int>(i);
            ASSERT_EQ(std::pair(curve[i].x2, curve[i].y2), pointOf(tone)) << c.firstTone << " tone " << tone;
        }
        const auto labels = textsAtY(rc, kBottom + 4);
        ASSERT_FALSE(labels.empty());
        // Labels count from firstTone rather than from 0, e.g. 100 then 150 for the first case.
        EXPECT_EQ(labels.front().text, QString::number(c.firstTone));
        EXPECT_EQ(labels[1].text, QString::number(c.firstTone + c.tonesPerDivision));
    }
}

// Setting tone 10 to a value the chart rejects removes both segments that touch it, the one ending
// at 10 and the one ending at 11; the cases put the HLog cut-off between -96.0 and -95.9 and the
// QLN one between -150 and -160, while SNR keeps a negative value and drops only NaN and infinity.
TEST_F(LinediagPaint, InvalidValuesBreakTheCurve)
{
    struct Case {
        GraphType type;
        float base;
        float atTone10;
        std::set<int> missingEnds;  // tones whose incoming segment is not drawn
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {GraphType::gtHLog, -50.0f, -96.3f, {10, 11}},
        {GraphType::gtHLog, -50.0f, -96.0f, {10, 11}},
        {GraphType::gtHLog, -50.0f, -95.9f, {}},
        {GraphType::gtQLN, -120.0f, -150.0f, {}},
        {GraphType::gtQLN, -120.0f, -160.0f, {10, 11}},
        {GraphType::gtSNR, 30.0f, -5.0f, {}},
        {GraphType::gtSNR, 30.0f, nan, {10, 11}},
        {GraphType::gtSNR, 30.0f, INFINITY, {10, 11}},
        // A point on the top pixel row is joined to, but not from.
        {GraphType::gtSNR, 30.0f, 62.2f, {11}},
    };
    for (const Case& c : cases) {
        // Switching to another type first makes the next call a real change whatever type the
        // previous case left, so the target type's own settings are applied afresh in each case.
        m.setGraphType(c.type == GraphType::gtSNR ? GraphType::gtQLN : GraphType::gtSNR);
        m.setGraphType(c.type);
        fill(511, c.base);
        m.setValue(10, c.atTone10);
        m.showData(511);
        paint();
        const auto ends = segmentEnds();
        // Checks both directions over tones 1 to 20: exactly the listed tones lack a segment end,
        // and every other tone keeps one.
        for (int tone = 1; tone <= 20; ++tone) {
            EXPECT_EQ(ends.count(kX0 + tone) == 0, c.missingEnds.count(tone) == 1)
                << "type " << static_cast<int>(c.type) << " value " << c.atTone10 << " tone " << tone;
        }
    }
}

// Bands make tones 0..31 upstream and 32..859 downstream; on Huawei the QLN and HLog curves take
// the downstream colour even inside the upstream band and past all bands, SNR and other DSLAM
// types follow the bands, and a tone in no band takes the other colour.
TEST_F(LinediagPaint, HuaweiDrawsQlnAndHlogInDownstreamColour)
{
    m.setUpBand(0, 0);
    m.setUpBand(1, 31);
    m.setDownBand(0, 32);
    m.setDownBand(1, 859);
    struct Case {
        GraphType type;
        DSLAMType dslam;
        int tone;
        Colour colour;
    };
    const Case cases[] = {
        {GraphType::gtQLN, DSLAMType::dslHuawei, 20, kBandDown},
        {GraphType::gtHLog, DSLAMType::dslHuawei, 20, kBandDown},
        {GraphType::gtHLog, DSLAMType::dslHuawei, 1000, kBandDown},
        {GraphType::gtSNR, DSLAMType::dslHuawei, 20, kBandUp},
        {GraphType::gtQLN, DSLAMType::dslECI, 20, kBandUp},
        {GraphType::gtQLN, DSLAMType::dslNone, 500, kBandDown},
        {GraphType::gtQLN, DSLAMType::dslNone, 1000, kBandOther},  // in no band of a VDSL2 plan
    };
    for (const Case& c : cases) {
        m.setGraphType(c.type == GraphType::gtSNR ? GraphType::gtQLN : GraphType::gtSNR);
        m.setGraphType(c.type);
        m.setDSLAMType(c.dslam);
        // Ten below the type's yMax keeps every value inside the range, so no tone is rejected and
        // the curve has no gaps.
        fill(4095, static_cast<float>(m.yMax() - 10));
        m.showData(4095);
        paint();
        const auto curve = plotLines(canvas);
        // No gaps, so segment i ends at tone i + 1.
        ASSERT_GT(curve.size(), static_cast<std::size_t>(c.tone));
        // The segment ending at a tone is curve[tone - 1], e.g. curve[19] for tone 20.
        EXPECT_EQ(curve[static_cast<std::size_t>(c.tone - 1)].penColour, c.colour)
            << static_cast<int>(c.type) << ' ' << c.tone;
    }
}

// Each type installs its own range, and yIncrement follows as a tenth of it: QLN's -180..-80 gives
// 10.
TEST_F(LinediagPaint, GraphTypeSetsRangeAndTitle)
{
    struct Case {
        GraphType type;
        int yMin, yMax;
        const char* title;
    };
    const Case cases[] = {
        {GraphType::gtBitswap, 0, 10, "Bitswaps"},
        {GraphType::gtQLN, -180, -80, "QLN (dBm/Hz)"},
        {GraphType::gtHLog, -200, 0, "HLog (dB)"},
        {GraphType::gtSNR, 0, 60, "SNR per tone (dB)"},
    };
    for (const Case& c : cases) {
        m.setGraphType(c.type == GraphType::gtSNR ? GraphType::gtQLN : GraphType::gtSNR);
        // Returns true because the previous line left a different type.
        EXPECT_TRUE(m.setGraphType(c.type));
        EXPECT_EQ(m.yMin(), c.yMin);
        EXPECT_EQ(m.yMax(), c.yMax);
        paint();
        const Record* title = canvas.findText(QString::fromLatin1(c.title));
        ASSERT_NE(title, nullptr) << c.title;
        EXPECT_EQ(title->orientation, 90);
        EXPECT_EQ(title->fontSize, 9);
        EXPECT_EQ(title->x1, 6);
        EXPECT_EQ(m.yIncrement(), (c.yMax - c.yMin) / 10);
        // Eleven labels from YMin at the bottom to YMax at the top, 25 pixels apart.
        const Record* bottomLabel = canvas.findText(QString::number(c.yMin));
        ASSERT_NE(bottomLabel, nullptr);
        // Y labels are centred on their gridlines: the bottom line is at kBottom - 1 = 259 and its
        // label starts 6 above, at 253; the top label starts 250 pixels higher, at 3.
        EXPECT_EQ(bottomLabel->y1, kBottom - 1 - 6);
        const Record* topLabel = canvas.findText(QString::number(c.yMax));
        ASSERT_NE(topLabel, nullptr);
        EXPECT_EQ(topLabel->y1, kBottom - 1 - 250 - 6);
    }
}

// A narrow chart keeps the axis caption whole and leaves out the program's
// name rather than printing one over the other; a short one ends its title
// in an ellipsis inside the plot's height.
TEST_F(LinediagPaint, NarrowAndShortChartsKeepTheirCaptionsApart)
{
    m.setGraphType(GraphType::gtQLN);
    m.setVersionString(QStringLiteral("lumaret v0.1"));
    struct Case {
        QSize size;
        bool version;
        QString title;
    };
    const Case cases[] = {
        {{kW, kH}, true, QStringLiteral("QLN (dBm/Hz)")},
        {{260, kH}, false, QStringLiteral("QLN (dBm/Hz)")},
        {{kW, 90}, true, QStringLiteral("QLN (dB…")},
    };
    for (const Case& c : cases) {
        paint(c.size);
        const Record* caption = canvas.findText(QStringLiteral("Tone number"));
        ASSERT_NE(caption, nullptr) << c.size.width();
        const Record* version = canvas.findText(QStringLiteral("lumaret v0.1"));
        EXPECT_EQ(version != nullptr, c.version) << c.size.width();
        if (version != nullptr) {
            // The version must start right of where the caption's text ends at kCharWidth per
            // character, so the two never overlap.
            EXPECT_GT(version->x1, caption->x1 + RecordingCanvas::kCharWidth * caption->text.size());
        }
        // At height 90 only the shortened title is found, since the whole one does not fit beside
        // the plot.
        EXPECT_NE(canvas.findText(c.title), nullptr) << c.size.height();
    }
}

// The rotated title fills its background over whatever it meets: a range
// whose labels do not fit beside it moves the plot right.
TEST_F(LinediagPaint, YLabelsKeepClearOfTheTitle)
{
    struct Case {
        GraphType type;
        int yMin, yMax;
        int x0;
    };
    const Case cases[] = {
        {GraphType::gtQLN, -180, -80, kX0},
        {GraphType::gtHLog, -200, 0, kX0},
        {GraphType::gtSNR, 0, 60, kX0},
        // "-10000": 36 pixels beside a 6 + 12 + 3 pixel title band, 4 to the axis.
        {GraphType::gtHLog, -10000, 0, 6 + 12 + 3 + 36 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yMin);
        m.setGraphType(c.type);
        m.setYMin(c.yMin);
        m.setYMax(c.yMax);
        paint();
        const Record* title = canvas.findText(graphTitle(c.type));
        ASSERT_NE(title, nullptr);
        int labels = 0;
        for (const Record& r : canvas.texts()) {
            // Y labels are the horizontal size-8 texts left of the plot; the rotated title and the
            // tone labels below the axis do not match.
            if (r.orientation == 0 && r.fontSize == 8 && r.x1 < c.x0) {
                ++labels;
                // Each label starts past the title's line height, so the title's background fill
                // does not paint over it.
                EXPECT_GT(r.x1, title->x1 + RecordingCanvas::kLineHeight) << r.text.toStdString();
                // Each label ends exactly 4 pixels left of the axis, so a wider label pushes the
                // axis, and with it the whole plot, to the right.
                EXPECT_EQ(r.x1 + RecordingCanvas::kCharWidth * r.text.size() + 4, c.x0) << r.text.toStdString();
            }
        }
        // One label per gridline, yMin to yMax in tenths of the range.
        EXPECT_EQ(labels, 11);
    }
}

// QLN starts at -180..-80; a new yMin must stay below yMax and a new yMax above yMin, so equal or
// crossing values are refused and the old end is kept.
TEST(LinediagModelRules, YRangeEndsGuardEachOther)
{
    struct Case {
        bool setMin;
        int value;
        bool taken;
    };
    const Case cases[] = {
        {true, -80, false}, {true, -79, false}, {true, -81, true},
        {false, -180, false}, {false, -181, false}, {false, -179, true},
    };
    for (const Case& c : cases) {
        LinediagChartModel m;
        // HLog first, so switching to QLN is a change and installs QLN's default range.
        m.setGraphType(GraphType::gtHLog);
        m.setGraphType(GraphType::gtQLN);
        const bool changed = c.setMin ? m.setYMin(c.value) : m.setYMax(c.value);
        EXPECT_EQ(changed, c.taken) << c.value;
        EXPECT_EQ(c.setMin ? m.yMin() : m.yMax(), c.taken ? c.value : (c.setMin ? -180 : -80));
    }
}

// Tone indices are clamped to 0..4095, not dropped: -1 writes tone 0, 70000 writes tone 4095, a
// read at INT_MIN returns tone 0's value, and lastTone and firstTone are clamped the same way.
TEST(LinediagModelRules, ToneIndicesStayInsideTheArrays)
{
    LinediagChartModel m;
    m.setValue(-1, 4.0f);
    m.setValue(70000, 5.0f);
    EXPECT_EQ(m.value(0), 4.0f);
    EXPECT_EQ(m.value(4095), 5.0f);
    EXPECT_EQ(m.value(INT_MIN), 4.0f);
    m.setLastTone(9999);
    EXPECT_EQ(m.lastTone(), 4095);
    m.showData(-3);
    EXPECT_EQ(m.lastTone(), 0);
    m.setFirstTone(-5);
    EXPECT_EQ(m.firstTone(), 0);
}

// The cases push the value-to-pixel mapping towards overflow: the full int range with a huge
// value, a range of 1 with a huge negative value, and a control smaller than its margins; painting
// must end with a bounded number of records and bounded coordinates.
TEST_F(LinediagPaint, ExtremeRangesAndSizesStillFinish)
{
    struct Case {
        const char* what;
        int yMin, yMax;
        QSize size;
        float value;
    };
    const Case cases[] = {
        {"widest range", INT_MIN, INT_MAX, {kW, kH}, 3e38f},
        {"narrow range", 0, 1, {kW, kH}, -3e38f},
        {"control shorter than its margin", 0, 60, {20, 10}, 30.0f},
    };
    for (const Case& c : cases) {
        m.setGraphType(GraphType::gtSNR);
        // Raising yMax first lets any case's yMin through, since a yMin at or above the old yMax
        // would be refused; only then is yMax lowered to the case's value.
        m.setYMax(INT_MAX);
        m.setYMin(c.yMin);
        m.setYMax(c.yMax);
        fill(4095, c.value);
        m.showData(4095);
        m.setFirstTone(4000);
        paint(c.size);
        // A bound on the records catches label or gridline loops that a tiny or overflowing
        // increment would let run on.
        EXPECT_LT(canvas.records().size(), 20000u) << c.what;
        for (const auto& r : canvas.lines()) {
            EXPECT_LE(std::abs(r.y2), 1000000) << c.what;
        }
    }
}

} // namespace
