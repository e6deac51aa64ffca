// SPDX-License-Identifier: GPL-3.0-or-later
// The per-tone pictures drawn the quick way are the pictures drawn the plain
// way: bars as runs against one line per tone, batched curve segments against
// one call each, and a kept picture that repaints only its data against a
// fresh one.
#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LinediagChartPainter.h"

#include "support/PictureCompare.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::drawnWith;
using lumaret::test::firstDifference;

namespace {

// Each band gets its own colour, so a run of equal bars that crosses a band edge must split where
// the colour changes; with shared colours a run drawn across the edge would leave the same pixels.
constexpr Colour kUp = 0x00AA00;
constexpr Colour kDown = 0x0000AA;
constexpr Colour kOther = 0xAA0000;
constexpr Colour kSnr = 0x800080;

// With runs of 37 equal bars (tones 0–36, 37–73, …), the edges 40/41, 299/300 and 333/334 fall
// inside runs (37–73, 296–332, 333–369); tones past 480 are in no band.
void setUpBands(BitChartModel& m)
{
    m.setUpColour(kUp);
    m.setDownColour(kDown);
    m.setOtherColour(kOther);
    m.setSnrColour(kSnr);
    // Band edges inside runs of equal bars, and tones outside every band.
    m.setUpBand(0, 0);
    m.setUpBand(1, 40);
    m.setUpBand(2, 300);
    m.setUpBand(3, 333);
    m.setDownBand(0, 41);
    m.setDownBand(1, 299);
    m.setDownBand(2, 334);
    m.setDownBand(3, 480);
}

// bits gives the height for each tone; the flags choose the expanded view, the bitswap chart and
// whether the SNR curve is drawn over the bars.
struct BitCase {
    const char* what;
    std::function<int(int tone)> bits;
    bool expanded;
    bool bitswap;
    bool withSnr;
};

// The heights cover the shapes run merging must handle: runs of one (alternating), runs of 37,
// scattered heights, and zero heights that leave gaps. Every height is at most 14.
const BitCase kBitCases[] = {
    {"alternating heights, compressed", [](int k) { return k % 2 ? 12 : 3; }, false, false, true},
    {"alternating heights, expanded", [](int k) { return k % 2 ? 12 : 3; }, true, false, true},
    {"runs of equal bars across band edges", [](int k) { return 4 + (k / 37) % 5; }, false, false, false},
    {"single-tone runs", [](int k) { return (k * 7) % 15; }, false, false, true},
    {"unsampled tones and gaps", [](int k) { return k < 6 || (k > 200 && k < 260) || k % 9 == 0 ? 0 : 9; },
     false, false, true},
    {"unsampled tones, expanded", [](int k) { return k < 6 || k % 5 == 0 ? 0 : 9; }, true, false, false},
    {"bitswap counts", [](int k) { return k % 11 == 0 ? 3 : 0; }, false, true, false},
};

// Bitloading is always switched on because the expanded view draws no bars without it. SNR varies
// from 10 to 49 dB by tone. showData comes last so the chart sees the whole sample with a fixed
// timestamp.
void fill(BitChartModel& m, const BitCase& c, int lastTone)
{
    m.setExpanded(c.expanded);
    m.setBitswap(c.bitswap);
    m.setDoBitloading(true);
    m.setDoSNRpertone(c.withSnr);
    for (int k = 0; k <= lastTone; ++k) {
        m.setBits(k, c.bits(k));
        m.setSnr(k, static_cast<float>(10 + (k * 13) % 40));
    }
    m.showData(lastTone, 45000.6);
}

class ChartPictureTest : public ::testing::Test {
protected:
    // The pictures contain rendered axis text, so the test stops early if the default font has no
    // glyph for 'A'.
    void SetUp() override { ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A'))) << "no usable font"; }
};

// Runs of equal bars filled as rectangles, and curve segments handed over in
// one call, leave exactly the pixels of one line per tone and one call per
// segment, on an unscaled and on scaled screens.
TEST_F(ChartPictureTest, BitChartDrawnInRunsEqualsBarByBar)
{
    for (const BitCase& c : kBitCases) {
        // At 1.5 and 2.0 tone columns land on fractional or doubled device pixels, where a filled
        // rectangle and separate lines could round differently.
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            BitChartModel m(45000.5);
            setUpBands(m);
            const QSize size(300, 200);
            m.setSize(size);
            fill(m, c, 511);
            // The lambda captures the model by reference, so both drawings below read the same
            // state.
            const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintBitChart(cv, s, m); };
            const QImage runs = drawnWith(size, ratio, PainterCanvas::Drawing::Batched, paint);
            const QImage oneByOne = drawnWith(size, ratio, PainterCanvas::Drawing::OneByOne, paint);
            // QImage equality compares pixels; firstDifference names where they first differ, to
            // help find the cause of a failure.
            EXPECT_TRUE(runs == oneByOne)
                << c.what << " at " << ratio << ": " << qPrintable(firstDifference(runs, oneByOne));
        }
    }
}

