// SPDX-License-Identifier: GPL-3.0-or-later
// routersim's TrendChip and Lantiq styles: the same line model read through
// their commands must give the figures the Broadcom style gives for it. Both
// simulators run with --still-line and one seed, so they hold the same line.

#include "SimClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace lumaret::test {
namespace {

// The reference simulator and each family's simulator get this one seed, so a still line comes out
// the same in both.
const QString kSeed = QStringLiteral("7");

// CR LF is turned into LF before splitting. Because the prompt ends without a newline, the last
// element of a framed reply is the prompt itself.
QList<QByteArray> replyLines(const QByteArray& reply)
{
    QByteArray r = reply;
    r.replace("\r\n", "\n");
    return r.split('\n');
}

// A family's login and prompt.
struct Family {
    // Options that pick the family's style in routersim.
    QStringList args;
    // The text that must be seen before the first login step is sent.
    QByteArray welcomeEnd;
    // The steps handed to SimClient::logIn after welcomeEnd; the last one waits for the prompt.
    Steps login;
    QByteArray prompt;
};

const Family kTrendChip{{QStringLiteral("--style"), QStringLiteral("trendchip")},
                        "Login: ",
                        {{"admin", "Password: "}, {"admin", "TC> "}},
                        "TC> "};
const Family kLantiq{{QStringLiteral("--style"), QStringLiteral("lantiq")},
                     "login: ",
                     {{"admin", "Password: "}, {"admin", "root@OpenWrt:~# "}},
                     "root@OpenWrt:~# "};

QStringList stillLine(const QString& line)
{
    return {QStringLiteral("--still-line"), QStringLiteral("--seed"), kSeed, QStringLiteral("--line"), line};
}

// The line's figures as the Broadcom style prints them: the %.1f texts and
// the counters since the link came up.
struct Reference {
    // -1 and empty texts mean "not read from the reply"; complete() tells a full reference from
    // one where parsing fell short.
    int rateDown = -1, rateUp = -1, maxDown = -1, maxUp = -1;
    int depthDown = -1, depthUp = -1, delayDown = -1, delayUp = -1;
    // Kept as the text Broadcom printed, so the other families' replies can be compared with it
    // character for character.
    QString marginDown, marginUp, attnDown, attnUp, powerDown, powerUp;
    qint64 fecDown = -1, fecUp = -1, crcDown = -1, crcUp = -1, hecDown = -1, hecUp = -1;
    qint64 esDown = -1, esUp = -1, sesDown = -1, sesUp = -1, uasDown = -1, uasUp = -1;
    qint64 linkSeconds = -1;
    // One value per tone, tone 0 first.
    std::vector<int> bits;
    std::vector<double> snr, qln, hlog;
};

// The two columns of the first "label<blanks>down<blanks>up" line at or after `from`.
QStringList columns(const QString& text, const QString& label, qsizetype from = 0)
{
    // The leading "\n" makes the label start a line, so a label that also ends a longer one is not
    // matched. When there is no match both columns come back empty.
    const QRegularExpression re(QStringLiteral("\n") + QRegularExpression::escape(label) +
                                QStringLiteral("[ \t]+(\\S+)[ \t]+(\\S+)\n"));
    const auto m = re.match(text, from);
    return m.hasMatch() ? QStringList{m.captured(1), m.captured(2)} : QStringList{QString(), QString()};
}

// Matches lines of three blanks, a tone number, two TABs and a value. The numbers must run 0, 1, 2
// … with no gap; any other tone gives an empty vector, which complete() then rejects.
template <typename T> std::vector<T> perTone(const QByteArray& reply, T (*convert)(const QString&))
{
    static const QRegularExpression re(QStringLiteral("^   (\\d+)\t\t(-?[0-9.]+)$"),
                                       QRegularExpression::MultilineOption);
    std::vector<T> values;
    // CRs are removed first so that $ in multiline mode matches at each line end.
    auto it = re.globalMatch(QString::fromUtf8(reply).remove(QLatin1Char('\r')));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).toInt() != static_cast<int>(values.size())) {
            return {}; // tones out of order: no reference at all
        }
        values.push_back(convert(m.captured(2)));
    }
    return values;
}

