// SPDX-License-Identifier: GPL-3.0-or-later
// pbParams replies: the band plan check, band edges and the mode layouts.

#include "FuzzInput.h"
#include "parsing/BandPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const fuzz::Input in = fuzz::inputFrom(data, size);
    const Lines params = splitLines(in.text);
    ParserState state;
    std::vector<BandUpdate> updates;
    bandPlanCheck(params, in.options.thomson, state, updates);
    for (int type = kLineTypeUnknown; type <= kLineTypeVdsl2; ++type) {
        state.lineType = type;
        modeChange(params, in.options.annexM, state);
    }
    if (!params.empty()) {
        doBandLine(params.front(), in.options.annexM, state);
    }
    return 0;
}
