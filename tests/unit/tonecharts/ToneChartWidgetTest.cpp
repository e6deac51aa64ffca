// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "app/widgets/ToneChartSetup.h"
#include "charts/BitChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "support/PaintCounter.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <map>

using namespace lumaret;
using lumaret::test::PaintCounter;

namespace {

// A VDSL2 17a-like plan: US0, then alternating downstream and upstream bands.
void setVdslBands(auto& chart)
{
    // Consecutive entries pair into a band's first and last tone, so upstream is 6..32, 860..1205
    // and 1972..2782, and downstream is 33..859, 1206..1971 and 2783..4095.
    const int up[8] = {6, 32, 860, 1205, 1972, 2782, 0, 0};
    const int down[8] = {33, 859, 1206, 1971, 2783, 4095, 0, 0};
    for (int i = 0; i < 8; ++i) {
        chart.setUpBand(i, up[i]);
        chart.setDownBand(i, down[i]);
    }
}

// Compares by the summed difference of the three channels, under 30, so small rounding in the
// saved image still matches.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
}

// Counts pixels with grey below 100 inside r, both edges included since QRect's right and bottom
// are inclusive; used to tell whether text was drawn there.
int darkPixels(const QImage& img, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qGray(img.pixel(x, y)) < 100) {
                ++n;
            }
        }
    }
    return n;
}

// Each test gets a fresh temporary directory for its images and a manual clock set to 45000.5,
// which is handed to the widgets under test.
class ToneChartPng : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A')))
            << "no usable font: text checks would pass falsely";
    }
    QTemporaryDir dir;
    ManualClock clock{45000.5};
};

// All tones from 6 to 4095 carry 10 bits, so along the bars only the band colour changes.
TEST_F(ToneChartPng, VdslBitloadingShowsBarsInBandColours)
{
    BitChartWidget chart(nullptr, &clock);
    setupBitchart1(chart);
    chart.resize(768, 300);
    chart.setDoBitloading(true);
    chart.setExpanded(false);
    setVdslBands(chart);
    for (int k = 6; k <= 4095; ++k) {
        chart.setBits(k, 10);
    }
    chart.showData(4095);
    const QString file = dir.filePath(QStringLiteral("bitloading.png"));
    ASSERT_TRUE(chart.saveImage(file));

    QImage img(file);
    ASSERT_EQ(img.size(), QSize(768, 300));
    // Six tones per column from x = 40; 10 bits reach 125 pixels above the base.
    const int barY = 300 - 40 - 2 - 60;
    // Tone 500 falls in column 83 at six tones per column, so x 123.
    EXPECT_TRUE(near(img.pixelColor(40 + 500 / 6, barY), QColor(255, 0, 0))) << "downstream band 33-859";
    EXPECT_TRUE(near(img.pixelColor(40 + 1000 / 6, barY), QColor(0, 128, 0))) << "upstream band 860-1205";
    EXPECT_TRUE(near(img.pixelColor(40 + 3000 / 6, barY), QColor(255, 0, 0))) << "downstream band 2783-4095";
    // Above the bars: the plot's own background.
    EXPECT_TRUE(near(img.pixelColor(40 + 500 / 6, barY - 100), toQColor(kChartBackgroundDefault)));
    // The rotated "Bits" title left of the axis.
    EXPECT_GT(darkPixels(img, QRect(4, 90, 16, 80)), 10);
}

// All 4096 tones carry 8 bits and the chart starts expanded; the snapshot asks for the compressed
// view.
TEST_F(ToneChartPng, SnapshotInTheOtherViewLeavesTheScreenSettingAlone)
{
    BitChartWidget chart(nullptr, &clock);
    setupBitchart1(chart);
    chart.resize(768, 300);
    chart.setDoBitloading(true);
    for (int k = 0; k <= 4095; ++k) {
        chart.setBits(k, 8);
    }
    chart.showData(4095);
    ASSERT_TRUE(chart.expanded());
    ASSERT_TRUE(chart.saveImageAs(dir.filePath(QStringLiteral("compressed.png")), false));
    // The snapshot leaves the on-screen expanded flag as it was.
    EXPECT_TRUE(chart.expanded());
    // The snapshot's view values stay until the next paint.
    EXPECT_EQ(chart.tonesperpixel(), 6);
    QImage img(dir.filePath(QStringLiteral("compressed.png")));
    ASSERT_FALSE(img.isNull());
    // Compressed, the bars reach to the last column of tone 4095.
    EXPECT_TRUE(near(img.pixelColor(40 + 4000 / 6, 200), toQColor(kOtherColourDefault)));
}