// Starts the Broadcom-style simulator (no --style) on the same still line, and reads every
// reference figure from its xdslctl replies.
Reference readReference(const QString& line)
{
    Reference r;
    SimProcess sim(stillLine(line));
    SimClient client;
    // If the login fails, every field stays -1 and complete() fails the test.
    if (client.logIn(sim.port(), "Login: ", {{"admin", "Password: "}, {"admin", "# "}}).isEmpty()) {
        return r;
    }
    const QString stats =
        QString::fromUtf8(client.command("xdslctl info --stats", "# ")).remove(QLatin1Char('\r'));
    // The reply gives the upstream rate before the downstream one, hence the order of the
    // captures.
    const auto rates = [&stats](const char* label, int& up, int& down) {
        const QRegularExpression re(
            QLatin1String(label) +
            QStringLiteral("Upstream rate = (\\d+) Kbps, Downstream rate = (\\d+) Kbps"));
        const auto m = re.match(stats);
        up = m.hasMatch() ? m.captured(1).toInt() : -1;
        down = m.hasMatch() ? m.captured(2).toInt() : -1;
    };
    rates("Max:\t", r.maxUp, r.maxDown);
    rates("Bearer:\t0, ", r.rateUp, r.rateDown);
    const auto texts = [&stats](const char* label, QString& down, QString& up) {
        const QStringList c = columns(stats, QLatin1String(label));
        down = c[0];
        up = c[1];
    };
    texts("SNR (dB):", r.marginDown, r.marginUp);
    texts("Attn(dB):", r.attnDown, r.attnUp);
    texts("Pwr(dBm):", r.powerDown, r.powerUp);
    // auto& lets one lambda fill both the int and the qint64 fields. If either column is not a
    // number, both are set to -1.
    const auto ints = [&stats](const char* label, qsizetype from, auto& down, auto& up) {
        const QStringList c = columns(stats, QLatin1String(label), from);
        bool okDown = false, okUp = false;
        down = c[0].toLongLong(&okDown);
        up = c[1].toLongLong(&okUp);
        if (!okDown || !okUp) {
            down = up = -1;
        }
    };
    // These three are read from the first match in the whole reply.
    ints("D:", 0, r.depthDown, r.depthUp);
    ints("delay:", 0, r.delayDown, r.delayUp);
    ints("HEC:", 0, r.hecDown, r.hecUp);
    // The "Since Link" section holds exactly the counters of the current link.
    const qsizetype sinceLink = stats.indexOf(QStringLiteral("\nSince Link time = "));
    if (sinceLink >= 0) {
        ints("FEC:", sinceLink, r.fecDown, r.fecUp);
        ints("CRC:", sinceLink, r.crcDown, r.crcUp);
        ints("ES:", sinceLink, r.esDown, r.esUp);
        ints("SES:", sinceLink, r.sesDown, r.sesUp);
        ints("UAS:", sinceLink, r.uasDown, r.uasUp);
    }
    const auto as = QRegularExpression(QStringLiteral("\nAS:\t\t(\\d+)\n")).match(stats);
    r.linkSeconds = as.hasMatch() ? as.captured(1).toLongLong() : -1;

    // Each per-tone table has its own command; a reply that breaks the tone order leaves its
    // vector empty.
    r.bits =
        perTone<int>(client.command("xdslctl info --Bits", "# "), [](const QString& s) { return s.toInt(); });
    const auto real = [](const QString& s) { return s.toDouble(); };
    r.snr = perTone<double>(client.command("xdslctl info --SNR", "# "), real);
    r.qln = perTone<double>(client.command("xdslctl info --QLN", "# "), real);
    r.hlog = perTone<double>(client.command("xdslctl info --Hlog", "# "), real);
    return r;
}

// Checks a sample of the scalar fields plus the length of all four per-tone vectors. For adsl2plus
// each of them must hold 512 values.
bool complete(const Reference& r, int tones)
{
    return r.rateDown > 0 && r.maxUp > 0 && r.depthDown > 0 && r.delayUp >= 0 && !r.powerUp.isEmpty() &&
           r.fecDown >= 0 && r.uasUp >= 0 && r.hecUp >= 0 && r.linkSeconds > 0 &&
           static_cast<int>(r.bits.size()) == tones && static_cast<int>(r.snr.size()) == tones &&
           static_cast<int>(r.qln.size()) == tones && static_cast<int>(r.hlog.size()) == tones;
}

// The reply between the echoed command and the prompt; empty when it is not
// framed so.
QList<QByteArray> body(const QByteArray& reply, const QByteArray& command, const QByteArray& prompt)
{
    // Needs at least the echo and the prompt. Everything between them is returned as separate
    // lines; an empty list means the reply did not have that frame.
    QList<QByteArray> lines = replyLines(reply);
    if (lines.size() < 2 || lines.front() != command || lines.back() != prompt) {
        return {};
    }
    return lines.mid(1, lines.size() - 2);
}

struct LineCase {
    const char* name;
    const char* line;
    // How many tones the Broadcom tables list for this line.
    int tones;
    // The exact lines TrendChip's "wan adsl opmode" must give.
    std::vector<QByteArray> opmode;
    // Rows of 32 tones in TrendChip's bit table: 256 / 32 = 8 and 512 / 32 = 16. For VDSL2 it is
    // also 8, as the table stops at tone 255.
    int bitRows;
    QString lantiqMode;
    QString annex;
};

std::vector<LineCase> lineCases()
{
    return {
        {"adsl",
         "adsl",
         256,
         {"Opmode: ITU G.992.1(G.DMT)"},
         8,
         QStringLiteral("G.992.1 (ADSL)"),
         QStringLiteral("A")},
        {"adsl2plus",
         "adsl2plus",
         512,
         {"Opmode: ITU G.992.5(ADSL2PLUS)"},
         16,
         QStringLiteral("G.992.5 (ADSL2+)"),
         QStringLiteral("A")},
        // The firmware's bit table stops at tone 255 on anything but ADSL2+.
        {"vdsl2",
         "vdsl2",
         4096,
         {"Opmode: ITU G.993.2(VDSL2)", "TPSTC type: 64/65B PTM TC"},
         8,
         QStringLiteral("G.993.2 (VDSL2, Profile 17a)"),
         QStringLiteral("B")},
    };
}

