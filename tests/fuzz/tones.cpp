// SPDX-License-Identifier: GPL-3.0-or-later
// Per-tone replies: bits with bitswaps over two loadings, SNR, QLN/Hlog.

#include "FuzzInput.h"
#include "parsing/ToneParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const fuzz::Input in = fuzz::inputFrom(data, size);
    const Lines view = splitLines(in.text);
    ParserState state;
    // The second input byte, which is also the first byte of the reply text, picks one of the two
    // highest tone indexes, so both table sizes meet fuzzed text.
    state.lastToneIndex = size > 1 && (data[1] & 1) ? 4095 : 511;
    ParseOptions o = in.options;
    // Bitswaps are forced on, whatever the options byte says, so the second parseBits call on the
    // same state reads against the loading the first call left.
    o.doBitswaps = true;
    SampleParse out;
    parseBits(view, o, state, out);
    parseBits(view, o, state, out);
    parseSnr(view, o, state, out);
    parseLineDiag(view, state.lastToneIndex);
    return 0;
}