TEST_F(ChartPictureTest, CurvesDrawnInOneCallEqualSegmentBySegment)
{
    struct Case {
        GraphType type;
        int thickness;
        DSLAMType dslam;
    };
    // Thicknesses 1 to 3 check that batched wide pens join and cap exactly as separate segments
    // do; the SNR case also runs under the Huawei DSLAM type.
    const Case cases[] = {
        {GraphType::gtQLN, 1, DSLAMType::dslNone},
        {GraphType::gtHLog, 2, DSLAMType::dslNone},
        {GraphType::gtSNR, 1, DSLAMType::dslHuawei},
        {GraphType::gtSNR, 3, DSLAMType::dslNone},
    };
    for (const Case& c : cases) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            LinediagChartModel m;
            const QSize size(400, 220);
            m.setSize(size);
            m.setGraphType(c.type);
            m.setGraphThickness(c.thickness);
            m.setDSLAMType(c.dslam);
            // Bands alternate up and down across all 4096 tones; tones 0–5 lie outside every band.
            m.setUpBand(0, 6);
            m.setUpBand(1, 32);
            m.setDownBand(0, 33);
            m.setDownBand(1, 859);
            m.setUpBand(2, 860);
            m.setUpBand(3, 1205);
            m.setDownBand(2, 1206);
            m.setDownBand(3, 4095);
            const GraphRange range = graphRange(c.type);
            for (int k = 0; k <= 4095; ++k) {
                // Steep swings, flat stretches and a stretch of "not measured".
                const float wobble = static_cast<float>((k * 37) % 23) / 23.0f;
                const bool unmeasured = k > 2000 && k < 2100;
                // In each block of 300 tones the first 100 sit flat at mid-range and the rest
                // swing by (k*37)%23/23 of the range. For example, k=150 gives 5550%23 = 7, so
                // 7/23 of the range.
                const float v =
                    static_cast<float>(range.yMin) +
                    (static_cast<float>(range.yMax - range.yMin)) * (k % 300 < 100 ? 0.5f : wobble);
                // Tones 2001–2099 are set to -1000 as not measured, which splits the curve.
                m.setValue(k, unmeasured ? -1000.0f : v);
            }
            m.showData(4095);
            const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintLinediagChart(cv, s, m, 45000.6); };
            const QImage batched = drawnWith(size, ratio, PainterCanvas::Drawing::Batched, paint);
            const QImage oneByOne = drawnWith(size, ratio, PainterCanvas::Drawing::OneByOne, paint);
            EXPECT_TRUE(batched == oneByOne)
                << graphTitle(c.type).toStdString() << " thickness " << c.thickness << " at " << ratio << ": "
                << qPrintable(firstDifference(batched, oneByOne));
        }
    }
}