// Lets gtest print a case by its name alone.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// Shorthand for a count as decimal text.
QByteArray n(qint64 v)
{
    return QByteArray::number(v);
}

class TrendChipLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TrendChipLines, CarryTheFiguresOfTheLineModel)
{
    const LineCase& c = GetParam();
    const Reference r = readReference(QLatin1String(c.line));
    ASSERT_TRUE(complete(r, c.tones));
    // A still line has been up for days: the uptime takes its days form.
    ASSERT_GE(r.linkSeconds, 86400);

    // The family's style options come first and then the same still-line options the reference
    // used.
    SimProcess sim(kTrendChip.args + stillLine(QLatin1String(c.line)));
    SimClient client;
    ASSERT_FALSE(client.logIn(sim.port(), kTrendChip.welcomeEnd, kTrendChip.login).isEmpty());

    // An interleave depth above 1 means the channel is interleaved, so its rate and counters go to
    // the interleaved line and the fast line shows 0.
    const bool ilDown = r.depthDown > 1;
    const bool ilUp = r.depthUp > 1;
    // Gives the fast and interleaved lines for one counter. For example, FEC 12 on a fast channel
    // gives "fast: 12" and "interleaved: 0".
    const auto path = [](const char* end, const char* what, qint64 v, bool il) {
        const QByteArray head = QByteArray(end) + ' ' + what;
        return std::vector<QByteArray>{head + " fast: " + n(il ? 0 : v),
                                       head + " interleaved: " + n(il ? v : 0)};
    };
    // Six counters times two paths make twelve lines, and then the uptime line.
    std::vector<QByteArray> perf;
    for (const auto& part :
         {path("near-end", "FEC error", r.fecDown, ilDown), path("near-end", "CRC error", r.crcDown, ilDown),
          path("near-end", "HEC error", r.hecDown, ilDown), path("far-end", "FEC error", r.fecUp, ilUp),
          path("far-end", "CRC error", r.crcUp, ilUp), path("far-end", "HEC error", r.hecUp, ilUp)}) {
        perf.insert(perf.end(), part.begin(), part.end());
    }
    const qint64 s = r.linkSeconds;
    // For s = 90061: 90061 / 86400 = 1 day, (90061 / 3600) % 24 = 1, (90061 / 60) % 60 = 1 padded
    // to "01", 90061 % 60 = 1, so "1 days, 1:01, 1 secs". Only the minutes are padded.
    perf.push_back("ADSL uptime :" + n(s / 86400) + " days, " + n((s / 3600) % 24) + ':' +
                   QByteArray::number((s / 60) % 60).rightJustified(2, '0') + ", " + n(s % 60) + " secs");
    // Integer percent of the attainable rate, capped at 100. For example, 8000 of 9000 gives
    // 800000 / 9000 = 88 → "88%".
    const auto occupation = [](int rate, int max) { return n(std::min(100, rate * 100 / max)) + '%'; };

    // "wan adsl p" must answer exactly as perfdata, so the shortened command is accepted.
    const std::vector<std::pair<QByteArray, std::vector<QByteArray>>> table{
        {"wan adsl status", {"current modem status: up"}},
        {"wan adsl opmode", c.opmode},
        // Extra blanks are tolerated.
        {"wan  adsl chandata",
         {"near-end interleaved channel bit rate: " + n(ilDown ? r.rateDown : 0) + " kbps",
          "near-end fast channel bit rate: " + n(ilDown ? 0 : r.rateDown) + " kbps",
          "far-end interleaved channel bit rate: " + n(ilUp ? r.rateUp : 0) + " kbps",
          "far-end fast channel bit rate: " + n(ilUp ? 0 : r.rateUp) + " kbps"}},
        {"wan adsl perfdata", perf},
        {"wan adsl p", perf},
        // The modem's own transmitter is the upstream one.
        {"wan adsl linedata near",
         {"relative capacity occupation: " + occupation(r.rateDown, r.maxDown),
          "noise margin downstream: " + r.marginDown.toUtf8() + " dB",
          "output power upstream: " + r.powerUp.toUtf8() + " dbm",
          "attenuation downstream: " + r.attnDown.toUtf8() + " dB"}},
    };
    // The body lines must equal the expected lines exactly, in order and with nothing more.
    for (const auto& [command, expected] : table) {
        const QByteArray reply = client.command(command, kTrendChip.prompt);
        const QList<QByteArray> lines = body(reply, command, kTrendChip.prompt);
        EXPECT_EQ(std::vector<QByteArray>(lines.begin(), lines.end()), expected) << reply.constData();
    }

    const QByteArray far = client.command("wan adsl linedata far", kTrendChip.prompt);
    const QList<QByteArray> lines = body(far, "wan adsl linedata far", kTrendChip.prompt);
    const std::vector<QByteArray> head{"relative capacity occupation: " + occupation(r.rateUp, r.maxUp),
                                       "noise margin upstream: " + r.marginUp.toUtf8() + " dB",
                                       "output power downstream: " + r.powerDown.toUtf8() + " dbm",
                                       "attenuation upstream: " + r.attnUp.toUtf8() + " dB",
                                       "",
                                       "Bit table:",
                                       "carrier load: number of bits per tone"};
    // The seven head lines and then bitRows rows of the bit table.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(head.size()) + c.bitRows) << far.constData();
    EXPECT_EQ(std::vector<QByteArray>(lines.begin(), lines.begin() + static_cast<qsizetype>(head.size())),
              head);

