// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole parse step of one sample, in the order the window relies on:
// text views, band plan check, statistics ("Since Link" first), per-tone data,
// vendor, QLN, Hlog, "Stats" page text and system uptime.

#include "parsing/ParseTypes.h"

#include <QStringList>

namespace lumaret {

SampleParse parseSample(const SampleReplies& replies, const ParseOptions& options, ParserState& state,
                        DateTime now);

// The "Stats" page: vendor line, then one line per stats-table row.
QStringList statsPageText(const StatsTable& table, const QString& vendorId);

// "Downstream speed: ... kbps" and "Downstream SNRM: ... dB" on two lines.
QString trayHintText(const StatsTable& table);

} // namespace lumaret
