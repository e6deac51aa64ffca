// SPDX-License-Identifier: GPL-3.0-or-later
#include "Commands.h"

#include "Replies.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumaret::sim {

namespace {

// Configure values beyond this would only push the target margin past what
// any modem accepts; the driver rejects them with its usage text.
constexpr int kMaxConfigureMagnitude = 2000;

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

} // namespace

ParsedCommand parseCommand(const QString& line, const SimOptions& options)
{
    const bool thomson = options.style == LoginStyle::Thomson;
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList words = line.split(kBlanks, Qt::SkipEmptyParts);
    const QString tool = words.value(0);
    const QString verb = words.value(1).toLower();
    const QString arg = words.value(2).toLower();
    // Thomson firmware calls its tool "xdsl", older releases "adsl".
    const bool ours =
        tool == options.prefix || (thomson && (tool == QLatin1String("xdsl") || tool == QLatin1String("adsl")));

    ParsedCommand cmd;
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
        const qsizetype at = words.indexOf(QStringLiteral("--snr"));
        bool ok = at < 0;
        if (at >= 0) {
            cmd.snrValue = words.value(at + 1).toInt(&ok);
        }
        if (ok && cmd.snrValue >= -kMaxConfigureMagnitude && cmd.snrValue <= kMaxConfigureMagnitude) {
            const qsizetype mod = words.indexOf(QStringLiteral("--mod"));
            cmd.annexM = mod >= 0 && words.value(mod + 1) == QLatin1String("m");
            cmd.reply = Reply::Configure;
        }
    } else {
        cmd.reply = Reply::Usage;
    }
    return cmd;
}

QString replyKey(Reply reply)
{
    if (reply == Reply::Configure) {
        return QStringLiteral("configure");
    }
    // The capture's name without ".txt".
    const QString file = replayFileName(reply);
    return file.isEmpty() ? QString() : file.chopped(4);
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
    default:
        break;
    }
    return {};
}

QString modelReply(Reply reply, const LineModel& m, const SimOptions& o)
{
    const bool thomson = o.style == LoginStyle::Thomson;
    const bool down = o.fault == Fault::NoShowtime;
    switch (reply) {
    case Reply::Stats:
        if (thomson) {
            return down ? thomsonNotUp(QStringLiteral("down")) : thomsonStats(m);
        }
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
        return thomson ? QString() : broadcomUsage(o.prefix);
    case Reply::NotFound:
        break;
    }
    return {};
}

} // namespace lumaret::sim