// Three tones share each column and each later bar is painted over the earlier ones: tone 0 is 125
// pixels high, tone 1 50 and tone 2 87.5, so in column 0 tone 2 hides tone 1 entirely and tone 0
// shows only above tone 2.
TEST_F(ToneChartPng, SharedColumnShowsEachBarWhereNoLaterOneCoversIt)
{
    constexpr Colour up = 0x00AA00, down = 0x0000AA, other = 0xAA0000;
    BitChartModel m(45000.5);
    m.setSize({140, 300});
    m.setDoBitloading(true);
    m.setUpColour(up);
    m.setDownColour(down);
    m.setOtherColour(other);
    // A white brush fills the plot background, so pixels above the bars can be told apart from the
    // band colours.
    m.setBrushColour(kWhite);
    // Tone 0 up, tone 1 down, tone 2 in no band; tone 5 up.
    m.setUpBand(0, 0);
    m.setUpBand(1, 0);
    m.setDownBand(0, 1);
    m.setDownBand(1, 1);
    m.setUpBand(2, 5);
    m.setUpBand(3, 5);
    const int bits[6] = {10, 4, 7, 6, 0, 0};
    for (int k = 0; k < 6; ++k) {
        m.setBits(k, bits[k]);
    }
    m.showData(299, 45000.6); // 100 plot columns: three tones per column
    const QImage img = renderChart({140, 300}, [&m](Canvas& c, QSize s) { paintBitChart(c, s, m); });
    // 140 pixels minus the 40-pixel offset leave 100 columns for 300 tones.
    ASSERT_EQ(m.tonesperpixel(), 3);

    // 12.5 pixels per bit from the base at y = 258 (drawn up to, not into, it).
    struct Case {
        int x, y;
        Colour colour;
    };
    // Column 1 holds tones 3, 4 and 5: tone 3's 6 bits reach 75 pixels, up to y 183, so y 182
    // shows the background.
    const Case cases[] = {
        {40, 257, other},                    // tone 2 is drawn last in its column
        {40, 171, other}, {40, 169, up},     // tone 0 shows above tone 2; tone 1 is hidden
        {40, 134, up},    {41, 182, kWhite}, // above tone 3: the plot background
        {41, 200, other},                    // tone 3, no band
        {41, 258, up},                       // the zero bar of tone 5 marks the base pixel last
    };
    for (const Case& c : cases) {
        EXPECT_EQ(img.pixelColor(c.x, c.y), toQColor(c.colour)) << c.x << ',' << c.y;
    }
}

