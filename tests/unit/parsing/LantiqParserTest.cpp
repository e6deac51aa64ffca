// SPDX-License-Identifier: GPL-3.0-or-later
// OpenWrt/Lantiq replies: the captures in tests/fixtures/router-replies-more
// (SOURCES.md there) and the replies made here from the published key list
// (MADE-HERE.md). A reading is compared as one line of its non-empty figures,
// so a figure that should stay empty shows up when it does not.

#include "parsing/LantiqParser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <set>

namespace lumaret {
namespace {

using namespace lumaret::test;

QString fixture(const QString& name)
{
    // Reads a fixture from the router-replies-more folder, which holds the Lantiq captures and the
    // replies made here.
    return readFixture(QStringLiteral("router-replies-more/") + name);
}

QString number(double v)
{
    // Ten significant digits, with 'g' dropping trailing zeros, so 93784 prints whole and 12.0
    // prints as "12", as the expected readings write them.
    return QString::number(v, 'g', 10);
}

template <typename T> QString side(const std::optional<T>& v)
{
    // An absent direction prints "-", giving readings such as "attenuation=12.5/-".
    return v ? number(static_cast<double>(*v)) : QStringLiteral("-");
}

// "name=value; …" for every figure that is not empty, in field order.
std::string describe(const LineReading& r)
{
    QStringList out;
    // Empty texts are left out, so a reader that sets no text adds nothing to the line.
    auto text = [&](const char* name, const QString& v) {
        if (!v.isEmpty()) {
            out << QString::fromLatin1(name) + u'=' + v;
        }
    };
    // Generic over the member pairs of the reading; the pair is left out only when both directions
    // are absent.
    auto pair = [&](const char* name, const auto& d) {
        if (d.down || d.up) {
            out << QString::fromLatin1(name) + u'=' + side(d.down) + u'/' + side(d.up);
        }
    };
    // Only whether a tone array exists is reported here; describeTones gives its contents.
    auto tones = [&](const char* name, const auto& t) {
        if (t) {
            out << QString::fromLatin1(name) + QStringLiteral("=tones");
        }
    };
    if (r.showtime) {
        // An absent showtime adds nothing, so "showtime=no" is a reading of its own and not the
        // default.
        out << (*r.showtime ? QStringLiteral("showtime=yes") : QStringLiteral("showtime=no"));
    }
    text("state", r.state);
    text("mode", r.mode);
    if (r.lineType) {
        out << QStringLiteral("lineType=") + number(*r.lineType);
    }
    text("profile", r.profile);
    text("annex", r.annex);
    text("vendor", r.vendor);
    if (r.uptimeSeconds) {
        out << QStringLiteral("uptime=") + number(static_cast<double>(*r.uptimeSeconds));
    }
    pair("rate", r.rateKbps);
    pair("max", r.maxRateKbps);
    pair("margin", r.marginDb);
    pair("attenuation", r.attenuationDb);
    pair("power", r.powerDbm);
    pair("depth", r.interleaveDepth);
    pair("delay", r.delayMs);
    if (r.interleaved) {
        out << (*r.interleaved ? QStringLiteral("interleaved=yes") : QStringLiteral("interleaved=no"));
    }
    pair("crc", r.crc);
    pair("fec", r.fec);
    pair("hec", r.hec);
    pair("es", r.es);
    pair("ses", r.ses);
    pair("uas", r.uas);
    tones("bits", r.bits);
    tones("snr", r.snr);
    tones("qln", r.qln);
    tones("hlog", r.hlog);
    // The expected readings in the tables must follow the order of the calls above, because
    // entries are joined in that order with "; ".
    return out.join(QStringLiteral("; ")).toStdString();
}

// The tones present, runs of one value as "first-last:value", and the last
// tone the chart is told to show: "0-3:0 4-7:6 | last 31".
template <typename T> std::string describeTones(const std::optional<ToneValues<T>>& t)
{
    if (!t) {
        // An absent array prints "none", unlike an empty describe(), so the tests can tell "no
        // tones" from "no reading".
        return "none";
    }
    QStringList runs;
    int tone = 0;
    while (tone < kToneCount) {
        const auto i = static_cast<std::size_t>(tone);
        // Absent tones print nothing and break a run, so 5:4 and 8:3 stay apart when tones 6 and 7
        // are absent.
        if (!t->present[i]) {
            ++tone;
            continue;
        }
        int end = tone;
        // Extends the run while the next tone is present and holds exactly the same value; the
        // index i + (end + 1 - tone) is end + 1. Values 0,0,0,0,6,6,6,6 on tones 0..7 give "0-3:0
        // 4-7:6".
        while (end + 1 < kToneCount && t->present[i + static_cast<std::size_t>(end + 1 - tone)] &&
               t->values[static_cast<std::size_t>(end + 1)] == t->values[i]) {
            ++end;
        }
        // A float holds six digits for certain.
        const QString value = QString::number(static_cast<double>(t->values[i]), 'g', 6);
        // A run of one tone prints as "5:15" rather than as "5-5:15".
        runs << (end == tone ? QString::number(tone) : QStringLiteral("%1-%2").arg(tone).arg(end)) + u':' +
                    value;
        tone = end + 1;
    }
    // The last tone is that of the reading, so it can lie past the last tone present, as in "|
    // last 6".
    return (runs.join(u' ') + QStringLiteral(" | last ") + QString::number(t->lastTone)).toStdString();
}

enum class Reader { Status, Metrics, Statistics };

// Sends a reply to one of the three Lantiq readers, which add what they find to the reading they
// are given.
void read(Reader reader, const QString& reply, LineReading& into)
{
    switch (reader) {
    case Reader::Status:
        readLantiqStatus(reply, into);
        break;
    case Reader::Metrics:
        readLantiqMetrics(reply, into);
        break;
    case Reader::Statistics:
        readLantiqStatistics(reply, into);
        break;
    }
}

LineReading readOnly(Reader reader, const QString& reply)
{
    // Starts from an empty reading, so the description shows only what this one reader set.
    LineReading r;
    read(reader, reply, r);
    return r;
}

// ---- The captures and the replies made here ---------------------------------

struct FixtureRow {
    const char* file;
    // The reader the reply is meant for; the test also checks that the other two read nothing from
    // it.
    Reader reader;
    // The describe() line expected from that reader alone.
    const char* reading;
};

// Every lantiq-dslcontrol and lantiq-ubus file in router-replies-more must have a row here, as
// EveryLantiqReplyFixtureIsInTheTable checks.
const FixtureRow kFixtures[] = {
    // OpenWrt 12.09, tabs, "down / up" with the units glued on.
    {"lantiq-dslcontrol-status-cyphercat-1.txt", Reader::Status,
     "showtime=yes; state=UP [0x801: showtime_tc_sync]; uptime=144; rate=14807/962; margin=10/10.6; "
     "attenuation=21.3/10.6"},
    // Line down: the zero rates and dB are the driver's, not measurements.
    {"lantiq-dslcontrol-status-cyphercat-2.txt", Reader::Status, "showtime=no; state=DOWN [0x200: silent]"},
    // The later layout, trimmed by its publishers before the figures.
    {"lantiq-dslcontrol-status-xdarklight-issue14-1.txt", Reader::Status,
     "showtime=yes; state=UP [0x801: showtime_tc_sync]; mode=G.993.5 (VDSL2 with down- and upstream "
     "vectoring); "
     "lineType=2; profile=17a; annex=B"},
    {"lantiq-dslcontrol-status-xdarklight-issue15-1.txt", Reader::Status,
     "showtime=yes; state=UP [0x801: showtime_tc_sync]; mode=G.993.5 (VDSL2 with down- and upstream "
     "vectoring); "
     "lineType=2; profile=17a; annex=B; vendor=Broadcom 192.26"},
    // lucistat, cut by the index after the line state.
    {"lantiq-dslcontrol-lucistat-luci-issue3874-1.partial.txt", Reader::Status,
     "showtime=yes; state=UP [0x801: showtime_tc_sync]; mode=G.993.2 (VDSL2); lineType=2; profile=17a; "
     "annex=B; "
     "vendor=Infineon 178.6"},
    // The later layout in full; FECS are seconds and give no FEC count.
    {"lantiq-dslcontrol-status-madehere-1.txt", Reader::Status,
     "showtime=yes; state=UP [0x801: showtime_tc_sync]; mode=G.993.2 (VDSL2); lineType=2; profile=17a; "
     "annex=B; "
     "vendor=Broadcom 194.26; uptime=93784; rate=79999/19999; max=104713/33458; margin=6.4/9.1; "
     "attenuation=13.9/18.2; power=13.2/6.8; delay=8.5/0; interleaved=yes; crc=42/9; hec=7/0; es=12/5; "
     "ses=3/0; "
     "uas=158/158"},
    // Cut inside atu_c: the top-level members before it arrived whole.
    {"lantiq-ubus-metrics-luci5895-1.partial.txt", Reader::Metrics,
     "showtime=yes; state=Showtime with TC-Layer sync; uptime=152"},
    // The same line as the status above, in the ubus words.
    {"lantiq-ubus-metrics-madehere-vdsl2-showtime.json", Reader::Metrics,
     "showtime=yes; state=Showtime with TC-Layer sync; "
     "mode=G.993.2 (VDSL2, Profile 17a, with down- and upstream vectoring); lineType=2; profile=17a; "
     "annex=B; "
     "vendor=Broadcom 194.26; uptime=93784; rate=79999/19999; max=104713/33458; margin=6.4/9.1; "
     "attenuation=13.9/18.2; power=13.2/6.8; delay=8.5/0; interleaved=yes; crc=42/9; hec=7/0; es=12/5; "
     "ses=3/0; "
     "uas=158/158"},
    // Down: the counters still count (unavailable seconds above all).
    {"lantiq-ubus-metrics-madehere-down.json", Reader::Metrics,
     "showtime=no; state=Silent; crc=42/9; hec=7/0; es=12/5; ses=3/0; uas=4260/4260"},
    {"lantiq-ubus-statistics-madehere-arrays.json", Reader::Statistics,
     "bits=tones; snr=tones; qln=tones; hlog=tones"},
    {"lantiq-ubus-statistics-madehere-groupsize.json", Reader::Statistics,
     "bits=tones; snr=tones; qln=tones; hlog=tones"},
};

TEST(LantiqParser, ReadsEachFixtureAsAPersonReadsIt)
{
    for (const FixtureRow& row : kFixtures) {
        SCOPED_TRACE(row.file);
        const QString reply = fixture(QString::fromLatin1(row.file));
        // Stops the whole test if a file cannot be read, instead of comparing an empty reply.
        ASSERT_FALSE(reply.isEmpty());
        EXPECT_EQ(describe(readOnly(row.reader, reply)), row.reading);
        // No reader takes another's reply for its own.
        for (Reader other : {Reader::Status, Reader::Metrics, Reader::Statistics}) {
            if (other != row.reader) {
                // An empty line means the other reader set nothing at all, not even showtime.
                EXPECT_EQ(describe(readOnly(other, reply)), "") << static_cast<int>(other);
            }
        }
    }
}

TEST(LantiqParser, EveryLantiqReplyFixtureIsInTheTable)
{
    std::set<QString> inTable;
    for (const FixtureRow& row : kFixtures) {
        inTable.insert(QString::fromLatin1(row.file));
    }
    // The band-boundary pipe replies belong to the band plan, not to these readers.
    const QStringList files =
        QDir(fixturePath(QStringLiteral("router-replies-more")))
            .entryList({QStringLiteral("lantiq-dslcontrol-*"), QStringLiteral("lantiq-ubus-*")}, QDir::Files);
    // Guards against a wrong path, which would otherwise make the loop below check nothing.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        EXPECT_TRUE(inTable.count(f)) << f.toStdString();
    }
}

TEST(LantiqParser, PlacesEachDirectionsTonesByNumber)
{
    struct Expected {
        // The expected describeTones() line for each of the four kinds of tones.
        const char* file;
        const char *bits, *snr, *qln, *hlog;
    };
    const Expected cases[] = {
        // Both directions' arrays cover all 16 tones; the other direction's
        // tones hold 0 or the placeholder. qln is one combined array.
        {"lantiq-ubus-statistics-madehere-arrays.json",
         "0:0 1:2 2:4 3:6 4:8 5:4 6-7:0 8:3 9:5 10:7 11:9 12:11 13:12 14:10 15:0 | last 15",
         "1:12.5 2:18 3:24.5 4:30 5:19 8:20.5 9:25 10:30.5 11:35 12:40 13:42.5 14:38 15:10.5 | last 15",
         "1:-120.5 2:-121 3:-122.5 4:-123 5:-124 8:-131 9:-132.5 10:-133 11:-134 12:-135.5 13:-136 14:-137 "
         "15:-138 | last 15",
         "1:-10.2 2:-11.4 3:-12.5 4:-13.1 5:-14.8 8:-20.1 9:-21.3 10:-22.6 11:-23.4 12:-24.9 13:-25.5 "
         "14:-26.7 "
         "15:-27.2 | last 15"},
        // Each value spread over its group: 4 tones for bits and snr, 8 for qln and hlog.
        {"lantiq-ubus-statistics-madehere-groupsize.json",
         "0-3:0 4-7:6 8-11:7 12-15:9 16-19:10 20-23:11 24-27:12 28-31:0 | last 31",
         "4-7:22 8-11:24.5 12-15:35.5 16-19:38 20-23:40.5 24-27:41 | last 31",
         "8-15:-118 16-23:-119.5 24-31:-125 32-39:-127.5 40-47:-130 48-55:-132 | last 63",
         "8-15:-8.1 16-23:-9.6 24-31:-18.5 32-39:-22.1 40-47:-25.8 48-55:-29.4 | last 63"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        // Only the statistics reader is run, so the tones come from the arrays of this one reply.
        const LineReading r = readOnly(Reader::Statistics, fixture(QString::fromLatin1(c.file)));
        EXPECT_EQ(describeTones(r.bits), c.bits);
        EXPECT_EQ(describeTones(r.snr), c.snr);
        EXPECT_EQ(describeTones(r.qln), c.qln);
        EXPECT_EQ(describeTones(r.hlog), c.hlog);
    }
}

// ---- Untrusted metrics --------------------------------------------------------

struct ReplyCase {
    const char* what;
    // The raw reply text, decoded as UTF-8 before reading.
    const char* reply;
    // The describe() line expected; an empty string means nothing at all was taken.
    const char* reading;
};

TEST(LantiqParser, MetricsTakeOnlyWhatIsWellFormed)
{
    // In the counters case 4294967301 is 2^32 + 5, so HEC keeps 5. Data rates are divided by 1000:
    // upstream 1.5e9 shows as 1500000.
    const ReplyCase cases[] = {
        {"number as text, up as a number: the state text decides",
         R"({"state": "Showtime with TC-Layer sync", "up": 1, "downstream": {"snr": "7.4", "latn": 12.5}})",
         "showtime=yes; state=Showtime with TC-Layer sync; attenuation=12.5/-"},
        {"no latn: satn", R"({"downstream": {"satn": 11}, "upstream": {"latn": null, "satn": 9.5}})",
         "attenuation=11/9.5"},
        {"objects of the wrong type or missing",
         R"({"up": true, "downstream": [1, 2], "upstream": "fast", "errors": {"near": 5}, "atu_c": []})",
         "showtime=yes"},
        {"absurd figures",
         R"({"uptime": -5, "downstream": {"data_rate": 1e308, "attndr": -1000, "snr": 99, "latn": 400,
             "actatp": -1e308, "interleave_delay": 1000}, "upstream": {"data_rate": 1.5e9}})",
         "rate=-/1500000"},
        {"counters: negative, fractional, past 2^53 are none; past 2^32 keep the low bits",
         R"({"errors": {"near": {"es": -1, "ses": 2.5, "uas": 1e300, "hec": 4294967301},
                        "far": {"crc_p": 3, "crcp_p": "4", "es": 0}}})",
         "crc=-/3; hec=5/-; es=-/0"},
        {"fecs are seconds, not a FEC count", R"({"errors": {"near": {"fecs": 99}, "far": {"fecs": 7}}})",
         ""},
        {"fast path downstream", R"({"up": true, "downstream": {"interleave_delay": 0}})",
         "showtime=yes; delay=0/-; interleaved=no"},
        {"vendor from the provider code of the vendor id",
         R"({"atu_c": {"vendor_id": [181, 0, 66, 68, 67, 77, 164, 96]}})", "vendor=BDCM"},
        {"vendor id that is no text",
         R"({"atu_c": {"vendor_id": [181, 0, 66, 7, 67, 77, 164, 96], "vendor": 12}})", ""},
        {"texts with control characters or too long",
         "{\"state\": \"Show\\u0007time\", \"profile\": \"17a-and-a-great-deal-more\", \"annex\": \"A\"}",
         "annex=A"},
        {"NaN is no JSON: nothing", R"({"up": true, "uptime": NaN})", ""},
        {"prompt and echo around the object",
         "root@OpenWrt:~# ubus call dsl metrics\n{\n\t\"up\": true,\n\t\"uptime\": 61\n}\nroot@OpenWrt:~# ",
         "showtime=yes; uptime=61"},
        {"a brace pair in the prompt before it", "[{router}] # \n{\"up\": false}\n[{router}] # ",
         "showtime=no"},
        {"cut inside a number: that member is not read", "{\n\t\"up\": true,\n\t\"uptime\": 1234",
         "showtime=yes"},
        {"cut before any member ended", "{\n\t\"up\": tr", ""},
        {"no object at all", "-ash: ubus: not found", ""},
        {"G.992.1 is ADSL", R"j({"mode": "G.992.1 (ADSL)"})j", "mode=G.992.1 (ADSL); lineType=0"},
        // ADSL2 has ADSL's tones: type 0, as the other families' readers give it.
        {"G.992.3 is ADSL2", R"j({"mode": "G.992.3 (ADSL2)"})j", "mode=G.992.3 (ADSL2); lineType=0"},
        {"no standard, ADSL2+ in words", R"j({"mode": "ADSL2+ Annex M"})j",
         "mode=ADSL2+ Annex M; lineType=1"},
        {"no standard, ADSL2 in words", R"j({"mode": "ADSL2"})j", "mode=ADSL2; lineType=0"},
        {"G.992.5 is ADSL2+", R"j({"mode": "G.992.5 (ADSL2+)"})j", "mode=G.992.5 (ADSL2+); lineType=1"},
        {"a mode naming no standard", R"({"mode": "unknown"})", "mode=unknown"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads into a fresh reading, so cases cannot affect each other.
        EXPECT_EQ(describe(readOnly(Reader::Metrics, QString::fromUtf8(c.reply))), c.reading);
    }
} // namespace

