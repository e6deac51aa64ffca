// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/StatsParser.h"
#include "parsing/LineProfile.h"
#include "ParsingTestUtil.h"

#include <gtest/gtest.h>

namespace lumaret {
namespace {

using namespace lumaret::test;

// Only the stats reply is filled, the C locale is the default, and the caller's ParserState is
// shared. Consecutive calls on one state therefore see each other's counter references and sample
// time.
SampleParse statsOnly(const QString& stats, ParserState& s, DateTime now = kT0, ParseOptions o = cOptions())
{
    SampleReplies r;
    r.stats = stats;
    return parseSample(r, o, s, now);
}

// The default reply has all varying counters at 0. It checks that the "Max:" line gives the
// attainable rates and the "Bearer:" line the actual ones, and that table cells keep the reply's
// own text, such as "12.0" rather than "12".
TEST(StatsParser, ReadsTheRouterExampleLines)
{
    ParserState s = freshState();
    const SampleParse p = statsOnly(broadcomStats(), s);
    ASSERT_EQ(p.result, 0);
    ASSERT_TRUE(p.speedMax);
    EXPECT_DOUBLE_EQ(p.speedMax->maxUp, 1172);
    EXPECT_DOUBLE_EQ(p.speedMax->maxDown, 24568);
    ASSERT_TRUE(p.speed);
    EXPECT_DOUBLE_EQ(p.speed->up, 1023);
    EXPECT_DOUBLE_EQ(p.speed->down, 19999);
    EXPECT_EQ(*p.upspeed, QStringLiteral("Up speed: 1023 kbps"));
    EXPECT_EQ(*p.downspeed, QStringLiteral("Down speed: 19999 kbps"));
    ASSERT_TRUE(p.margin);
    EXPECT_DOUBLE_EQ(p.margin->up, 12.0);
    EXPECT_DOUBLE_EQ(p.margin->down, 6.1);
    EXPECT_EQ(*p.downSnrMargin, QStringLiteral("Down SNRM: 6.1 dB"));
    EXPECT_EQ(*p.upSnrMargin, QStringLiteral("Up SNRM: 12.0 dB"));
    // As the checks here use it, the table has row 1 for status, 4 for attenuation, 6 for SNR
    // margin, 7 for power and 8 for depth. Column 1 is downstream and column 2 is upstream.
    EXPECT_EQ(p.statsTable[6][1], QStringLiteral("6.1"));
    EXPECT_EQ(p.statsTable[6][2], QStringLiteral("12.0"));
    EXPECT_EQ(p.statsTable[4][1], QStringLiteral("20.5"));
    EXPECT_EQ(p.statsTable[7][2], QStringLiteral("12.3"));
    EXPECT_EQ(p.statsTable[8][1], QStringLiteral("64"));
    EXPECT_EQ(*p.interleave, QStringLiteral("Interleave: ON"));
    EXPECT_EQ(p.statsTable[1][1], QStringLiteral("Showtime"));
    EXPECT_EQ(p.modeText, QStringLiteral("ADSL2+"));
    EXPECT_EQ(p.lineType, kLineTypeAdsl2Plus);
    EXPECT_EQ(*p.uptime, QStringLiteral("AS uptime: 2 hours 2 min 2 sec"));
    EXPECT_EQ(*p.trayHint, QStringLiteral("Downstream speed: 19999 kbps\nDownstream SNRM: 6.1 dB"));
    ASSERT_TRUE(p.errors);
    EXPECT_EQ(*p.errors->hec, (CounterPair{6, 6})); // 5.5 and 6.5 round to even
    EXPECT_EQ(*p.errors->es, (CounterPair{7, 8}));
    EXPECT_EQ(p.errors->time, kT0);
    EXPECT_FALSE(p.crc); // first sample of a recording
    EXPECT_EQ(s.lastSampleTime, kT0);
}

// The locale shapes only the display strings. The margin stays the double 6.1 while its text reads
// "6,1", so reading "6.1" from the reply does not depend on the locale.
TEST(StatsParser, LocaleDecidesTheDisplayNotTheReading)
{
    ParserState s = freshState();
    ParseOptions o = cOptions();
    o.displayLocale = QLocale(QLocale::German, QLocale::Germany);
    const SampleParse p = statsOnly(broadcomStats(), s, kT0, o);
    EXPECT_DOUBLE_EQ(p.margin->down, 6.1);
    EXPECT_EQ(*p.downSnrMargin, QStringLiteral("Down SNRM: 6,1 dB"));
    EXPECT_EQ(p.statsTable[4][1], QStringLiteral("20,5"));
}

// "Path:" and "Channel:" lines serve as rate lines like "Bearer:". "Max(Kbps):" columns run down
// then up, so 11040 is maxDown. With two "Max:" lines, the first gives the attainable rates, and
// the later "Bearer:" line supplies the actual 5 and 6.
TEST(StatsParser, MaxAndRateLineForms)
{
    const struct {
        const char* name;
        QStringList lines;
        double maxUp, maxDown, up, down;
    } cases[] = {
        {"Max: with rates after =",
         {QStringLiteral("Max:\tUpstream rate = 1172 Kbps, Downstream rate = 24568 Kbps"),
          QStringLiteral("Path:\t0, Upstream rate = 1023 Kbps, Downstream rate = 19999 Kbps")},
         1172, 24568, 1023, 19999},
        {"Max(Kbps) columns are down then up",
         {QStringLiteral("Channel: FAST, Upstream rate = 253 Kbps, Downstream rate = 3071 Kbps"),
          QStringLiteral("Max(Kbps):\t11040\t\t1281")},
         1281, 11040, 253, 3071},
        {"a second Max line hands the rate to the line after it",
         {QStringLiteral("Max:\tUpstream rate = 1 Kbps, Downstream rate = 2 Kbps"),
          QStringLiteral("Max:\tUpstream rate = 3 Kbps, Downstream rate = 4 Kbps"),
          QStringLiteral("Bearer: 0, Upstream rate = 5 Kbps, Downstream rate = 6 Kbps")},
         1, 2, 5, 6},
    };
    for (const auto& c : cases) {
        QList<QPair<int, QString>> at;
        for (int i = 0; i < c.lines.size(); ++i) {
            // fillerReply replaces lines by index, so the reply stays 12 lines long. That is above
            // the nine lines shown below to give no data.
            at.append({i + 2, c.lines[i]});
        }
        ParserState s = freshState();
        const SampleParse p = statsOnly(fillerReply(12, at), s);
        ASSERT_EQ(p.result, 0) << c.name;
        ASSERT_TRUE(p.speedMax) << c.name;
        EXPECT_DOUBLE_EQ(p.speedMax->maxUp, c.maxUp) << c.name;
        EXPECT_DOUBLE_EQ(p.speedMax->maxDown, c.maxDown) << c.name;
        ASSERT_TRUE(p.speed) << c.name;
        EXPECT_DOUBLE_EQ(p.speed->up, c.up) << c.name;
        EXPECT_DOUBLE_EQ(p.speed->down, c.down) << c.name;
    }
}

TEST(StatsParser, ModeStatusAndInterleaveTexts)
{
    const struct {
        QString line;
        bool known;
        const char* mode;
        // The mode word after "Mode:" becomes modeText and picks the line type. ADSL2+ maps to
        // kLineTypeAdsl2Plus and VDSL2 to kLineTypeVdsl2. ADSL2, G.DMT, G.992.1, T1.413 and
        // lower-case g.dmt all map to kLineTypeAdsl. Only the first word is kept, so "VDSL2 Annex
        // B" gives "VDSL2". A bare "Mode" without a colon leaves the mode unknown and its text
        // empty.
        int lineType;
    } modes[] = {
        {QStringLiteral("Mode:\t\t\tADSL2+"), true, "ADSL2+", kLineTypeAdsl2Plus},
        {QStringLiteral("Mode: VDSL2 Annex B"), true, "VDSL2", kLineTypeVdsl2},
        {QStringLiteral("Mode:                   ADSL2"), true, "ADSL2", kLineTypeAdsl},
        // The first ADSL under its three names holds no "A", "V" or "g" to start the mode word.
        {QStringLiteral("Mode:\t\t\tG.DMT"), true, "G.DMT", kLineTypeAdsl},
        {QStringLiteral("Mode: G.992.1 Annex A"), true, "G.992.1", kLineTypeAdsl},
        {QStringLiteral("Mode: T1.413"), true, "T1.413", kLineTypeAdsl},
        {QStringLiteral("Mode: g.dmt"), true, "g.dmt", kLineTypeAdsl},
        {QStringLiteral("Mode"), false, "", kLineTypeUnknown},
    };
    for (const auto& m : modes) {
        ParserState s = freshState();
        // Only the mode line is swapped, so every other field matches the first test's reply.
        const SampleParse p = statsOnly(broadcomStats().replace(QStringLiteral("Mode:\t\t\tADSL2+"), m.line), s);
        EXPECT_EQ(s.modeKnown, m.known) << m.line.toStdString();
        EXPECT_EQ(p.modeDetected, m.known) << m.line.toStdString();
        EXPECT_EQ(p.modeText, QString::fromLatin1(m.mode)) << m.line.toStdString();
        EXPECT_EQ(p.lineType, m.lineType) << m.line.toStdString();
    }

    // In these rows the status text after "Status: " is kept whole, trailing words included, while
    // the all-digit "12345" leaves the cell empty. Depths 64/8 and 2/1 give Interleave ON, while
    // 1/1 and 0/0 give OFF.
    const struct {
        QString status;
        QString depth;
        const char* statusText;
        const char* interleave;
    } rows[] = {
        {QStringLiteral("Status: Showtime"), QStringLiteral("D:\t\t1\t\t1"), "Showtime", "Interleave: OFF"},
        {QStringLiteral("Status: ShowtimeRetrain Reason: 1"), QStringLiteral("D: 2 1"), "ShowtimeRetrain Reason: 1",
         "Interleave: ON"},
        {QStringLiteral("Status: 12345"), QStringLiteral("D: 0 0"), "", "Interleave: OFF"},
    };
    for (const auto& r : rows) {
        ParserState s = freshState();
        QString text = broadcomStats();
        // QString::replace returns the string itself, so both substitutions act on text.
        text.replace(QStringLiteral("Status: Showtime"), r.status).replace(QStringLiteral("D:\t\t64\t\t8"), r.depth);
        const SampleParse p = statsOnly(text, s);
        EXPECT_EQ(p.statsTable[1][1], QString::fromLatin1(r.statusText)) << r.status.toStdString();
        EXPECT_EQ(*p.interleave, QString::fromLatin1(r.interleave)) << r.depth.toStdString();
    }
}

// The samples are 10 s apart, so the factor is 6: CRC 100 to 103 gives 18, FEC 50 to 60 gives 60,
// and bitswap 10 to 13 gives 18. The first sample gives no rate points, yet its error record
// already holds the raw 100.
TEST(StatsParser, PerMinuteRatesOverConsecutiveSamples)
{
    ParserState s = freshState();
    const DateTime t1 = kT0;
    const DateTime t2 = secondsAfter(t1, 10);
    SampleParse p = statsOnly(broadcomStats(100, 20, 50, 5, 10, 2), s, t1);
    EXPECT_FALSE(p.crc);
    EXPECT_FALSE(p.fec);
    EXPECT_FALSE(p.swaps);
    EXPECT_EQ(p.errors->crcDown, 100u);

    p = statsOnly(broadcomStats(103, 20, 60, 5, 13, 2), s, t2);
    ASSERT_TRUE(p.crc);
    EXPECT_DOUBLE_EQ(p.crc->down, 18);
    EXPECT_DOUBLE_EQ(p.crc->up, 0);
    EXPECT_DOUBLE_EQ(p.fec->down, 60);
    EXPECT_DOUBLE_EQ(p.swaps->down, 18);

    EXPECT_FALSE(p.errorCountersReset);

    // A router restart resets the counters: what they show is what came
    // since, and they are the reference from now on.
    p = statsOnly(broadcomStats(3, 0, 1, 0, 1, 0), s, t2);
    EXPECT_DOUBLE_EQ(p.crc->down, 3);
    EXPECT_DOUBLE_EQ(p.fec->down, 1);
    EXPECT_TRUE(p.errorCountersReset);
    EXPECT_EQ(s.prevCrcDown, 3u);
    EXPECT_EQ(p.errors->crcDown, 3u);
    p = statsOnly(broadcomStats(5, 0, 1, 0, 1, 0), s, t2);
    EXPECT_DOUBLE_EQ(p.crc->down, 2);
    EXPECT_FALSE(p.errorCountersReset);

    // A restart of the recording forgets the CRC and FEC references.
    resetForNewRecording(s, t2);
    // The bitswap reference is still 1 from the last sample, so 20 gives 19. 0.3 s is under a
    // second, so the factor is 1.
    p = statsOnly(broadcomStats(200, 0, 100, 0, 20, 0), s, secondsAfter(t2, 0.3));
    EXPECT_FALSE(p.crc);
    EXPECT_FALSE(p.fec);
    ASSERT_TRUE(p.swaps); // bitswap counters are only reset by Stop
    EXPECT_DOUBLE_EQ(p.swaps->down, 19); // under a second apart: factor 1
}

// The router's counters are 32-bit: one capture shows FEC at 1.27e9 after six
// days, so 2^31 comes within days and 2^32 within weeks. The rates and the
// error record must go on across both.
TEST(StatsParser, CountersGoOnPastTwoToThe31And32)
{
    // Each counter feeds CRC, FEC and bitswap downstream alike, with all upstream counters at 0.
    // rate is empty on the first step, and record is the uint32 the error record must hold.
    struct Step {
        double counter;
        std::optional<double> rate; // per minute, samples 10 s apart
        std::uint32_t record;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"past 2^31",
         {{2147483000.0, std::nullopt, 2147483000u},
          {2147484000.0, 6000, 2147484000u},
          {2147485000.0, 6000, 2147485000u}}},
        {"wrap past 2^32, then a reset",
         {{4294966000.0, std::nullopt, 4294966000u},
          {4294967000.0, 6000, 4294967000u},
          {704, 6000, 704},
          {500, 3000, 500},
          {1704, 7224, 1704}}},
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        DateTime t = kT0;
        for (const Step& st : c.steps) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << st.counter);
            const SampleParse p = statsOnly(broadcomStats(st.counter, 0, st.counter, 0, st.counter, 0), s, t);
            // One expectation for all three points shows that CRC, FEC and bitswap follow the same
            // wrap and reset rule.
            for (const auto* point : {&p.crc, &p.fec, &p.swaps}) {
                ASSERT_EQ(point->has_value(), st.rate.has_value());
                if (st.rate) {
                    EXPECT_DOUBLE_EQ((*point)->down, *st.rate);
                    EXPECT_DOUBLE_EQ((*point)->up, 0);
                }
            }
            ASSERT_TRUE(p.errors);
            EXPECT_EQ(p.errors->crcDown, st.record);
            EXPECT_EQ((*p.errors->fec)[0], st.record);
            t = secondsAfter(t, 10);
        }
    }
}