QImage whiteImage(QSize size, qreal ratio)
{
    // Backed by size x ratio device pixels, e.g. 50 x 50 for 40 x 40 at 1.25, while the device
    // pixel ratio keeps painting in logical coordinates.
    QImage image(QSizeF(QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

// The charts rely on the canvas's fast path for one-pixel lines giving the
// very pixels a stroked line gives, also on a scaled screen, where the
// painter strokes the line centred on its coordinate.
TEST(CanvasLines, AxisAlignedLinesMatchStrokedLines)
{
    struct Case {
        QPoint from, to;
    };
    // Vertical and horizontal lines in both directions, one running off the image, a zero-length
    // line and a diagonal.
    const Case cases[] = {
        {{10, 30}, {10, 5}}, {{10, 5}, {10, 30}},  {{3, 12}, {35, 12}}, {{35, 12}, {3, 12}},
        {{0, 39}, {0, -10}}, {{20, 20}, {20, 20}}, {{5, 5}, {30, 25}},
    };
    // Fractional ratios put the line's centre between device pixels, where a fast path and a
    // stroked line could round to different pixels.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (const Case& c : cases) {
            QImage a = whiteImage({40, 40}, ratio);
            QImage b = whiteImage({40, 40}, ratio);
            {
                QPainter p(&a);
                PainterCanvas canvas(p);
                canvas.setPen(0x0000FF, 1, PenStyle::Solid);
                canvas.moveTo(c.from.x(), c.from.y());
                canvas.lineTo(c.to.x(), c.to.y());
            }
            {
                QPainter p(&b);
                QPen pen(Qt::red);
                pen.setWidth(1);
                // Flat caps end the stroked line at its end points, the form the canvas line must
                // reproduce.
                pen.setCapStyle(Qt::FlatCap);
                p.setPen(pen);
                p.drawLine(c.from, c.to);
            }
            EXPECT_EQ(a, b) << "ratio " << ratio << ": " << c.from.x() << ',' << c.from.y() << " -> "
                            << c.to.x() << ',' << c.to.y();
        }
    }
}

// The plot area's fill ends under its border at every pixel ratio: across
// the rectangle, white, frame, fill, frame, white, with no stripe of fill
// outside the frame and no gap between them.
TEST(CanvasRectangle, FillStaysInsideItsBorder)
{
    // Reduces a row or column to its runs of black frame, red fill and anything else, e.g. ".#r#."
    // for white, frame, fill, frame, white.
    const auto runs = [](const QImage& image, bool row, int at) {
        QString out;
        const int n = row ? image.width() : image.height();
        for (int i = 0; i < n; ++i) {
            const QColor c = row ? image.pixelColor(i, at) : image.pixelColor(at, i);
            const QChar k =
                c == Qt::black ? QLatin1Char('#') : (c == Qt::red ? QLatin1Char('r') : QLatin1Char('.'));
            if (out.isEmpty() || out.back() != k) {
                out += k;
            }
        }
        return out;
    };
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        QImage image = whiteImage({40, 40}, ratio);
        {
            QPainter p(&image);
            PainterCanvas canvas(p);
            canvas.setPen(kBlack, 1, PenStyle::Solid);
            canvas.setBrush(0x0000FF);
            canvas.rectangle(5, 7, 30, 33);
        }
        // The middle at 20 logical pixels in device pixels, e.g. row 25 at ratio 1.25.
        const int middle = static_cast<int>(20 * ratio);
        EXPECT_EQ(runs(image, true, middle), QStringLiteral(".#r#.")) << ratio;
        EXPECT_EQ(runs(image, false, middle), QStringLiteral(".#r#.")) << ratio;
    }
}

// QLN of -120 on every tone over the VDSL2 plan, so the curve's colour changes only with the
// bands.
TEST_F(ToneChartPng, QlnCurveInBandColours)
{
    LinediagChartWidget chart(nullptr, &clock);
    setupQLNchart(chart);
    chart.resize(768, 300);
    setVdslBands(chart);
    for (int k = 0; k <= 4095; ++k) {
        chart.setValue(k, -120.0f);
    }
    chart.showData(4095);
    const QString file = dir.filePath(QStringLiteral("qln.png"));
    ASSERT_TRUE(chart.saveImage(file));
    QImage img(file);
    ASSERT_EQ(img.size(), QSize(768, 300));
    // -120 on -180..-80 over a 250-pixel span: 100 pixels below the top line.
    const int y = 260 - 250 - 1 + 100;
    // Compressed over 4096 tones at five tones per pixel from x 50: tone 500 at x 150 lies in a
    // downstream band, tone 1000 at x 250 in an upstream one.
    EXPECT_TRUE(near(img.pixelColor(50 + 500 / 5, y), QColor(255, 0, 0)));
    EXPECT_TRUE(near(img.pixelColor(50 + 1000 / 5, y), QColor(0, 128, 0)));
    // Dark pixels left of the axis show that the rotated title was drawn.
    EXPECT_GT(darkPixels(img, QRect(4, 60, 16, 140)), 10);
}

