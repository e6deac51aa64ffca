// SPDX-License-Identifier: GPL-3.0-or-later
// TrendChip/EcoNet replies: the captures in tests/fixtures/router-replies-more
// (SOURCES.md there) and the forms written here from their format notes
// (MADE-HERE.md), with the figures a person reads off each; cut, doubled and
// garbled replies; one sample's replies read one after the other.

#include "parsing/TrendChipParser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <set>
#include <utility>
#include <vector>

namespace lumaret {
namespace {

using namespace lumaret::test;

QString fixture(const QString& name)
{
    return readFixture(QStringLiteral("router-replies-more/") + name);
}

LineReading read(const QString& reply)
{
    LineReading r;
    readTrendChip(reply, r);
    return r;
}

QString number(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'g', 15) : QStringLiteral("-");
}
QString number(const std::optional<std::uint32_t>& v)
{
    return v ? QString::number(*v) : QStringLiteral("-");
}

// "down/up", "-" for a missing half, "" when both are missing.
template <typename Pair> QString pair(const Pair& p)
{
    return !p.down && !p.up ? QString() : number(p.down) + u'/' + number(p.up);
}

QString flag(const std::optional<bool>& b)
{
    return b ? (*b ? QStringLiteral("yes") : QStringLiteral("no")) : QString();
}

template <typename T> QString integer(const std::optional<T>& v)
{
    return v ? QString::number(*v) : QString();
}

// The tones present as ranges and the last tone: "0-255 last 255".
template <typename T> QString tones(const std::optional<ToneValues<T>>& t)
{
    if (!t) {
        return {};
    }
    QStringList ranges;
    for (int i = 0; i < kToneCount; ++i) {
        if (!t->present[static_cast<std::size_t>(i)]) {
            continue;
        }
        int j = i;
        while (j + 1 < kToneCount && t->present[static_cast<std::size_t>(j + 1)]) {
            ++j;
        }
        ranges << (i == j ? QString::number(i) : QStringLiteral("%1-%2").arg(i).arg(j));
        i = j;
    }
    return ranges.join(u',') + QStringLiteral(" last ") + QString::number(t->lastTone);
}

// Every figure of a reading by name, empty ones included, so that a
// comparison also says which figures must have stayed empty.
std::vector<std::pair<QString, QString>> figures(const LineReading& r)
{
    return {
        {"showtime", flag(r.showtime)},
        {"state", r.state},
        {"mode", r.mode},
        {"lineType", integer(r.lineType)},
        {"profile", r.profile},
        {"annex", r.annex},
        {"vendor", r.vendor},
        {"uptime", integer(r.uptimeSeconds)},
        {"rate", pair(r.rateKbps)},
        {"maxRate", pair(r.maxRateKbps)},
        {"margin", pair(r.marginDb)},
        {"attenuation", pair(r.attenuationDb)},
        {"power", pair(r.powerDbm)},
        {"depth", pair(r.interleaveDepth)},
        {"delay", pair(r.delayMs)},
        {"interleaved", flag(r.interleaved)},
        {"crc", pair(r.crc)},
        {"fec", pair(r.fec)},
        {"hec", pair(r.hec)},
        {"es", pair(r.es)},
        {"ses", pair(r.ses)},
        {"uas", pair(r.uas)},
        {"bits", tones(r.bits)},
        {"snr", tones(r.snr)},
        {"qln", tones(r.qln)},
        {"hlog", tones(r.hlog)},
    };
}

QString text(const std::vector<std::pair<QString, QString>>& f)
{
    QStringList l;
    for (const auto& [name, value] : f) {
        l << name + u'=' + value;
    }
    return l.join(u'\n');
}

QString describe(const LineReading& r)
{
    return text(figures(r));
}

// The reading `base` with the figures of `changes` ("margin=7.4/-; uptime=15")
// set to those values; an unknown name fails the test.
QString expected(const char* changes, const LineReading& base = {})
{
    auto f = figures(base);
    const QStringList items = QString::fromUtf8(changes).split(u';', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name = item.left(eq).trimmed();
        auto it = std::find_if(f.begin(), f.end(), [&](const auto& e) { return e.first == name; });
        if (eq < 0 || it == f.end()) {
            ADD_FAILURE() << "no figure named " << name.toStdString();
            continue;
        }
        it->second = item.mid(eq + 1).trimmed();
    }
    return text(f);
}

// "6=0 7=9": each tone's bits.
void expectBits(const LineReading& r, const char* spots)
{
    const QStringList items = QString::fromUtf8(spots).split(u' ', Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const int tone = item.section(u'=', 0, 0).toInt();
        const int bits = item.section(u'=', 1, 1).toInt();
        ASSERT_TRUE(r.bits.has_value()) << item.toStdString();
        EXPECT_TRUE(r.bits->present[static_cast<std::size_t>(tone)]) << item.toStdString();
        EXPECT_EQ(r.bits->values[static_cast<std::size_t>(tone)], bits) << "tone " << tone;
    }
}

bool sameBits(const LineReading& a, const LineReading& b)
{
    if (a.bits.has_value() != b.bits.has_value()) {
        return false;
    }
    return !a.bits || (a.bits->values == b.bits->values && a.bits->present == b.bits->present &&
                       a.bits->lastTone == b.bits->lastTone);
}

struct FixtureRow {
    const char* file;
    const char* figures; // the reading's figures; every one not named is empty
    const char* bits;    // "tone=bits ..." spot checks of the bit table
};

const FixtureRow kFixtures[] = {
    // Captured.
    {"trendchip-chandata-efotinis-scripts-1.txt", "rate=5048/1023; interleaved=no", ""},
    {"trendchip-dsllinestatus-mrw298-zyxelprometheus-1.txt",
     "showtime=yes; state=Up; mode=ITU G.993.2(VDSL2), G.998.4(G.I; lineType=2; annex=B; uptime=32837;"
     "rate=27397/4294; interleaved=yes; margin=7.4/8.1; attenuation=21.8/6.6; power=12.1/7;"
     "crc=0/0; fec=599876/61; hec=0/0; bits=0-255 last 255",
     // "09" is tone 6 with 0 bits and tone 7 with 9; "9a" tone 244 with 9.
     "0=0 6=0 7=9 8=10 9=11 30=8 31=7 32=6 33=10 244=9 245=10 255=10"},
    {"trendchip-opmode-efotinis-scripts-1.txt", "mode=ITU G.992.5(ADSL2Plus); lineType=1", ""},
    {"trendchip-shownoise-efotinis-scripts-1.txt", "margin=7.5/11.5; attenuation=41.6/22.7", ""},
    // Written here.
    {"trendchip-linedatafar-madehere-1.txt",
     "margin=-/6; attenuation=-/20.1; power=19.8/-; bits=0-511 last 511",
     "32=0 33=10 34=11 35=12 468=3 469=4 470=0 511=0"},
    {"trendchip-linedatanear-madehere-1.txt",
     "margin=9.5/-; attenuation=33/-; power=-/12.3; bits=0-255 last 255", "5=0 6=2 7=4 30=4 31=3 32=0 255=0"},
    {"trendchip-opmode-madehere-1.txt", "mode=ITU G.992.5(ADSL2PLUS); lineType=1", ""},
    {"trendchip-perfdata-madehere-1.txt", "crc=17/3; fec=1532/88; hec=9/1; uptime=32825", ""},
    {"trendchip-status-madehere-1.txt", "showtime=no; state=down", ""},
};

TEST(TrendChipParser, FixturesGiveTheFiguresReadOffThem)
{
    std::set<QString> listed;
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        const QString reply = fixture(QString::fromLatin1(row.file));
        ASSERT_FALSE(reply.isEmpty());
        const LineReading r = read(reply);
        EXPECT_EQ(describe(r), expected(row.figures));
        expectBits(r, row.bits);
        listed.insert(QString::fromLatin1(row.file));
    }
    // A capture added to the folder gets its row here.
    const QStringList files = QDir(fixturePath(QStringLiteral("router-replies-more")))
                                  .entryList({QStringLiteral("trendchip-*")}, QDir::Files);
    EXPECT_EQ(std::set<QString>(files.begin(), files.end()), listed);
}

