// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartPainter.h"
#include "charts/LineChartModel.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace lumaret;
using lumaret::test::RecordingCanvas;

namespace {

using Rec = RecordingCanvas::Record;
using Op = RecordingCanvas::Op;

constexpr DateTime kDay = 45356.0; // 05 Mar 2024
constexpr Colour kUp = 0x00AA01;
constexpr Colour kDown = 0x0102CC;

DateTime at(int h, int m, int s)
{
    return kDay + (h * 3600 + m * 60 + s) / kSecondsPerDay;
}

// The left margin by its rule: room for the text of ten times the widest
// value (HighestValue once a sample came, the top of the range before),
// 6 pixels a character on the recording canvas, plus 20; but never less than
// the rotated title (5 from the edge, a line high, 3 clear) and the longest
// Y label with its 5 pixels to the axis.
int marginFor(double widest, int longestLabelChars)
{
    const auto digits = QString::number(static_cast<long long>(std::nearbyint(10.0 * widest))).size();
    const int rule = RecordingCanvas::kCharWidth * static_cast<int>(digits) + 20;
    const int clear = 5 + RecordingCanvas::kLineHeight + 3 + RecordingCanvas::kCharWidth * longestLabelChars + 5;
    return std::max(rule, clear);
}

// X of a moment on a page of the given length drawn with that margin: 12 tick
// spacings from x0 + 5 to the last tick, which stands for the page's end.
int xAt(int x0, DateTime t, DateTime pageStart, int hours, int width = 700)
{
    const int span = 12 * ((width - x0 - 15) / 12);
    const auto f = static_cast<float>((t - pageStart) / (hours * kOneHour));
    return x0 + 5 + static_cast<int>(std::nearbyint(span * static_cast<double>(f)));
}

// A 700 x 370 chart: the plot's bottom edge is at 310, so the Y scale has
// 300 pixels to spread over.
class LineChartPainterTest : public ::testing::Test {
protected:
    LineChartPainterTest()
    {
        model.setUpColour(kUp);
        model.setDownColour(kDown);
        model.setShowLegend(false);
    }

    void paint(QSize size = {700, 370})
    {
        canvas.clear();
        paintLineChart(model, canvas, size);
    }

    // Horizontal size-8 labels ending 5 pixels left of the plot at x0,
    // bottom to top.
    std::vector<Rec> yLabels(int x0) const
    {
        std::vector<Rec> out;
        for (const Rec& r : canvas.texts()) {
            if (r.orientation == 0 && r.fontSize == 8 && r.x1 + 6 * r.text.size() + 5 == x0) {
                out.push_back(r);
            }
        }
        return out;
    }

    std::vector<Rec> linesIn(Colour colour) const
    {
        std::vector<Rec> out;
        for (const Rec& r : canvas.lines()) {
            if (r.penColour == colour) {
                out.push_back(r);
            }
        }
        return out;
    }

    ManualClock clock{at(10, 0, 0)};
    LineChartModel model{&clock};
    RecordingCanvas canvas;
};

TEST_F(LineChartPainterTest, TimeTickLabels)
{
    struct Case {
        const char* name;
        DateTime pageStart;
        int hours;
        int width;
        std::vector<QString> firstLabels;
        QString lastLabel;
        int tickCount;
    };
    const Case cases[] = {
        {"seconds past 29 round up", at(10, 14, 31), 2, 700, {"10:15", "10:25", "10:35"}, "12:15", 13},
        {"seconds up to 29 round down", at(10, 14, 29), 2, 700, {"10:14", "10:24"}, "12:14", 13},
        {"page across midnight", at(23, 55, 0), 1, 700, {"23:55", "00:00", "00:05"}, "00:55", 13},
        {"rounding into the next day", at(23, 59, 45), 1, 700, {"00:00", "00:05"}, "01:00", 13},
        {"a day per page", at(0, 0, 0), 24, 700, {"00:00", "02:00", "04:00"}, "00:00", 13},
        {"narrow plot gets extra ticks", at(10, 0, 0), 2, 200, {"10:00", "10:10"}, "12:10", 14},
    };
    for (const Case& c : cases) {
        model.setHoursPerPage(c.hours);
        model.setPageStart(c.pageStart);
        paint({c.width, 370});
        std::vector<Rec> labels;
        for (const Rec& r : canvas.texts()) {
            if (r.orientation == 90 && r.fontSize == 8) {
                labels.push_back(r);
            }
        }
        ASSERT_EQ(static_cast<int>(labels.size()), c.tickCount) << c.name;
        for (std::size_t i = 0; i < c.firstLabels.size(); ++i) {
            EXPECT_EQ(labels[i].text, c.firstLabels[i]) << c.name;
        }
        EXPECT_EQ(labels.back().text, c.lastLabel) << c.name;
        // Empty chart: the margin fits "100" (18 px) plus 20.
        const int x0 = 38;
        const int ts = (c.width - x0 - 15) / 12;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].x1, x0 + 5 + static_cast<int>(i) * ts - 5) << c.name << i;
            EXPECT_EQ(labels[i].y1, 310 + 30 + 6) << c.name << i;
        }
    }
}