// Tone labels near the right edge move inside the picture or are left out,
// never cut: the chart is painted into a wider image, and nothing may land
// right of the width it was given, at any width.
TEST_F(ToneChartPng, ToneLabelsStayInsideThePicture)
{
    // Both chart kinds are filled once; each case changes only view and last tone, then paints at
    // every width from 300 to 800 in steps of 7.
    BitChartWidget bits(nullptr, &clock);
    setupBitchart1(bits);
    bits.setDoBitloading(true);
    LinediagChartWidget snr(nullptr, &clock);
    setupSNRchart(snr);
    for (int k = 0; k <= 4095; ++k) {
        bits.setBits(k, 8);
        snr.setValue(k, 30.0F);
    }
    struct Case {
        const char* what;
        int lastTone;
        bool expanded;
        bool bitswap;
        bool linediag;
    };
    const Case cases[] = {
        {"bitloading compressed", 4095, false, false, false},
        {"bitloading expanded", 511, true, false, false},
        {"bitswaps", 4095, false, true, false},
        {"SNR per tone", 511, false, false, true},
        {"SNR per tone expanded", 4095, true, false, true},
    };
    // A pixel right of the given width that no longer holds kOutside was painted by the chart.
    constexpr QRgb kOutside = 0xFFFF00FF;
    constexpr int kHeight = 300;
    // The label rows start 5 below the plot bottom at 260, at 265, and 14 rows are scanned from
    // there.
    constexpr int kLabelTop = kHeight - 40 + 5;
    for (const Case& c : cases) {
        bits.model().setBitswap(c.bitswap);
        bits.setExpanded(c.expanded);
        bits.showData(c.lastTone);
        snr.setExpanded(c.expanded);
        snr.showData(c.lastTone);
        int labelled = 0;
        for (int width = 300; width <= 800; width += 7) {
            QImage image(width + 60, kHeight, QImage::Format_RGB32);
            image.fill(kOutside);
            {
                QPainter painter(&image);
                PainterCanvas canvas(painter);
                const QSize size(width, kHeight);
                if (c.linediag) {
                    paintLinediagChart(canvas, size, snr.model(), 45000.5);
                } else {
                    paintBitChart(canvas, size, bits.model());
                }
            }
            // The rows of the tone labels, below the ticks (which may run on
            // past the edge unseen) and above the axis caption.
            int outside = 0;
            for (int y = kLabelTop; y < kLabelTop + 14; ++y) {
                for (int x = width; x < image.width(); ++x) {
                    outside += image.pixel(x, y) != kOutside;
                }
            }
            EXPECT_EQ(outside, 0) << c.what << " at width " << width;
            // Counts widths at which label ink lands in the last 30 pixels, so the test fails if
            // labels near the edge are dropped at every width.
            labelled += darkPixels(image, QRect(width - 30, kLabelTop, 29, 11)) > 0;
        }
        EXPECT_GT(labelled, 0) << c.what << ": labels still reach the right end at some widths";
    }
}

// A widget never resized or shown still saves at ChartWidget::kDefaultSize, and a path into a
// missing directory makes saveImage return false.
TEST_F(ToneChartPng, UnshownChartStillWritesAPicture)
{
    LinediagChartWidget chart(nullptr, &clock);
    setupHLogchart(chart);
    const QString file = dir.filePath(QStringLiteral("hlog.png"));
    ASSERT_TRUE(chart.saveImage(file));
    EXPECT_EQ(QImage(file).size(), ChartWidget::kDefaultSize);
    EXPECT_FALSE(chart.saveImage(dir.filePath(QStringLiteral("missing/dir/hlog.png"))));
}