// A line ending of any kind, a reply read twice into one reading, and a reply
// that holds its own lines twice all give the reading of the reply once.
TEST(TrendChipParser, LineEndsAndRepeatsChangeNothing)
{
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        QString lf = fixture(QString::fromLatin1(row.file));
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const LineReading once = read(lf);
        for (const QString& variant : {QString(lf).replace(u'\n', QStringLiteral("\r\n")),
                                       QString(lf).replace(u'\n', u'\r'), lf + lf}) {
            const LineReading r = read(variant);
            EXPECT_EQ(describe(r), describe(once));
            EXPECT_TRUE(sameBits(r, once));
        }
        LineReading twice = once;
        readTrendChip(lf, twice);
        EXPECT_EQ(describe(twice), describe(once));
        EXPECT_TRUE(sameBits(twice, once));
    }
}

// Each reply changes only what it says, so one sample's replies add up.
TEST(TrendChipParser, RepliesOfOneSampleAddUp)
{
    LineReading r;
    for (const char* file :
         {"trendchip-opmode-efotinis-scripts-1.txt", "trendchip-chandata-efotinis-scripts-1.txt",
          "trendchip-shownoise-efotinis-scripts-1.txt", "trendchip-perfdata-madehere-1.txt"}) {
        readTrendChip(fixture(QString::fromLatin1(file)), r);
    }
    EXPECT_EQ(describe(r), expected("mode=ITU G.992.5(ADSL2Plus); lineType=1; rate=5048/1023; interleaved=no;"
                                    "margin=7.5/11.5; attenuation=41.6/22.7; crc=17/3; fec=1532/88; hec=9/1;"
                                    "uptime=32825"));

    // A reply says nothing about what it does not name: the full reading
    // keeps all of it but the status.
    const LineReading full =
        read(fixture(QStringLiteral("trendchip-dsllinestatus-mrw298-zyxelprometheus-1.txt")));
    LineReading after = full;
    readTrendChip(fixture(QStringLiteral("trendchip-status-madehere-1.txt")), after);
    EXPECT_EQ(describe(after), expected("showtime=no; state=down", full));
    EXPECT_TRUE(sameBits(after, full));
}

