// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimOptions.h"

#include "Commands.h"

#include <algorithm>
#include <iterator>

namespace lumaret::sim {

// Trims and lowercases before comparing, so " Thomson " gives Thomson. Any other word gives
// nullopt, and the caller decides what to do with it.
std::optional<LoginStyle> parseStyle(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("broadcom")) {
        return LoginStyle::Broadcom;
    }
    if (t == QLatin1String("thomson")) {
        return LoginStyle::Thomson;
    }
    if (t == QLatin1String("special")) {
        return LoginStyle::Special;
    }
    if (t == QLatin1String("trendchip")) {
        return LoginStyle::TrendChip;
    }
    if (t == QLatin1String("lantiq")) {
        return LoginStyle::Lantiq;
    }
    return std::nullopt;
}

// Both "adsl2plus" and "adsl2+" give the same kind.
std::optional<LineKind> parseLine(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("adsl")) {
        return LineKind::Adsl;
    }
    if (t == QLatin1String("adsl2plus") || t == QLatin1String("adsl2+")) {
        return LineKind::Adsl2Plus;
    }
    if (t == QLatin1String("vdsl2")) {
        return LineKind::Vdsl2;
    }
    return std::nullopt;
}

// The "fail:" prefix is tested on the raw text, before any trimming or lowercasing. So " fail:x"
// and "FAIL:x" fall through to the table and give nullopt. A bare "fail:" fails the length test
// and ends the same way. The word keeps its case and spaces as typed: "fail:Bits" sets failWord to
// "Bits". A null failWord is allowed and simply not written.
std::optional<Fault> parseFault(const QString& text, QString* failWord)
{
    static const QLatin1String kFailPrefix("fail:");
    if (text.startsWith(kFailPrefix) && text.size() > kFailPrefix.size()) {
        if (failWord) {
            *failWord = text.mid(kFailPrefix.size());
        }
        return Fault::FailCommand;
    }
    // The names are lowercase because the text is trimmed and lowercased before the lookup.
    static const struct {
        const char* name;
        Fault fault;
    } kFaults[] = {
        {"none", Fault::None},
        {"no-showtime", Fault::NoShowtime},
        {"short-stats", Fault::ShortStats},
        {"slow", Fault::Slow},
        {"stall", Fault::Stall},
        {"flood", Fault::Flood},
        {"drop", Fault::Drop},
        {"refuse", Fault::Refuse},
        {"garbage", Fault::Garbage},
        {"hangup", Fault::Hangup},
        {"drop-login", Fault::DropLogin},
        {"prompt-in-stats", Fault::PromptInStats},
        {"prompt-in-bits", Fault::PromptInBits},
    };
    const QString t = text.trimmed().toLower();
    for (const auto& f : kFaults) {
        if (t == QLatin1String(f.name)) {
            return f.fault;
        }
    }
    return std::nullopt;
}

std::optional<QMap<QString, int>> parseDelayTable(const QString& text)
{
    // The replies whose replyKey() may name a table entry. A name is accepted only when it equals
    // replyKey(r) for one of them.
    static const Reply kReplies[] = {Reply::Stats,
                                     Reply::Bits,
                                     Reply::Snr,
                                     Reply::Qln,
                                     Reply::Hlog,
                                     Reply::PbParams,
                                     Reply::Vendor,
                                     Reply::Uptime,
                                     Reply::Configure,
                                     Reply::TcStatus,
                                     Reply::TcOpmode,
                                     Reply::TcChandata,
                                     Reply::TcPerfdata,
                                     Reply::TcLinedataNear,
                                     Reply::TcLinedataFar,
                                     Reply::LantiqMetrics,
                                     Reply::LantiqStatistics,
                                     Reply::LantiqDslControl};
    QMap<QString, int> table;
    // Empty pieces are skipped, so "bits=250,,qln=300" parses. An empty text gives an empty table
    // rather than nullopt.
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The part before the first '=' is the name. An entry with no '=' gets an empty value,
        // toInt() fails, and the table is rejected.
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        bool ok = false;
        // Everything after the first '=' is the value, so "bits=2=3" gives "2=3", which toInt()
        // rejects.
        const int ms = entry.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        const bool known = std::any_of(std::begin(kReplies), std::end(kReplies),
                                       [&name](Reply r) { return replyKey(r) == name; });
        // One bad entry rejects the whole table; it is never skipped. Both ends of the range are
        // allowed: 0 and 600000 pass.
        if (!ok || !known || ms < 0 || ms > 600000) {
            return std::nullopt;
        }
        // A repeated name keeps its last value: "bits=1,bits=2" gives bits 2.
        table.insert(name, ms);
    }
    return table;
}

} // namespace lumaret::sim
