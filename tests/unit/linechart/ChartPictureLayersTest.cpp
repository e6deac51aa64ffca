// SPDX-License-Identifier: GPL-3.0-or-later
// A time chart drawn the quick way is the picture drawn the plain way: its
// segments joined or batched against one call each, and a kept picture that
// repaints only the lines and legend for a new sample against a fresh one.
#include "charts/ChartImage.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartPainter.h"

#include "support/PictureCompare.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::drawnWith;
using lumaret::test::firstDifference;

namespace {

constexpr DateTime kStart = 45356.5;

// Samples that climb, fall and stay flat within one pixel column, with gaps
// (dotted) and values above the clip.
void addSample(LineChartModel& m, int i)
{
    const DateTime t = kStart + i * (60.0 / kSecondsPerDay);
    const bool gap = i % 97 == 0;
    const float v = i % 50 < 10 ? 5.0F : static_cast<float>(6.0 + 4.0 * std::sin(i * 0.7) + (i * 13 % 7));
    m.addMaxPoint(gap, t, v * 1.5F, v * 2.5F);
    m.addPoint(gap, t, v, v * 2.0F);
}

struct Case {
    const char* what;
    LineChartInstance instance;
    int thickness;
    bool logScale;
};

const Case kCases[] = {
    {"margin, clipped", LineChartInstance::Marginchart, 1, false},
    {"speed with max lines, thick", LineChartInstance::Speedchart1, 2, false},
    {"FEC on a log scale", LineChartInstance::FECchart, 1, true},
    {"bitswaps, thicker", LineChartInstance::Swapsperminchart, 3, false},
};

class TimeChartPicture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A'))) << "no usable font"; }

    // A case's chart with a page of the given hours.
    static void configureCase(LineChartModel& m, const Case& c, int hoursPerPage)
    {
        configureLineChart(m, c.instance);
        m.setGraphThickness(c.thickness);
        m.setLogYScale(c.logScale);
        m.setHoursPerPage(hoursPerPage);
    }
};

TEST_F(TimeChartPicture, BatchedSegmentsEqualOneCallEach)
{
    for (const Case& c : kCases) {
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            ManualClock clock(kStart);
            LineChartModel m(&clock);
            configureCase(m, c, 6);
            for (int i = 0; i < 360; ++i) {
                addSample(m, i);
            }
            const QSize size(420, 260);
            const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintLineChart(m, cv, s); };
            const QImage batched = drawnWith(size, ratio, PainterCanvas::Drawing::Batched, paint);
            const QImage oneByOne = drawnWith(size, ratio, PainterCanvas::Drawing::OneByOne, paint);
            EXPECT_TRUE(batched == oneByOne)
                << c.what << " at " << ratio << ": " << qPrintable(firstDifference(batched, oneByOne));
        }
    }
}

// Where a page holds more samples than columns, or few far apart, or values
// out of the picture, segments are gathered from their drawn shapes and
// written to the picture, filled through the painter on a picture of
// another format, or left to the painter near the picture's edge; each way
// gives the pixels of one call per segment, at whole and fractional scales.
enum class Samples { Dense, Sparse, OffThePicture };

void addSamples(LineChartModel& m, Samples kind)
{
    switch (kind) {
    case Samples::Dense:
        // Every 15 s for 6 hours: several samples to a column, walking up
        // and down it, with gaps.
        for (int i = 0; i < 1440; ++i) {
            const DateTime t = kStart + i * (15.0 / kSecondsPerDay);
            const bool gap = i % 301 == 0;
            const float v = static_cast<float>(6.0 + 3.0 * std::sin(i * 0.05) + (i * 7919 % 5));
            m.addMaxPoint(gap, t, v * 1.5F, v * 2.5F);
            m.addPoint(gap, t, v, v * 2.0F);
        }
        break;
    case Samples::Sparse:
        // Every 9 minutes, swinging between the bottom and the top: long
        // steep segments, some wider than the kept shapes.
        for (int i = 0; i < 40; ++i) {
            const DateTime t = kStart + i * (540.0 / kSecondsPerDay) * (i % 7 == 3 ? 4 : 1);
            const float v = i % 2 == 0 ? 0.0F : 10.0F + static_cast<float>(i % 5);
            m.addMaxPoint(i % 11 == 0, t, v * 1.2F, v * 1.4F);
            m.addPoint(i % 11 == 0, t, v, v * 1.3F);
        }
        break;
    case Samples::OffThePicture:
        // Plunging far below the axis, with the page set back so the line
        // runs out through the right edge: segments the painter cuts.
        for (int i = 0; i < 700; ++i) {
            const DateTime t = kStart + i * (30.0 / kSecondsPerDay);
            const float v =
                i % 90 < 45 ? 8.0F + static_cast<float>(i % 3) : -400.0F - static_cast<float>(i % 13);
            m.addMaxPoint(false, t, v * 1.5F, v * 2.0F);
            m.addPoint(false, t, v, v * 1.5F);
        }
        m.setFollowing(false);
        m.setPageStart(kStart - 3.0 * kOneHour);
        break;
    }
}

