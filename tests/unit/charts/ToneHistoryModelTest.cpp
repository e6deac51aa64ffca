// SPDX-License-Identifier: GPL-3.0-or-later
// The tone history's data and view: a band losing bits at a resync shows on
// the rows after it and nowhere before, the change counts find those tones
// alone, the read-out names the tone, picture, bits and SNR under a pixel,
// and a history with gaps or no pictures at all still answers.
#include "ToneHistoryFixture.h"

#include <gtest/gtest.h>

using namespace lumaret;
using namespace lumaret::test;

namespace {

constexpr int kLeft = 10;
constexpr int kTop = 20;
// Row 35 of the plot is the half hour after the resync, row 36 the one before.
constexpr int kRowAfter = 35;

} // namespace

TEST(ToneHistorySeries, KeepsLevelsAndValuesAsRecorded)
{
    ToneSeriesBuilder bits(ToneHistoryKind::Bits);
    bits.add(1.0, {3.0F, 16.0F, -1.0F, std::nanf("")});
    bits.add(0.5, {7.0F, 7.0F, 7.0F, 7.0F, 9.0F, 9.0F}); // older, and wider
    const ToneSeries b = bits.finish();
    ASSERT_EQ(b.pictureCount(), 2);
    EXPECT_EQ(b.toneCount(), 6);
    EXPECT_EQ(b.time(1), 1.0) << "a picture older than the one before keeps the rows in time order";
    const std::vector<std::optional<float>> first{3.0F,         15.0F,        0.0F,
                                                  std::nullopt, std::nullopt, std::nullopt};
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(b.value(0, t), first[static_cast<std::size_t>(t)]) << "tone " << t;
    }
    EXPECT_EQ(b.value(1, 5), 9.0F);
    EXPECT_EQ(b.raster().size(), QSize(6, 2));

    ToneSeriesBuilder snr(ToneHistoryKind::Snr);
    snr.add(2.0, {35.1875F, 70.0F, -3.0F});
    const ToneSeries s = snr.finish();
    EXPECT_FLOAT_EQ(*s.value(0, 0), 35.19F);
    EXPECT_EQ(s.level(0, 1), kSnrTopLevel) << "above the scale shows as its top";
    EXPECT_EQ(s.level(0, 2), 0);
    EXPECT_FLOAT_EQ(*s.value(0, 2), -3.0F) << "the read-out keeps what the scale cannot show";

    EXPECT_TRUE(ToneSeriesBuilder(ToneHistoryKind::Bits).finish().empty());
}

TEST(ToneHistorySeries, CountsChangesOfAnyRunOfPictures)
{
    // Runs that start and end on either side of the kept marks (every 64
    // pictures), against counting picture by picture.
    constexpr int kRows = 200;
    constexpr int kWidth = 7;
    ToneSeriesBuilder b(ToneHistoryKind::Bits);
    std::vector<std::vector<float>> rows;
    for (int r = 0; r < kRows; ++r) {
        std::vector<float> v(kWidth);
        for (int t = 0; t < kWidth; ++t) {
            v[static_cast<std::size_t>(t)] = static_cast<float>((r * (t + 1) / 5 + t) % 4);
        }
        b.add(r, v);
        rows.push_back(v);
    }
    const ToneSeries s = b.finish();
    const std::pair<int, int> runs[] = {{0, 199},   {63, 64}, {64, 127}, {1, 63},
                                        {128, 199}, {5, 5},   {65, 192}};
    for (const auto& [first, last] : runs) {
        const std::vector<int> counted = s.changes(first, last, kWidth + 1);
        for (int t = 0; t < kWidth; ++t) {
            int expected = 0;
            for (int r = std::max(first, 1); r <= last; ++r) {
                expected += rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)] !=
                            rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(t)];
            }
            EXPECT_EQ(counted[static_cast<std::size_t>(t)], expected)
                << first << ".." << last << " tone " << t;
        }
        EXPECT_EQ(counted[kWidth], 0) << "a tone no picture has";
    }
}

TEST(ToneHistoryModel, FirstHistoryShowsWholeAndFollows)
{
    ToneHistoryModel m;
    showWhole(m);
    EXPECT_EQ(m.pageHours(), 48);
    EXPECT_DOUBLE_EQ(m.pageStart(), kHistoryStart);
    EXPECT_TRUE(m.following());
    EXPECT_EQ(m.toneCount(), kTones);
}

