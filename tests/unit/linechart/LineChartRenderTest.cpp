// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartInstances.h"
#include "charts/LineChartPainter.h"
#include "app/widgets/LineChartWidget.h"
#include "support/PaintCounter.h"
#include "support/PictureCompare.h"
#include "support/RecordingCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::PaintCounter;
using lumaret::test::RecordingCanvas;
using lumaret::test::scaledTwice;

namespace {

constexpr DateTime kStart = 45356.5;

Colour pixel(const QImage& image, int x, int y)
{
    return fromQColor(image.pixelColor(x, y));
}

bool isDark(QRgb rgb)
{
    return qGray(rgb) < 100;
}

TEST(LineChartRender, WritesTheScreenPictureAsPng)
{
    ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A'))) << "no usable font: text checks would pass falsely";
    ManualClock clock(kStart);
    LineChartWidget widget(nullptr, &clock);
    widget.resize(728, 336);
    LineChartModel& m = widget.model();
    configureLineChart(m, LineChartInstance::Marginchart);
    m.setGraphColour(kChartBackgroundDefault);
    m.setGraphThickness(3);
    m.setVersionString(QStringLiteral("lumaret v0.1.0"));
    for (int i = 0; i < 60; ++i) {
        m.addPoint(false, kStart + i * kOneMinute, 2.0F, 5.0F);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("margin.png"));
    ASSERT_TRUE(widget.saveImage(file));
    QImage image(file, "PNG");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(728, 336));

    // The saved picture measured its labels with the real font; the Y
    // positions do not depend on fonts, so the recording gives them.
    const int x0 = m.xOffset();
    const int ts = (728 - x0 - 15) / 12;
    RecordingCanvas rec;
    paintLineChart(m, rec, image.size());
    const int bottom = 336 - m.yOffset();
    std::vector<int> gridY;
    int upY = -1;
    int downY = -1;
    for (const auto& r : rec.lines()) {
        if (r.penStyle == PenStyle::Dotted && r.y1 == r.y2 && r.x2 == 727) {
            gridY.push_back(r.y1);
        }
        if (r.penColour == kUpColourDefault && upY < 0) {
            upY = r.y1;
        }
        if (r.penColour == kDownColourDefault && downY < 0) {
            downY = r.y1;
        }
    }
    ASSERT_GE(gridY.size(), 2U);
    EXPECT_EQ(pixel(image, x0 + 5 + ts / 4, (gridY[0] + gridY[1]) / 2), kChartBackgroundDefault);
    EXPECT_EQ(pixel(image, x0, (gridY[0] + gridY[1]) / 2), kBlack) << "plot frame";
    ASSERT_GT(upY, 0);
    ASSERT_GT(downY, 0);
    for (int x = x0 + 5 + ts / 4; x < x0 + 5 + 5 * ts; x += ts / 2) {
        EXPECT_EQ(pixel(image, x, upY), kUpColourDefault) << x;
        EXPECT_EQ(pixel(image, x, downY), kDownColourDefault) << x;
    }

    // The area around the plot and the rotated title's ink.
    EXPECT_EQ(pixel(image, 1, bottom + 2), m.lineChartColour());
    bool titleInk = false;
    for (int x = 5; x < 22 && !titleInk; ++x) {
        for (int y = 20; y < bottom - 20 && !titleInk; ++y) {
            titleInk = isDark(image.pixel(x, y));
        }
    }
    EXPECT_TRUE(titleInk);
}

