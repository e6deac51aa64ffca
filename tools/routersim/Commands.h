// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a line typed at the router's prompt asks for, and the model's answer
// to it. Kept apart from the session so the telnet side only moves bytes.

#include "LineModel.h"
#include "SimOptions.h"

#include <QString>

namespace lumaret::sim {

enum class Reply {
    Stats,
    Bits,
    Snr,
    Qln,
    Hlog,
    PbParams,
    Vendor,
    Uptime,
    BareInfo,
    Configure,
    Usage,
    NotFound,
    // TrendChip `wan adsl ...`
    TcStatus,
    TcOpmode,
    TcChandata,
    TcPerfdata,
    TcLinedataNear,
    TcLinedataFar,
    // Lantiq on OpenWrt
    LantiqMetrics,    // ubus call dsl metrics
    LantiqStatistics, // ubus call dsl statistics
    LantiqDslControl, // /etc/init.d/dsl_control status
};

struct ParsedCommand {
    Reply reply = Reply::NotFound;
    int snrValue = 100;
    bool annexM = false;
};

ParsedCommand parseCommand(const QString& line, const SimOptions& options);

// The reply's name in a delay table ("stats", "bits", ...); empty for the
// replies that are no diagnostic command.
QString replyKey(Reply reply);

// The capture a --replay directory holds for the reply; empty for none.
QString replayFileName(Reply reply);

// The router's text for the reply, with the no-showtime fault applied.
QString modelReply(Reply reply, const LineModel& line, const SimOptions& options);

// The replies the stats faults (short-stats, drop, flood, prompt-in-stats)
// hit: each family's reply with the line's counters.
bool isStatsReply(Reply reply);
// The per-tone bit loading, where prompt-in-bits puts its look-alike.
bool isBitsReply(Reply reply);
// A stats reply too short to be trusted by a client (the short-stats fault).
QString shortStatsReply(Reply reply, const LineModel& line, const SimOptions& options);

} // namespace lumaret::sim
