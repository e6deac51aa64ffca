// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/ToneParsers.h"
#include "ParsingTestUtil.h"

#include <gtest/gtest.h>

namespace lumaret {
namespace {

using namespace lumaret::test;

QStringList broadcomLines(const QList<int>& bits)
{
    QStringList l;
    for (int i = 0; i < bits.size(); ++i) {
        l << QStringLiteral("   %1\t\t%2").arg(i).arg(bits[i]);
    }
    return l;
}

// Starts from cOptions() and overrides only the bit-loading, bit-swap and Annex M flags, so each
// bit test differs from the common options in just these three.
ParseOptions bitOptions(bool loading, bool swaps, bool annexM = false)
{
    ParseOptions o = cOptions();
    o.doBitloading = loading;
    o.doBitswaps = swaps;
    o.annexM = annexM;
    return o;
}

TEST(BitsParser, BroadcomLinesOneToneEachAndTheLastLineNeverRead)
{
    ParserState s = freshState();
    // The parser takes the last tone from the state, not from the reply, which holds only six
    // tones; the expectation of 511 below depends on this.
    s.lastToneIndex = 511;
    SampleParse out;
    // Header is line 3; the reply's last line (the prompt, here a tone-like line) is not data.
    QString reply = toneReply(broadcomLines({12, 9, 0, 5, 15, 2}));
    reply.replace(QStringLiteral(" > "), QStringLiteral("   6\t\t7"));
    parseBits(splitLines(reply), bitOptions(true, false), s, out);
    ASSERT_TRUE(out.bits);
    EXPECT_EQ(out.bits->lastTone, 511);
    const int expected[] = {12, 9, 0, 5, 15, 2};
    for (int t = 0; t < 6; ++t) {
        EXPECT_TRUE(out.bits->present[static_cast<std::size_t>(t)]) << t;
        EXPECT_EQ(out.bits->values[static_cast<std::size_t>(t)], expected[t]) << t;
    }
    // Tone 6 is the prompt line turned into a valid-looking tone line, so it must stay absent even
    // though it parses.
    EXPECT_FALSE(out.bits->present[6]);
    EXPECT_TRUE(out.bitsStepRan);
}

// A line with no number, and an empty line, both give 0, the same as a real "5 0" line, so callers
// cannot tell a failed read from a tone with zero bits.
TEST(BitsParser, BroadcomBitCountIsTheNumberEndingTheLine)
{
    const struct {
        QString line;
        int bits;
    } cases[] = {
        {QStringLiteral("   0\t\t12"), 12},
        {QStringLiteral("   1\t\t9"), 9},
        {QStringLiteral("139 1"), 1}, // single-blank layout: not the tone number's last digit
        {QStringLiteral("12 3"), 3},
        {QStringLiteral("5 0"), 0},
        {QStringLiteral("  7\t\t9 "), 9},
        {QStringLiteral("no digits"), 0},
        {QString(), 0},
        {QStringLiteral("9"), 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(broadcomBits(c.line), c.bits) << c.line.toStdString();
    }
}

TEST(BitsParser, ThomsonRunsOfTwoDigitsAcrossLines)
{
    QStringList l{QStringLiteral("{Administrator}=>xdsl debug bitloadinginfo"), QStringLiteral("Bitloading:")};
    l << QStringLiteral("0: 2 3 10 15") << QStringLiteral("1: 4") << QStringLiteral("2: 123");
    for (int i = 0; i < 6; ++i) {
        l << QStringLiteral("--");
    }
    l << QStringLiteral("99: 7 7"); // the last line is never read
    // "2: 123" yields 12 then 3: the digits are taken two at a time, and a single leftover digit
    // becomes a value of its own.
    const std::vector<int> bits = thomsonBits(splitLines(l.join(u'\n')));
    EXPECT_EQ(bits, (std::vector<int>{2, 3, 10, 15, 4, 12, 3}));

    ParserState s = freshState();
    ParseOptions o = bitOptions(true, false);
    // With this flag set, parseBits reads the same text as Thomson runs, so tone 5 holds the 12
    // taken from "123".
    o.thomson = true;
    SampleParse out;
    parseBits(splitLines(l.join(u'\n')), o, s, out);
    ASSERT_TRUE(out.bits);
    EXPECT_EQ(out.bits->values[5], 12);
}

TEST(BitsParser, BitswapsAccumulateAbsoluteChanges)
{
    ParserState s = freshState();
    s.lastToneIndex = 511;
    const struct {
        int tone0;
        int tone1;
        bool shown;
        int count0;
        int count1;
    } samples[] = {
        {5, 3, false, 0, 0}, // first loading is only the reference
        {7, 3, true, 2, 0},
        {4, 3, true, 5, 0},
        {4, 3, true, 5, 0}, // the same text again adds nothing
    };
    // Worked counts for tone 0: the first loading of 5 only becomes the reference; 5 to 7 adds 2;
    // 7 to 4 adds 3, giving 5; 4 to 4 adds 0. Tone 1 never changes, so it stays 0.
    for (const auto& smp : samples) {
        SampleParse out;
        QList<int> bits{smp.tone0, smp.tone1, 0, 0, 0, 0};
        parseBits(splitLines(toneReply(broadcomLines(bits))), bitOptions(false, true), s, out);
        // Bit loading is off in these options, so only the swap chart may appear.
        EXPECT_FALSE(out.bits);
        ASSERT_EQ(out.bitswaps.has_value(), smp.shown);
        if (out.bitswaps) {
            EXPECT_EQ(out.bitswaps->values[0], smp.count0);
            EXPECT_EQ(out.bitswaps->values[1], smp.count1);
            EXPECT_EQ(out.bitswaps->lastTone, 511);
        }
    }
    // The reset returns zeros for tones up to the state's last tone. It also clears the stored
    // bits, so the next loading is again only a reference.
    const ToneValues<int> zero = resetBitswapCounting(s);
    EXPECT_EQ(zero.values[0], 0);
    EXPECT_TRUE(zero.present[511]);
    EXPECT_FALSE(zero.present[512]);
    EXPECT_FALSE(s.bitsKnown);
    EXPECT_TRUE(s.previousBits.empty());
}

TEST(BitsParser, AnnexMGuardTonesCountNoBitsNorSwaps)
{
    ParserState s = freshState();
    QList<int> first;
    QList<int> second;
    for (int t = 0; t < 64; ++t) {
        first << 5;
        second << 9;
    }
    SampleParse out1;
    parseBits(splitLines(toneReply(broadcomLines(first))), bitOptions(true, true, true), s, out1);
    SampleParse out2;
    parseBits(splitLines(toneReply(broadcomLines(second))), bitOptions(true, true, true), s, out2);
    // Guard tones 57 to 59 give 0 bits and 0 swaps even though the reply lists 5 and then 9 for
    // them. Tone 60 counts |9 − 5| = 4 swaps, and tone 56 keeps its 9 bits.
    for (int t : {57, 58, 59}) {
        EXPECT_EQ(out2.bits->values[static_cast<std::size_t>(t)], 0) << t;
        EXPECT_EQ(out2.bitswaps->values[static_cast<std::size_t>(t)], 0) << t;
    }
    EXPECT_EQ(out2.bits->values[56], 9);
    EXPECT_EQ(out2.bitswaps->values[60], 4);
}

TEST(BitsParser, RepliesWithoutUsableDataLeaveTheChartsAlone)
{
    const struct {
        const char* name;
        QString reply;
    } cases[] = {
        {"ten lines", fillerReply(10)},
        {"no header", fillerReply(20)},
        {"header on the last-but-one line", fillerReply(20, {{18, QStringLiteral("Tone number")}})},
    };
    // Each case gets a fresh state, so bitsKnown staying false shows that a useless reply does not
    // become the swap reference either.
    for (const auto& c : cases) {
        ParserState s = freshState();
        SampleParse out;
        parseBits(splitLines(c.reply), bitOptions(true, true), s, out);
        EXPECT_FALSE(out.bits) << c.name;
        EXPECT_FALSE(out.bitswaps) << c.name;
        EXPECT_FALSE(s.bitsKnown) << c.name;
    }
}

TEST(ToneValue, SnrDropsAndQlnKeepsTheMinus)
{
    const struct {
        QString line;
        bool allowMinus;
        std::optional<float> value;
    } cases[] = {
        {QStringLiteral("12\t-140.5"), true, -140.5f},
        {QStringLiteral("12\t140.5"), true, 140.5f},
        {QStringLiteral("12\t-140.5"), false, 140.5f},
        {QStringLiteral("   7\t\t38.9375"), false, 38.9375f},
        {QStringLiteral("12"), true, std::nullopt},
        {QStringLiteral("12 -"), true, std::nullopt},
        {QStringLiteral("90 19."), false, std::nullopt},
        {QStringLiteral("blank"), false, std::nullopt},
        {QStringLiteral("1 ") + QString(60, u'9'), false, std::nullopt}, // beyond a float
    };
    // Without allowMinus the sign is dropped, so "-140.5" reads as 140.5. A trailing dot, a lone
    // "-", a missing value, or a number too large for a float each give no value.
    for (const auto& c : cases) {
        EXPECT_EQ(toneValue(c.line, c.allowMinus), c.value) << c.line.toStdString();
    }
}

TEST(SnrParser, OverlayScaleGrowsToEvenSteps)
{
    const struct {
        int k;
        float v;
        int out;
    } cases[] = {
        {20, 52.0f, 22}, {20, 50.0f, 20}, {20, 50.5f, 22}, {20, 60.0f, 24}, {22, 30.0f, 22}, {20, -5.0f, 20},
    };
    // Every case fits a scale that rises by 2 until 2.5 times it reaches the value (52 gives 22,
    // and 22 × 2.5 = 55; 60 gives 24). The scale never falls below k, which is why 30 keeps 22 and
    // -5 keeps 20.
    for (const auto& c : cases) {
        EXPECT_EQ(snrOverlayScale(c.k, c.v), c.out) << c.k << " " << c.v;
    }
}

TEST(SnrParser, OwnChartOrOverlayAndMissingTonesAbsent)
{
    QStringList lines;
    const float values[] = {10.5f, 52.0f, 30.0f};
    for (int i = 0; i < 3; ++i) {
        lines << QStringLiteral("   %1\t\t%2").arg(i).arg(static_cast<double>(values[i]));
    }
    for (int i = 0; i < 6; ++i) {
        // These bare tone numbers have no SNR, so tones 3 to 8 must be absent rather than zero.
        lines << QStringLiteral("   %1").arg(i + 3); // tones with no value
    }
    const QString reply = toneReply(lines, QStringLiteral("Tone number\tSNR"));
    const Lines view = splitLines(reply);
    ParserState s = freshState();
    s.lastToneIndex = 511;

    ParseOptions o = cOptions();
    o.doSnrPerTone = true;
    SampleParse own;
    parseSnr(view, o, s, own);
    ASSERT_TRUE(own.snr);
    EXPECT_FALSE(own.snrOverlay);
    EXPECT_FLOAT_EQ(own.snr->values[1], 52.0f);
    EXPECT_FALSE(own.snr->present[3]);
    EXPECT_FALSE(own.snr->present[200]);
    EXPECT_EQ(own.snr->lastTone, 511);

    o.snrWithBitloading = true;
    SampleParse overlay;
    parseSnr(view, o, s, overlay);
    ASSERT_TRUE(overlay.snrOverlay);
    // The overlay's y maximum follows from the largest value, 52, just as the scale test's 20/52
    // case gives 22.
    EXPECT_EQ(overlay.snrOverlayYMax, 22);
    EXPECT_FLOAT_EQ(overlay.snrOverlay->values[2], 30.0f);

    // With the Thomson flag set, parseSnr produces neither the SNR chart nor the overlay, even for
    // this reply.
    o.thomson = true;
    SampleParse none;
    parseSnr(view, o, s, none);
    EXPECT_FALSE(none.snr);
    EXPECT_FALSE(none.snrOverlay);
}

TEST(LineDiagParser, QlnValuesUpToTheLastTone)
{
    QStringList lines;
    for (int i = 0; i < 20; ++i) {
        lines << QStringLiteral("%1\t-140.5").arg(i);
    }
    const QString reply = toneReply(lines, QStringLiteral("Tone number\tQLN"));
    const Lines view = splitLines(reply);
    // The second argument caps the tones read and also becomes lastTone, so the values of tones 10
    // to 19 are dropped.
    auto qln = parseLineDiag(view, 9);
    ASSERT_TRUE(qln);
    EXPECT_FLOAT_EQ(qln->values[9], -140.5f);
    EXPECT_FALSE(qln->present[10]);
    EXPECT_EQ(qln->lastTone, 9);

    qln = parseLineDiag(view, 4095);
    EXPECT_TRUE(qln->present[19]);
    // With the cap at 4095, the limit comes from the reply itself: its last line, the prompt, is
    // not read as tone 20.
    EXPECT_FALSE(qln->present[20]); // the prompt line holds no value
    // A reply with no header and no tone lines gives no QLN result at all, rather than an empty
    // one.
    EXPECT_FALSE(parseLineDiag(splitLines(QStringLiteral("blank")), 4095));
}

} // namespace
} // namespace lumaret