    // A row is "tone", the first and last tone padded to three places, then sixteen two-digit hex
    // groups.
    static const QRegularExpression row(
        QStringLiteral("^tone +(\\d+)- *(\\d+): ((?:[0-9a-f]{2} ){15}[0-9a-f]{2})$"));
    QByteArray digits;
    std::vector<QString> groups;
    for (int i = 0; i < c.bitRows; ++i) {
        const QByteArray text = lines[static_cast<qsizetype>(head.size()) + i];
        const auto m = row.match(QString::fromLatin1(text));
        ASSERT_TRUE(m.hasMatch()) << text.constData();
        // The first 13 characters are the row's tone range. For row 1 that is "tone  32- 63:".
        EXPECT_EQ(text.left(13), QStringLiteral("tone %1-%2:").arg(i * 32, 3).arg(i * 32 + 31, 3).toLatin1());
        // Each group holds two tones, one hex digit each, so the digits in row order are the tones
        // in order.
        for (const QString& g : m.captured(3).split(QLatin1Char(' '))) {
            groups.push_back(g);
            digits += g.toLatin1();
        }
    }
    // Every digit is one tone, in tone order.
    ASSERT_EQ(digits.size(), c.bitRows * 32);
    for (qsizetype k = 0; k < digits.size(); ++k) {
        // One hex digit per tone, compared with the reference bits of that same tone.
        EXPECT_EQ(QByteArray(1, digits[k]).toInt(nullptr, 16), r.bits[static_cast<std::size_t>(k)])
            << "tone " << k;
    }
    // Tone 6 carries nothing and tone 7 does: their group shows the even tone first.
    ASSERT_EQ(r.bits[6], 0);
    ASSERT_GT(r.bits[7], 0);
    // Group k holds tones 2k and 2k + 1, so group 3 holds tones 6 and 7. With tone 6 at zero, the
    // group must read "0" followed by tone 7 in hex.
    EXPECT_EQ(groups[3], QStringLiteral("0") + QString::number(r.bits[7], 16));
}

// Each instance is named after its case, so a failing run shows "adsl", "adsl2plus" or "vdsl2".
INSTANTIATE_TEST_SUITE_P(RoutersimFamilies, TrendChipLines, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The JSON object of a ubus reply, between the echo and the prompt.
QJsonObject jsonOf(const QByteArray& reply, QJsonParseError* error)
{
    // Takes the text from the first '{' to the last '}'. When there is no such pair, an empty
    // array is parsed, and that makes fromJson report an error.
    const qsizetype first = reply.indexOf('{');
    const qsizetype last = reply.lastIndexOf('}');
    const QJsonDocument doc = QJsonDocument::fromJson(
        first >= 0 && last > first ? reply.mid(first, last - first + 1) : QByteArray(), error);
    return doc.object();
}

// The number a member holds; NaN when it is missing or no number.
double number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // NaN never compares equal, so a missing member fails every EXPECT_EQ against a number.
    return v.isDouble() ? v.toDouble() : std::nan("");
}

class LantiqLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LantiqLines, CarryTheFiguresOfTheLineModel)
{
    const LineCase& c = GetParam();
    const Reference r = readReference(QLatin1String(c.line));
    ASSERT_TRUE(complete(r, c.tones));

    SimProcess sim(kLantiq.args + stillLine(QLatin1String(c.line)));
    SimClient client;
    ASSERT_FALSE(client.logIn(sim.port(), kLantiq.welcomeEnd, kLantiq.login).isEmpty());

