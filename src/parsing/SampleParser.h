// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole parse step of one sample, in the order the window relies on:
// text views, band plan check, statistics ("Since Link" first), per-tone data,
// vendor, QLN, Hlog, "Stats" page text and system uptime.

#include "parsing/ParseTypes.h"

#include <QStringList>
#include <vector>

namespace lumaret {

SampleParse parseSample(const SampleReplies& replies, const ParseOptions& options, ParserState& state,
                        DateTime now);

// The "Stats" page: vendor line, then one line per stats-table row.
QStringList statsPageText(const StatsTable& table, const QString& vendorId);

// The "Stats" page's text read back into its cells, for a view that shows
// them in columns: a row of label, downstream and upstream value (the first
// rows' one value is the downstream one), the column heads a row with an
// empty label. The text keeps its own layout for the clipboard.
struct StatsCells {
    QString label, down, up;
};
std::vector<StatsCells> statsPageCells(const QString& text);

// "Downstream speed: ... kbps" and "Downstream SNRM: ... dB" on two lines.
QString trayHintText(const StatsTable& table);

} // namespace lumaret
