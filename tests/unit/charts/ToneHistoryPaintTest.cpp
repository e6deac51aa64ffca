// SPDX-License-Identifier: GPL-3.0-or-later
// The tone history as drawn, pixel by pixel: a cell takes the colour of its
// bits, the resync is a red line across the pictures at its time, and the
// band strip takes the band's colour, at 100 % and at 200 %.
#include "ToneHistoryFixture.h"
#include "charts/ToneHistoryPainter.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

// A column all of whose tones lie in [lo, hi], near the middle of them.
int columnWithin(const ToneViewGrid& g, int lo, int hi)
{
    for (int x = g.width * (lo + hi) / 2 / g.toneCount; x < g.width; ++x) {
        if (g.firstTone(x) >= lo && g.endTone(x) - 1 <= hi) {
            return x;
        }
    }
    return -1;
}

} // namespace

TEST(ToneHistoryPaint, CellsTakeTheirBitsColourAndTheResyncIsALineAcross)
{
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        ToneHistoryModel m;
        m.setLastTone(kTones - 1);
        m.setHistory(twoDaysWithResync());
        ToneBands bands;
        bands.up = {6, 31, 0, 0, 0, 0, 0, 0};
        bands.down = {33, 511, 0, 0, 0, 0, 0, 0};
        m.setBands(bands);
        const QImage image = renderToneHistory(QSize(760, 420), m, ratio);
        const QRect plot = m.plotRect();
        ASSERT_GT(plot.width(), 300);
        ASSERT_GT(plot.height(), 150);
        const ToneViewGrid g = m.grid(plot.size());
        const int resyncRow = static_cast<int>(std::floor(g.yOf(kResync)));
        auto pixel = [&](int x, int y) {
            return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
        };

        const int inBand = columnWithin(g, 101, 199);
        const int outside = columnWithin(g, 220, 300);
        ASSERT_GE(inBand, 0);
        ASSERT_GE(outside, 0);
        const QRgb six = levelColour(ToneHistoryKind::Bits, 6, kToneHistoryNone);
        const QRgb ten = levelColour(ToneHistoryKind::Bits, 10, kToneHistoryNone);
        const int after = plot.top() + resyncRow / 2;
        const int before = plot.top() + (resyncRow + plot.height()) / 2;
        EXPECT_EQ(pixel(plot.left() + inBand, after), six);
        EXPECT_EQ(pixel(plot.left() + inBand, before), ten);
        EXPECT_EQ(pixel(plot.left() + outside, after), ten);

        EXPECT_EQ(pixel(plot.left() + outside, plot.top() + resyncRow), toQColor(kResyncColour).rgb());
        EXPECT_EQ(pixel(plot.left() + outside, plot.top() + resyncRow + 3), ten) << "one line, not a band";

        // The band strip just above the pictures.
        const int strip = plot.top() - 6;
        EXPECT_EQ(pixel(plot.left() + columnWithin(g, 10, 25), strip), toQColor(m.upColour()).rgb());
        EXPECT_EQ(pixel(plot.left() + outside, strip), toQColor(m.downColour()).rgb());
    }
}

TEST(ToneHistoryPaint, EveryPixelShowsTheCellTheReadOutNames)
{
    // One tone a column, up to four (read without walking), and more; rows
    // of one picture and of several; time before the first picture and
    // after the last moment known.
    const auto history = twoDaysWithResync();
    for (const ToneHistoryKind kind : {ToneHistoryKind::Bits, ToneHistoryKind::Snr}) {
        const ToneSeries& s = history->series(kind);
        for (const QSize size : {QSize(kTones, 96), QSize(200, 40), QSize(60, 300)}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            ToneViewGrid g;
            g.bottom = kHistoryStart - 0.25; // a quarter day before the first picture
            g.top = kHistoryEnd + 0.25;      // and after the last moment known
            g.known = kHistoryEnd;
            g.toneCount = kTones + 40; // and tones past the pictures' last
            g.width = size.width();
            g.height = size.height();
            QImage image;
            composeToneView(s, g, kToneHistoryNone, image);
            ASSERT_EQ(image.size(), size);
            EXPECT_EQ(image.pixel(size.width() / 2, 0), kToneHistoryNone) << "after the last moment known";
            EXPECT_NE(image.pixel(size.width() / 2, size.height() / 2), kToneHistoryNone);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const auto shown = shownTone(s, g, x, y);
                    const QRgb expected =
                        shown ? levelColour(kind, s.level(shown->row, shown->tone), kToneHistoryNone)
                              : kToneHistoryNone;
                    ASSERT_EQ(image.pixel(x, y), expected) << "pixel " << x << "," << y;
                }
            }
        }
    }
}
