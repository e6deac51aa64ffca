// SPDX-License-Identifier: GPL-3.0-or-later
// Real router replies published by their owners (tests/fixtures/router-replies,
// see SOURCES.md there). The expected figures were read off the captures by
// hand; pastebin copies are whitespace-normalised and often cut off.

#include "parsing/SampleParser.h"
#include "parsing/TextScan.h"
#include "ParsingTestUtil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <set>

namespace lumaret {
namespace {

using namespace lumaret::test;

// Returns the capture text of a file in the router-replies fixture folder, taking the bare file
// name as Latin-1; the tests assert the text is non-empty before they parse it.
QString fixture(const char* name)
{
    return readFixture(QStringLiteral("router-replies/") + QString::fromLatin1(name));
}

QString pair(const std::optional<ChartPoint>& p)
{
    // Prints both rates with 15 significant digits, so 22233 and 1214 come out as "22233/1214"
    // with no exponent and no trailing zeros; an empty optional gives "", which is what the max
    // and rate columns hold for replies with no rate.
    return p ? QString::number(p->down, 'g', 15) + u'/' + QString::number(p->up, 'g', 15) : QString();
}

QString pair(const std::optional<MaxPoint>& p)
{
    // Formats the attainable rates the same way as the ChartPoint overload, for comparison with
    // the max column; an absent value gives "".
    return p ? QString::number(p->maxDown, 'g', 15) + u'/' + QString::number(p->maxUp, 'g', 15) : QString();
}

QString pair(const std::optional<std::array<std::uint32_t, 2>>& p)
{
    // Formats an error-counter pair, with "-" for an absent one, which the fec, hec and es columns
    // use for "line not found". The counters are unsigned 32-bit, so a -1 held by the parser
    // prints as 4294967295, as in the Thomson counters row.
    return p ? QString::number((*p)[0]) + u'/' + QString::number((*p)[1]) : QStringLiteral("-");
}

QString row(const StatsTable& t, int r)
{
    // Joins the two value cells of statistics row r with '/'. Rows 4, 6, 7 and 8 are compared with
    // the attn, snr, power and depth columns; two empty cells give "/", which the table uses for a
    // figure the reply did not have.
    return t[static_cast<std::size_t>(r)][1] + u'/' + t[static_cast<std::size_t>(r)][2];
}

// A statistics reply: every figure of the line as the parser hands it on.
struct StatsRow {
    const char* file;
    // Copied into ParseOptions::thomson before the parse, so the Thomson captures go through that
    // firmware's reading.
    bool thomson;
    // The value parseSample must return for this capture; this table uses only 0 and 7.
    int result;
    const char* mode;
    // Expected line type: -1 for none, 0 for the G.DMT and ADSL2 rows, 1 for ADSL2+ and 2 for
    // VDSL2. It also indexes lastTone as lineType + 1, so it must stay within -1..2.
    int lineType;
    const char* max;  // down/up
    const char* rate; // down/up
    // This and the next three columns are compared with statsTable rows 6, 4, 7 and 8 in that
    // order; "/" means both cells stay empty.
    const char* snr;
    const char* attn;
    const char* power;
    const char* depth;
    // Compared with statsTable[1][1], decoded as UTF-8 rather than Latin-1 like the other columns.
    const char* status;
    const char* uptime; // empty: no uptime caption this sample
    const char* crc;    // empty: no CRC line, no error record
    const char* fec;    // "-": line not found
    const char* hec;
    const char* es;
    // Checked against ParserState::vdsl2Profile, so the parse must write the profile into the
    // state it is handed, not only into its result.
    const char* profile = ""; // VDSL2 profile named by the reply
};

// One row per statistics, session, login and show capture. CoversEveryFixtureFile requires every
// .txt file in router-replies to have a row here or in kToneRows, so a new capture needs a row as
// well.
const StatsRow kStatsRows[] = {
    {"stats-adsl2plus-pastebin-7W2u5S0g.txt", false, 0, "ADSL2+", 1, "24952/1284", "22233/1214", "6.1/8.5", "7.0/7.0",
     "0.0/12.6", "416/8", "Showtime", "AS uptime: 1 hour 29 min 56 sec", "47/0", "30005/18", "1814/0", "22/0"},
    {"stats-adsl2plus-pastebin-B0UYitGC.txt", false, 0, "ADSL2+", 1, "12480/1157", "8736/773", "8.6/17.8", "33.5/20.2",
     "19.2/12.1", "480/1", "Showtime", "AS uptime: 47 days 21 hours 16 min 8 sec", "2898/1", "10720836/0", "36630/0",
     "6394/4"},
    {"stats-adsl2plus-pastebin-Xb8nhCER.txt", false, 0, "ADSL2+", 1, "6452/1049", "5751/1021", "14.1/6.7", "50.0/28.8",
     "19.5/12.1", "4/8", "Showtime", "", "0/0", "13/0", "-", "-"},
    {"stats-adsl2plus-pastebin-nKB8qv07.txt", false, 0, "ADSL2+", 1, "19700/1039", "15999/1102", "1.8/6.7", "27.0/13.2",
     "17.9/12.4", "4/8", "Showtime", "AS uptime: 26 min 36 sec", "0/0", "32604/0", "0/0", "0/0"},
    {"stats-adsl2plus-pastebin-zqpRX6Vy.txt", false, 0, "ADSL2+", 1, "8156/939", "7315/798", "6.1/9.8", "50.5/29.5",
     "19.2/12.2", "2/8", "Showtime", "AS uptime: 1 hour 17 min 30 sec", "0/0", "60/0", "0/0", "0/0"},
    {"stats-gdmt-javasimulator-LOWCONFIDENCE-1.txt", false, 0, "G.DMT", 0, "8256/564", "1024/320",
     "35.8/18.0", "2.0/4.5", "6.4/12.0", "1/1", "Showtime", "DSL uptime: 4 min 45 sec", "0/0", "0/0", "0/0",
     "0/0"},
    {"stats-gdmt-pastebin-kfiDiQWt.txt", false, 0, "G.DMT", 0, "8620/1104", "6176/512", "12.4/22.0", "30.0/20.0",
     "19.8/11.9", "1/1", "Showtime", "AS uptime: 22 hours 1 min 32 sec", "36/0", "0/0", "45/0", "34/0"},
    {"stats-notshowtime-xdslmontool-5.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"stats-notshowtime-xdslmontool-6.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"stats-vdsl2-hg612collectd-1.txt", false, 0, "VDSL2", 2, "46488/8567", "40000/8308", "5.7/6.0", "0.0/0.0",
     "10.8/5.5", "740/1", "Showtime", "DSL uptime: 6 days 4 hours 26 min 43 sec", "14779/580", "1265727805/4933",
     "181562/0", "1871/504", "17a"},
    // G.INP firmware lists HEC and ES too far below the CRC line for the error block.
    {"stats-vdsl2-hg612ha-1.txt", false, 0, "VDSL2", 2, "36196/4809", "36076/4795", "3.6/6.5", "25.6/0.0", "12.2/7.2",
     "4/1", "Showtime", "DSL uptime: 5 days 10 hours 52 min 53 sec", "3086/212", "240359975/12401", "-", "-", "17a"},
    {"stats-vdsl2-salttextfsm-1.txt", false, 0, "VDSL2", 2, "800/6000", "53951/11321", "9.9/6.7", "8.9/0.0",
     "14.2/14.5", "1/1", "Showtime", "AS uptime: 24 days 6 hours 34 min 5 sec", "314/1", "0/11921", "30/0", "227/2", "12a"},
    {"stats-vdsl2-xdslmontool-2.txt", false, 0, "VDSL2", 2, "32148/5654", "29624/5795", "4.1/5.7", "5.1/3.2",
     "12.3/6.3", "469/1", "Showtime", "DSL uptime: 2 days 15 hours 20 min 31 sec", "3887/587", "4855931/273",
     "39871/0", "605/921", "17a"},
    {"stats-vdsl2-xdslmontool-3.txt", false, 0, "VDSL2", 2, "54572/21366", "58121/20000", "5.5/6.5", "18.2/0.0",
     "13.4/7.5", "8/1", "Showtime", "DSL uptime: 11 min 55 sec", "0/2", "50716/0", "-", "-", "17a"},
    {"stats-vdsl2-xdsl2mqtt-1.txt", false, 0, "VDSL2", 2, "33960/5517", "31829/5517", "6.9/4.9", "31.0/0.0",
     "14.5/6.3", "8/4", "Showtime", "DSL uptime: 2 days 39 min 7 sec", "0/0", "1253366/20211", "-", "-", "17a"},
    {"stats-vdsl2-pastebin-4UqAfVdc.txt", false, 0, "VDSL2", 2, "94716/28718", "62966/20000", "10.1/12.0", "0.0/0.0",
     "11.8/6.6", "1709/1", "Showtime", "AS uptime: 9 hours 22 min 8 sec", "47/67", "4554861/503", "61/0",
     "17914/454", "17a"},
    {"stats-vdsl2-pastebin-DGUC2GFF.txt", false, 0, "VDSL2", 2, "97288/38211", "51188/4089", "26.5/30.3", "0.0/0.0",
     "14.5/5.9", "1/1", "Showtime", "AS uptime: 7 hours 37 min 14 sec", "230/1", "1118/0", "6015/0", "62/1", "17a"},
    {"stats-vdsl2-pastebin-MuUUtmXR.txt", false, 0, "VDSL2", 2, "50720/11353", "43819/11059", "6.3/6.5", "21.8/0.0",
     "12.6/6.8", "857/1", "Showtime", "AS uptime: 29 days 4 hours 30 min 49 sec", "23460/1321", "42652881/4850",
     "230292/0", "6183/1166", "17a"},
    {"stats-vdsl2-pastebin-NLx8jzit.txt", false, 0, "VDSL2", 2, "120440/38966", "79987/19999", "17.5/23.4", "9.1/0.0",
     "12.8/6.9", "1/1", "Showtime", "AS uptime: 21 days 1 hour 6 min 15 sec", "15878/287", "0/5543", "3644/0",
     "354/220", "17a"},
    {"stats-vdsl2-pastebin-RWnEh4H7.txt", false, 0, "VDSL2", 2, "69332/20518", "58659/20000", "5.6/6.2", "16.4/0.0",
     "6.7/6.7", "1149/1", "Showtime", "AS uptime: 4 hours 25 min 21 sec", "0/10", "6398737/83", "0/0", "0/10", "17a"},
    {"stats-vdsl2-pastebin-xvrQ911b.txt", false, 0, "VDSL2", 2, "125220/40417", "79999/19999", "18.9/22.2", "0.0/0.0",
     "12.8/6.9", "1/1", "Showtime", "AS uptime: 22 hours 11 min 48 sec", "24/23", "0/97", "94/0", "20/19", "17a"},
    {"session-vdsl2-hg612-pastebin-qhyukCLB.txt", false, 0, "VDSL2", 2, "71712/24661", "72034/19999", "6.3/15.3",
     "15.7/0.0", "13.6/6.8", "8/1", "Showtime", "", "0/205", "5835564/3319", "-", "-", "17a"},
    {"show-adsl2-pirelli-drga125g-blog-1.txt", false, 0, "ADSL2", 0, "11040/1281", "3071/253", "30.4/33.4",
     "13.5/7.2", "8.2/1.4", "1/1", "ShowtimeRetrain Reason: 0", "AS uptime: 7 min 42 sec", "0/0", "0/0",
     "0/2267", "0/102"},
    // The Pwr line is indented, so it does not begin with "Pwr".
    {"show-adsl2plus-juci-comment-1.txt", false, 0, "ADSL2+", 1, "15281/560", "13576/560", "8.6/5.4", "22.0/42.1", "/",
     "/", "Showtime", "", "", "-", "-", "-"},
    {"show-gdmt-pastebin-AK8J6JT9.txt", false, 0, "G.DMT", 0, "3520/736", "3264/640", "12.0/11.0",
     "51.0/31.5", "19.1/12.7", "1/1", "ShowtimeRetrain Reason: 1", "AS uptime: 1 min 31 sec", "0/4",
     "0/0", "0/3", "563/0"},
    // Status and rate share one line; the rate wins it.
    {"show-gdmt-rp614v4-comment-1.txt", false, 0, "G.DMT", 0, "11264/1136", "8128/864", "22.2/12.0",
     "0.0/1.5", "7.7/11.9", "1/1", "", "", "0/0", "0/0", "0/0", "0/0"},
    {"show-vdsl2-dga4131-tchnginx800-1.txt", false, 0, "VDSL2", 2, "36976/9182", "35363/9182", "6.4/6.3", "29.8/0.0",
     "14.5/7.4", "16/4", "Showtime", "", "", "-", "-", "-", "BrcmPriv1"},
    {"session-adsl-inteno-x5668b-1.txt", false, 0, "", -1, "2148/920", "1458/764", "/", "/", "/", "/", "Showtime", "",
     "", "-", "-", "-"},
    {"session-adsl-inteno-x5668b-2.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "G.922 Channel Analysis", "", "",
     "-", "-", "-"},
    {"session-adsl-inteno-x5668b-3.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "G.994 Training", "", "", "-",
     "-", "-"},
    {"info-vdsl2-zyxelprom-1.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    // "Margin", "OutputPower", "Modemstate": this firmware's words differ, only the attenuation matches.
    {"thomson-adslinfo-expand-adsl2plus-pastebin-RdAQR7De.txt", true, 7, "", -1, "", "", "/", "16.5/8.0", "/", "/", "",
     "", "", "-", "-", "-"},
    {"thomson-xdslinfo-adsl2plus-tglib-1.txt", true, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"thomson-xdslinfo-vdsl2-tg788vnv2-blog-1.txt", true, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-",
     "-"},
    // The redaction "xx" leaves 4999 and 9 on the payload line. HEC and ES print "N/A" upstream: the
    // missing number keeps the bits the signed record always held for it (-1).
    {"thomson-xdslinfo-counters-vdsl2-tg788vnv2-blog-2.txt", true, 0, "G.993.2", 2, "", "4999/9", "31.4/4.0",
     "5.5/2.0", "11.9/8.0", "265/0", "DSL Link Up", "DSL uptime: 5 hours 35 min 21 sec", "0/0", "9810/0",
     "0/4294967295", "0/4294967295"},
    {"login-bcm96338-pastebin-L5XGpnJ1.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"login-bcm963381-xdsl2mqtt-1.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"login-bcm96368-pastebin-NypFZSvn.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"login-dsl2520u-pastebin-85sa63mE.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"login-failed-inteno-x5668b-1.txt", false, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
    {"login-thomson-tg788vnv2-blog-1.txt", true, 7, "", -1, "", "", "/", "/", "/", "/", "", "", "", "-", "-", "-"},
};

TEST(FixtureTable, StatisticsRepliesGiveTheFiguresOnTheCapture)
{
    for (const auto& r : kStatsRows) {
        // Names the capture in any failure message, because all rows run inside one test.
        SCOPED_TRACE(r.file);
        SampleReplies replies;
        replies.stats = fixture(r.file);
        // An ASSERT returns from the whole test body, so a capture that cannot be read stops the
        // later rows too, instead of being compared as an empty reply.
        ASSERT_FALSE(replies.stats.isEmpty());
        ParseOptions o = cOptions();
        o.thomson = r.thomson;
        ParserState s = freshState();
        const SampleParse p = parseSample(replies, o, s, kT0);
        EXPECT_EQ(p.result, r.result);
        EXPECT_EQ(p.modeText, QString::fromLatin1(r.mode));
        EXPECT_EQ(p.lineType, r.lineType);
        // A fresh state has no band plan: the highest tone follows the line type alone.
        const int lastTone[] = {0, 255, 511, 4095};
        // Index lineType + 1 maps -1 to 0, 0 to 255, 1 to 511 and 2 to 4095; a VDSL2 row with
        // lineType 2 picks lastTone[3] = 4095.
        EXPECT_EQ(p.lastToneIndex, lastTone[r.lineType + 1]);
        EXPECT_EQ(pair(p.speedMax), QString::fromLatin1(r.max));
        EXPECT_EQ(pair(p.speed), QString::fromLatin1(r.rate));
        EXPECT_EQ(row(p.statsTable, 6), QString::fromLatin1(r.snr));
        EXPECT_EQ(row(p.statsTable, 4), QString::fromLatin1(r.attn));
        EXPECT_EQ(row(p.statsTable, 7), QString::fromLatin1(r.power));
        EXPECT_EQ(row(p.statsTable, 8), QString::fromLatin1(r.depth));
        // Status is the only text column decoded as UTF-8.
        EXPECT_EQ(p.statsTable[1][1], QString::fromUtf8(r.status));
        EXPECT_EQ(p.uptime.value_or(QString()), QString::fromLatin1(r.uptime));
        // A non-empty crc column means an error record must exist. Its CRC pair is then checked
        // alongside FEC, HEC and ES, where "-" stands for a counter the parser did not find.
        if (*r.crc) {
            ASSERT_TRUE(p.errors);
            EXPECT_EQ(QString::number(p.errors->crcDown) + u'/' + QString::number(p.errors->crcUp),
                      QString::fromLatin1(r.crc));
            EXPECT_EQ(pair(p.errors->fec), QString::fromLatin1(r.fec));
            EXPECT_EQ(pair(p.errors->hec), QString::fromLatin1(r.hec));
            EXPECT_EQ(pair(p.errors->es), QString::fromLatin1(r.es));
        } else {
            EXPECT_FALSE(p.errors);
        }
        // Checked only when the parser produced a margin. The snr column has every ".0" removed to
        // match the 15-digit formatting, so "35.8/18.0" is compared as "35.8/18".
        if (p.margin) {
            EXPECT_EQ(pair(p.margin), QString::fromLatin1(r.snr).replace(QStringLiteral(".0"), QString()));
        }
        // The activity light must be hidden exactly when the statistics reply has fewer than 10
        // lines.
        EXPECT_EQ(p.activityLightHidden, splitLines(replies.stats).size() < 10);
        EXPECT_EQ(s.vdsl2Profile, QString::fromLatin1(r.profile));
    }
}

TEST(FixtureTable, ThomsonVdsl2ListingKeepsEveryTone)
{
    SampleReplies replies;
    // The real counters capture, paired with a bit-loading listing built here, because no captured
    // Thomson listing exists for it.
    replies.stats = fixture("thomson-xdslinfo-counters-vdsl2-tg788vnv2-blog-2.txt");
    // The bit-loading listing of 300 tones, ten to a line, after two heading lines.
    QStringList bits{QStringLiteral("{Administrator}=>xdsl debug bitloadinginfo"),
                     QStringLiteral("Bitloading:")};
    for (int line = 0; line < 30; ++line) {
        bits << QString::number(line * 10) + QStringLiteral(": 1 2 3 4 5 6 7 8 9 10");
    }
    // The closing prompt follows the listing, as it would in a real reply.
    bits << QStringLiteral("{Administrator}=>");
    replies.bits = bits.join(u'\n');
    ParseOptions o = cOptions();
    o.thomson = true;
    // Without doBitloading the bits reply would not be read, and p.bits would stay empty.
    o.doBitloading = true;
    ParserState s = freshState();
    const SampleParse p = parseSample(replies, o, s, kT0);
    ASSERT_EQ(p.result, 0);
    // The vendor id the parser gives for this Thomson capture, with no DSLAM type alongside it.
    EXPECT_EQ(p.vendorId, QStringLiteral("BDCM"));
    EXPECT_FALSE(p.dslamType);
    EXPECT_EQ(p.lineType, kLineTypeVdsl2);
    // The VDSL2 line type sets the highest tone to 4095 even though the listing stops at 299.
    EXPECT_EQ(p.lastToneIndex, 4095);
    EXPECT_TRUE(p.bandUpdates.empty()); // a Thomson router gives no band plan to colour by
    ASSERT_TRUE(p.bits);
    EXPECT_EQ(p.bits->lastTone, 4095);
    // The last tone of the listing must be kept, with the last value of its line.
    EXPECT_TRUE(p.bits->present[299]);
    EXPECT_EQ(p.bits->values[299], 10);
}

// Four captures print "Mode: G.DMT", the first ADSL. With an empty pbParams
// reply (what the worker gets on an ADSL line) the line must come out as ADSL:
// tones 0..255 in two bands, and a known line type so pbParams is not asked
// for again.
TEST(FixtureTable, GdmtCapturesAreAdsl)
{
    for (const char* file :
         {"stats-gdmt-javasimulator-LOWCONFIDENCE-1.txt", "stats-gdmt-pastebin-kfiDiQWt.txt",
          "show-gdmt-pastebin-AK8J6JT9.txt", "show-gdmt-rp614v4-comment-1.txt"}) {
        SCOPED_TRACE(file);
        SampleReplies replies;
        replies.stats = fixture(file);
        // The same ADSL per-tone SNR capture for each file; in kToneRows this capture reads tones
        // 0..89 without a gap.
        replies.snr = fixture("snr-adsl-pastebin-qsLNzCRw.txt");
        ParseOptions o = cOptions();
        // Asks for per-tone SNR, so the snr reply is read and checked below.
        o.doSnrPerTone = true;
        ParserState s = freshState();
        const SampleParse p = parseSample(replies, o, s, kT0);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.modeText, QStringLiteral("G.DMT"));
        EXPECT_EQ(p.lineType, kLineTypeAdsl);
        EXPECT_EQ(p.lastToneIndex, 255);
        // A single band update, whose upstream band ends at tone 31 and whose downstream band
        // spans 32..255.
        ASSERT_EQ(p.bandUpdates.size(), 1u);
        EXPECT_FALSE(p.bandUpdates[0].allCharts);
        EXPECT_EQ(p.bandUpdates[0].tables.up[1], 31);
        EXPECT_EQ(p.bandUpdates[0].tables.down[0], 32);
        EXPECT_EQ(p.bandUpdates[0].tables.down[1], 255);
        ASSERT_TRUE(p.snr);
        EXPECT_EQ(p.snr->lastTone, 255);
        // The first 90 tones must all be read, matching the present count of 90 kToneRows gives
        // this SNR capture.
        for (int t = 0; t < 90; ++t) {
            EXPECT_TRUE(p.snr->present[static_cast<std::size_t>(t)]) << "tone " << t;
        }
    }
}

// Per-tone, band plan and uptime replies, each in its own place of a sample
// whose statistics and band plan are real VDSL2 captures.
enum class Slot { Bits, Snr, Hlog, PbParams, Uptime };

struct ToneRow {
    const char* file;
    Slot slot;
    int present; // tones read, from tone 0 without a gap
    // Pairs of (tone, expected value) checked after the presence run; bits, SNR and Hlog values
    // are all compared as floats.
    std::vector<std::pair<int, double>> values;
    const char* caption; // uptime rows
};

// Each reply is set into its own slot on top of the VDSL2 statistics and band-plan captures. The
// PbParams row puts the same band-plan file back into its slot, and the uptime rows come from
// non-router systems.
const ToneRow kToneRows[] = {
    {"bits-vdsl2-pastebin-mxQB3k3d.txt", Slot::Bits, 139, {{0, 0}, {10, 1}, {12, 3}, {16, 8}, {131, 12}, {138, 11}}, ""},
    {"hlog-vdsl2-pastebin-RLJ7tri1.txt", Slot::Hlog, 80, {{0, -96}, {7, -96.25}, {8, -10.75}, {79, -7.0625}}, ""},
    {"hlog-vdsl2-pastebin-YRmXPntL.txt", Slot::Hlog, 82, {{0, -96}, {80, -3.0625}, {81, -3.0}}, ""},
    {"snr-adsl2plus-pastebin-KWaS2wbv.txt", Slot::Snr, 83, {{0, 0}, {76, 39.6875}, {81, 39.0}, {82, 38.937}}, ""},
    // The cut-off last value "19." is no number.
    {"snr-adsl-pastebin-qsLNzCRw.txt", Slot::Snr, 90, {{84, 19.4375}, {88, 20.25}, {89, 19.875}}, ""},
    {"pbparams-vdsl2-hg612collectd-1.txt", Slot::PbParams, 0, {}, ""},
    {"uptime-busybox-qemu-blog-NONROUTER-2.txt", Slot::Uptime, 0, {}, "System uptime: 20 sec"},
    {"uptime-linux2610-lkml-NONROUTER-1.txt", Slot::Uptime, 0, {}, "System uptime: 12 sec"},
};

TEST(FixtureTable, PerToneBandPlanAndUptimeReplies)
{
    for (const auto& r : kToneRows) {
        SCOPED_TRACE(r.file);
        SampleReplies replies;
        // Every row shares these VDSL2 statistics, so the highest tone is always 4095, and every
        // row gets this band plan.
        replies.stats = fixture("stats-vdsl2-xdsl2mqtt-1.txt");
        replies.pbParams = fixture("pbparams-vdsl2-hg612collectd-1.txt");
        const QString text = fixture(r.file);
        ASSERT_FALSE(text.isEmpty());
        // Only the slot named by the row gets the reply under test; the other per-tone slots stay
        // empty.
        switch (r.slot) {
        case Slot::Bits: replies.bits = text; break;
        case Slot::Snr: replies.snr = text; break;
        case Slot::Hlog: replies.hlog = text; break;
        case Slot::PbParams: replies.pbParams = text; break;
        case Slot::Uptime: replies.uptime = text; break;
        }
        ParseOptions o = cOptions();
        // All three per-tone readings are turned on, so an empty result for a slot means its reply
        // was empty, not that it went unread.
        o.doBitloading = o.doSnrPerTone = o.doHlog = true;
        ParserState s = freshState();
        const SampleParse p = parseSample(replies, o, s, kT0);
        ASSERT_EQ(p.result, 0);
        EXPECT_EQ(p.lastToneIndex, 4095);

        // Null when the parse produced no bit loading; it is only dereferenced after the ASSERT
        // for the Bits slot.
        const ToneValues<int>* bits = p.bits ? &*p.bits : nullptr;
        // For the SNR slot this is the SNR curve; for any other slot it is the Hlog curve, which
        // the Bits slot does not use.
        const ToneValues<float>* curve = r.slot == Slot::Snr ? (p.snr ? &*p.snr : nullptr)
                                                             : (p.hlog ? &*p.hlog : nullptr);
        if (r.slot == Slot::Bits || r.slot == Slot::Snr || r.slot == Slot::Hlog) {
            const std::vector<bool>* present = nullptr;
            if (r.slot == Slot::Bits) {
                ASSERT_TRUE(bits);
                present = &bits->present;
            } else {
                ASSERT_TRUE(curve);
                present = &curve->present;
            }
            // Tones below r.present must be read and every tone from r.present up must be absent,
            // so a gap or a stray tone fails. The bits row with 139 expects tones 0..138 exactly.
            for (int t = 0; t < kToneCount; ++t) {
                EXPECT_EQ((*present)[static_cast<std::size_t>(t)], t < r.present) << "tone " << t;
            }
            for (const auto& [tone, value] : r.values) {
                const double got = r.slot == Slot::Bits ? bits->values[static_cast<std::size_t>(tone)]
                                                        : curve->values[static_cast<std::size_t>(tone)];
                // Bits are widened to double and then narrowed to float with the curve values, so
                // one comparison serves both kinds.
                EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(value)) << "tone " << tone;
            }
        } else {
            EXPECT_FALSE(p.bits); // an empty bits reply shows as "blank"
            EXPECT_FALSE(p.snr);
            EXPECT_FALSE(p.hlog);
        }
        if (r.slot == Slot::PbParams) {
            EXPECT_TRUE(p.bandCheck.pageShown);
            ASSERT_FALSE(p.bandUpdates.empty());
            // Eight band edges per direction; the unused trailing edges stay 0.
            EXPECT_EQ(p.bandUpdates.front().tables.up, (std::array<int, 8>{0, 31, 880, 1195, 1984, 2771, 0, 0}));
            EXPECT_EQ(p.bandUpdates.front().tables.down, (std::array<int, 8>{96, 859, 1216, 1959, 2792, 4083, 0, 0}));
        }
        if (r.slot == Slot::Uptime) {
            // The system uptime caption built from a non-router uptime reply.
            EXPECT_EQ(*p.sysUptime, QString::fromLatin1(r.caption));
        }
    }
}

TEST(FixtureTable, CoversEveryFixtureFile)
{
    // File names listed in either table; a name found in both counts once.
    std::set<QString> listed;
    for (const auto& r : kStatsRows) {
        listed.insert(QString::fromLatin1(r.file));
    }
    for (const auto& r : kToneRows) {
        listed.insert(QString::fromLatin1(r.file));
    }
    // Only .txt files in the folder are checked, and a row whose file is missing fails elsewhere,
    // at the isEmpty assertions of the other tests.
    const QStringList files = QDir(fixturePath(QStringLiteral("router-replies"))).entryList({QStringLiteral("*.txt")});
    // Guards against a wrong fixture path, which would otherwise make the loop below check
    // nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        EXPECT_TRUE(listed.count(f)) << f.toStdString() << " has no row";
    }
}

} // namespace
} // namespace lumaret
