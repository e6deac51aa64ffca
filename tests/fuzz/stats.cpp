// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics reply alone: line loop, error block, "Since Link" search.

#include "FuzzInput.h"
#include "parsing/SampleParser.h"
#include "parsing/StatsParser.h"
#include "parsing/TextScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const fuzz::Input in = fuzz::inputFrom(data, size);
    ParserState state;
    resetAtProgramStart(state, 46000.5);
    sinceLinkUptime(splitLines(in.text));
    SampleReplies r;
    r.stats = in.text;
    parseSample(r, in.options, state, 46000.5);
    parseSample(r, in.options, state, 46000.5 + 0.2 / 86400.0);
    return 0;
}
