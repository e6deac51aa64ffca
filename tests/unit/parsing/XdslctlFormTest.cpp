// SPDX-License-Identifier: GPL-3.0-or-later
// Another family's figures, written in xdslctl's form, read back by the
// statistics and tone readers to the same figures: what the Stats page, the
// status strip and the charts of such a line show.

#include "parsing/XdslctlForm.h"
#include "ParsingTestUtil.h"
#include "parsing/SampleParser.h"

#include <gtest/gtest.h>

namespace lumaret {
namespace {

using namespace lumaret::test;

// Every figure is set here, including a zero upstream attenuation, a zero upstream FEC count and
// two sparse tone arrays, so each one can be checked for coming back unchanged and not dropped as
// a blank.
LineReading vdsl2Line()
{
    LineReading r;
    r.showtime = true;
    r.state = QStringLiteral("UP [0x801: showtime_tc_sync]");
    r.mode = QStringLiteral("G.993.2 (VDSL2, Profile 17a)");
    r.profile = QStringLiteral("17a");
    r.annex = QStringLiteral("B");
    r.vendor = QStringLiteral("Broadcom 192.26");
    // 2·86400 + 3·3600 + 4·60 + 5 = 183845 seconds, which the uptime text below spells out unit by
    // unit.
    r.uptimeSeconds = 2 * 86400 + 3 * 3600 + 4 * 60 + 5;
    r.rateKbps = {79999.0, 19999.0};
    r.maxRateKbps = {101234.0, 30456.0};
    r.marginDb = {6.2, 9.8};
    r.attenuationDb = {12.5, 0.0};
    r.powerDbm = {13.9, 7.1};
    r.interleaved = true;
    r.crc = {123u, 4u};
    r.fec = {456789u, 0u};
    r.es = {7u, 1u};
    // Only tones 100 and 1000 carry bits. Every other tone up to lastTone 4095 is left unset.
    ToneValues<int> bits;
    bits.set(100, 12);
    bits.set(1000, 3);
    bits.lastTone = 4095;
    r.bits = bits;
    // Only tone 100 gets an SNR, so the test can check whether each tone has a value at all, and
    // not just what the value is.
    ToneValues<float> snr;
    snr.set(100, 41.5F);
    snr.lastTone = 4095;
    r.snr = snr;
    return r;
}

// Both per-tone readers are turned on. The C locale keeps the decimal mark a dot, so the joined
// table cells below compare as plain text such as "6.2/9.8".
ParseOptions tonesWanted()
{
    ParseOptions o;
    o.doBitloading = true;
    o.doSnrPerTone = true;
    o.displayLocale = QLocale::c();
    return o;
}

TEST(XdslctlForm, EveryFigureGivenReadsBackTheSame)
{
    ParserState s;
    resetAtProgramStart(s, kT0);
    // The sample is stamped 30 seconds after the program start that was set in the state.
    const SampleParse p = parseSample(xdslctlForm(vdsl2Line()), tonesWanted(), s, secondsAfter(kT0, 30));
    ASSERT_EQ(p.result, 0);
    const StatsTable& t = p.statsTable;
    // Column 1 of each stats row is the downstream figure and column 2 the upstream one. Rows 4 to
    // 7 hold attenuation, speed, margin and power, in the order checked below.
    EXPECT_EQ(t[0][1], QStringLiteral("VDSL2"));
    EXPECT_EQ(t[1][1], QStringLiteral("Showtime"));
    EXPECT_EQ(t[4][1] + u'/' + t[4][2], QStringLiteral("12.5/0.0"));
    EXPECT_EQ(t[5][1] + u'/' + t[5][2], QStringLiteral("79999/19999"));
    EXPECT_EQ(t[6][1] + u'/' + t[6][2], QStringLiteral("6.2/9.8"));
    EXPECT_EQ(t[7][1] + u'/' + t[7][2], QStringLiteral("13.9/7.1"));
    // The mode text "G.993.2 (VDSL2, Profile 17a)" decides both the table's mode cell and the line
    // type.
    EXPECT_EQ(p.lineType, kLineTypeVdsl2);
    ASSERT_TRUE(p.speedMax);
    EXPECT_EQ(p.speedMax->maxDown, 101234.0);
    EXPECT_EQ(p.speedMax->maxUp, 30456.0);
    ASSERT_TRUE(p.errors);
    EXPECT_EQ(p.errors->crcDown, 123u);
    EXPECT_EQ(p.errors->crcUp, 4u);
    ASSERT_TRUE(p.errors->fec);
    EXPECT_EQ((*p.errors->fec)[0], 456789u);
    EXPECT_EQ(p.uptime, QStringLiteral("DSL uptime: 2 days 3 hours 4 min 5 sec"));
    // Interleaved, but no depth given: none is made up.
    EXPECT_FALSE(p.interleave);
    // Row 8 stays blank, together with p.interleave, because the reading only says interleaved and
    // gives no depth.
    EXPECT_TRUE(t[8][1].isEmpty());
    // The long vendor text is read back as this short vendor id.
    EXPECT_EQ(p.vendorId, QStringLiteral("BDCM"));
    ASSERT_TRUE(p.bits);
    EXPECT_EQ(p.bits->values[100], 12);
    EXPECT_EQ(p.bits->values[1000], 3);
    // A tone that was never set reads back as 0 bits.
    EXPECT_EQ(p.bits->values[101], 0);
    ASSERT_TRUE(p.snr);
    EXPECT_TRUE(p.snr->present[100]);
    EXPECT_FLOAT_EQ(p.snr->values[100], 41.5F);
    EXPECT_FALSE(p.snr->present[101]) << "a tone the router gave no SNR for has none";
}

// What the router did not give stays blank: no 0 in its place.
TEST(XdslctlForm, FiguresNotGivenStayBlank)
{
    LineReading r;
    r.showtime = true;
    r.mode = QStringLiteral("ITU G.992.5(ADSL2PLUS)");
    r.rateKbps = {17000.0, 1100.0};
    r.marginDb = {7.4, 8.1};
    ParserState s;
    resetAtProgramStart(s, kT0);
    const SampleParse p = parseSample(xdslctlForm(r), tonesWanted(), s, secondsAfter(kT0, 30));
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.statsTable[0][1], QStringLiteral("ADSL2+"));
    EXPECT_EQ(p.lineType, kLineTypeAdsl2Plus);
    EXPECT_EQ(p.statsTable[5][1], QStringLiteral("17000"));
    // Attenuation (row 4), power (row 7) and row 8 were not given, so their cells stay empty text
    // and do not read as 0.
    for (const int row : {4, 7, 8}) {
        EXPECT_TRUE(p.statsTable[static_cast<std::size_t>(row)][1].isEmpty()) << row;
    }
    // No maximum rate, counters, uptime or tones were given, so each optional stays unset and does
    // not hold a zero.
    EXPECT_FALSE(p.speedMax);
    EXPECT_FALSE(p.errors);
    EXPECT_FALSE(p.uptime);
    EXPECT_FALSE(p.bits);
    EXPECT_TRUE(p.vendorId.isEmpty());
}

TEST(XdslctlForm, ALineNotInShowtimeGivesNoFigures)
{
    LineReading r;
    r.showtime = false;
    r.state = QStringLiteral("DOWN [0x200: silent]");
    r.marginDb = {7.4, 8.1};
    ParserState s;
    resetAtProgramStart(s, kT0);
    const SampleParse p = parseSample(xdslctlForm(r), tonesWanted(), s, secondsAfter(kT0, 30));
    // The result is nonzero, and the margin given with a line that is down is not read at all.
    EXPECT_EQ(p.result, 7);
    EXPECT_FALSE(p.margin);
}

} // namespace
} // namespace lumaret
