// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics reply: line mode, rates, margins, attenuation, power,
// interleave depth, error and bitswap counters, status and DSL uptime.

#include "parsing/ParseTypes.h"
#include "parsing/TextScan.h"

#include <optional>

namespace lumaret {

// The uptime text of a "Since Link" line among the last ten lines, nearest the
// top winning; empty when none is acceptable.
std::optional<QString> sinceLinkUptime(const Lines& stats);

// The SNR margin extremes for one margins line; returns the new extremes.
SnrExtremes updateExtremes(SnrExtremes e, double up, double down, DateTime time);

// The line loop over the statistics (after the "Since Link" search). Writes the
// captions, table, chart points, extremes and error counters into `out`, and
// runs ModeChange on a mode detection (which is why it needs the pbParams view).
// Returns true when a line-rate line was found.
bool parseStatsLines(const Lines& stats, const Lines& params, const ParseOptions& options,
                     ParserState& state, DateTime now, bool uptimeFound, SampleParse& out);

} // namespace lumaret