// On a 200 % screen the chart is drawn at twice the pixels, not stretched:
// the picture is twice the size, and every line of the plot (frame, grid,
// data) runs one device pixel from where the ratio-1 picture scaled up has
// it, a one-pixel pen being stroked centred on its coordinate there. A
// snapshot keeps the logical size.
TEST(LineChartRender, PaintsSharpAtPixelRatioTwo)
{
    ManualClock clock(kStart);
    LineChartModel m(&clock);
    configureLineChart(m, LineChartInstance::Marginchart);
    m.setGraphColour(kChartBackgroundDefault);
    m.setShowLegend(false);
    // Flat lines between the grid lines, so each shows as a line of its own.
    m.addPoint(false, kStart, 2.5F, 6.5F);
    m.addPoint(false, kStart + kOneHour, 2.5F, 6.5F);
    const QSize size(500, 300);
    const ChartPainter paint = [&m](Canvas& c, QSize s) { paintLineChart(m, c, s); };
    ChartPicture one;
    ChartPicture two;
    const QImage& ratio1 = one.render(size, 1.0, paint);
    const QImage& ratio2 = two.render(size, 2.0, paint);
    ASSERT_EQ(ratio1.size(), size);
    ASSERT_EQ(ratio2.size(), size * 2);
    EXPECT_EQ(ratio2.devicePixelRatio(), 2.0);
    EXPECT_EQ(renderChart(size, paint).size(), size) << "snapshots keep the logical size";

    // The plot with its frame; the texts lie outside it. The frame's top edge
    // is left out: on row 0, half of its centred stroke lies above the
    // picture.
    const int x0 = m.xOffset();
    const int bottom = size.height() - m.yOffset();
    const QRect plot(2 * x0 - 2, 2, 2 * (size.width() - 1 - x0) + 4, 2 * bottom);
    const QImage scaled = scaledTwice(ratio1);
    struct Case {
        const char* what;
        Colour colour;
        bool columns;
        std::size_t atLeast;
    };
    const Case cases[] = {
        {"frame and horizontal grid", kBlack, false, 2 * 12},
        {"frame and vertical grid", kBlack, true, 2 * 13},
        {"upstream", kUpColourDefault, false, 2},
        {"downstream", kDownColourDefault, false, 2},
    };
    for (const Case& c : cases) {
        const QRgb rgb = toQColor(c.colour).rgb();
        const std::vector<int> want = lumaret::test::linesOf(scaled, plot, rgb, c.columns);
        const std::vector<int> got = lumaret::test::linesOf(ratio2, plot, rgb, c.columns);
        ASSERT_GE(want.size(), c.atLeast) << c.what;
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_LE(std::abs(got[i] - want[i]), 1) << c.what << ' ' << want[i];
        }
    }
}

// Pixels of a colour in a column of the plot, above the given row.
int inkAbove(const QImage& image, Colour colour, int x, int belowRow)
{
    int n = 0;
    for (int y = 0; y < belowRow; ++y) {
        n += pixel(image, x, y) == colour;
    }
    return n;
}

// A series above the clip is drawn at the ceiling with marks, in its own
// colour, and the legend says where it was clipped; off or on a logarithmic
// axis (which shows every value) nothing is clipped.
TEST(LineChartRender, ValuesAboveTheClipStandAtTheCeiling)
{
    struct Case {
        const char* what;
        bool clipping;
        bool logY;
        bool clippedLegend;
    };
    const Case cases[] = {
        {"clipping on", true, false, true},
        {"clipping off", false, false, false},
        {"logarithmic axis", true, true, false},
    };
    for (const Case& c : cases) {
        ManualClock clock(kStart);
        LineChartModel m(&clock);
        configureLineChart(m, LineChartInstance::FECchart);
        m.setClipValue(200.0F);
        m.setUseClipping(c.clipping);
        m.setLogYScale(c.logY);
        for (int i = 0; i < 40; ++i) {
            m.addPoint(false, kStart + i * kOneMinute, 5.0F, 1000.0F);
        }
        m.setPageStart(kStart);
        const QSize size(600, 300);
        const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintLineChart(m, cv, s); };
        const QImage image = renderChart(size, paint);
        // The margin depends on the font; the recording below measures text
        // its own way.
        const int x0 = m.xOffset();

        // Downstream runs flat along the top of its range, left of the
        // legend box in the top right corner.
        RecordingCanvas rec;
        paintLineChart(m, rec, size);
        int downY = -1;
        int marks = 0;
        for (const auto& r : rec.lines()) {
            if (r.penColour == kDownColourDefault && r.penWidth == m.graphThickness() && r.x1 < 300 && downY < 0) {
                downY = r.y1;
            }
            marks += r.penColour == kDownColourDefault && r.x1 < 300 && r.y1 == r.y2 && r.y1 < downY;
        }
        ASSERT_GE(downY, 0) << c.what;
        int drawn = 0;
        for (int x = x0 + 6; x < 300; ++x) {
            drawn += pixel(image, x, downY) == kDownColourDefault;
        }
        EXPECT_GT(drawn, 100) << c.what << ": the series is drawn in the picture";
        EXPECT_EQ(marks > 0, c.clippedLegend) << c.what;
        if (c.clippedLegend) {
            EXPECT_GE(inkAbove(image, kDownColourDefault, x0 + 5, downY), 3) << "mark over the first clipped value";
            EXPECT_NE(rec.findText(QStringLiteral("Downstream (clipped at 200)")), nullptr);
        } else {
            EXPECT_NE(rec.findText(QStringLiteral("Downstream")), nullptr) << c.what;
        }
        EXPECT_NE(rec.findText(QStringLiteral("Upstream")), nullptr) << c.what << ": upstream stays below the clip";
    }
}