// A new sample with the same axes repaints only the data over the kept
// frame, and the picture is the one a fresh repaint of that sample gives.
TEST_F(ChartPictureTest, DataRepaintEqualsFullRepaint)
{
    for (qreal ratio : {1.0, 2.0}) {
        const QSize size(360, 240);
        BitChartModel bits(45000.5);
        setUpBands(bits);
        bits.setSize(size);
        // The second sample (case 3) has heights up to 14, still below the default bits axis top
        // of 20, so its axes match those of the first sample and the frame can be kept.
        fill(bits, kBitCases[0], 511);
        LinediagChartModel curve;
        curve.setSize(size);
        curve.setGraphType(GraphType::gtQLN);
        for (int k = 0; k <= 511; ++k) {
            curve.setValue(k, -140.0f + static_cast<float>(k % 17));
        }
        curve.showData(511);
        DateTime now = 45000.6;
        struct Chart {
            const char* what;
            ChartPainter paint;
            std::function<void()> newSample;
        };
        const Chart charts[] = {
            {"bit chart", [&bits](Canvas& c, QSize s) { paintBitChart(c, s, bits); },
             [&bits] { fill(bits, kBitCases[3], 511); }},
            {"QLN", [&curve, &now](Canvas& c, QSize s) { paintLinediagChart(c, s, curve, now); },
             [&curve, &now] {
                 for (int k = 0; k <= 511; ++k) {
                     curve.setValue(k, -130.0f - static_cast<float>(k % 29));
                 }
                 curve.showData(511);
                 // The clock moves by a twenty-fourth of a DateTime unit between samples, and the
                 // kept frame is still expected to be reused.
                 now += 1.0 / 24.0;
             }},
        };
        for (const Chart& chart : charts) {
            ChartPicture kept;
            // The first render has nothing to reuse; its frame is kept inside the ChartPicture for
            // the next call.
            kept.render(size, ratio, chart.paint);
            EXPECT_FALSE(kept.reusedFrame()) << chart.what << ": a first paint has no frame to reuse";
            chart.newSample();
            // Same size and ratio with new data: this render is expected to reuse the kept frame.
            const QImage incremental = kept.render(size, ratio, chart.paint);
            EXPECT_TRUE(kept.reusedFrame()) << chart.what << " at " << ratio;
            ChartPicture fresh;
            // A new ChartPicture has no kept frame, so this render is the full repaint the
            // incremental one must match.
            const QImage full = fresh.render(size, ratio, chart.paint);
            EXPECT_TRUE(incremental == full)
                << chart.what << " at " << ratio << ": " << qPrintable(firstDifference(incremental, full));
        }
    }
}

// Whatever moves an axis, a label or a colour of the frame paints the whole
// picture again: a kept frame there would show a stale axis.
TEST_F(ChartPictureTest, FrameIsPaintedAgainWhenItChanges)
{
    struct Case {
        const char* what;
        std::function<void(BitChartModel&, QSize&, qreal&)> change;
    };
    const Case cases[] = {
        {"size",
         [](BitChartModel& m, QSize& s, qreal&) {
             // The new size goes both to the model and to render, so the two agree.
             s = QSize(340, 230);
             m.setSize(s);
         }},
        {"pixel ratio", [](BitChartModel&, QSize&, qreal& r) { r = 2.0; }},
        {"plot colour", [](BitChartModel& m, QSize&, qreal&) { m.setBrushColour(0xE0F0F0); }},
        {"SNR axis switched on", [](BitChartModel& m, QSize&, qreal&) { m.setDoSNRpertone(true); }},
        {"expanded view", [](BitChartModel& m, QSize&, qreal&) { m.setExpanded(true); }},
        // A sample above the bits axis grows it.
        {"bits axis range",
         [](BitChartModel& m, QSize&, qreal&) {
             // 40 bits is above the default top of 20, so the bits axis grows (37 gives a top of
             // 40 with steps of 4) and its labels change.
             m.setBits(100, 40);
             m.showData(511, 45000.7);
         }},
    };
    for (const Case& c : cases) {
        BitChartModel m(45000.5);
        setUpBands(m);
        QSize size(360, 240);
        qreal ratio = 1.0;
        m.setSize(size);
        fill(m, kBitCases[2], 511);
        const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintBitChart(cv, s, m); };
        ChartPicture kept;
        kept.render(size, ratio, paint);
        // The change falls between two renders of the same ChartPicture, which must not reuse its
        // old frame.
        c.change(m, size, ratio);
        const QImage again = kept.render(size, ratio, paint);
        EXPECT_FALSE(kept.reusedFrame()) << c.what;
        ChartPicture fresh;
        const QImage full = fresh.render(size, ratio, paint);
        // The repainted picture must still equal a fresh paint, so the frame is correct and not
        // just redrawn.
        EXPECT_TRUE(again == full) << c.what << ": " << qPrintable(firstDifference(again, full));
    }
}

} // namespace