// A change the picture shows repaints the chart whether the window makes it
// through the widget or through the model the widget hands out; values
// waiting for showData, the brush and the pen do not.
TEST(ToneChartWidgets, ChangesRepaintThroughWidgetAndModelAlike)
{
    // Cases run in order on one widget, so each change is measured against the state the previous
    // case left: setting the x offset to 60 a second time repaints nothing because the value is
    // unchanged.
    ManualClock clock(45000.5);
    QTemporaryDir dir;
    BitChartWidget bits(nullptr, &clock);
    bits.resize(400, 200);
    struct BitCase {
        const char* what;
        std::function<void(BitChartWidget&)> change;
        bool repaints;
    };
    const BitCase bitCases[] = {
        {"model x offset", [](BitChartWidget& c) { c.model().setXOffset(60); }, true},
        {"model x offset unchanged", [](BitChartWidget& c) { c.model().setXOffset(60); }, false},
        {"model bitloading", [](BitChartWidget& c) { c.model().setDoBitloading(true); }, true},
        {"model y increment", [](BitChartWidget& c) { c.model().setYIncrement(4); }, true},
        {"model first tone", [](BitChartWidget& c) { c.model().setFirstTone(30); }, true},
        {"model start time", [](BitChartWidget& c) { c.model().setStartTime(45000.25); }, true},
        {"model show data", [](BitChartWidget& c) { c.model().showData(511, 45000.6); }, true},
        {"model bits", [](BitChartWidget& c) { c.model().setBits(5, 3); }, false},
        {"model band", [](BitChartWidget& c) { c.model().setUpBand(1, 31); }, false},
        {"model brush", [](BitChartWidget& c) { c.model().setBrushColour(0x123456); }, false},
        {"model pen",
         [](BitChartWidget& c) {
             c.model().setPen({0x123456, 2});
         },
         false},
        {"widget y max", [](BitChartWidget& c) { c.setYMax(30); }, true},
        {"widget show data", [](BitChartWidget& c) { c.showData(255); }, true},
        {"snapshot in the other view",
         [&dir](BitChartWidget& c) { c.saveImageAs(dir.filePath(QStringLiteral("b.png")), !c.expanded()); },
         false},
    };
    {
        PaintCounter counter(bits);
        for (const BitCase& c : bitCases) {
            // paintsAfter runs the change and counts the paints that follow; only whether there
            // was at least one is checked.
            EXPECT_EQ(counter.paintsAfter([&] { c.change(bits); }) > 0, c.repaints) << c.what;
        }
    }

    LinediagChartWidget curve(nullptr, &clock);
    curve.resize(400, 200);
    struct CurveCase {
        const char* what;
        std::function<void(LinediagChartWidget&)> change;
        bool repaints;
    };
    // The curve widget repaints on a brush change, while the bit widget's brush change above does
    // not.
    const CurveCase curveCases[] = {
        {"model graph type", [](LinediagChartWidget& c) { c.model().setGraphType(GraphType::gtSNR); }, true},
        {"model y max", [](LinediagChartWidget& c) { c.model().setYMax(80); }, true},
        {"model expanded", [](LinediagChartWidget& c) { c.model().setExpanded(true); }, true},
        {"model brush", [](LinediagChartWidget& c) { c.model().setBrushColour(0x123456); }, true},
        {"model show data", [](LinediagChartWidget& c) { c.model().showData(511); }, true},
        {"model value", [](LinediagChartWidget& c) { c.model().setValue(3, 1.0f); }, false},
        {"model pen",
         [](LinediagChartWidget& c) {
             c.model().setPen({0x123456, 2});
         },
         false},
        {"widget last tone", [](LinediagChartWidget& c) { c.setLastTone(4095); }, true},
    };
    PaintCounter counter(curve);
    for (const CurveCase& c : curveCases) {
        EXPECT_EQ(counter.paintsAfter([&] { c.change(curve); }) > 0, c.repaints) << c.what;
    }
}