TEST_F(TimeChartPicture, GatheredSegmentsEqualOneCallEach)
{
    struct Shaped {
        const char* what;
        LineChartInstance instance;
        int thickness;
        Samples samples;
        QImage::Format format;
    };
    const Shaped cases[] = {
        {"speed, dense, thin dotted max lines", LineChartInstance::Speedchart1, 1, Samples::Dense,
         QImage::Format_RGB32},
        {"speed, dense, 24-bit picture", LineChartInstance::Speedchart1, 1, Samples::Dense,
         QImage::Format_RGB888},
        {"margin, sparse", LineChartInstance::Marginchart, 1, Samples::Sparse, QImage::Format_RGB32},
        {"speed, sparse, thick", LineChartInstance::Speedchart1, 2, Samples::Sparse,
         QImage::Format_ARGB32_Premultiplied},
        {"margin, off the picture", LineChartInstance::Marginchart, 1, Samples::OffThePicture,
         QImage::Format_RGB32},
        {"speed, off the picture, thick", LineChartInstance::Speedchart1, 3, Samples::OffThePicture,
         QImage::Format_RGB32},
    };
    for (const Shaped& c : cases) {
        for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            ManualClock clock(kStart);
            LineChartModel m(&clock);
            configureLineChart(m, c.instance);
            m.setGraphThickness(c.thickness);
            m.setHoursPerPage(6);
            m.setUseClipping(false);
            addSamples(m, c.samples);
            const QSize size(380, 240);
            const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintLineChart(m, cv, s); };
            const QImage batched = drawnWith(size, ratio, PainterCanvas::Drawing::Batched, paint, c.format);
            const QImage oneByOne = drawnWith(size, ratio, PainterCanvas::Drawing::OneByOne, paint, c.format);
            EXPECT_TRUE(batched == oneByOne)
                << c.what << " at " << ratio << ": " << qPrintable(firstDifference(batched, oneByOne));
        }
    }
}

// Each new sample moves the lines; the kept picture paints them (and the
// legend over them) on its kept frame and shows what a fresh picture shows.
// An option repaints the frame.
TEST_F(TimeChartPicture, NewSampleRepaintsTheLinesOnTheKeptFrame)
{
    for (const Case& c : kCases) {
        for (qreal ratio : {1.0, 2.0}) {
            ManualClock clock(kStart);
            LineChartModel m(&clock);
            configureCase(m, c, 24);
            m.setMaxYValue(100.0F);
            int next = 0;
            for (; next < 300; ++next) {
                addSample(m, next);
            }
            const QSize size(400, 250);
            const ChartPainter paint = [&m](Canvas& cv, QSize s) { paintLineChart(m, cv, s); };
            ChartPicture kept;
            kept.render(size, ratio, paint);
            int reused = 0;
            for (int round = 0; round < 4; ++round) {
                addSample(m, next++);
                const QImage incremental = kept.render(size, ratio, paint);
                reused += kept.reusedFrame() ? 1 : 0;
                ChartPicture fresh;
                const QImage full = fresh.render(size, ratio, paint);
                ASSERT_TRUE(incremental == full) << c.what << " at " << ratio << " after sample " << next
                                                 << ": " << qPrintable(firstDifference(incremental, full));
            }
            // The time labels move by the minute, so most samples leave the
            // frame as it was.
            EXPECT_GE(reused, 2) << c.what << " at " << ratio;

            m.setShowLegend(!m.showLegend());
            m.setUpColour(0x00C0C0);
            const QImage restyled = kept.render(size, ratio, paint);
            ChartPicture fresh;
            EXPECT_TRUE(restyled == fresh.render(size, ratio, paint)) << c.what << " restyled";

            // A thinner line leaves the outer pixels of the thicker one to
            // the frame: what the lines drew must all be wiped, to their
            // outermost pixel.
            m.setGraphThickness(c.thickness + 2);
            kept.render(size, ratio, paint);
            m.setGraphThickness(c.thickness);
            const QImage thinner = kept.render(size, ratio, paint);
            const bool frameKept = kept.reusedFrame();
            ChartPicture freshThin;
            const QImage freshThinner = freshThin.render(size, ratio, paint);
            EXPECT_TRUE(frameKept) << c.what << " at " << ratio;
            EXPECT_TRUE(thinner == freshThinner) << c.what << " thinner at " << ratio << ": "
                                                 << qPrintable(firstDifference(thinner, freshThinner));
        }
    }
}

} // namespace
