// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/BandPlan.h"

#include <algorithm>

namespace lumaret {

namespace {
constexpr int kMaxBandTone = 65535;
}

void doBandLine(QStringView line, bool isDown, ParserState& state)
{
    auto& table = isDown ? state.bands.down : state.bands.up;
    int i = 0;
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (pos < n) {
        if (!isDigit(line[pos])) {
            ++pos;
            continue;
        }
        const qsizetype start = pos;
        while (pos < n && isDigit(line[pos])) {
            ++pos;
        }
        // No band plan goes past tone 8191; the bound keeps the edge
        // arithmetic of the overlap removal far from integer overflow.
        const int value = std::min(digitsToInt(line.mid(start, pos - start)), kMaxBandTone);
        // An upstream plan that does not start at tone 0 has no band 0.
        if (!isDown && i == 0 && value > 0) {
            i = 2;
        }
        if (i >= static_cast<int>(table.size())) {
            break;
        }
        table[static_cast<std::size_t>(i)] = value;
        ++i;
    }
    state.bandEntryCount = i;
}

std::optional<BandUpdate> extractBands(const Lines& params, ParserState& state)
{
    // Once the plan is known the worker stops fetching pbParams, so the text on
    // hand is often "blank" or an error message. The plan and the line type it
    // gave stay then: a VDSL2 line does not turn ADSL2+ for a missing reply.
    if (params.size() <= 9) {
        return std::nullopt;
    }
    state.lastToneIndex = kToneCount - 1;
    std::size_t discovery = 0;
    for (std::size_t i = 1; i < params.size(); ++i) {
        if (params[i].startsWith(u"Discovery")) {
            discovery = i;
            break;
        }
    }
    if (discovery == 0 || discovery + 2 >= params.size()) {
        return std::nullopt;
    }
    const BandTables known = state.bands;
    const int knownCount = state.bandEntryCount;
    state.bands = BandTables{};
    doBandLine(params[discovery + 1], false, state);
    const int upEntries = state.bandEntryCount;
    doBandLine(params[discovery + 2], true, state);
    if (upEntries == 0 && state.bandEntryCount == 0) {
        state.bands = known;
        state.bandEntryCount = knownCount;
        return std::nullopt;
    }

    auto& up = state.bands.up;
    auto& down = state.bands.down;
    // A comparison with a band the plan does not have would move an edge to
    // -1; the router lists its bands from the bottom, so an empty entry pair
    // means no band there.
    auto given = [](const std::array<int, 8>& t, std::size_t first) { return t[first] != 0 || t[first + 1] != 0; };
    for (std::size_t k = 0; k <= 6; k += 2) {
        // The tones of an overlap belong to neither band afterwards.
        if (given(down, k) && up[k + 1] > down[k]) {
            const int t = up[k + 1];
            up[k + 1] = down[k] - 1;
            down[k] = t + 1;
        }
        if (k + 2 < up.size() && given(up, k + 2) && down[k + 1] > up[k + 2]) {
            const int t = down[k + 1];
            down[k + 1] = up[k + 2] - 1;
            up[k + 2] = t + 1;
        }
    }
    return BandUpdate{true, state.bands};
}

std::optional<BandUpdate> modeChange(const Lines& params, bool annexM, ParserState& state)
{
    switch (state.lineType) {
    case kLineTypeAdsl:
    case kLineTypeAdsl2Plus: {
        const int lastTone = state.lineType == kLineTypeAdsl ? 255 : 511;
        BandUpdate u;
        u.allCharts = false;
        u.tables.up[0] = 0;
        u.tables.up[1] = annexM ? 56 : 31;
        u.tables.down[0] = annexM ? 60 : 32;
        u.tables.down[1] = lastTone;
        state.lastToneIndex = lastTone;
        return u;
    }
    case kLineTypeVdsl2:
        // A Thomson router never gives a plan, and a Broadcom one may not have
        // yet; the line has all its tones all the same.
        state.lastToneIndex = kToneCount - 1;
        if (state.bandPlanKnown) {
            return extractBands(params, state);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

BandPlanCheck bandPlanCheck(const Lines& params, bool thomson, ParserState& state,
                            std::vector<BandUpdate>& updates)
{
    if (thomson) {
        return BandPlanCheck{true, false};
    }
    if (state.bandPlanKnown) {
        return BandPlanCheck{};
    }
    if (params.size() >= 12) {
        state.lineType = kLineTypeVdsl2;
        if (auto u = extractBands(params, state)) {
            updates.push_back(*u);
        }
        state.bandPlanKnown = true;
        return BandPlanCheck{true, true};
    }
    return BandPlanCheck{true, false};
}

} // namespace lumaret