// Both bit chart setups share range, offsets and window colour and differ in object name, bitswap
// mode, tone increment and colours; the three curve setups differ in type, range and other colour,
// and each starts at last tone 511 with no data.
TEST(ToneChartInstances, StartUpSettings)
{
    BitChartWidget bits;
    BitChartWidget swaps;
    setupBitchart1(bits);
    setupBitswapchart(swaps);
    EXPECT_EQ(bits.objectName(), QStringLiteral("Bitchart1"));
    EXPECT_FALSE(bits.model().bitswap());
    EXPECT_TRUE(bits.model().expanded());
    EXPECT_EQ(bits.model().toneIncrement(), 20);
    EXPECT_EQ(bits.model().otherColour(), kOtherColourDefault);
    EXPECT_EQ(bits.model().snrColour(), kSnrColourDefault);
    EXPECT_EQ(bits.model().brushColour(), kChartBackgroundDefault);
    EXPECT_EQ(swaps.objectName(), QStringLiteral("Bitswapchart"));
    EXPECT_TRUE(swaps.model().bitswap());
    EXPECT_EQ(swaps.model().toneIncrement(), 50);
    EXPECT_EQ(swaps.model().otherColour(), kBlack);
    EXPECT_EQ(swaps.model().snrColour(), kBlack);
    for (const BitChartWidget* c : {&bits, &swaps}) {
        EXPECT_EQ(c->model().yMax(), 20);
        EXPECT_EQ(c->model().yIncrement(), 2);
        EXPECT_EQ(c->model().xOffset(), 40);
        EXPECT_EQ(c->model().yOffset(), 40);
        EXPECT_FALSE(c->model().doBitloading());
        EXPECT_FALSE(c->model().doSNRpertone());
        EXPECT_EQ(c->model().bitchartColour(), systemWindowColour());
    }

    struct Case {
        void (*setup)(LinediagChartWidget&);
        const char* name;
        GraphType type;
        int yMin, yMax;
        Colour other;
    };
    const Case cases[] = {
        {setupQLNchart, "QLNchart", GraphType::gtQLN, -180, -80, kSnrColourDefault},
        {setupHLogchart, "HLogchart", GraphType::gtHLog, -200, 0, kBlack},
        {setupSNRchart, "SNRchart", GraphType::gtSNR, 0, 60, kOtherColourDefault},
    };
    for (const Case& c : cases) {
        LinediagChartWidget chart;
        c.setup(chart);
        const auto& m = chart.model();
        EXPECT_EQ(chart.objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(m.graphType(), c.type) << c.name;
        EXPECT_EQ(m.yMin(), c.yMin) << c.name;
        EXPECT_EQ(m.yMax(), c.yMax) << c.name;
        EXPECT_EQ(m.otherColour(), c.other) << c.name;
        EXPECT_EQ(m.xOffset(), 50);
        EXPECT_EQ(m.lastTone(), 511);
        EXPECT_FALSE(m.hasData());
        EXPECT_EQ(m.dslamType(), DSLAMType::dslNone);
        EXPECT_EQ(m.brushColour(), kChartBackgroundDefault);
    }
}

// Counting 250 swaps on tone 10 raises yMax to 300; the reset brings the range back to 20 in steps
// of 2 and zeroes counts up to the new last tone 511.
TEST(ToneChartInstances, BitswapResetZeroesCountsAndRestartsTheClock)
{
    ManualClock clock(45100.0);
    BitChartWidget swaps(nullptr, &clock);
    setupBitswapchart(swaps);
    swaps.setBits(10, 250);
    swaps.setBits(600, 3);
    ASSERT_EQ(swaps.model().yMax(), 300);
    resetBitswapChart(swaps, 511, 45100.25);
    EXPECT_EQ(swaps.model().yMax(), 20);
    EXPECT_EQ(swaps.model().yIncrement(), 2);
    EXPECT_EQ(swaps.getBitswaps(10), 0);
    EXPECT_EQ(swaps.getBitswaps(600), 3) << "tones above the last tone are left alone";
    EXPECT_EQ(swaps.model().startTime(), 45100.25);
    EXPECT_EQ(swaps.lastTone(), 511);
    // The data time keeps the clock's reading from before the reset, while the start time takes
    // the reset's value.
    EXPECT_EQ(swaps.model().dataTime(), 45100.0);
}

// Frequency is the tone times the spacing in kHz: 100 x 4.3125 = 431.25 and 4095 x 8.625 =
// 35319.375.
TEST(ToneChartInstances, ToneDetailsReadOut)
{
    // The C locale fixes the decimal point that the expected strings use.
    QLocale::setDefault(QLocale::c());
    BitChartModel chart;
    chart.setSize({768, 300});
    chart.setFirstTone(90);
    chart.setView(332, 20, 6);
    chart.setBits(100, 11);
    chart.setBits(4095, 2);
    // The newest SNR per tone as the read-out is handed it.
    std::map<int, float> snr{{100, 42.5f}, {4095, 35.1f}};
    // A tone no reply has measured has no SNR, which is not 0 dB.
    const auto snrOf = [&snr](int tone) -> std::optional<float> {
        const auto it = snr.find(tone);
        return it == snr.end() ? std::nullopt : std::optional(it->second);
    };

    struct Case {
        int x;
        bool expanded;
        float spacing;
        bool snr;
        const char* tone;
        const char* frequency;
        const char* bits;
        const char* snrText;
    };
    // Without an SNR callback the text is "Not recorded"; with a callback that has no entry for
    // the tone, as for tone 0, it is "Not sampled yet".
    const Case cases[] = {
        {69, true, 4.3125f, true, "100", "431.25 kHz", "11", "42.5 dB"},
        {69, true, 4.3125f, false, "100", "431.25 kHz", "11", "Not recorded"},
        // A 30a line spaces its tones twice as far apart.
        {69, true, 8.625f, true, "100", "862.5 kHz", "11", "42.5 dB"},
        // Compressed, the far right is past tone 4095: pinned to the last tone.
        // The single-precision 35.1 shows as the router printed it.
        {767, false, 4.3125f, true, "4095", "17659.6875 kHz", "2", "35.1 dB"},
        {767, false, 8.625f, true, "4095", "35319.375 kHz", "2", "35.1 dB"},
        // Compressed column 0 is tone 0, column 5 starts at tone 30.
        {40, false, 4.3125f, true, "0", "0 kHz", "0", "Not sampled yet"},
        {45, false, 4.3125f, false, "30", "129.375 kHz", "0", "Not recorded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ToneReadOut how;
        how.expanded = c.expanded;
        how.toneSpacingKHz = c.spacing;
        if (c.snr) {
            how.snr = snrOf;
        }
        const auto d = toneDetails(chart, c.x, how);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toneNumber, QString::fromLatin1(c.tone));
        EXPECT_EQ(d->frequency, QString::fromLatin1(c.frequency));
        EXPECT_EQ(d->numberOfBits, QString::fromLatin1(c.bits));
        EXPECT_EQ(d->snr, QString::fromLatin1(c.snrText));
    }
    // x 39 lies left of the first plot column at 40, so there is no tone to report.
    EXPECT_FALSE(toneDetails(chart, 39, ToneReadOut{true, 4.3125f, snrOf}).has_value());
}

// readOutNumber prints the float's shortest decimal form, 35.1 rather than its double expansion,
// using the default locale's separator and without trailing zeros, as 20 shows.
TEST(ToneChartInstances, ReadOutNumbersDropSinglePrecisionNoiseInTheLocale)
{
    struct Case {
        float value;
        const char* c;
        const char* german;
    };
    for (const Case& k : {Case{35.1f, "35.1", "35,1"},
                          {11.1f, "11.1", "11,1"},
                          {38.937f, "38.937", "38,937"},
                          {42.75f, "42.75", "42,75"},
                          {20.0f, "20", "20"},
                          {-3.5f, "-3.5", "-3,5"}}) {
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(readOutNumber(k.value), QString::fromLatin1(k.c));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(readOutNumber(k.value), QString::fromLatin1(k.german));
    }
    // Restores the C locale so later tests do not inherit the German separator.
    QLocale::setDefault(QLocale::c());
}

} // namespace