TEST_F(LineChartPainterTest, LinearYSteps)
{
    struct Case {
        const char* name;
        float maxY;
        int pps;
        std::vector<int> labels;
    };
    const Case cases[] = {
        {"ten", 10.0F, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"below ten settles to ten", 6.0F, 30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"ten and a half", 10.5F, 30, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"hundreds", 137.4F, 30, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}},
        {"thousands", 5001.0F, 30, {0, 600, 1200, 1800, 2400, 3000, 3600, 4200, 4800, 5400, 6000}},
    };
    for (const Case& c : cases) {
        model.setMaxYValue(c.maxY);
        paint();
        EXPECT_EQ(model.maxYValue(), std::max(10.0F, c.maxY)) << c.name << ": the settled top stays";
        const int x0 = marginFor(c.maxY, static_cast<int>(QString::number(c.labels.back()).size()));
        const std::vector<Rec> labels = yLabels(x0);
        ASSERT_EQ(labels.size(), c.labels.size()) << c.name;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const int y = 309 - static_cast<int>(i) * c.pps;
            EXPECT_EQ(labels[i].text, QString::number(c.labels[i])) << c.name;
            EXPECT_EQ(labels[i].y1, y - 5) << c.name;
        }
        // Each label sits on a dotted grid line across the plot.
        int grid = 0;
        for (const Rec& r : canvas.lines()) {
            grid += r.penStyle == PenStyle::Dotted && r.y1 == r.y2 && r.x2 == 699 && r.x1 == x0 + 4;
        }
        EXPECT_EQ(grid, static_cast<int>(c.labels.size())) << c.name;
    }
}

TEST_F(LineChartPainterTest, NegativeMinimumLabelsTheBottomLine)
{
    model.addPoint(false, at(10, 0, 0), -2.0F, 3.0F);
    model.addPoint(false, at(10, 30, 0), -2.0F, 3.0F);
    EXPECT_EQ(model.minYValue(), -2.0F);
    paint();
    const std::vector<Rec> labels = yLabels(marginFor(3.0, 2));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().text, QStringLiteral("-2"));
    EXPECT_EQ(labels.front().y1, 309 - 5);
    const std::vector<Rec> up = linesIn(kUp);
    ASSERT_EQ(up.size(), 1U);
    EXPECT_EQ(up[0].y1, 309);
    EXPECT_EQ(up[0].y2, 309);
}

