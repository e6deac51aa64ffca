// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-tone replies: bit loading and the bitswaps derived from it, SNR per tone
// (own chart or laid over the bits), QLN and Hlog.

#include "parsing/ParseTypes.h"
#include "parsing/TextScan.h"

#include <optional>

namespace lumaret {

// Index of the first data line after the "Tone" header, or empty when the
// reply has no header before its last two lines.
std::optional<std::size_t> toneDataStart(const Lines& view);

// The bit count of a Broadcom bits line: the number at the end of the line.
int broadcomBits(QStringView line);

// Bit counts of a Thomson bit-loading listing, in tone order.
std::vector<int> thomsonBits(const Lines& view);

// Bits and bitswaps (runs when bit loading or bitswaps are monitored).
void parseBits(const Lines& view, const ParseOptions& o, ParserState& s, SampleParse& out);

// The value after the tone number; with allowMinus a leading "-" is kept.
std::optional<float> toneValue(QStringView line, bool allowMinus);

// The overlay's bits-axis top for the largest SNR so far: starts at 20 and
// grows so the SNR curve (3 dB per bit) fits, always even.
int snrOverlayScale(int k, float v);

void parseSnr(const Lines& view, const ParseOptions& o, const ParserState& s, SampleParse& out);
// QLN or Hlog values of tones 0..lastToneIndex; both keep their minus sign.
std::optional<ToneValues<float>> parseLineDiag(const Lines& view, int lastToneIndex);

} // namespace lumaret