// Bits go by tone number whichever reply holds them: a later table replaces
// the tones it prints and leaves the others, and the last tone is the
// highest any table reached.
TEST(TrendChipParser, NearAndFarTablesArePlacedByToneNumber)
{
    const QString nearReply = fixture(QStringLiteral("trendchip-linedatanear-madehere-1.txt"));
    const QString farReply = fixture(QStringLiteral("trendchip-linedatafar-madehere-1.txt"));

    LineReading nearThenFar;
    readTrendChip(nearReply, nearThenFar);
    readTrendChip(farReply, nearThenFar);
    EXPECT_EQ(tones(nearThenFar.bits), QStringLiteral("0-511 last 511"));
    expectBits(nearThenFar, "6=0 31=0 33=10 255=7 256=7 469=4");

    LineReading farThenNear;
    readTrendChip(farReply, farThenNear);
    readTrendChip(nearReply, farThenNear);
    EXPECT_EQ(tones(farThenNear.bits), QStringLiteral("0-511 last 511"));
    expectBits(farThenNear, "6=2 31=3 33=0 255=0 256=7 469=4");
    // The near reply's own figures joined the far reply's.
    EXPECT_EQ(pair(farThenNear.marginDb), QStringLiteral("9.5/6"));
    EXPECT_EQ(pair(farThenNear.powerDbm), QStringLiteral("19.8/12.3"));
}