// The rotated title fills its background over whatever it meets: every Y
// label must stay clear of it, including an axis whose top (never below 10)
// is longer than ten times the highest value.
TEST_F(LineChartPainterTest, YLabelsKeepClearOfTheTitle)
{
    struct Case {
        const char* name;
        LineChartType type;
        bool log;
        std::vector<float> values;
        float maxY;
    };
    const Case cases[] = {
        {"margin below the axis top", ltMargin, false, {5.0F, 6.5F}, 10.0F},
        {"CRC of a few a minute on a clipped axis", ltCRC, false, {1.0F, 0.0F}, 20.0F},
        {"negative margin", ltMargin, false, {-2.0F, 3.0F}, 10.0F},
        {"log axis to 10000", ltFEC, true, {3500.0F, 1.0F}, 10.0F},
        {"speed", ltSpeed, false, {20000.0F, 1000.0F}, 10.0F},
        {"empty chart", ltSwap, false, {}, 10.0F},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setChartType(c.type);
        m.setLogYScale(c.log);
        m.setMaxYValue(c.maxY);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            m.addPoint(false, at(10, 0, 0) + static_cast<double>(i) * kOneMinute, c.values[i], c.values[i]);
        }
        for (const QSize size : {QSize(700, 370), QSize(728, 423), QSize(728, 336)}) {
            canvas.clear();
            paintLineChart(m, canvas, size);
            const Rec* title = canvas.findText(lineChartTitle(c.type));
            ASSERT_NE(title, nullptr) << c.name;
            const int titleRight = title->x1 + RecordingCanvas::kLineHeight;
            int labels = 0;
            for (const Rec& r : canvas.texts()) {
                if (r.orientation == 0 && r.fontSize == 8 && r.x1 < m.xOffset()) {
                    ++labels;
                    EXPECT_GT(r.x1, titleRight) << c.name << " label " << r.text.toStdString();
                    EXPECT_LE(r.x1 + RecordingCanvas::kCharWidth * r.text.size(), m.xOffset() - 5) << c.name;
                }
            }
            EXPECT_GT(labels, 1) << c.name;
        }
    }
}

// A chart squeezed by a small window labels every second or fifth line so
// that no two labels overprint, and its title ends in an ellipsis rather
// than running past the plot.
TEST_F(LineChartPainterTest, ShortChartsThinTheirLabelsAndShortenTheTitle)
{
    struct Case {
        int height;
        std::vector<int> labels;
        QString title;
    };
    const Case cases[] = {
        {370, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, QStringLiteral("SNR Margin (dB)")},
        {130, {0, 2, 4, 6, 8, 10}, QStringLiteral("SNR Margin…")},
        {90, {0, 10}, QStringLiteral("SNR…")},
    };
    model.setChartType(ltMargin);
    for (const Case& c : cases) {
        paint({700, c.height});
        std::vector<int> texts;
        int lastY = c.height;
        for (const Rec& r : yLabels(model.xOffset())) {
            texts.push_back(r.text.toInt());
            EXPECT_GE(lastY - r.y1, RecordingCanvas::kLineHeight)
                << c.height << ": label " << r.text.toStdString();
            lastY = r.y1;
        }
        EXPECT_EQ(texts, c.labels) << c.height;
        QString title;
        for (const Rec& r : canvas.texts()) {
            title = r.orientation == 90 ? r.text : title;
        }
        EXPECT_EQ(title, c.title) << c.height;
        EXPECT_LE(RecordingCanvas::kCharWidth * title.size(), c.height - 60) << c.height;
    }
}

TEST_F(LineChartPainterTest, LogarithmicLabels)
{
    model.setLogYScale(true);
    model.addPoint(false, at(10, 0, 0), 3500.0F, 1.0F);
    paint();
    const std::vector<Rec> labels = yLabels(marginFor(3500.0, 5));
    const std::vector<QString> expected = {"1",   "3",    "10",   "30",    "100",
                                           "300", "1000", "3000", "10000", "30000"};
    ASSERT_EQ(labels.size(), expected.size());
    // Four decades in 305 pixels: 76 per decade, the "3" line 36 above.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int decadeY = 309 - static_cast<int>(i / 2) * 76;
        EXPECT_EQ(labels[i].text, expected[i]);
        EXPECT_EQ(labels[i].y1, (i % 2 == 0 ? decadeY : decadeY - 36) - 5) << expected[i].toStdString();
    }
    EXPECT_LT(labels.back().y1, 0) << "the 30000 falls outside the picture";
}

