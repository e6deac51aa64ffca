// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/BandPlan.h"
#include "parsing/VendorUptime.h"
#include "ParsingTestUtil.h"

#include <gtest/gtest.h>

namespace lumaret {
namespace {

using namespace lumaret::test;

QString pbParams(const QString& up, const QString& down)
{
    return fillerReply(14, {{1, QStringLiteral("Status: Showtime")},
                            {6, QStringLiteral("Discovery Phase (Initial) Band Plan")},
                            {7, up},
                            {8, down}});
}

// Each band array holds four first and last tone pairs, with unused slots left at zero. In the
// overlap case, US (860,1205) and DS (33,870) share tones 860 to 870, and both sides give them up:
// upstream starts at 871 and downstream ends at 859. In the tone-0 case, US (0,95) against DS
// (32,...) gives upstream 0 to 31 and downstream from 96. Huge numbers are clamped to 65535.
TEST(BandPlan, ExtractBandsAndRemoveOverlaps)
{
    const struct {
        const char* name;
        QString up, down;
        std::array<int, 8> upBands, downBands;
        int entries;
    } cases[] = {
        {"no overlap, upstream not from tone 0", QStringLiteral("US: (870,1205) (1972,2782)"),
         QStringLiteral("DS: (33,859) (1216,1961) (2793,4083)"), {0, 0, 870, 1205, 1972, 2782, 0, 0},
         {33, 859, 1216, 1961, 2793, 4083, 0, 0}, 6},
        {"overlap gives up both edges", QStringLiteral("US: (860,1205)"), QStringLiteral("DS: (33,870)"),
         {0, 0, 871, 1205, 0, 0, 0, 0}, {33, 859, 0, 0, 0, 0, 0, 0}, 2},
        {"upstream from tone 0 fills from index 0", QStringLiteral("US: (0,95) (880,1195) (1984,2771) "),
         QStringLiteral("DS: (32,859) (1216,1959) (2792,4083) "), {0, 31, 880, 1195, 1984, 2771, 0, 0},
         {96, 859, 1216, 1959, 2792, 4083, 0, 0}, 6},
        {"numbers past the eighth ignored", QStringLiteral("US: 0 10 20 30 40 50 60 70 80 90"),
         QStringLiteral("DS: 11 19 31 39 51 59 71 79 81 89"), {0, 10, 20, 30, 40, 50, 60, 70},
         {11, 19, 31, 39, 51, 59, 71, 79}, 8},
        {"absurd tone numbers are bounded", QStringLiteral("US: 0 99999999999"), QStringLiteral("DS: 99999999999 7"),
         {0, 65535, 0, 0, 0, 0, 0, 0}, {65535, 7, 0, 0, 0, 0, 0, 0}, 2},
    };
    // Every case starts from a fresh state. The update must ask for all charts, carry the same
    // tables that were written into the state, and set the last tone index to 4095.
    for (const auto& c : cases) {
        ParserState s = freshState();
        const auto u = extractBands(splitLines(pbParams(c.up, c.down)), s);
        ASSERT_TRUE(u) << c.name;
        EXPECT_TRUE(u->allCharts) << c.name;
        EXPECT_EQ(s.bands.up, c.upBands) << c.name;
        EXPECT_EQ(s.bands.down, c.downBands) << c.name;
        EXPECT_EQ(u->tables, s.bands) << c.name;
        EXPECT_EQ(s.bandEntryCount, c.entries) << c.name;
        EXPECT_EQ(s.lastToneIndex, 4095) << c.name;
    }
}

// Once a plan is known the worker stops fetching pbParams, so the view the
// Annex M box and a late mode detection re-read is soon "blank" or an error
// text. Such a reply must leave the plan, the line type and the charts' band
// colours as they are.
TEST(BandPlan, UnusableRepliesKeepTheKnownPlan)
{
    // Replies too short, without a Discovery line before the last line, or without numbers on the
    // band lines cannot yield a plan.
    const struct {
        const char* name;
        QString reply;
    } cases[] = {
        {"empty reply shows blank", viewText(QString())},
        {"nine lines", fillerReply(9)},
        {"twelve lines without Discovery", fillerReply(12)},
        {"Discovery as the last line", fillerReply(12, {{11, QStringLiteral("Discovery")}})},
        {"band lines without tone numbers", pbParams(QStringLiteral("US: N/A"), QStringLiteral("DS: N/A"))},
    };
    const QString plan =
        pbParams(QStringLiteral("US: (0,95) (880,1195)"), QStringLiteral("DS: (96,859) (1216,1959)"));
    for (const auto& c : cases) {
        ParserState s = freshState();
        std::vector<BandUpdate> updates;
        // A usable plan is recorded first. Each unusable reply then goes through modeChange with
        // Annex M both on and off. It must return no update and must leave the tables, the VDSL2
        // line type and the 4095 last tone as they were.
        bandPlanCheck(splitLines(plan), false, s, updates);
        ASSERT_TRUE(s.bandPlanKnown);
        const BandTables known = s.bands;
        for (bool annexM : {true, false}) {
            EXPECT_FALSE(modeChange(splitLines(c.reply), annexM, s)) << c.name;
            EXPECT_EQ(s.bands, known) << c.name;
            EXPECT_EQ(s.lineType, kLineTypeVdsl2) << c.name;
            EXPECT_EQ(s.lastToneIndex, 4095) << c.name;
        }
    }
}

// modeChange is called with no reply lines, so only the line type and Annex M decide the result.
// ADSL types get a fixed two-band layout: with Annex M, upstream ends at 56 and downstream starts
// at 60; without it, at 31 and 32. The last tone is 255 for ADSL and 511 for ADSL2+.
TEST(BandPlan, ModeChangeLayouts)
{
    const struct {
        int lineType;
        bool annexM;
        bool update;
        int upLast, downFirst, lastTone;
    } cases[] = {
        {kLineTypeUnknown, true, false, 0, 0, 0},
        {kLineTypeAdsl, true, true, 56, 60, 255},
        {kLineTypeAdsl, false, true, 31, 32, 255},
        {kLineTypeAdsl2Plus, true, true, 56, 60, 511},
        {kLineTypeAdsl2Plus, false, true, 31, 32, 511},
        {kLineTypeVdsl2, false, false, 0, 0, 4095}, // no band plan to colour by, but every tone counts
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        s.lineType = c.lineType;
        const auto u = modeChange(Lines{}, c.annexM, s);
        ASSERT_EQ(u.has_value(), c.update) << c.lineType << c.annexM;
        EXPECT_EQ(s.lastToneIndex, c.lastTone);
        if (u) {
            EXPECT_FALSE(u->allCharts);
            EXPECT_EQ(u->tables.up[0], 0);
            EXPECT_EQ(u->tables.up[1], c.upLast);
            EXPECT_EQ(u->tables.down[0], c.downFirst);
            EXPECT_EQ(u->tables.down[1], c.lastTone);
            // The fixed layout travels only in the returned update, and the state's tables stay
            // empty.
            EXPECT_EQ(s.bands, BandTables{}); // the shared tables are untouched
        }
    }
    // With VDSL2 and a known plan, modeChange parses the reply it is given. It returns an update
    // for all charts, whose downstream end is 859 from "DS: 33 859".
    ParserState s = freshState();
    s.lineType = kLineTypeVdsl2;
    s.bandPlanKnown = true;
    const auto u = modeChange(splitLines(pbParams(QStringLiteral("US: 870 1205"), QStringLiteral("DS: 33 859"))), false, s);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->allCharts);
    EXPECT_EQ(u->tables.down[1], 859);
}

// The calls share one state and one updates list, so each step depends on the ones before it. With
// the flag set to true, the check runs but neither shows the page nor records the plan. An 11-line
// reply runs but adds no update. The plan with the flag set to false records it, sets VDSL2 and
// adds exactly one update.
TEST(BandPlan, CheckBeforeTheStatistics)
{
    const QString plan = pbParams(QStringLiteral("US: 870 1205"), QStringLiteral("DS: 33 859"));
    ParserState s = freshState();
    std::vector<BandUpdate> updates;
    BandPlanCheck c = bandPlanCheck(splitLines(plan), true, s, updates);
    EXPECT_TRUE(c.ran);
    EXPECT_FALSE(c.pageShown);
    EXPECT_FALSE(s.bandPlanKnown);

    c = bandPlanCheck(splitLines(fillerReply(11)), false, s, updates);
    EXPECT_TRUE(c.ran);
    EXPECT_FALSE(c.pageShown);
    EXPECT_TRUE(updates.empty());

    c = bandPlanCheck(splitLines(plan), false, s, updates);
    EXPECT_TRUE(c.pageShown);
    EXPECT_TRUE(s.bandPlanKnown);
    EXPECT_EQ(s.lineType, kLineTypeVdsl2);
    ASSERT_EQ(updates.size(), 1u);

    c = bandPlanCheck(splitLines(plan), false, s, updates);
    EXPECT_FALSE(c.ran); // once known, nothing until the next recording
    // A new recording clears only bandPlanKnown; the line type stays VDSL2.
    resetForNewRecording(s, kT0);
    EXPECT_FALSE(s.bandPlanKnown);
    EXPECT_EQ(s.lineType, kLineTypeVdsl2);
}

// Seven fixed status lines are followed by the caller's extra lines, which are what decide the
// vendor result.
QStringList vendorReply(const QStringList& extra)
{
    QStringList l{QStringLiteral("xdslctl: ADSL driver and PHY status"), QStringLiteral("Status: Showtime"),
                  QStringLiteral("Last Retrain Reason:\t0"), QStringLiteral("Max:\tUpstream rate = 1 Kbps"),
                  QStringLiteral("Bearer:\t0, Upstream rate = 1 Kbps"), QStringLiteral("Link Power State:\tL0"),
                  QStringLiteral("ChipSet VersionNumber:\t0xc1f0")};
    l << extra;
    return l;
}

// BDCM maps to Huawei, IFTN to None, and any other id to Eci. When several vendor lines appear,
// the last one decides. A one-line reply or a vendor line with no id gives an empty id and None,
// while no vendor line at all leaves the type unset.
TEST(Vendor, IdsAndDslamTypes)
{
    const struct {
        const char* name;
        QStringList reply;
        const char* id;
        std::optional<DslamType> type;
    } cases[] = {
        {"Broadcom", vendorReply({QStringLiteral("ChipSet Vendor Id:\tBDCM:0xa48c"), QStringLiteral(" > ")}), "BDCM",
         DslamType::Huawei},
        {"Infineon", vendorReply({QStringLiteral("ChipSet Vendor Id:\tIFTN:0xb206"), QStringLiteral(" > ")}), "IFTN",
         DslamType::None},
        {"other", vendorReply({QStringLiteral("ChipSet Vendor Id:\tGSPN:0x1"), QStringLiteral(" > ")}), "GSPN",
         DslamType::Eci},
        {"last one decides",
         vendorReply({QStringLiteral("Vendor Id: BDCM"), QStringLiteral("Vendor Id: IFTN")}), "IFTN", DslamType::None},
        {"short reply", {QStringLiteral("ChipSet Vendor Id:\tBDCM:0xa48c")}, "", DslamType::None},
        {"no id after the colon", vendorReply({QStringLiteral("ChipSet Vendor Id:\t0x1234"), QStringLiteral(" > ")}), "",
         DslamType::None},
        {"no vendor line", vendorReply({QStringLiteral("x"), QStringLiteral(" > ")}), "", std::nullopt},
    };
    for (const auto& c : cases) {
        const VendorResult r = broadcomVendor(c.reply);
        EXPECT_EQ(r.vendorId, QString::fromLatin1(c.id)) << c.name;
        EXPECT_EQ(r.dslamType, c.type) << c.name;
    }
}

TEST(Vendor, ThomsonChipsetTwoLinesDown)
{
    const struct {
        const char* name;
        int chipsetAt;
        QString value;
        const char* id;
    } cases[] = {
        {"value line", 8, QStringLiteral("    Vendor:     Broadcom BCM6348"), "BCM"},
        {"heading among the last two examined", 14, QStringLiteral("    Vendor:     Broadcom BCM6348"), ""},
        {"no second capital run", 8, QStringLiteral("    Vendor:     Broadcom"), ""},
    };
    for (const auto& c : cases) {
        const QString listing =
            fillerReply(20, {{c.chipsetAt, QStringLiteral("  Chipset Vendor info:")}, {c.chipsetAt + 2, c.value}});
        EXPECT_EQ(thomsonVendor(splitLines(listing)).vendorId, QString::fromLatin1(c.id)) << c.name;
        EXPECT_FALSE(thomsonVendor(splitLines(listing)).dslamType) << c.name;
    }
}

// The first sample records BDCM and Huawei, and the stats page's first line names the id. After a
// reset and a reply with a different id, the id stays BDCM and no type is reported, so the vendor
// is parsed only once per program run.
TEST(Vendor, ParsedOncePerProgramRunAndShownOnTheStatsPage)
{
    ParserState s = freshState();
    SampleReplies r;
    r.stats = broadcomStats();
    r.vendor = vendorReply({QStringLiteral("ChipSet Vendor Id:\tBDCM:0xa48c"), QStringLiteral(" > ")}).join(u'\n');
    SampleParse p = parseSample(r, cOptions(), s, kT0);
    EXPECT_EQ(p.vendorId, QStringLiteral("BDCM"));
    EXPECT_EQ(p.dslamType, DslamType::Huawei);
    ASSERT_TRUE(p.statsText);
    EXPECT_EQ(p.statsText->at(0), QStringLiteral("DSLAM/MSAN type: \t  BDCM"));

    r.vendor = vendorReply({QStringLiteral("ChipSet Vendor Id:\tIFTN:0x1"), QStringLiteral(" > ")}).join(u'\n');
    resetForNewRecording(s, kT0);
    p = parseSample(r, cOptions(), s, secondsAfter(kT0, 30));
    EXPECT_EQ(p.vendorId, QStringLiteral("BDCM"));
    EXPECT_FALSE(p.dslamType);
    EXPECT_TRUE(p.vendorView);
}

TEST(Uptime, SystemUptimeCaption)
{
    const struct {
        const char* name;
        QString reply;
        bool thomson;
        double carried;
        const char* caption;
    } cases[] = {
        {"seconds rounded", QStringLiteral("93784.52 180000.10"), false, 0, "System uptime: 1 day 2 hours 3 min 5 sec"},
        {"echo and prompt around it", QStringLiteral("cat /proc/uptime\r\n19.64 19.19\r\n# "), false, 0,
         "System uptime: 20 sec"},
        {"half to even", QStringLiteral("2.5 1"), false, 0, "System uptime: 2 sec"},
        {"no number shows the carried one", QString(), false, 61, "System uptime: 1 min 1 sec"},
        {"Thomson", QStringLiteral("93784.52 1"), true, 0, "System uptime: Not available"},
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        // firstNumber is seeded with the carried value, which the caption falls back on when the
        // reply has no number: 61 reads 1 min 1 sec.
        s.firstNumber = c.carried;
        EXPECT_EQ(systemUptimeCaption(c.reply, c.thomson, s), QString::fromLatin1(c.caption)) << c.name;
    }
}

} // namespace
} // namespace lumaret
