// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "Replies.h"

#include <QRegularExpression>
#include <QStringList>

#include <iterator>

namespace lumaret::sim {

namespace {

// Configure values beyond this would only push the target margin past what
// any modem accepts; the driver rejects them with its usage text.
constexpr int kMaxConfigureMagnitude = 2000;

// The Thomson tool accepts only a bare "info" or "expand=enabled", both giving the full stats.
// Other tools map a bare info to BareInfo and look the option up in the table. The caller
// lowercases arg, so "--SNR" matches "--snr". Anything else gets Usage.
Reply infoReply(const QString& arg, bool thomson)
{
    if (thomson) {
        return (arg.isEmpty() || arg == QLatin1String("expand=enabled")) ? Reply::Stats : Reply::Usage;
    }
    static const struct {
        const char* option;
        Reply reply;
    } kOptions[] = {
        {"--stats", Reply::Stats}, {"--show", Reply::Stats},     {"--bits", Reply::Bits},
        {"--snr", Reply::Snr},     {"--qln", Reply::Qln},        {"--hlog", Reply::Hlog},
        {"--pbparams", Reply::PbParams}, {"--vendor", Reply::Vendor},
    };
    if (arg.isEmpty()) {
        return Reply::BareInfo;
    }
    for (const auto& o : kOptions) {
        if (arg == QLatin1String(o.option)) {
            return o.reply;
        }
    }
    return Reply::Usage;
}

// A command as its words with single spaces between, and what it asks for.
struct Phrase {
    const char* words;
    Reply reply;
};

// The TrendChip CLI takes its keywords in any case.
const Phrase kTrendChipPhrases[] = {
    {"wan adsl status", Reply::TcStatus},
    {"wan adsl opmode", Reply::TcOpmode},
    {"wan adsl chandata", Reply::TcChandata},
    {"wan adsl perfdata", Reply::TcPerfdata},
    {"wan adsl p", Reply::TcPerfdata}, // the older firmware's name
    {"wan adsl linedata near", Reply::TcLinedataNear},
    {"wan adsl linedata far", Reply::TcLinedataFar},
};

// A Linux shell: exact case.
const Phrase kLantiqPhrases[] = {
    {"ubus call dsl metrics", Reply::LantiqMetrics},
    {"ubus call dsl statistics", Reply::LantiqStatistics},
    {"/etc/init.d/dsl_control status", Reply::LantiqDslControl},
    {"cat /proc/uptime", Reply::Uptime},
};

// Compares the whole joined command against each phrase in order and returns the first match.
// Because the match is never a prefix match, "wan adsl p" matches only exactly those words.
template <std::size_t N>
Reply matchPhrase(const QString& joined, const Phrase (&table)[N], Qt::CaseSensitivity cs)
{
    for (const Phrase& p : table) {
        if (joined.compare(QLatin1String(p.words), cs) == 0) {
            return p.reply;
        }
    }
    return Reply::NotFound;
}

Reply trendChipCommand(const QStringList& words)
{
    // The words were split with empty parts skipped, so joining with one space makes extra blanks
    // in the input irrelevant.
    const Reply r = matchPhrase(words.join(QLatin1Char(' ')), kTrendChipPhrases, Qt::CaseInsensitive);
    // Any other `wan ...` gets the CLI's list of what it knows.
    if (r == Reply::NotFound && words.value(0).compare(QLatin1String("wan"), Qt::CaseInsensitive) == 0) {
        return Reply::Usage;
    }
    return r;
}

Reply lantiqCommand(const QStringList& words)
{
    const Reply r = matchPhrase(words.join(QLatin1Char(' ')), kLantiqPhrases, Qt::CaseSensitive);
    // "ubus call dsl foo" gets Usage, but "ubus call foo" is NotFound.
    if (r == Reply::NotFound && words.size() >= 3 && words[0] == QLatin1String("ubus") &&
        words[1] == QLatin1String("call") && words[2] == QLatin1String("dsl")) {
        return Reply::Usage; // ubus knows the object but not the method
    }
    return r;
}

} // namespace

ParsedCommand parseCommand(const QString& line, const SimOptions& options)
{
    const bool thomson = options.style == LoginStyle::Thomson;
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    // Any run of whitespace separates words, and leading or trailing blanks yield no empty words.
    const QStringList words = line.split(kBlanks, Qt::SkipEmptyParts);
    // TrendChip and Lantiq commands are decided by their phrase tables alone; the prefix and verb
    // logic below serves only the other styles.
    if (options.style == LoginStyle::TrendChip || options.style == LoginStyle::Lantiq) {
        ParsedCommand cmd;
        cmd.reply = options.style == LoginStyle::TrendChip ? trendChipCommand(words) : lantiqCommand(words);
        return cmd;
    }
    // The tool name keeps its case; only the verb and the first argument are lowercased.
    const QString tool = words.value(0);
    const QString verb = words.value(1).toLower();
    const QString arg = words.value(2).toLower();
    // Thomson firmware calls its tool "xdsl", older releases "adsl".
    const bool ours =
        tool == options.prefix || (thomson && (tool == QLatin1String("xdsl") || tool == QLatin1String("adsl")));

    ParsedCommand cmd;
    // Only the exact two-word command counts; Thomson answers it as not found.
    if (words.size() == 2 && tool == QLatin1String("cat") && words[1] == QLatin1String("/proc/uptime")) {
        cmd.reply = thomson ? Reply::NotFound : Reply::Uptime;
    } else if (!ours) {
        cmd.reply = Reply::NotFound;
    } else if (verb == QLatin1String("info")) {
        cmd.reply = infoReply(arg, thomson);
    } else if (thomson && verb == QLatin1String("debug") && arg == QLatin1String("bitloadinginfo")) {
        cmd.reply = Reply::Bits;
    } else if (!thomson && verb == QLatin1String("configure")) {
        cmd.reply = Reply::Usage;
        // The option names and their values are not lowercased, so "--SNR" is not found and "--mod
        // M" does not select Annex M.
        const qsizetype at = words.indexOf(QStringLiteral("--snr"));
        // Without --snr, ok starts true and the range check runs on snrValue as ParsedCommand
        // initialises it. With --snr as the last word, value() returns an empty string, toInt
        // fails and the reply stays Usage.
        bool ok = at < 0;
        if (at >= 0) {
            cmd.snrValue = words.value(at + 1).toInt(&ok);
        }
        // The range is -2000 to 2000 inclusive; "--snr 3000" leaves the reply at Usage.
        if (ok && cmd.snrValue >= -kMaxConfigureMagnitude && cmd.snrValue <= kMaxConfigureMagnitude) {
            const qsizetype mod = words.indexOf(QStringLiteral("--mod"));
            cmd.annexM = mod >= 0 && words.value(mod + 1) == QLatin1String("m");
            cmd.reply = Reply::Configure;
        }
    } else {
        // Unknown verbs, and configure on Thomson, get Usage.
        cmd.reply = Reply::Usage;
    }
    return cmd;
}

// Configure has no capture file, so it gets its own key.
QString replyKey(Reply reply)
{
    if (reply == Reply::Configure) {
        return QStringLiteral("configure");
    }
    // The capture's name without ".txt" or ".json".
    const QString file = replayFileName(reply);
    // "lantiq-metrics.json" gives "lantiq-metrics". For an empty name lastIndexOf is -1 and
    // left(-1) returns the whole empty string, so the key is empty.
    return file.left(file.lastIndexOf(QLatin1Char('.')));
}

QString replayFileName(Reply reply)
{
    switch (reply) {
    case Reply::Stats:
        return QStringLiteral("stats.txt");
    case Reply::Bits:
        return QStringLiteral("bits.txt");
    case Reply::Snr:
        return QStringLiteral("snr.txt");
    case Reply::Qln:
        return QStringLiteral("qln.txt");
    case Reply::Hlog:
        return QStringLiteral("hlog.txt");
    case Reply::PbParams:
        return QStringLiteral("pbparams.txt");
    case Reply::Vendor:
        return QStringLiteral("vendor.txt");
    case Reply::Uptime:
        return QStringLiteral("uptime.txt");
    case Reply::TcStatus:
        return QStringLiteral("trendchip-status.txt");
    case Reply::TcOpmode:
        return QStringLiteral("trendchip-opmode.txt");
    case Reply::TcChandata:
        return QStringLiteral("trendchip-chandata.txt");
    case Reply::TcPerfdata:
        return QStringLiteral("trendchip-perfdata.txt");
    case Reply::TcLinedataNear:
        return QStringLiteral("trendchip-linedata-near.txt");
    case Reply::TcLinedataFar:
        return QStringLiteral("trendchip-linedata-far.txt");
    case Reply::LantiqMetrics:
        return QStringLiteral("lantiq-metrics.json");
    case Reply::LantiqStatistics:
        return QStringLiteral("lantiq-statistics.json");
    case Reply::LantiqDslControl:
        return QStringLiteral("lantiq-dslcontrol.txt");
    // BareInfo, Usage, Configure and NotFound have no capture, so they get an empty name.
    default:
        break;
    }
    return {};
}

// The stats replies of each login style, grouped under one test.
bool isStatsReply(Reply reply)
{
    return reply == Reply::Stats || reply == Reply::TcPerfdata || reply == Reply::LantiqMetrics ||
           reply == Reply::LantiqDslControl;
}

// The per-tone bit replies of each family.
bool isBitsReply(Reply reply)
{
    return reply == Reply::Bits || reply == Reply::TcLinedataFar || reply == Reply::LantiqStatistics;
}

QString shortStatsReply(Reply reply, const LineModel& m, const SimOptions& o)
{
    // Plain stats use a fixed short text; other replies are cut from the full model reply.
    if (reply == Reply::Stats) {
        return o.style == LoginStyle::Thomson ? thomsonShortStats() : broadcomShortStats(o.prefix);
    }
    // The first two lines of the full reply: a JSON object cut off there is
    // no JSON at all.
    const QString full = modelReply(reply, m, o);
    // Keeps up to and including the second newline: "a\nb\nc" gives "a\nb\n". A reply with fewer
    // than two newlines is returned whole.
    const qsizetype first = full.indexOf(QLatin1Char('\n'));
    const qsizetype second = first < 0 ? -1 : full.indexOf(QLatin1Char('\n'), first + 1);
    return second < 0 ? full : full.left(second + 1);
}

QString modelReply(Reply reply, const LineModel& m, const SimOptions& o)
{
    const bool thomson = o.style == LoginStyle::Thomson;
    // The line counts as down only under the NoShowtime fault; otherwise the model decides between
    // up and training.
    const bool down = o.fault == Fault::NoShowtime;
    // The families added later report the fault throughout, as a line that is down.
    const LinkState link = down ? LinkState::Down : (m.inShowtime() ? LinkState::Up : LinkState::Training);
    switch (reply) {
    case Reply::Stats:
        // Only the Stats and Bits replies have a Thomson form; the other replies use the Broadcom
        // layout for every style.
        if (thomson) {
            return down ? thomsonNotUp(QStringLiteral("down")) : thomsonStats(m);
        }
        // Under the fault, Broadcom stats show a fixed training text instead of the model's state.
        // The Broadcom replies below this do not consult the fault; they follow m.inShowtime().
        return down ? o.prefix + QStringLiteral(": ADSL driver and PHY status\nStatus: G.994 Training\n"
                                                "Last Retrain Reason:\t8000\n"
                                                "Last initialization procedure status:\t3\n")
                    : broadcomStats(m, o.prefix);
    case Reply::Bits:
        return thomson ? thomsonBits(m) : broadcomBits(m, o.prefix);
    case Reply::Snr:
        return broadcomSnr(m, o.prefix);
    case Reply::Qln:
        return broadcomQln(m, o.prefix);
    case Reply::Hlog:
        return broadcomHlog(m, o.prefix);
    case Reply::PbParams:
        return broadcomPbParams(m, o.prefix);
    case Reply::Vendor:
        return broadcomVendor(m, o.prefix);
    case Reply::Uptime:
        return procUptime(m);
    case Reply::BareInfo:
        return broadcomNotUp(m, o.prefix);
    case Reply::Configure:
        // The real driver answers at once and drops the line a moment later.
        return o.prefix + QStringLiteral(": configured, retraining the line\n");
    case Reply::Usage:
        if (o.style == LoginStyle::TrendChip) {
            return trendchipUsage();
        }
        if (o.style == LoginStyle::Lantiq) {
            return QStringLiteral("Command failed: Method not found\n");
        }
        // On Thomson, Usage answers with empty text.
        return thomson ? QString() : broadcomUsage(o.prefix);
    case Reply::TcStatus:
        return trendchipStatus(link);
    case Reply::TcOpmode:
        return trendchipOpmode(m);
    case Reply::TcChandata:
        return trendchipChandata(m, link);
    case Reply::TcPerfdata:
        return trendchipPerfdata(m, link);
    case Reply::TcLinedataNear:
        return trendchipLinedataNear(m, link);
    case Reply::TcLinedataFar:
        return trendchipLinedataFar(m, link);
    case Reply::LantiqMetrics:
        return lantiqMetrics(m, link);
    case Reply::LantiqStatistics:
        return lantiqStatistics(m, link);
    case Reply::LantiqDslControl:
        return lantiqDslControl(m, link);
    case Reply::NotFound:
        break;
    }
    // NotFound, and any value the switch does not list, gives an empty reply.
    return {};
}

} // namespace lumaret::sim
