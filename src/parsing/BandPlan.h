// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Band plans of the per-tone charts: read from the pbParams reply on VDSL2,
// fixed layouts on ADSL, and the highest tone of the line.

#include "parsing/ParseTypes.h"
#include "parsing/TextScan.h"

#include <optional>

namespace lumaret {

// Stores the tone numbers of one band line into state.bands (up or down) and
// sets state.bandEntryCount. Numbers past the eighth are ignored.
void doBandLine(QStringView line, bool isDown, ParserState& state);

// Reads the band edges from the pbParams view into state.bands and sets
// lastToneIndex 4095. Returns the tables for all five per-tone charts, or
// empty when the reply holds no band edge: the known plan then stays.
std::optional<BandUpdate> extractBands(const Lines& params, ParserState& state);

// Applies the layout of state.lineType (after a mode detection or an Annex M
// toggle). Empty when the line type is unknown, or VDSL2 without a band plan
// (whose highest tone is still 4095).
std::optional<BandUpdate> modeChange(const Lines& params, bool annexM, ParserState& state);

// The check before the statistics of every parsed sample.
BandPlanCheck bandPlanCheck(const Lines& params, bool thomson, ParserState& state,
                            std::vector<BandUpdate>& updates);

} // namespace lumaret