// Where a value lands on the linear axis once the labels step by more than
// one: PPS pixels per label step above the bottom label.
TEST_F(LineChartPainterTest, LinearMappingWithLabelSteps)
{
    struct Case {
        const char* name;
        float maxY, minY, value;
        int y;
    };
    // 300 pixels for ten steps: 30 pixels per step, the bottom line at 309.
    const Case cases[] = {
        {"step 2", 10.5F, 0.0F, 3.0F, 309 - 45},
        {"step 2 from -2", 10.5F, -2.0F, 3.0F, 309 - 75},
        {"step 20", 137.4F, 0.0F, 50.0F, 309 - 75},
        {"step 20, half a pixel rounds to even", 137.4F, 0.0F, 137.0F, 309 - 206},
        {"step 600", 5001.0F, 0.0F, 1234.0F, 309 - 62},
        {"step 5000", 50000.0F, 0.0F, 12345.0F, 309 - 74},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        m.setShowLegend(false);
        m.setMaxYValue(c.maxY);
        m.setMinYValue(c.minY);
        m.addPoint(false, at(10, 0, 0), c.value, c.value);
        m.addPoint(false, at(10, 30, 0), c.value, c.value);
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        const std::vector<Rec> up = linesIn(kUp);
        ASSERT_EQ(up.size(), 1U) << c.name;
        EXPECT_EQ(up[0].y1, c.y) << c.name;
        EXPECT_EQ(up[0].y2, c.y) << c.name;
    }
}

// Four decades (HighestValue 3500) in 305 pixels: 76 per decade above the
// bottom line at 309. Nothing below 1 has a place on the axis; it sits on the
// bottom line.
TEST_F(LineChartPainterTest, LogarithmicMapping)
{
    struct Case {
        float value;
        int y;
    };
    const Case cases[] = {
        {1.0F, 309},          {3.0F, 309 - 36},
        {10.0F, 309 - 76},    {100.0F, 309 - 152},
        {3500.0F, 309 - 269}, {0.5F, 309},
        {0.001F, 309},        {0.0F, 309},
        {-5.0F, 309},         {std::numeric_limits<float>::quiet_NaN(), 309},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        m.setShowLegend(false);
        m.setLogYScale(true);
        m.addPoint(false, at(10, 0, 0), c.value, 3500.0F);
        m.addPoint(false, at(10, 30, 0), c.value, 3500.0F);
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        const std::vector<Rec> up = linesIn(kUp);
        ASSERT_EQ(up.size(), 1U) << c.value;
        EXPECT_EQ(up[0].y1, c.y) << c.value;
        EXPECT_EQ(up[0].y2, c.y) << c.value;
        EXPECT_EQ(linesIn(kDown).at(0).y1, 309 - 269) << c.value;
    }
}

// Breaks show as dotted segments on the data lines and as holes in the max
// attainable lines, which only a speed chart draws.
TEST_F(LineChartPainterTest, GapsAndMaxAttainableLines)
{
    struct Case {
        const char* name;
        LineChartType type;
        bool showMaxUp;
        std::vector<PenStyle> expected;
    };
    const Case cases[] = {
        {"speed chart with max line",
         ltSpeed,
         true,
         {PenStyle::Solid, PenStyle::Dotted, PenStyle::Solid, PenStyle::Dotted, PenStyle::Invisible,
          PenStyle::Dotted}},
        {"speed chart without max line",
         ltSpeed,
         false,
         {PenStyle::Solid, PenStyle::Dotted, PenStyle::Solid}},
        {"max line only on speed charts",
         ltMargin,
         true,
         {PenStyle::Solid, PenStyle::Dotted, PenStyle::Solid}},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        m.setShowLegend(false);
        m.setChartType(c.type);
        m.setShowMaxUp(c.showMaxUp);
        m.setGraphThickness(2);
        for (int i = 0; i < 4; ++i) {
            const bool gap = i == 2;
            const DateTime t = at(10, 0, 0) + i * 20 * kOneMinute;
            if (c.type == ltSpeed) {
                m.addMaxPoint(gap, t, 8.0F, 9.0F);
            }
            m.addPoint(gap, t, 2.0F + i, 5.0F);
        }
        m.setPageStart(at(10, 0, 0));
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        const std::vector<Rec> up = linesIn(kUp);
        ASSERT_EQ(up.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < up.size(); ++i) {
            EXPECT_EQ(up[i].penStyle, c.expected[i]) << c.name << " segment " << i;
            EXPECT_EQ(up[i].penWidth, 2) << c.name;
        }
        // 20 minutes of a 2-hour page: one sixth of the way to the last tick.
        // The widest value is the max record's 9.
        const int x0 = marginFor(9.0, 2);
        const int lastTick = x0 + 5 + 12 * ((700 - x0 - 15) / 12);
        EXPECT_EQ(up[0].x1, x0 + 5) << c.name;
        EXPECT_EQ(up[0].x2, x0 + 5 + static_cast<int>(std::nearbyint((lastTick - x0 - 5) / 6.0))) << c.name;
        EXPECT_EQ(up[0].y1, 309 - 2 * 30) << c.name;
    }
}

