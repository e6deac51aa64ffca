// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/ParseTypes.h"

namespace lumaret {

// Fills the fixed labels only. Rows 0, 1 and 4 to 8 get a label in column 0, row 3 holds the
// column heads, and row 2 stays empty. The values are written into columns 1 and 2 later.
StatsTable initialStatsTable()
{
    StatsTable t;
    t[0][0] = QStringLiteral("DSL mode:");
    t[1][0] = QStringLiteral("Status:  ");
    t[3][1] = QStringLiteral("Downstream");
    t[3][2] = QStringLiteral("Upstream");
    t[4][0] = QStringLiteral("Attenuation (dB):       ");
    t[5][0] = QStringLiteral("Connection speed (kbps):");
    t[6][0] = QStringLiteral("SNR margin (dB):        ");
    t[7][0] = QStringLiteral("Power (dBm):            ");
    t[8][0] = QStringLiteral("Interleave depth:       ");
    return t;
}

void resetAtProgramStart(ParserState& s, DateTime now)
{
    // Replacing the whole state clears every counter and flag at once. Setting the sample time
    // afterwards makes the first rate factor count from program start.
    s = ParserState{};
    s.lastSampleTime = now;
}

void resetPreviousCounters(ParserState& s)
{
    s.prevCrcDown = s.prevCrcUp = 0;
    s.prevFecDown = s.prevFecUp = 0;
    s.prevSwapsDown = s.prevSwapsUp = 0;
}

void resetPreviousSwaps(ParserState& s)
{
    s.prevSwapsDown = s.prevSwapsUp = 0;
}

ToneValues<int> resetBitswapCounting(ParserState& s)
{
    ToneValues<int> zero;
    // Only tones up to lastToneIndex, and below kToneCount, are cleared. The returned zeros span
    // the same tones.
    for (int t = 0; t <= s.lastToneIndex && t < kToneCount; ++t) {
        s.bitswapCounts[static_cast<std::size_t>(t)] = 0;
        zero.set(t, 0);
    }
    zero.lastTone = s.lastToneIndex;
    s.previousBits.clear();
    s.bitsKnown = false;
    return zero;
}

ToneValues<int> resetForNewRecording(ParserState& s, DateTime now)
{
    ToneValues<int> zero = resetBitswapCounting(s);
    s.prevCrcDown = s.prevCrcUp = 0;
    s.prevFecDown = s.prevFecUp = 0;
    s.lastSampleTime = now;
    s.bandPlanKnown = false;
    s.modeKnown = false;
    // Zero times mean "no extremes yet": updateExtremes then takes the next margins as both
    // maximum and minimum.
    s.extremes.maxUpTime = s.extremes.minUpTime = s.extremes.maxDownTime = s.extremes.minDownTime = 0.0;
    return zero;
}

} // namespace lumaret