    // metrics
    const QByteArray metricsReply = client.command("ubus call dsl metrics", kLantiq.prompt);
    const QList<QByteArray> metricsLines = body(metricsReply, "ubus call dsl metrics", kLantiq.prompt);
    // A line count well above a bare object, checked before the layout and the parse.
    ASSERT_GT(metricsLines.size(), 20) << metricsReply.constData();
    // ubus indents with TABs.
    EXPECT_EQ(metricsLines.front(), "{");
    for (const QByteArray& l : metricsLines) {
        EXPECT_FALSE(l.startsWith(' ')) << l.constData();
    }
    // The second line is the first member, indented by one TAB.
    EXPECT_TRUE(metricsLines[1].startsWith("\t\"")) << metricsLines[1].constData();
    QJsonParseError error{};
    const QJsonObject m = jsonOf(metricsReply, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    for (const char* key : {"api_version", "firmware_version", "driver_version", "state", "power_state"}) {
        EXPECT_TRUE(m.value(QLatin1String(key)).isString()) << key;
    }
    EXPECT_EQ(m.value(QStringLiteral("chipset")).toString(), QStringLiteral("Lantiq-VRX200"));
    EXPECT_EQ(m.value(QStringLiteral("state")).toString(), QStringLiteral("Showtime with TC-Layer sync"));
    EXPECT_EQ(number(m, "state_num"), 7.0);
    EXPECT_TRUE(m.value(QStringLiteral("up")).isBool());
    EXPECT_TRUE(m.value(QStringLiteral("up")).toBool());
    // The uptime is the reference's seconds since the link came up.
    EXPECT_EQ(number(m, "uptime"), static_cast<double>(r.linkSeconds));
    EXPECT_EQ(m.value(QStringLiteral("mode")).toString(), c.lantiqMode);
    // Only the VDSL2 case (4096 tones) reports a profile.
    EXPECT_EQ(m.contains(QStringLiteral("profile")), c.tones == 4096);
    EXPECT_EQ(m.value(QStringLiteral("annex")).toString(), c.annex);

    const QJsonObject atuc = m.value(QStringLiteral("atu_c")).toObject();
    const QJsonArray id = atuc.value(QStringLiteral("vendor_id")).toArray();
    // Eight whole numbers from 0 to 255; the bytes at 2 to 5 must be letters and the last two must
    // show in the vendor text.
    ASSERT_EQ(id.size(), 8);
    QByteArray letters;
    for (qsizetype i = 0; i < id.size(); ++i) {
        ASSERT_TRUE(id[i].isDouble());
        const double b = id[i].toDouble();
        EXPECT_TRUE(b >= 0 && b <= 255 && b == std::floor(b)) << b;
        if (i >= 2 && i < 6) {
            letters += static_cast<char>(b);
        }
    }
    // The exchange's chip as the Broadcom style names it, its last two bytes
    // after the name.
    const QRegularExpression letterRe(QStringLiteral("^[A-Z]{4}$"));
    EXPECT_TRUE(letterRe.match(QString::fromLatin1(letters)).hasMatch()) << letters.constData();
    EXPECT_TRUE(atuc.value(QStringLiteral("vendor"))
                    .toString()
                    .endsWith(QStringLiteral(" %1.%2").arg(id[6].toInt()).arg(id[7].toInt())))
        << qPrintable(atuc.value(QStringLiteral("vendor")).toString());

    struct Dir {
        const char* key;
        int rate, max, delay;
        QString margin, attn, power;
    };
    for (const Dir& d :
         {Dir{"downstream", r.rateDown, r.maxDown, r.delayDown, r.marginDown, r.attnDown, r.powerDown},
          Dir{"upstream", r.rateUp, r.maxUp, r.delayUp, r.marginUp, r.attnUp, r.powerUp}}) {
        SCOPED_TRACE(d.key);
        const QJsonObject o = m.value(QLatin1String(d.key)).toObject();
        // The Broadcom reference is in kbps and the metrics in bit/s, so 8000 becomes 8000000.
        EXPECT_EQ(number(o, "data_rate"), d.rate * 1000.0);
        EXPECT_EQ(number(o, "attndr"), d.max * 1000.0);
        EXPECT_EQ(number(o, "snr"), d.margin.toDouble());
        EXPECT_EQ(number(o, "latn"), d.attn.toDouble());
        // The signal attenuation is never below the line attenuation.
        EXPECT_GE(number(o, "satn"), d.attn.toDouble());
        EXPECT_EQ(number(o, "actatp"), d.power.toDouble());
        EXPECT_EQ(number(o, "interleave_delay"), static_cast<double>(d.delay));
        EXPECT_LT(number(o, "actps"), -30.0);
        for (const char* flag : {"vector", "trellis", "bitswap", "retx", "virtual_noise"}) {
            EXPECT_TRUE(o.value(QLatin1String(flag)).isBool()) << flag;
        }
    }
    struct End {
        const char* key;
        qint64 es, ses, uas, hec, crc, fec;
    };
    const QJsonObject errors = m.value(QStringLiteral("errors")).toObject();
    for (const End& e : {End{"near", r.esDown, r.sesDown, r.uasDown, r.hecDown, r.crcDown, r.fecDown},
                         End{"far", r.esUp, r.sesUp, r.uasUp, r.hecUp, r.crcUp, r.fecUp}}) {
        SCOPED_TRACE(e.key);
        const QJsonObject o = errors.value(QLatin1String(e.key)).toObject();
        EXPECT_EQ(number(o, "es"), static_cast<double>(e.es));
        EXPECT_EQ(number(o, "ses"), static_cast<double>(e.ses));
        EXPECT_EQ(number(o, "uas"), static_cast<double>(e.uas));
        EXPECT_EQ(number(o, "hec"), static_cast<double>(e.hec));
        // crc_p and cv_p both carry the reference's CRC counter.
        EXPECT_EQ(number(o, "crc_p"), static_cast<double>(e.crc));
        EXPECT_EQ(number(o, "cv_p"), static_cast<double>(e.crc));
        // FEC seconds: no more than the corrections, nor than the link's seconds.
        const double fecs = number(o, "fecs");
        // FEC seconds cannot be more than the corrections, since each such second needs at least
        // one, nor more than the seconds the link has been up.
        EXPECT_LE(fecs, static_cast<double>(std::min(e.fec, r.linkSeconds)));
        EXPECT_EQ(fecs > 0, e.fec > 0);
        for (const char* key : {"loss", "lofs", "crcp_p", "cvp_p"}) {
            EXPECT_EQ(number(o, key), 0.0) << key;
        }
    }

    // statistics: each direction covers every tone; the other direction's
    // tones hold 0 bits or the placeholder.
    const QByteArray statsReply = client.command("ubus call dsl statistics", kLantiq.prompt);
    const QJsonObject st = jsonOf(statsReply, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    // Each table must have one tone per group and one group per tone. A value that is not a number
    // becomes NaN, so it fails any later comparison.
    const auto data = [&st, &c](const char* kind, const char* dir) {
        const QJsonObject o = st.value(QLatin1String(kind)).toObject().value(QLatin1String(dir)).toObject();
        EXPECT_EQ(number(o, "groupsize"), 1.0) << kind << ' ' << dir;
        EXPECT_EQ(number(o, "groups"), static_cast<double>(c.tones)) << kind << ' ' << dir;
        std::vector<double> values;
        for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
            values.push_back(v.isDouble() ? v.toDouble() : std::nan(""));
        }
        return values;
    };
    struct Kind {
        const char* key;
        const std::vector<double>* reference;
        double placeholder;
    };
    // Turned into doubles so that the bits can share one Kind pointer type with the other tables.
    std::vector<double> bitsRef(r.bits.begin(), r.bits.end());
    const std::vector<double> bitsDown = data("bits", "downstream");
    const std::vector<double> bitsUp = data("bits", "upstream");
    ASSERT_EQ(bitsDown.size(), static_cast<std::size_t>(c.tones));
    ASSERT_EQ(bitsUp.size(), static_cast<std::size_t>(c.tones));
    int downTones = 0, upTones = 0;
    for (const Kind& k : {Kind{"bits", &bitsRef, 0.0}, Kind{"snr", &r.snr, -32.0},
                          Kind{"qln", &r.qln, -150.0}, Kind{"hlog", &r.hlog, -96.3}}) {
        SCOPED_TRACE(k.key);
        const std::vector<double> down = data(k.key, "downstream");
        const std::vector<double> up = data(k.key, "upstream");
        ASSERT_EQ(down.size(), static_cast<std::size_t>(c.tones));
        ASSERT_EQ(up.size(), static_cast<std::size_t>(c.tones));
        // Which direction owns a tone is taken from the bits tables, for every kind including the
        // bits themselves.
        for (std::size_t t = 0; t < down.size(); ++t) {
            // A tone that carries bits belongs to one direction; the other
            // direction's array holds the placeholder there.
            const bool isDown = bitsDown[t] > 0;
            const bool isUp = bitsUp[t] > 0;
            ASSERT_FALSE(isDown && isUp) << "tone " << t;
            if (!isDown && !isUp) {
                // A tone that carries no bits in either direction holds nothing checked here.
                continue;
            }
            const double mine = isDown ? down[t] : up[t];
            const double other = isDown ? up[t] : down[t];
            // A tolerance of 0.05 allows for the reference's one-decimal text.
            EXPECT_NEAR(mine, (*k.reference)[t], 0.05 + 1e-9) << "tone " << t;
            EXPECT_EQ(other, k.placeholder) << "tone " << t;
            // Tones are counted only in the bits pass, so each tone is counted once.
            if (k.reference == &bitsRef) {
                (isDown ? downTones : upTones) += 1;
            }
        }
    }
    // Every loaded tone was in one of the arrays, and the downstream has more of them.
    EXPECT_EQ(downTones + upTones, std::count_if(r.bits.begin(), r.bits.end(), [](int b) { return b > 0; }));
    EXPECT_GT(downTones, upTones);
    EXPECT_GT(upTones, 0);

    // dsl_control status: the values at column 42.
    const QByteArray status = client.command("/etc/init.d/dsl_control status", kLantiq.prompt);
    const QList<QByteArray> statusLines = body(status, "/etc/init.d/dsl_control status", kLantiq.prompt);
    // kbps shown as Mb/s with three decimals. For example, 8000 gives "8.000 Mb/s".
    const auto mbps = [](int kbps) { return QByteArray::number(kbps / 1000.0, 'f', 3) + " Mb/s"; };
    const auto downUp = [](const QByteArray& down, const QByteArray& up) {
        return "Down: " + down + " / Up: " + up;
    };
    const auto nearFar = [](qint64 nearEnd, qint64 farEnd) {
        return "Near: " + n(nearEnd) + " / Far: " + n(farEnd);
    };
    const std::vector<std::pair<QByteArray, QByteArray>> expected{
        {"Chipset:", "Lantiq-VRX200"},
        {"Line State:", "UP [0x801: showtime_tc_sync]"},
        {"Data Rate:", downUp(mbps(r.rateDown), mbps(r.rateUp))},
        {"Max. Attainable Data Rate (ATTNDR):", downUp(mbps(r.maxDown), mbps(r.maxUp))},
        {"Noise Margin (SNR):", downUp(r.marginDown.toUtf8() + " dB", r.marginUp.toUtf8() + " dB")},
        {"Line Attenuation (LATN):", downUp(r.attnDown.toUtf8() + " dB", r.attnUp.toUtf8() + " dB")},
        {"Aggregate Transmit Power (ACTATP):",
         downUp(r.powerDown.toUtf8() + " dBm", r.powerUp.toUtf8() + " dBm")},
        {"Errored seconds (ES):", nearFar(r.esDown, r.esUp)},
        {"Severely Errored Seconds (SES):", nearFar(r.sesDown, r.sesUp)},
        {"Unavailable Seconds (UAS):", nearFar(r.uasDown, r.uasUp)},
        {"Header Error Code Errors (HEC):", nearFar(r.hecDown, r.hecUp)},
        {"Non Pre-emptive CRC errors (CRC_P):", nearFar(r.crcDown, r.crcUp)},
        {"Line Uptime Seconds:", n(r.linkSeconds)},
    };
    for (const auto& [label, value] : expected) {
        // Each label is padded with blanks to 42 characters, and the value starts right after it.
        EXPECT_TRUE(statusLines.contains(label.leftJustified(42, ' ') + value)) << label.constData() << '\n'
                                                                                << status.constData();
    }
    // For VDSL2 only, the first 42 columns of each line, up to the capture's first empty line,
    // must match the capture line for line.
    if (c.tones == 4096) {
        // The head of the listing in the layout of a published VDSL2 capture.
        const QList<QByteArray> published = replyLines(
            readFixture(
                QStringLiteral("router-replies-more/lantiq-dslcontrol-status-xdarklight-issue15-1.txt"))
                .toUtf8());
        for (qsizetype i = 0; i < published.size() && !published[i].isEmpty(); ++i) {
            ASSERT_LT(i, statusLines.size());
            EXPECT_EQ(statusLines[i].left(42), published[i].left(42));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoutersimFamilies, LantiqLines, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The faults in the new families: what one command's answer holds.
struct FaultCase {
    // Name of the case as gtest prints it.
    const char* name;
    const Family* family;
    const char* fault;
    // The command sent once the login is done.
    QByteArray command;
    // Each of these texts must be found in the answer.
    std::vector<QByteArray> contains;
    // This text must not be in the answer; empty means nothing is checked.
    QByteArray lacks;
    // Whether the answer ends with the prompt or is read for a fixed time instead.
    bool endsWithPrompt;
    // Whether the simulator closes the connection after answering.
    bool peerCloses;
    bool json; // the answer holds a whole JSON object
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class FamilyFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FamilyFaults, MisbehaveAsAsked)
{
    const FaultCase& c = GetParam();
    SimProcess sim(c.family->args + QStringList{QStringLiteral("--fault"), QLatin1String(c.fault)});
    SimClient client;
    ASSERT_FALSE(client.logIn(sim.port(), c.family->welcomeEnd, c.family->login).isEmpty());
    client.send(c.command);
    // An answer that never reaches the prompt is read for a fixed time, so the test does not wait
    // on a prompt that never comes.
    const QByteArray reply = c.endsWithPrompt ? client.readUntil(c.family->prompt) : client.readFor(1500);
    EXPECT_EQ(reply.endsWith(c.family->prompt), c.endsWithPrompt) << reply.left(400).constData();
    for (const QByteArray& text : c.contains) {
        EXPECT_TRUE(reply.contains(text)) << text.constData() << " in\n" << reply.left(600).constData();
    }
    // Cases with no lacks text skip this check.
    if (!c.lacks.isEmpty()) {
        EXPECT_FALSE(reply.contains(c.lacks)) << reply.left(600).constData();
    }
    if (c.json) {
        QJsonParseError error{};
        // Only the parse error matters here; the object is dropped.
        jsonOf(reply, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
    }
    // Waits longer when a close is expected, and only briefly to confirm that none happens.
    EXPECT_EQ(client.closedByPeer(c.peerCloses ? 3000 : 300), c.peerCloses);
}

// With no line, counters and rates read 0 and the JSON says down. drop cuts the answer off part
// way, short-stats ends the object early, the prompt-in cases put a prompt inside the answer, and
// flood keeps sending.
INSTANTIATE_TEST_SUITE_P(
    RoutersimFamilies, FamilyFaults,
    ::testing::Values(
        FaultCase{"trendchipDownStatus",
                  &kTrendChip,
                  "no-showtime",
                  "wan adsl status",
                  {"\ncurrent modem status: down\n"},
                  ": up",
                  true,
                  false,
                  false},
        FaultCase{"trendchipDownRates",
                  &kTrendChip,
                  "no-showtime",
                  "wan adsl chandata",
                  {"near-end interleaved channel bit rate: 0 kbps\nnear-end fast channel bit rate: 0 kbps\n"
                   "far-end interleaved channel bit rate: 0 kbps\nfar-end fast channel bit rate: 0 kbps\n"},
                  {},
                  true,
                  false,
                  false},
        FaultCase{"trendchipDownBits",
                  &kTrendChip,
                  "no-showtime",
                  "wan adsl linedata far",
                  {"noise margin upstream: 0.0 dB",
                   "tone   0- 31: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"},
                  {},
                  true,
                  false,
                  false},
        FaultCase{"lantiqDownMetrics",
                  &kLantiq,
                  "no-showtime",
                  "ubus call dsl metrics",
                  {"\t\"state\": \"Silent\",\n", "\t\"up\": false"},
                  "\"uptime\"",
                  true,
                  false,
                  true},
        FaultCase{"lantiqDownStatus",
                  &kLantiq,
                  "no-showtime",
                  "/etc/init.d/dsl_control status",
                  {"DOWN [0x200: silent]", "\nLine Uptime:                              down\n"},
                  "Data Rate",
                  true,
                  false,
                  false},
        // Half the counters, then the line is gone.
        FaultCase{"trendchipDrop",
                  &kTrendChip,
                  "drop",
                  "wan adsl perfdata",
                  {"near-end FEC error fast: "},
                  "ADSL uptime",
                  false,
                  true,
                  false},
        FaultCase{"lantiqDrop",
                  &kLantiq,
                  "drop",
                  "ubus call dsl metrics",
                  {"\"chipset\": \"Lantiq-VRX200\""},
                  "\"errors\"",
                  false,
                  true,
                  false},
        FaultCase{"lantiqShortStats",
                  &kLantiq,
                  "short-stats",
                  "ubus call dsl metrics",
                  {"ubus call dsl metrics\r\n{\n\t\"api_version\": "},
                  "chipset",
                  true,
                  false,
                  false},
        // The reader that stops at the first prompt gets one line.
        FaultCase{"trendchipPromptInStats",
                  &kTrendChip,
                  "prompt-in-stats",
                  "wan adsl perfdata",
                  {"\nnear-end FEC error fast: 0\nTC> "},
                  "uptime",
                  true,
                  false,
                  false},
        FaultCase{"lantiqPromptInBits",
                  &kLantiq,
                  "prompt-in-bits",
                  "ubus call dsl statistics",
                  {"\"bits\": {"},
                  "\"hlog\"",
                  true,
                  false,
                  false},
        FaultCase{"trendchipFlood",
                  &kTrendChip,
                  "flood",
                  "wan adsl p",
                  {"RSCorr:"},
                  "ADSL uptime",
                  false,
                  false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoutersimFamilies, ReplayServesEachCaptureByItsFamilysName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Published captures where there are any, small made-up ones elsewhere;
    // trendchip-status.txt is missing on purpose.
    const std::vector<std::pair<QString, QByteArray>> files{
        {QStringLiteral("trendchip-opmode.txt"),
         readFixture(QStringLiteral("router-replies-more/trendchip-opmode-efotinis-scripts-1.txt")).toUtf8()},
        {QStringLiteral("trendchip-chandata.txt"),
         readFixture(QStringLiteral("router-replies-more/trendchip-chandata-efotinis-scripts-1.txt"))
             .toUtf8()},
        {QStringLiteral("trendchip-perfdata.txt"), "near-end CRC error fast: 1\n"},
        {QStringLiteral("trendchip-linedata-near.txt"), "noise margin downstream: 7.4 dB\n"},
        {QStringLiteral("trendchip-linedata-far.txt"), "noise margin upstream: 8.1 dB\n"},
        {QStringLiteral("lantiq-metrics.json"), "{\n\t\"up\": true\n}\n"},
        {QStringLiteral("lantiq-statistics.json"), "{\n\t\"bits\": {}\n}\n"},
        {QStringLiteral("lantiq-dslcontrol.txt"),
         readFixture(QStringLiteral("router-replies-more/lantiq-dslcontrol-status-xdarklight-issue15-1.txt"))
             .toUtf8()},
    };
    // Every capture must have bytes, so an empty fixture read fails here rather than as a wrong
    // answer.
    for (const auto& [name, bytes] : files) {
        ASSERT_FALSE(bytes.isEmpty()) << qPrintable(name);
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Finds a capture's bytes by file name; an unknown name gives an empty array.
    const auto capture = [&files](const char* name) {
        for (const auto& [file, bytes] : files) {
            if (file == QLatin1String(name)) {
                return bytes;
            }
        }
        return QByteArray();
    };
    struct Case {
        const Family* family;
        QByteArray command;
        QByteArray answer; // between the echo and the prompt
    };
    // With its capture left out, "wan adsl status" answers as an unknown command.
    const Case cases[] = {
        {&kTrendChip, "wan adsl opmode", capture("trendchip-opmode.txt")},
        {&kTrendChip, "wan adsl chandata", capture("trendchip-chandata.txt")},
        {&kTrendChip, "wan adsl p", capture("trendchip-perfdata.txt")},
        {&kTrendChip, "wan adsl linedata near", capture("trendchip-linedata-near.txt")},
        {&kTrendChip, "wan adsl linedata far", capture("trendchip-linedata-far.txt")},
        {&kTrendChip, "wan adsl status", "wan: command not found\n"},
        {&kLantiq, "ubus call dsl metrics", capture("lantiq-metrics.json")},
        {&kLantiq, "ubus call dsl statistics", capture("lantiq-statistics.json")},
        {&kLantiq, "/etc/init.d/dsl_control status", capture("lantiq-dslcontrol.txt")},
    };
    // Each family runs its own replay simulator from the same folder, and picks its files by its
    // own name.
    for (const Family* family : {&kTrendChip, &kLantiq}) {
        SimProcess sim(family->args + QStringList{QStringLiteral("--replay"), dir.path()});
        SimClient client;
        ASSERT_FALSE(client.logIn(sim.port(), family->welcomeEnd, family->login).isEmpty());
        for (const Case& c : cases) {
            if (c.family == family) {
                // The reply is exactly the echoed command, CR LF, the capture as written and the
                // prompt.
                EXPECT_EQ(client.command(c.command, family->prompt),
                          c.command + "\r\n" + c.answer + family->prompt);
            }
        }
    }
}

} // namespace
} // namespace lumaret::test