// A dotted stretch after a gap that runs along a dotted grid line keeps its
// dots readable: no grid ink shows between them.
TEST(LineChartRender, GapDotsStayVisibleOnAGridLine)
{
    ManualClock clock(kStart);
    LineChartModel m(&clock);
    configureLineChart(m, LineChartInstance::Marginchart);
    m.setGraphColour(kChartBackgroundDefault);
    m.setShowLegend(false);
    // 5 dB lies on a grid line of the 0..10 axis.
    m.addPoint(false, kStart, 5.0F, 2.5F);
    m.addPoint(false, kStart + 10 * kOneMinute, 5.0F, 2.5F);
    m.addPoint(true, kStart + 60 * kOneMinute, 5.0F, 2.5F);
    m.setPageStart(kStart);
    const QSize size(600, 300);
    const QImage image = renderChart(size, [&m](Canvas& cv, QSize s) { paintLineChart(m, cv, s); });

    RecordingCanvas rec;
    paintLineChart(m, rec, size);
    const std::vector<RecordingCanvas::Record> lines = rec.lines();
    const RecordingCanvas::Record* gap = nullptr;
    bool onGrid = false;
    for (const auto& r : lines) {
        if (r.penColour == kUpColourDefault && r.penStyle == PenStyle::Dotted) {
            gap = &r;
        }
    }
    ASSERT_NE(gap, nullptr);
    for (const auto& r : lines) {
        onGrid = onGrid || (r.penColour == kBlack && r.penStyle == PenStyle::Dotted && r.y1 == r.y2 && r.y1 == gap->y1);
    }
    ASSERT_TRUE(onGrid) << "the case needs the gap on a grid line";
    int dots = 0;
    int grid = 0;
    for (int x = gap->x1 + 2; x < gap->x2 - 2; ++x) {
        const Colour p = pixel(image, x, gap->y1);
        dots += p == kUpColourDefault;
        grid += p == kBlack;
    }
    EXPECT_GT(dots, (gap->x2 - gap->x1) / 5);
    EXPECT_EQ(grid, 0);
}

// The widget composes every paint in one kept picture; only a new size or
// pixel ratio makes a new one.
TEST(LineChartRender, PictureIsKeptAcrossPaints)
{
    ManualClock clock(kStart);
    LineChartModel m(&clock);
    const ChartPainter paint = [&m](Canvas& c, QSize s) { paintLineChart(m, c, s); };
    ChartPicture picture;
    const auto bits = [&](QSize s, qreal ratio) {
        return reinterpret_cast<quintptr>(picture.render(s, ratio, paint).constBits());
    };
    const quintptr first = bits({400, 300}, 1.0);
    m.addPoint(false, kStart, 1.0F, 2.0F);
    EXPECT_EQ(bits({400, 300}, 1.0), first);
    EXPECT_EQ(picture.image().size(), QSize(400, 300));
    bits({400, 300}, 1.5);
    EXPECT_EQ(picture.image().size(), QSize(600, 450));
    bits({401, 300}, 1.5);
    EXPECT_EQ(picture.image().size(), QSize(602, 450));
}

TEST(LineChartRender, NeverShownChartStillSaves)
{
    ManualClock clock(kStart);
    LineChartWidget widget(nullptr, &clock);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("unseen.png"));
    ASSERT_TRUE(widget.saveImage(file));
    const QImage image(file, "PNG");
    EXPECT_EQ(image.size(), ChartWidget::kDefaultSize);
    EXPECT_FALSE(widget.saveImage(dir.filePath(QStringLiteral("missing/dir/x.png"))));
}

// The widget repaints whenever its model reports a change the picture shows,
// like the per-tone charts; a max record waits for its sample and a brush
// assigned in place waits for the next repaint.
TEST(LineChartWidget, ModelChangesRepaint)
{
    ManualClock clock(kStart);
    LineChartWidget widget(nullptr, &clock);
    widget.resize(400, 300);
    struct Case {
        const char* what;
        std::function<void(LineChartModel&)> change;
        bool repaints;
    };
    const Case cases[] = {
        {"legend off", [](LineChartModel& m) { m.setShowLegend(false); }, true},
        {"legend unchanged", [](LineChartModel& m) { m.setShowLegend(false); }, false},
        {"max record", [](LineChartModel& m) { m.addMaxPoint(false, kStart, 1.0F, 2.0F); }, false},
        {"sample", [](LineChartModel& m) { m.addPoint(false, kStart, 1.0F, 2.0F); }, true},
        {"brush assigned in place", [](LineChartModel& m) { m.assignBrushColour(0x123456); }, false},
        {"page start", [](LineChartModel& m) { m.setPageStart(kStart - kOneHour); }, true},
    };
    PaintCounter counter(widget);
    for (const Case& c : cases) {
        EXPECT_EQ(counter.paintsAfter([&] { c.change(widget.model()); }) > 0, c.repaints) << c.what;
    }
}

} // namespace