// Each max attainable record is drawn at its own time and value and belongs
// to the sample of the same index: after a scroll the max lines start at the
// first sample on the page, upstream and downstream alike.
TEST_F(LineChartPainterTest, MaxLinesPairWithTheirSamples)
{
    LineChartModel m(&clock);
    m.setChartType(ltSpeed);
    m.setUpColour(kUp);
    m.setDownColour(kDown);
    m.setShowLegend(false);
    // 300 per label step, 30 pixels a step: a value v lies v / 10 above 309.
    m.setMaxYValue(3000.0F);
    struct Sample {
        DateTime time, maxTime;
        float up, down, maxUp, maxDown;
    };
    std::vector<Sample> samples;
    for (int i = 0; i < 8; ++i) {
        const DateTime t = at(10, 0, 0) + i * 20 * kOneMinute;
        samples.push_back(
            {t, t + 2 * kOneMinute, 100.0F + 10 * i, 1000.0F + 100 * i, 300.0F + 20 * i, 2000.0F + 100 * i});
    }
    for (const Sample& s : samples) {
        m.addMaxPoint(false, s.maxTime, s.maxUp, s.maxDown);
        m.addPoint(false, s.time, s.up, s.down);
    }
    const DateTime pageStart = at(10, 40, 0); // samples 2 onwards are on the page
    m.setPageStart(pageStart);
    canvas.clear();
    paintLineChart(m, canvas, {700, 370});

    const int x0 = marginFor(2700.0, 4);
    EXPECT_EQ(m.xOffset(), x0);
    const auto yOf = [](float v) { return 309 - static_cast<int>(std::nearbyint(v / 10.0)); };
    // The points a line passes through, in drawing order.
    const auto path = [this](Colour colour, PenStyle style) {
        std::vector<std::pair<int, int>> out;
        for (const Rec& r : linesIn(colour)) {
            if (r.penStyle == style) {
                if (out.empty()) {
                    out.emplace_back(r.x1, r.y1);
                }
                out.emplace_back(r.x2, r.y2);
            }
        }
        return out;
    };
    struct Line {
        const char* name;
        Colour colour;
        PenStyle style;
        bool max;
        bool up;
    };
    const Line lines[] = {
        {"up", kUp, PenStyle::Solid, false, true},
        {"up max", kUp, PenStyle::Dotted, true, true},
        {"down", kDown, PenStyle::Solid, false, false},
        {"down max", kDown, PenStyle::Dotted, true, false},
    };
    for (const Line& l : lines) {
        std::vector<std::pair<int, int>> expected;
        for (std::size_t i = 2; i < samples.size(); ++i) {
            const Sample& s = samples[i];
            const DateTime t = l.max ? s.maxTime : s.time;
            const float v = l.max ? (l.up ? s.maxUp : s.maxDown) : (l.up ? s.up : s.down);
            expected.emplace_back(xAt(x0, t, pageStart, 2), yOf(v));
        }
        EXPECT_EQ(path(l.colour, l.style), expected) << l.name;
    }
}