// ---- Untrusted statistics ------------------------------------------------------

TEST(LantiqParser, StatisticsKeepOnlyMeasuredTones)
{
    // bits and snr are the expected describeTones() lines; an empty bits line marks the case
    // checked by hand below.
    struct Case {
        const char* what;
        QString reply;
        const char *bits, *snr;
    };
    QStringList many;
    // 5000 values, more than kToneCount, cycling 0..15, so the value at tone 4095 is 4095 % 16 =
    // 15.
    for (int i = 0; i < 5000; ++i) {
        many << QString::number(i % 16);
    }
    const QString manyTones = many.join(u',');
    // In the case of one value for every tone, groupsize 4096 spreads the 7 over tones 0..4095,
    // and the 8 would begin past the last tone. In the combined object, [1, 2] with groupsize 2
    // gives "0-1:1 2-3:2".
    const Case cases[] = {
        // What lumaret's simulated router writes.
        {"per direction, groupsize 1 with its group count",
         R"({"bits": {"downstream": {"groupsize": 1, "groups": 3, "data": [0, 5, 0]},
                       "upstream": {"groupsize": 1, "groups": 3, "data": [4, 0, 0]}},
             "snr": {"downstream": {"groupsize": 1, "groups": 3, "data": [-32, 40.5, 30]},
                     "upstream": {"groupsize": 1, "groups": 3, "data": [20, -32, -32]}}})",
         "0:4 1:5 2:0 | last 2", "0:20 1:40.5 2:30 | last 2"},
        {"combined object with groups", R"({"bits": {"data": [1, 2], "groupsize": 2}, "snr": [10, 11, 12]})",
         "0-1:1 2-3:2 | last 3", "0:10 1:11 2:12 | last 2"},
        {"bits out of range or not whole", R"({"bits": [16, -1, 2.5, "3", null, 15, 0]})",
         "5:15 6:0 | last 6", "none"},
        {"placeholders and the lowest real readings", R"({"snr": [-32, -31.5, 95.5, 95, -40, 120]})", "none",
         "1:-31.5 3:95 | last 5"},
        {"both directions measured: downstream stays",
         R"({"bits": {"downstream": [3], "upstream": [4]}, "snr": {"downstream": [10], "upstream": [20]}})",
         "0:3 | last 0", "0:10 | last 0"},
        {"unreadable groupsizes",
         R"({"bits": {"data": [1], "groupsize": 0}, "snr": {"downstream": {"data": [1], "groupsize": "4"},
             "upstream": {"data": [2], "groupsize": 2.5}}})",
         "none", "none"},
        {"one value for every tone", R"({"bits": {"data": [7, 8], "groupsize": 4096}})",
         "0-4095:7 | last 4095", "none"},
        {"more values than tones", QStringLiteral(R"({"bits": {"upstream": [%1]}})").arg(manyTones), "",
         "none"},
        {"only placeholders: nothing to show",
         R"({"snr": {"downstream": [-32, -32], "upstream": [-32, 95.5]}})", "none", "none"},
        {"kinds of the wrong type", R"({"bits": "0 1 2", "snr": {"downstream": 3}})", "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LineReading r = readOnly(Reader::Statistics, c.reply);
        // The empty bits string picks out the huge-array case, whose 4096-tone run is checked by
        // counts, not as text.
        if (*c.bits == '\0') {
            // The huge array: every tone placed, none past the last.
            ASSERT_TRUE(r.bits);
            EXPECT_EQ(r.bits->lastTone, kToneCount - 1);
            // Exactly kToneCount tones must be present, so the values past the last tone are
            // dropped, not wrapped onto earlier tones.
            EXPECT_EQ(std::count(r.bits->present.begin(), r.bits->present.end(), true), kToneCount);
            EXPECT_EQ(r.bits->values[4095], 4095 % 16);
        } else {
            EXPECT_EQ(describeTones(r.bits), c.bits);
        }
        EXPECT_EQ(describeTones(r.snr), c.snr);
    }
}