// resetPreviousSwaps drops only the bitswap reference, so CRC and FEC still give points.
// resetPreviousCounters drops every reference, so the next sample gives none.
TEST(StatsParser, ResetsDecideWhichRatesRestart)
{
    const struct {
        const char* name;
        void (*reset)(ParserState&);
        bool crc, fec, swaps;
    } cases[] = {
        {"stop clears only the bitswap counters", resetPreviousSwaps, true, true, false},
        {"gap filling clears all six", resetPreviousCounters, false, false, false},
        {"no reset", [](ParserState&) {}, true, true, true},
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        statsOnly(broadcomStats(100, 20, 50, 5, 10, 2), s, kT0);
        c.reset(s);
        const SampleParse p = statsOnly(broadcomStats(103, 20, 60, 5, 13, 2), s, secondsAfter(kT0, 60));
        EXPECT_EQ(p.crc.has_value(), c.crc) << c.name;
        EXPECT_EQ(p.fec.has_value(), c.fec) << c.name;
        EXPECT_EQ(p.swaps.has_value(), c.swaps) << c.name;
    }
}

TEST(StatsParser, SnrMarginExtremesWithEqualValues)
{
    // The extremes start default-constructed and are passed through updateExtremes by value, one
    // sample at a time.
    SnrExtremes e;
    const struct {
        double up, down;
        DateTime time;
        double maxUp, minUp;
        DateTime maxUpTime, minUpTime;
    } steps[] = {
        {6, 10, 1, 6, 6, 1, 1},   // first margins fill all four
        {6, 10, 2, 6, 6, 2, 1},   // equal to the maximum moves its time only
        {4, 10, 3, 6, 4, 2, 3},   // a new minimum
        {4, 10, 4, 6, 4, 2, 4},   // equal to the minimum moves its time
        {9, 10, 5, 9, 4, 5, 4},
    };
    for (const auto& st : steps) {
        e = updateExtremes(e, st.up, st.down, st.time);
        EXPECT_DOUBLE_EQ(e.maxUp, st.maxUp) << st.time;
        EXPECT_DOUBLE_EQ(e.minUp, st.minUp) << st.time;
        EXPECT_DOUBLE_EQ(e.maxUpTime, st.maxUpTime) << st.time;
        EXPECT_DOUBLE_EQ(e.minUpTime, st.minUpTime) << st.time;
    }
    // A down margin of 10 equals both extremes every sample, and only the maximum's time follows
    // it.
    EXPECT_DOUBLE_EQ(e.maxDownTime, 5); // 10 every time: equal to the maximum each sample
    EXPECT_DOUBLE_EQ(e.minDownTime, 1);
}