// A sample that came without its max attainable rates leaves a hole in the
// max line on both sides of it; the line goes on from the next sample that
// has them.
TEST_F(LineChartPainterTest, MissingMaxRecordsBreakTheMaxLine)
{
    struct Case {
        const char* name;
        std::set<int> missing;
        std::vector<std::pair<int, int>> segments;
    };
    const Case cases[] = {
        {"none missing", {}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"one in the middle", {2}, {{0, 1}, {3, 4}, {4, 5}}},
        {"two in a row", {2, 3}, {{0, 1}, {4, 5}}},
        {"the first", {0}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"the newest", {5}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"all", {0, 1, 2, 3, 4, 5}, {}},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setChartType(ltSpeed);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        m.setShowLegend(false);
        m.setShowMaxDown(false);
        for (int i = 0; i < 6; ++i) {
            const DateTime t = at(10, 0, 0) + i * 10 * kOneMinute;
            if (c.missing.count(i) == 0) {
                m.addMaxPoint(false, t, 30.0F + i, 40.0F);
            }
            m.addPoint(false, t, 10.0F + i, 20.0F);
        }
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        const std::vector<Rec> up = linesIn(kUp);
        ASSERT_GE(up.size(), 5U) << c.name;
        // The data line runs through every sample; the max records share
        // their samples' times and so their X.
        std::vector<int> xs{up[0].x1};
        for (std::size_t i = 0; i < 5; ++i) {
            xs.push_back(up[i].x2);
        }
        std::vector<std::pair<int, int>> drawn;
        for (std::size_t i = 5; i < up.size(); ++i) {
            EXPECT_NE(up[i].penStyle, PenStyle::Solid) << c.name;
            const auto from = std::find(xs.begin(), xs.end(), up[i].x1);
            const auto to = std::find(xs.begin(), xs.end(), up[i].x2);
            ASSERT_TRUE(from != xs.end() && to != xs.end())
                << c.name << ": " << up[i].x1 << " -> " << up[i].x2;
            if (up[i].penStyle == PenStyle::Dotted) {
                drawn.emplace_back(static_cast<int>(from - xs.begin()), static_cast<int>(to - xs.begin()));
            }
        }
        EXPECT_EQ(drawn, c.segments) << c.name;
    }
    // The newest sample came without max rates: there is none to repeat.
    LineChartModel m(&clock);
    m.setChartType(ltSpeed);
    m.addMaxPoint(false, at(10, 0, 0), 30.0F, 40.0F);
    m.addPoint(false, at(10, 0, 0), 10.0F, 20.0F);
    m.addPoint(false, at(10, 1, 0), 10.0F, 20.0F);
    EXPECT_FALSE(m.lastMaxPoint().has_value());
}

TEST_F(LineChartPainterTest, NoLineWithoutTwoVisibleSamples)
{
    struct Case {
        const char* name;
        std::vector<DateTime> times;
        DateTime pageStart;
    };
    const Case cases[] = {
        {"empty", {}, at(10, 0, 0)},
        {"one sample", {at(10, 0, 0)}, at(10, 0, 0)},
        {"one sample on the page", {at(9, 0, 0), at(10, 5, 0)}, at(10, 0, 0)},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        for (DateTime t : c.times) {
            m.addPoint(false, t, 3.0F, 4.0F);
        }
        m.setPageStart(c.pageStart);
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        // The legend's two sample strokes are the only coloured lines.
        EXPECT_EQ(linesIn(kUp).size(), 1U) << c.name;
        EXPECT_EQ(linesIn(kDown).size(), 1U) << c.name;
        EXPECT_NE(canvas.findText(QStringLiteral("SNR Margin (dB)")), nullptr) << c.name;
        EXPECT_NE(canvas.findText(QStringLiteral("Time")), nullptr) << c.name;
        EXPECT_NE(canvas.findText(QStringLiteral("Upstream")), nullptr) << c.name;
    }
}

TEST_F(LineChartPainterTest, LegendOnAndOff)
{
    for (bool on : {true, false}) {
        model.setShowLegend(on);
        paint();
        int inCorner = 0;
        for (const Rec& r : canvas.records()) {
            const bool box =
                r.op == Op::Rectangle && r.x1 == 699 - 110 && r.y1 == 5 && r.x2 == 699 - 5 && r.y2 == 43;
            const bool text = r.op == Op::Text && (r.text == QStringLiteral("Upstream") ||
                                                   r.text == QStringLiteral("Downstream"));
            const bool stroke = r.op == Op::Line && r.x1 == 699 - 105 && r.x2 == 699 - 85;
            inCorner += box || text || stroke;
        }
        EXPECT_EQ(inCorner, on ? 5 : 0) << on;
        if (on) {
            const Rec* up = canvas.findText(QStringLiteral("Upstream"));
            ASSERT_NE(up, nullptr);
            EXPECT_EQ(up->x1, 699 - 83);
            EXPECT_EQ(up->y1, 8);
            EXPECT_EQ(up->brush, kWhite);
            EXPECT_EQ(up->penColour, kBlack);
        }
    }
}