TEST(TrendChipParser, BitTableRows)
{
    const struct {
        const char* reply;
        const char* tones; // "" no bit table at all
        const char* bits;
    } cases[] = {
        {"Bit table:\ntone   0- 31: 12 AB", "0-3 last 3", "0=1 1=2 2=10 3=11"},
        // Rows count only under the table's heading, and end at the first
        // line that is not one.
        {"tone   0- 31: 12 34", "", ""},
        {"Bit table:\nnoise margin downstream: 7.4 dB\ntone   0- 31: 12 34", "", ""},
        {"carrier load: number of bits per tone\n\ntone   0- 31: 12", "0-1 last 1", "0=1 1=2"},
        // A cut row keeps what came before the cut; a bad group ends the row.
        {"Bit table:\ntone  32- 63: 6a 99 8", "32-35 last 35", "32=6 33=10 34=9 35=9"},
        {"Bit table:\ntone   0- 31: 12 zz 34\ntone  32- 63: 56", "0-1,32-33 last 33", "0=1 1=2 32=5 33=6"},
        {"Bit table:\ntone   0- 31: 123 45", "", ""},
        // Tones past the row's own end or past 4095 are left out.
        {"Bit table:\ntone   0-  2: 12 34 56", "0-2 last 2", "2=3"},
        {"Bit table:\ntone 4088-4119: 11 22 33 44 55 66 77 88", "4088-4095 last 4095", "4088=1 4095=4"},
        {"Bit table:\ntone 5000-5031: 11 22", "", ""},
        {"Bit table:\ntone 99999999999- 31: 11 22", "", ""},
        {"Bit table:\ntone - 31: 11\ntone 0 31: 11\ntone 0-31 11", "", ""},
        // No more than sixteen groups a row.
        {"Bit table:\ntone   0- 63: 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 22 22", "0-31 last 31",
         "31=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const LineReading r = read(QString::fromLatin1(c.reply));
        EXPECT_EQ(tones(r.bits), QString::fromLatin1(c.tones));
        expectBits(r, c.bits);
    }
}

TEST(TrendChipParser, ModesAndLineTypes)
{
    const struct {
        const char* reply;
        const char* figures;
    } cases[] = {
        {"operational mode:ITU G.992.1(G.DMT)", "mode=ITU G.992.1(G.DMT); lineType=0"},
        {"Opmode: ANSI T1.413", "mode=ANSI T1.413; lineType=0"},
        // ADSL2 keeps ADSL's tones and its type; only ADSL2+ has 512.
        {"Opmode: ITU G.992.3(ADSL2)", "mode=ITU G.992.3(ADSL2); lineType=0"},
        {"Opmode: ITU G.992.5(ADSL2PLUS), G.998.4(G.INP)",
         "mode=ITU G.992.5(ADSL2PLUS), G.998.4(G.INP); lineType=1"},
        {"Opmode: ITU G.993.2(VDSL2), G.998.4(G.INP)", "mode=ITU G.993.2(VDSL2), G.998.4(G.INP); lineType=2"},
        {"Opmode: ITU G.993.5(G.Vectoring)", "mode=ITU G.993.5(G.Vectoring); lineType=2"},
        {"Modulation:      ITU G.993.2(VDSL2), G.998.4(G.I",
         "mode=ITU G.993.2(VDSL2), G.998.4(G.I; lineType=2"},
        {"Modulation: Multimode", "mode=Multimode"},
        {"Opmode:", ""},
        {"TPSTC type: 64/65B PTM TC", ""},
        {"Annex Mode: ANNEX_B", "annex=B"},
        {"Annex Mode: Annex M", "annex=M"},
        {"Annex Mode: ANNEX_BJ", ""},
        {"Annex Mode: ANNEX_", ""},
        {"Annex Mode: A", ""},
        {"current modem status: up", "showtime=yes; state=up"},
        {"current modem status: wait for initializing", "showtime=no; state=wait for initializing"},
        {"current modem status: initializing", "showtime=no; state=initializing"},
        {"Line State: Showtime", "showtime=yes; state=Showtime"},
        {"Line State: Upstream training", "showtime=no; state=Upstream training"},
        {"current modem status:", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(describe(read(QString::fromLatin1(c.reply))), expected(c.figures));
    }

    // A mode that names no standard takes the old one's type with it.
    LineReading r = read(QStringLiteral("Opmode: ITU G.993.2(VDSL2)"));
    readTrendChip(QStringLiteral("Opmode: Multimode"), r);
    EXPECT_EQ(r.mode, QStringLiteral("Multimode"));
    EXPECT_FALSE(r.lineType.has_value());
}

TEST(TrendChipParser, Uptimes)
{
    const struct {
        const char* line;
        const char* uptime; // "" no uptime
    } cases[] = {
        {"ADSL uptime :9:07, 17 secs", "32837"},
        {"DSL uptime : 9:07, 17 secs", "32837"},
        {"ADSL uptime :2 days, 3:04, 5 secs", "183845"},
        {"ADSL uptime :1 day, 0:00, 0 secs", "86400"},
        {"ADSL uptime :12 min, 3 secs", "723"},
        {"ADSL uptime :40 secs", "40"},
        {"ADSL activetime :0 min, 15 secs", ""},
        // Cut short, misspelt or repeated.
        {"ADSL uptime :9:07", ""},
        {"ADSL uptime :9:07, 1", ""},
        {"ADSL uptime :9:07,", ""},
        {"ADSL uptime :9:7, 17 secs", ""},
        {"ADSL uptime :9:75, 17 secs", ""},
        {"ADSL uptime :9:07 17 secs", ""},
        {"ADSL uptime :9:07, 17 secs, 17 secs", ""},
        {"ADSL uptime :1 fortnight, 17 secs", ""},
        {"ADSL uptime :9999999999 secs", ""},
        {"ADSL uptime :", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(integer(read(QString::fromLatin1(c.line)).uptimeSeconds), QString::fromLatin1(c.uptime));
    }
}

TEST(TrendChipParser, RatesByPath)
{
    const struct {
        const char* reply;
        const char* figures;
    } cases[] = {
        {"near-end interleaved channel bit rate: 0 kbps\nnear-end fast channel bit rate: 0 kbps", "rate=0/-"},
        // One half alone: a 0 may be the cut-off other path's partner.
        {"near-end interleaved channel bit rate: 0 kbps", ""},
        {"near-end fast channel bit rate: 800 kbps", "rate=800/-; interleaved=no"},
        {"near-end interleaved channel bit rate: 800 kbps", "rate=800/-; interleaved=yes"},
        // Both paths in use carry both; neither is the path.
        {"near-end interleaved channel bit rate: 8000 kbps\nnear-end fast channel bit rate: 1000 kbps",
         "rate=9000/-"},
        {"near-end bit rate: 12000 kbps\nfar-end bit rate: 1100 kbps", "rate=12000/1100"},
        {"far-end interleaved channel bit rate: 1023 kbps\nfar-end fast channel bit rate: 0 kbps",
         "rate=-/1023"},
        {"near-end interleaved channel bit rate: 20000000 kbps\nnear-end fast channel bit rate: 0 kbps", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(describe(read(QString::fromLatin1(c.reply))), expected(c.figures));
    }
}

TEST(TrendChipParser, CountersAddTheirPathsModulo32Bits)
{
    const struct {
        const char* reply;
        const char* figures;
    } cases[] = {
        {"near-end FEC error fast: 3\nnear-end FEC error interleaved: 4", "fec=7/-"},
        {"near-end CRC error fast: 4294967295\nnear-end CRC error interleaved: 2", "crc=1/-"},
        {"far-end FEC error interleaved: 4294967301", "fec=-/5"},
        {"far-end HEC error fast: 7", "hec=-/7"},
        {"near-end CRC error fast: -5", ""},
        {"near-end CRC error fast: 12x", ""},
        {"near-end CRC error fast: 1.5", ""},
        {"near-end CRC error fast: 123456789012345678901", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(describe(read(QString::fromLatin1(c.reply))), expected(c.figures));
    }
}

TEST(TrendChipParser, FiguresWithTheirUnitsAndBounds)
{
    const struct {
        const char* line;
        const char* figures;
    } cases[] = {
        {"noise margin downstream: 7.4 DB", "margin=7.4/-"},
        {"attenuation downstream:41.6db", "attenuation=41.6/-"},
        {"noise margin upstream: -1.5 dB", "margin=-/-1.5"},
        {"noise margin downstream: -64.0 dB", "margin=-64/-"},
        {"Noise Margin   (Downstream)   :   7.5 db", "margin=7.5/-"},
        {"noise margin downstream: 64.1 dB", ""},
        {"noise margin upstream: -70.0 dB", ""},
        {"noise margin downstream: abc", ""},
        {"noise margin downstream: 7.4 dBx", ""},
        {"noise margin downstream: 7.4", ""},
        {"noise margin downstream: 7.", ""},
        {"noise margin downstream: 7..4 dB", ""},
        // Older firmware's negative tenths.
        {"noise margin downstream: 0.-5 db", ""},
        {"noise margin downstream: -1.-5 db", ""},
        {"output power upstream: 7.0 db", ""},
        {"output power upstream: 7.0 dBm", "power=-/7"},
        {"attenuation upstream: 200.0 dB", ""},
        {"noise margin downstream 7.4 dB", ""},
        {": 7.4 dB", ""},
        {"noise margin sideways: 7.4 dB", ""},
        {"near-end fast channel bit rate: 10000000.1 kbps", ""},
        {"near-end fast channel bit rate: 10000000 kbps", "rate=10000000/-; interleaved=no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(describe(read(QString::fromLatin1(c.line))), expected(c.figures));
    }
}

// Cut anywhere, a reply gives each figure right or not at all: the last
// line's number may be cut, but it then lacks its unit. Counters and words
// have none and may read short.
TEST(TrendChipParser, CutRepliesNeverGiveAWrongFigure)
{
    const QString reply = fixture(QStringLiteral("trendchip-dsllinestatus-mrw298-zyxelprometheus-1.txt"));
    const LineReading full = read(reply);
    const auto same = [](const auto& cut, const auto& whole) { return !cut || cut == whole; };
    for (qsizetype n = 0; n <= reply.size(); ++n) {
        const LineReading r = read(reply.left(n));
        const QString at = QStringLiteral("cut at ") + QString::number(n);
        const std::pair<const DirectionFigures*, const DirectionFigures*> pairs[] = {
            {&r.rateKbps, &full.rateKbps},
            {&r.marginDb, &full.marginDb},
            {&r.attenuationDb, &full.attenuationDb},
            {&r.powerDbm, &full.powerDbm},
        };
        for (const auto& [cut, whole] : pairs) {
            ASSERT_TRUE(same(cut->down, whole->down) && same(cut->up, whole->up)) << at.toStdString();
        }
        ASSERT_TRUE(same(r.interleaved, full.interleaved)) << at.toStdString();
        ASSERT_TRUE(same(r.uptimeSeconds, full.uptimeSeconds)) << at.toStdString();
        ASSERT_TRUE(same(r.lineType, full.lineType)) << at.toStdString();
        ASSERT_TRUE(r.annex.isEmpty() || r.annex == full.annex) << at.toStdString();
        if (r.bits) {
            for (int t = 0; t < kToneCount; ++t) {
                const auto i = static_cast<std::size_t>(t);
                ASSERT_TRUE(!r.bits->present[i] || r.bits->values[i] == full.bits->values[i])
                    << at.toStdString() << " tone " << t;
            }
            ASSERT_LE(r.bits->lastTone, full.bits->lastTone) << at.toStdString();
        }
    }
}

// Lines no reply of the family has, and known labels with values no line can
// have, around a capture leave its reading as it is.
TEST(TrendChipParser, GarbageAroundARealReplyChangesNothing)
{
    const QString reply = fixture(QStringLiteral("trendchip-dsllinestatus-mrw298-zyxelprometheus-1.txt"));
    const QStringList before = {
        QString(),
        QStringLiteral(":"),
        QStringLiteral("::::"),
        QStringLiteral("tone   0- 31: ff ff ff ff"),
        QStringLiteral("noise margin"),
        QStringLiteral("Bit table"),
        QStringLiteral("tone  32- 63: ff ff"),
        QString(QChar(0)) + QStringLiteral("\x01\x7f\xff binary: 9 dB"),
        QStringLiteral("x").repeated(5000) + QStringLiteral(": 5 dB"),
    };
    const QStringList after = {
        QStringLiteral("noise margin downstream: 99.0 dB"),
        QStringLiteral("noise margin upstream: 0.") + QStringLiteral("1").repeated(5000) +
            QStringLiteral(" dB"),
        QStringLiteral("output power upstream: x dbm"),
        QStringLiteral("near-end fast channel bit rate: -5 kbps"),
        QStringLiteral("near-end FEC error interleaved: 1e5"),
        QStringLiteral("DSL uptime : later"),
        QStringLiteral("Annex Mode: ANNEX_?"),
        QStringLiteral("Line State:"),
        QStringLiteral("Bit table:"),
        QStringLiteral("tone 9000-9031: ff ff"),
    };
    const LineReading alone = read(reply);
    const LineReading r = read(before.join(u'\n') + u'\n' + reply + after.join(u'\n'));
    EXPECT_EQ(describe(r), describe(alone));
    EXPECT_TRUE(sameBits(r, alone));
}

} // namespace
} // namespace lumaret
