// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a line typed at the router's prompt asks for, and the model's answer
// to it. Kept apart from the session so the telnet side only moves bytes.

#include "LineModel.h"
#include "SimOptions.h"

#include <QString>

namespace lumaret::sim {

enum class Reply { Stats, Bits, Snr, Qln, Hlog, PbParams, Vendor, Uptime, BareInfo, Configure, Usage, NotFound };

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

} // namespace lumaret::sim