TEST(ToneHistoryModel, BandDropShowsOnTheRowsAfterTheResyncOnly)
{
    ToneHistoryModel m;
    showWhole(m);
    struct Case {
        int tone;
        int row;
        int bits;
        float snr;
        bool afterResync;
    };
    const Case cases[] = {
        {150, 0, 6, 18.0F, true},               // the newest row
        {150, kRowAfter, 6, 18.0F, true},       // the half hour after it
        {150, kRowAfter + 1, 10, 30.0F, false}, // the half hour before it
        {150, 95, 10, 30.0F, false},            // the oldest row
        {100, kRowAfter, 6, 18.0F, true},       // the band's edges
        {200, kRowAfter, 6, 18.0F, true},
        {99, kRowAfter, 10, 30.0F, true}, // just outside it
        {201, 0, 10, 30.0F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tone " << c.tone << " row " << c.row);
        const auto cell = m.cellAt(kLeft + c.tone, kTop + c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->tone, c.tone);
        EXPECT_EQ(cell->bits, c.bits);
        ASSERT_TRUE(cell->snr);
        EXPECT_NEAR(*cell->snr, c.snr, 0.25F);
        EXPECT_EQ(cell->pictureTime >= kResync, c.afterResync);
    }
    EXPECT_FALSE(m.cellAt(kLeft - 1, kTop)) << "left of the pictures";
    EXPECT_FALSE(m.cellAt(kLeft, kTop + 96)) << "under them";
}

TEST(ToneHistoryModel, ReadOutNamesTonePictureBitsAndSnr)
{
    ToneHistoryModel m;
    showWhole(m);
    m.setKind(ToneHistoryKind::Snr);
    // SNR is shown: the row holds the pictures of two quarter hours, and the
    // lower (the later one, without the tremble at this tone) is the one seen.
    const auto cell = m.cellAt(kLeft + 150, kTop + kRowAfter);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->tone, 150);
    EXPECT_DOUBLE_EQ(cell->pictureTime, kResync + 15.0 / 1440.0);
    EXPECT_EQ(cell->bits, 6);
    EXPECT_FLOAT_EQ(*cell->snr, 18.0F);
    EXPECT_EQ(
        toneHistoryReadOut(*cell),
        QStringLiteral("Tone 150 at %1: 6 bits, SNR 18 dB").arg(formatDateTime(kResync + 15.0 / 1440.0)));
}

TEST(ToneHistoryModel, ChangesCountTheDroppedTonesOnThePageAlone)
{
    ToneHistoryModel m;
    showWhole(m);
    for (ToneHistoryKind kind : {ToneHistoryKind::Bits, ToneHistoryKind::Snr}) {
        SCOPED_TRACE(kind == ToneHistoryKind::Bits ? "bits" : "SNR (its tremble is no change)");
        m.setKind(kind);
        m.jump(false);
        const std::vector<int>& whole = m.changeCounts();
        ASSERT_EQ(whole.size(), static_cast<std::size_t>(kTones));
        for (int t = 0; t < kTones; ++t) {
            ASSERT_EQ(whole[static_cast<std::size_t>(t)], dropped(t) ? 1 : 0) << "tone " << t;
        }
        // A page of the first day has no change on it.
        m.setPage(kHistoryStart, 24);
        const std::vector<int>& firstDay = m.changeCounts();
        EXPECT_EQ(std::count(firstDay.begin(), firstDay.end(), 0), kTones);
        m.setPage(kHistoryStart, 48);
    }
}

TEST(ToneHistoryModel, GapKeepsThePictureInForceAndEmptyHistoryAnswersNothing)
{
    ToneHistoryModel m;
    showWhole(m);
    // Hours after the start and long before the resync no bit picture was
    // stored: the first one is still in force.
    const auto cell = m.cellAt(kLeft + 150, kTop + 70);
    ASSERT_TRUE(cell);
    EXPECT_DOUBLE_EQ(cell->pictureTime, kHistoryStart);
    EXPECT_EQ(cell->bits, 10);

    ToneHistoryModel none;
    EXPECT_FALSE(none.cellAt(0, 0));
    EXPECT_FALSE(none.scrollStep(1));
    auto empty = std::make_shared<ToneHistory>();
    empty->from = kHistoryStart;
    empty->to = kHistoryEnd;
    none.setHistory(empty);
    none.setPlotRect(QRect(0, 0, 100, 100));
    EXPECT_FALSE(none.cellAt(50, 50));
    const std::vector<int>& counts = none.changeCounts();
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), static_cast<long>(counts.size()));
    EXPECT_EQ(none.pageHours(), 48) << "the span asked for, with nothing in it";
}

TEST(ToneHistoryModel, ScrollsAndZoomsWithinTheHistory)
{
    ToneHistoryModel m;
    showWhole(m);
    m.setPage(kHistoryStart, 12);
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.scrollStep(1)) << "already at the oldest page";
    EXPECT_TRUE(m.scrollStep(-1));
    EXPECT_DOUBLE_EQ(m.pageStart(), kHistoryStart + 0.5 / 50.0);
    // A drag of a whole plot height down shows a page later.
    m.setPage(kHistoryStart, 12);
    EXPECT_TRUE(m.pan(96));
    EXPECT_NEAR(m.pageStart(), kHistoryStart + 0.5, 1e-9);
    EXPECT_TRUE(m.jump(false));
    EXPECT_TRUE(m.following());
    EXPECT_DOUBLE_EQ(m.pageEnd(), kHistoryEnd);

    // Zooming in at a row keeps the moment under it there.
    m.setPage(kHistoryStart + 0.5, 12);
    const int y = kTop + 24;
    const DateTime under = m.pageEnd() - 24.0 / 96.0 * m.pageDays();
    EXPECT_TRUE(m.zoom(1, y));
    EXPECT_EQ(m.pageHours(), 8);
    EXPECT_NEAR(m.pageEnd() - 24.0 / 96.0 * m.pageDays(), under, 1e-9);
    // Zooming out from the newest page keeps the newest moment at the top,
    // also on a page longer than the history, which then cannot move.
    m.jump(false);
    while (m.zoom(-1, std::nullopt)) {
    }
    EXPECT_EQ(m.pageHours(), ToneHistoryModel::kPageHours.back());
    EXPECT_DOUBLE_EQ(m.pageEnd(), kHistoryEnd);
    EXPECT_FALSE(m.scrollStep(1));
    EXPECT_FALSE(m.jump(true));
}