// The legend names every line drawn: the dotted max attainable lines of the
// speed chart when they are shown, nothing on other charts.
TEST_F(LineChartPainterTest, LegendNamesTheMaxAttainableLines)
{
    struct Case {
        const char* name;
        LineChartType type;
        bool maxUp;
        bool maxDown;
    };
    const Case cases[] = {
        {"both shown", ltSpeed, true, true},
        {"upstream only", ltSpeed, true, false},
        {"none shown", ltSpeed, false, false},
        {"not a speed chart", ltMargin, true, true},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        m.setUpColour(kUp);
        m.setDownColour(kDown);
        m.setChartType(c.type);
        m.setShowMaxUp(c.maxUp);
        m.setShowMaxDown(c.maxDown);
        canvas.clear();
        paintLineChart(m, canvas, {700, 370});
        const bool speed = c.type == ltSpeed;
        const Rec* up = canvas.findText(QStringLiteral("Max attainable up"));
        EXPECT_EQ(up != nullptr, speed && c.maxUp) << c.name;
        EXPECT_EQ(canvas.findText(QStringLiteral("Max attainable down")) != nullptr, speed && c.maxDown)
            << c.name;
        int dotted = 0;
        for (const Rec& r : canvas.lines()) {
            dotted += (r.penColour == kUp || r.penColour == kDown) && r.penStyle == PenStyle::Dotted;
        }
        EXPECT_EQ(dotted, (speed && c.maxUp) + (speed && c.maxDown)) << c.name;
        // The box holds one row of 15 pixels per line.
        const int rows = 2 + (speed && c.maxUp) + (speed && c.maxDown);
        bool box = false;
        for (const Rec& r : canvas.records()) {
            box = box || (r.op == Op::Rectangle && r.y1 == 5 && r.x2 == 699 - 5 && r.y2 == 13 + 15 * rows);
        }
        EXPECT_TRUE(box) << c.name;
    }
}

