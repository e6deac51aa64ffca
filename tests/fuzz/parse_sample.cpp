// SPDX-License-Identifier: GPL-3.0-or-later
// The whole parse step, twice in a row on one state so the carried values
// (counters, bit loading reference, band plan, vendor) meet fuzzed input too.

#include "FuzzInput.h"
#include "parsing/SampleParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const fuzz::Input in = fuzz::inputFrom(data, size);
    const QStringList p = fuzz::parts(in.text, 8);
    SampleReplies r{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
    ParserState state;
    resetAtProgramStart(state, 46000.5);
    parseSample(r, in.options, state, 46000.5);
    parseSample(r, in.options, state, 46000.5 + 30.0 / 86400.0);
    return 0;
}