TEST(LantiqParser, QlnAndHlogPlaceholdersLeaveTonesAbsent)
{
    const LineReading r =
        readOnly(Reader::Statistics, QStringLiteral(R"({"qln": [-150, -150.5, -149.5, -20, -19.5, -160],
                           "hlog": [-96.3, -96.2, 6, 7, 7.5, -150, -100]})"));
    // Only tone 2 of qln is kept, yet the last tone still follows the array length: six values
    // give last 5.
    EXPECT_EQ(describeTones(r.qln), "2:-149.5 | last 5");
    // Hlog keeps tones 1 and 2 and, with seven values, reports last 6.
    EXPECT_EQ(describeTones(r.hlog), "1:-96.2 2:6 | last 6");
}

// ---- Untrusted status text --------------------------------------------------------

TEST(LantiqParser, StatusTextReadsUnitsAndDirections)
{
    // Status rates are converted to kb/s: 1.5 Gb/s gives 1500000, and 962 b/s gives 0.962. Uptime
    // 3d 0h 1m 5s is 3 * 86400 + 65 = 259265 seconds. In lucistat, the down rate 79999000 gives
    // 79999, a nil up rate falls back to its display text "19.999 Mb/s", crc_p 40 plus crcp_p 2
    // gives 42, and 0x10 gives 16.
    const ReplyCase cases[] = {
        {"rate units",
         "Data Rate:\t\t\t1.5 Gb/s / 962 b/s\nMax. Attainable Data Rate (ATTNDR): Down: 24568 Kb/s / Up: "
         "1200",
         "rate=1500000/0.962; max=24568/-"},
        {"negative margin, power in dBm, attenuation without unit",
         "Noise Margin:\t\t-1.5dB / 0.5dB\nAggregate Transmit Power (ACTATP): Down: -3.1 dBm / Up: 12.0 dBm\n"
         "Line Attenuation (LATN): Down: 40 / Up: 20.5 dB",
         "margin=-1.5/0.5; attenuation=40/20.5; power=-3.1/12"},
        {"absurd figures", "Noise Margin: Down: 300 dB / Up: 6 dB\nData Rate: Down: -5 Mb/s / Up: 1 Mb/s",
         "rate=-/1000; margin=-/6"},
        {"latency named per direction",
         "Latency [Interleave Delay]:               Down: Fast (0.0 ms) / Up: Interleave (4.25 ms)",
         "delay=0/4.25; interleaved=no"},
        {"uptime in days and counters that are not counts",
         "Line Uptime:\t\t3d 0h 1m 5s\nErrored seconds (ES): Near: 12x / Far: 3\n"
         "Unavailable Seconds (UAS): Near: 99999999999999999999 / Far: 1",
         "uptime=259265; es=-/3; uas=-/1"},
        {"down line: its figures are dropped, its counters kept",
         "Line State: DOWN [0x200: silent]\nData Rate: Down: 1 Mb/s / Up: 1 Mb/s\nLine Uptime Seconds: 50\n"
         "Errored seconds (ES): Near: 1 / Far: 2",
         "showtime=no; state=DOWN [0x200: silent]; es=1/2"},
        {"lucistat figures, nil and display text",
         "local dsl={}\ndsl.line_state=\"UP\"\ndsl.line_state_detail=\"showtime_tc_sync\"\n"
         "dsl.data_rate_down=79999000\ndsl.data_rate_up=nil\ndsl.data_rate_up_s=\"19.999 Mb/s\"\n"
         "dsl.noise_margin_down=6.4\ndsl.line_attenuation_up=\"18.2\"\ndsl.errors_crc_p_near=40\n"
         "dsl.errors_crcp_p_near=2\ndsl.errors_es_far=0x10\ndsl.line_uptime=152",
         "showtime=yes; state=UP; uptime=152; rate=79999/19999; margin=6.4/-; crc=42/-; es=-/16"},
        {"lines that are no status", "root@OpenWrt:~# /etc/init.d/dsl_control status\n: : :\nfoo\n\n", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is decoded from UTF-8 and read into a fresh reading.
        EXPECT_EQ(describe(readOnly(Reader::Status, QString::fromUtf8(c.reply))), c.reading);
    }
}

// ---- Adding up one sample -------------------------------------------------------------

TEST(LantiqParser, RepliesAddUpInOneReading)
{
    // One reading gathers the replies of one sample, as the status, statistics and metrics replies
    // arrive.
    LineReading r;
    readLantiqStatus(fixture(QStringLiteral("lantiq-dslcontrol-status-cyphercat-1.txt")), r);
    readLantiqStatistics(fixture(QStringLiteral("lantiq-ubus-statistics-madehere-arrays.json")), r);
    // Snapshot of the status and statistics reading, to compare against after the empty replies.
    const std::string before = describe(r);
    // Replies that give nothing change nothing.
    for (const char* nothing : {"", "{", "}{", "-ash: ubus: not found", "{\"bits\": []}"}) {
        readLantiqMetrics(QString::fromLatin1(nothing), r);
        readLantiqStatistics(QString::fromLatin1(nothing), r);
        readLantiqStatus(QString::fromLatin1(nothing), r);
    }
    EXPECT_EQ(describe(r), before);
    // The metrics replace what they give and leave the rest.
    readLantiqMetrics(
        QStringLiteral(R"({"up": true, "downstream": {"snr": 7.5}, "upstream": {"data_rate": 1000000}})"), r);
    EXPECT_EQ(describe(r),
              "showtime=yes; state=UP [0x801: showtime_tc_sync]; uptime=144; rate=14807/1000; "
              "margin=7.5/10.6; attenuation=21.3/10.6; bits=tones; snr=tones; qln=tones; hlog=tones");
    // A line that went down takes none of a trained line's figures, but the
    // ones already read for this sample stay for the caller to judge.
    readLantiqMetrics(QStringLiteral(R"({"up": false, "state": "Silent", "downstream": {"snr": 0}})"), r);
    EXPECT_EQ(*r.showtime, false);
    EXPECT_EQ(r.state, QStringLiteral("Silent"));
    // Still the 7.5 from the earlier metrics reply, not the 0 sent by the down line.
    EXPECT_EQ(r.marginDb.down, 7.5);
}

} // namespace
} // namespace lumaret