TEST_F(LineChartPainterTest, TitleDateAndVersion)
{
    model.setChartType(ltSpeed);
    model.setMaxYValue(10000.0F);
    model.setVersionString(QStringLiteral("lumaret v0.1.0"));
    model.setPageStart(at(10, 14, 31));
    paint();
    const QString title = QStringLiteral("Connection speed (kbps)");
    const Rec* t = canvas.findText(title);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->orientation, 90);
    EXPECT_EQ(t->fontSize, 9);
    EXPECT_EQ(t->x1, 5);
    EXPECT_EQ(t->y1, 310 / 2 + 6 * title.size() / 2);
    const Rec* v = canvas.findText(QStringLiteral("lumaret v0.1.0"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x1, 699 - 6 * 14 - 10);
    EXPECT_EQ(v->y1, 370 - 15);
    const Rec* time = canvas.findText(QStringLiteral("Time"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->x1, 350 - 12);
    const QString date = QStringLiteral("|<-- ") + formatDate(at(10, 14, 31));
    const Rec* d = canvas.findText(date);
    ASSERT_NE(d, nullptr);
    // With no sample yet the margin fits ten times the top of the range:
    // 100000, six digits.
    EXPECT_EQ(d->x1, 6 * 6 + 20);
    EXPECT_EQ(model.xOffset(), 6 * 6 + 20);
}

// With ordered times the painter jumps to the page and stops once the line
// has left the picture; the visible result must equal a full walk, which it
// does when the history is unordered.
TEST_F(LineChartPainterTest, ShortcutsLeaveThePictureUnchanged)
{
    const auto build = [this](bool ordered) {
        auto m = std::make_unique<LineChartModel>(&clock);
        m->setChartType(ltSpeed);
        m->setShowLegend(false);
        m->setUpColour(kUp);
        m->setDownColour(kDown);
        m->setHoursPerPage(2);
        const DateTime t0 = at(0, 0, 0);
        if (!ordered) {
            // Two stale samples stamped out of order, far before the page.
            m->addMaxPoint(false, t0 - 1.0, 1.0F, 1.0F);
            m->addPoint(false, t0 - 1.0, 1.0F, 1.0F);
            m->addMaxPoint(false, t0 - 2.0, 1.0F, 1.0F);
            m->addPoint(false, t0 - 2.0, 1.0F, 1.0F);
        }
        for (int i = 0; i < 24 * 60; ++i) {
            const DateTime t = t0 + i * kOneMinute;
            const float v = static_cast<float>(5 + (i * 7) % 11);
            m->addMaxPoint(i % 50 == 0, t, v + 3.0F, v + 4.0F);
            m->addPoint(i % 50 == 0, t, v, v + 1.0F);
        }
        m->setPageStart(t0 + 10 * kOneHour); // scrolled back into the middle
        return m;
    };
    const auto visible = [](const RecordingCanvas& c) {
        std::vector<Rec> out;
        for (const Rec& r : c.lines()) {
            if ((r.penColour == kUp || r.penColour == kDown) && (r.x1 <= 702 || r.x2 <= 702)) {
                out.push_back(r);
            }
        }
        return out;
    };
    auto ordered = build(true);
    auto unordered = build(false);
    ASSERT_TRUE(ordered->timesNonDecreasing());
    ASSERT_FALSE(unordered->timesNonDecreasing());
    RecordingCanvas a;
    RecordingCanvas b;
    paintLineChart(*ordered, a, {700, 370});
    paintLineChart(*unordered, b, {700, 370});
    const std::vector<Rec> va = visible(a);
    const std::vector<Rec> vb = visible(b);
    ASSERT_EQ(va.size(), vb.size());
    ASSERT_GT(va.size(), 4U * 100U);
    for (std::size_t i = 0; i < va.size(); ++i) {
        EXPECT_EQ(va[i].x1, vb[i].x1) << i;
        EXPECT_EQ(va[i].y2, vb[i].y2) << i;
        EXPECT_EQ(va[i].penStyle, vb[i].penStyle) << i;
    }
    EXPECT_LT(a.lines().size(), b.lines().size()) << "the ordered walk stopped early";
}

// States no router reply should produce, but which must still end in a
// picture: no endless tick or label loop, no wild integer conversion.
TEST_F(LineChartPainterTest, HostileStatesStillDraw)
{
    struct Case {
        const char* name;
        std::function<void(LineChartModel&)> setUp;
        QSize size;
    };
    const Case cases[] = {
        {"tiny control", [](LineChartModel& m) { m.addPoint(false, at(10, 0, 0), 1.0F, 2.0F); }, {3, 3}},
        {"minimum above maximum", [](LineChartModel& m) { m.setMinYValue(50.0F); }, {700, 370}},
        {"minimum equal to the top", [](LineChartModel& m) { m.setMinYValue(10.0F); }, {700, 370}},
        {"far negative minimum", [](LineChartModel& m) { m.setMinYValue(-1e30F); }, {700, 370}},
        {"huge values",
         [](LineChartModel& m) {
             m.addPoint(false, at(10, 0, 0), 3e38F, -3e38F);
             m.addPoint(false, at(10, 1, 0), 3e38F, -3e38F);
         },
         {700, 370}},
        {"huge values on a log axis",
         [](LineChartModel& m) {
             m.setLogYScale(true);
             m.addPoint(false, at(10, 0, 0), 3e38F, 1.0F);
             m.addPoint(false, at(10, 1, 0), 3e38F, 1.0F);
         },
         {700, 370}},
        {"page start far away", [](LineChartModel& m) { m.setPageStart(1e300); }, {700, 370}},
        {"longest page", [](LineChartModel& m) { m.setHoursPerPage(24 * 366); }, {700, 370}},
    };
    for (const Case& c : cases) {
        LineChartModel m(&clock);
        c.setUp(m);
        RecordingCanvas rc;
        paintLineChart(m, rc, c.size);
        EXPECT_LT(rc.records().size(), 20000U) << c.name;
        EXPECT_TRUE(std::isfinite(m.maxYValue())) << c.name;
    }
}

} // namespace