TEST(StatsParser, SinceLinkAcceptanceRule)
{
    // The text after "= " is accepted unless it starts with more than 48 hours ("52 hours" is
    // rejected, "48 hours" is kept) or is a lone digit. "5h hours" is kept because no integer
    // leads it. Only the last ten lines are searched, and within them the match nearest the top
    // wins.
    const struct {
        const char* name;
        QStringList tail; // the last lines of the reply
        std::optional<QString> uptime;
    } cases[] = {
        {"total hours rejected", {QStringLiteral("Since Link time = 52 hours 3 min 1 sec")}, std::nullopt},
        {"days accepted", {QStringLiteral("Since Link time = 2 days 3 hours 4 min 5 sec")},
         QStringLiteral("2 days 3 hours 4 min 5 sec")},
        {"48 hours is below the limit", {QStringLiteral("Since Link time = 48 hours 3 min")},
         QStringLiteral("48 hours 3 min")},
        {"no integer in front accepted", {QStringLiteral("Since Link time = 5h hours")}, QStringLiteral("5h hours")},
        {"digit only as last character", {QStringLiteral("Since Link time = 7")}, std::nullopt},
        {"nearest the top of the last ten wins",
         {QStringLiteral("Since Link time = 1 min 1 sec"), QStringLiteral("x"), QStringLiteral("Since Link time = 2 min 2 sec")},
         QStringLiteral("1 min 1 sec")},
        {"eleventh line from the end is not looked at",
         {QStringLiteral("Since Link time = 9 min 9 sec"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
          QStringLiteral("i"), QStringLiteral("j")},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // The two head lines keep the reply longer than the tail, so in the last row the Since
        // Link line is eleventh from the end and outside the window.
        QStringList all{QStringLiteral("head 1"), QStringLiteral("head 2")};
        all << c.tail;
        const QString text = all.join(u'\n');
        EXPECT_EQ(sinceLinkUptime(splitLines(text)), c.uptime) << c.name;
    }

    // In a whole sample a rejected text leaves the uptime to the AS line.
    ParserState s = freshState();
    // A rejected Since Link text falls back to the AS line under the "AS uptime" label, while an
    // accepted one shows under "DSL uptime".
    SampleParse p = statsOnly(broadcomStats() + QStringLiteral("Since Link time = 52 hours 3 min 1 sec\n"), s);
    EXPECT_EQ(*p.uptime, QStringLiteral("AS uptime: 2 hours 2 min 2 sec"));
    p = statsOnly(broadcomStats() + QStringLiteral("Since Link time = 2 days 3 hours 4 min 5 sec\n"), s);
    EXPECT_EQ(*p.uptime, QStringLiteral("DSL uptime: 2 days 3 hours 4 min 5 sec"));
}

// A rate line at index 30 is still read and parsing goes on to the SNR at 35. With no rate line by
// index 31, the loop stops with result 7, so that SNR is never read, though the attenuation at 20
// already was.
TEST(StatsParser, StopRuleAfterIndexThirty)
{
    const struct {
        const char* name;
        QList<QPair<int, QString>> lines;
        int result;
        bool margin;
        bool attn;
    } cases[] = {
        {"rate line at index 30 is read",
         {{20, QStringLiteral("Attn(dB): 3 4")}, {30, QStringLiteral("Bearer: 0, Upstream rate = 1 Kbps, Downstream rate = 2 Kbps")},
          {35, QStringLiteral("SNR (dB): 1 2")}},
         0, true, true},
        {"no rate line by index 31 ends the loop",
         {{20, QStringLiteral("Attn(dB): 3 4")}, {32, QStringLiteral("Bearer: 0, Upstream rate = 1 Kbps, Downstream rate = 2 Kbps")},
          {35, QStringLiteral("SNR (dB): 1 2")}},
         7, false, true},
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        const SampleParse p = statsOnly(fillerReply(40, c.lines), s);
        EXPECT_EQ(p.result, c.result) << c.name;
        EXPECT_EQ(p.margin.has_value(), c.margin) << c.name;
        // The attenuation 3 is shown with one decimal in the C locale, so a read value appears as
        // "3.0".
        EXPECT_EQ(p.statsTable[4][1] == QStringLiteral("3.0"), c.attn) << c.name;
        EXPECT_TRUE(p.trayHint) << c.name; // set even when the rate line is missing
        // The stats text is produced only for result 0.
        EXPECT_EQ(p.statsText.has_value(), c.result == 0) << c.name;
    }
}

// An empty reply, nine lines, or three CRLF lines all give result 7, hide the activity light and
// give no tray hint. An empty reply's view reads "blank".
TEST(StatsParser, ShortOrEmptyRepliesGiveNoData)
{
    const struct {
        const char* name;
        QString stats;
    } cases[] = {
        {"empty reply shows blank", QString()},
        {"nine lines", fillerReply(9)},
        {"crlf lines", QStringLiteral("a\r\nb\r\nc\r\n")},
    };
    for (const auto& c : cases) {
        ParserState s = freshState();
        const SampleParse p = statsOnly(c.stats, s);
        EXPECT_EQ(p.result, 7) << c.name;
        EXPECT_TRUE(p.activityLightHidden) << c.name;
        EXPECT_FALSE(p.trayHint) << c.name;
        // The sample time is recorded even when the reply gives no data.
        EXPECT_EQ(s.lastSampleTime, kT0) << c.name;
    }
    ParserState s = freshState();
    EXPECT_EQ(statsOnly(QString(), s).statsView, QStringLiteral("blank"));
}

TEST(StatsParser, ErrorBlockNearTheEndOfTheReply)
{
    // The CRC line is the last line: every forward search runs off the reply.
    ParserState s = freshState();
    // Ten lines is enough for data here. The "OHFErr:" line supplies the CRC pair, and with no
    // FEC, HEC or ES lines those fields stay unset.
    const QString text = fillerReply(10, {{2, QStringLiteral("Bearer: 0, Upstream rate = 1 Kbps, Downstream rate = 2 Kbps")},
                                          {9, QStringLiteral("OHFErr:\t\t7\t\t8")}});
    const SampleParse p = statsOnly(text, s);
    ASSERT_EQ(p.result, 0);
    ASSERT_TRUE(p.errors);
    EXPECT_EQ(p.errors->crcDown, 7u);
    EXPECT_EQ(p.errors->crcUp, 8u);
    EXPECT_FALSE(p.errors->fec);
    EXPECT_FALSE(p.errors->hec);
    EXPECT_FALSE(p.errors->es);
}

TEST(StatsParser, ThomsonListingVariants)
{
    const QString listing = QStringLiteral(
        "{Administrator}=>xdsl info expand=enabled\n"
        "  Modem state:                       up\n"
        "  Up time (Days hh:mm:ss):           0 days, 5:35:21\n"
        "  xDSL Standard:                     ITU-T G.992.5\n"
        "  xDSL Annex:                        Annex A\n"
        "  Bearers generic info               DS       US\n"
        "    Payload rate [kbps]:             19793    1337\n"
        "    Attenuation [dB]:                5.5      2.0\n"
        "    Margins [dB]:                    31.4     4.0\n"
        "    Output power [dBm]:              11.9     8.0\n"
        "      Depth []:                      64       1\n"
        "      Error second (ES):             11       12\n"
        "        Code Violation (CV):         7        9\n"
        "        FEC:                         9810     0\n"
        "        HEC violation count (HEC):   3        N/A\n"
        "{Administrator}=>\n");
    // With the thomson option, the labels differ. The payload rate gives the speed, "Code
    // Violation" gives the CRC counters, there is no attainable rate, and "Modem state: up" reads
    // "DSL Link Up". G.992.5 with Annex A maps to ADSL2+ with last tone index 511.
    ParseOptions o = cOptions();
    o.thomson = true;
    ParserState s = freshState();
    SampleReplies r;
    r.stats = listing;
    // Even with this uptime reply supplied, the system uptime text reads "Not available" under the
    // thomson option.
    r.uptime = QStringLiteral("93784.52 180000.10");
    SampleParse p = parseSample(r, o, s, kT0);
    ASSERT_EQ(p.result, 0);
    EXPECT_EQ(p.modeText, QStringLiteral("G.992.5 Annex A"));
    EXPECT_EQ(p.lineType, kLineTypeAdsl2Plus);
    EXPECT_EQ(p.lastToneIndex, 511);
    EXPECT_FALSE(p.speedMax);
    EXPECT_DOUBLE_EQ(p.speed->up, 1337);
    EXPECT_DOUBLE_EQ(p.speed->down, 19793);
    EXPECT_DOUBLE_EQ(p.margin->down, 31.4);
    EXPECT_EQ(p.statsTable[4][1], QStringLiteral("5.5"));
    EXPECT_EQ(p.statsTable[7][1], QStringLiteral("11.9"));
    EXPECT_EQ(p.statsTable[8][1], QStringLiteral("64"));
    EXPECT_EQ(p.statsTable[1][1], QStringLiteral("DSL Link Up"));
    EXPECT_EQ(*p.uptime, QStringLiteral("DSL uptime: 5 hours 35 min 21 sec"));
    EXPECT_EQ(p.errors->crcDown, 7u);
    EXPECT_EQ(*p.errors->es, (CounterPair{11, 12}));
    EXPECT_EQ(*p.errors->fec, (CounterPair{9810, 0}));
    EXPECT_EQ(*p.errors->hec, (CounterPair{3, 0xFFFFFFFFu})); // "N/A": no second number
    EXPECT_EQ(*p.sysUptime, QStringLiteral("System uptime: Not available"));
    EXPECT_FALSE(p.bandCheck.pageShown);
    EXPECT_TRUE(p.bandCheck.ran);

    // "Modem state: Down" gives "DSL link Down", with a lower-case "link", unlike the up state.
    QString down = listing;
    down.replace(QStringLiteral("Modem state:                       up"), QStringLiteral("Modem state: Down"))
        .replace(QStringLiteral("ITU-T G.992.5"), QStringLiteral("ITU-T G.992.1"))
        .replace(QStringLiteral("  xDSL Annex:                        Annex A"), QStringLiteral("  Annex A"));
    ParserState s2 = freshState();
    r.stats = down;
    p = parseSample(r, o, s2, kT0);
    EXPECT_EQ(p.statsTable[1][1], QStringLiteral("DSL link Down"));
    EXPECT_EQ(p.modeText, QStringLiteral("G.992.1")); // "Annex" before the 10th character is not looked at
    EXPECT_EQ(p.lineType, kLineTypeAdsl);

    // Each standard picks line type and last tone index: G.993.2 gives VDSL2 with 4095, and T1.413
    // gives ADSL with 255. The Annex line is appended to the mode text.
    const struct {
        const char* standard;
        const char* mode;
        int lineType;
        int lastTone;
    } standards[] = {
        {"ITU-T G.993.2", "G.993.2 Annex A", kLineTypeVdsl2, 4095},
        {"ANSI T1.413", "T1.413 Annex A", kLineTypeAdsl, 255},
    };
    for (const auto& st : standards) {
        ParserState s3 = freshState();
        r.stats = QString(listing).replace(QStringLiteral("ITU-T G.992.5"), QString::fromLatin1(st.standard));
        p = parseSample(r, o, s3, kT0);
        EXPECT_EQ(p.modeText, QString::fromLatin1(st.mode)) << st.standard;
        EXPECT_EQ(p.lineType, st.lineType) << st.standard;
        EXPECT_EQ(p.lastToneIndex, st.lastTone) << st.standard;
    }
}

TEST(StatsParser, StatsPageLayout)
{
    StatsTable t = initialStatsTable();
    t[0][1] = QStringLiteral("VDSL2");
    t[5][1] = QStringLiteral("19999");
    t[5][2] = QStringLiteral("1023");
    const QStringList page = statsPageText(t, QStringLiteral("BDCM"));
    ASSERT_EQ(page.size(), 10);
    EXPECT_EQ(page[0], QStringLiteral("DSLAM/MSAN type: \t  BDCM"));
    EXPECT_EQ(page[1], QStringLiteral("DSL mode:\t\t  VDSL2"));
    EXPECT_EQ(page[3], QStringLiteral("  \t      "));
    EXPECT_EQ(page[4], QStringLiteral("\t\t\t  Downstream  Upstream"));
    EXPECT_EQ(page[6], QStringLiteral("Connection speed (kbps):  19999\t      1023"));
}

// The page's text read back gives every cell in its column, whatever the
// lengths of the values, so a view can line them up; empty cells stay empty.
TEST(StatsParser, StatsPageCellsReadTheTextBack)
{
    StatsTable t = initialStatsTable();
    t[0][1] = QStringLiteral("VDSL2");
    t[1][1] = QStringLiteral("Showtime");
    t[4][1] = QStringLiteral("13.4");
    t[4][2] = QStringLiteral("0.0");
    t[5][1] = QStringLiteral("104999");
    t[5][2] = QStringLiteral("39999");
    t[6][1] = QStringLiteral("6.1");
    t[6][2] = QStringLiteral("11.5");
    // Joining and parsing back splits each line into label, down and up. The blank row gives three
    // empty strings, the heading row an empty label, and the empty power row empty values.
    const auto cells = statsPageCells(statsPageText(t, QStringLiteral("BDCM")).join(QLatin1Char('\n')));
    ASSERT_EQ(cells.size(), 10u);
    auto row = [&](std::size_t i) { return QStringList{cells[i].label, cells[i].down, cells[i].up}; };
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("DSLAM/MSAN type:"), QStringLiteral("BDCM"), QString()}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("DSL mode:"), QStringLiteral("VDSL2"), QString()}));
    EXPECT_EQ(row(2), (QStringList{QStringLiteral("Status:"), QStringLiteral("Showtime"), QString()}));
    EXPECT_EQ(row(3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(row(4), (QStringList{QString(), QStringLiteral("Downstream"), QStringLiteral("Upstream")}));
    EXPECT_EQ(row(5), (QStringList{QStringLiteral("Attenuation (dB):"), QStringLiteral("13.4"), QStringLiteral("0.0")}));
    EXPECT_EQ(row(6),
              (QStringList{QStringLiteral("Connection speed (kbps):"), QStringLiteral("104999"), QStringLiteral("39999")}));
    EXPECT_EQ(row(8), (QStringList{QStringLiteral("Power (dBm):"), QString(), QString()}));
}

// The profile line and the tone spacing it gives the read-out.
TEST(LineProfile, ProfileNameAndToneSpacing)
{
    struct Case {
        const char* line;
        const char* profile;
        float spacing;
    };
    // The text after "VDSL2 Profile:" is taken, with a leading "Profile " word dropped and case
    // kept. 30a and 30A give 8.625 kHz spacing, while any other profile, including an empty one or
    // a line lacking "VDSL2 Profile:", gives 4.3125.
    const Case cases[] = {
        {"VDSL2 Profile:\tProfile 30a", "30a", 8.625f},
        {"VDSL2 Profile:          Profile 30A", "30A", 8.625f},
        {"  VDSL2 Profile: 30a", "30a", 8.625f},
        {"VDSL2 Profile: Profile 17a", "17a", 4.3125f},
        {"VDSL2 Profile:          Profile BrcmPriv1", "BrcmPriv1", 4.3125f},
        {"VDSL2 Profile:", "", 4.3125f},
        {"Profile: 30a", "", 4.3125f},
        {"Mode: VDSL2 Annex B", "", 4.3125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString text = QStringLiteral("Status: Showtime\n") + QString::fromLatin1(c.line) +
                             QStringLiteral("\nBearer: 0, Upstream rate = 1 Kbps, Downstream rate = 2 Kbps");
        const QString profile = vdsl2Profile(splitLines(text));
        EXPECT_EQ(profile, QString::fromLatin1(c.profile));
        // Exact float comparison holds because 8.625 = 69/8 and 4.3125 = 69/16 are both exact
        // binary fractions.
        EXPECT_EQ(toneSpacingKHz(profile), c.spacing);
    }
}

} // namespace
} // namespace lumaret
