// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Applies one sample's replies to the monitor: the "Telnet data" views, the
// parsers' results on the figures and chart models, and the parsers' carried
// state with its resets. The parsing itself is pure (parsing/); this class
// only copies its results where the line keeps them.

#include "core/DateTime.h"
#include "parsing/ParseTypes.h"
#include "sampling/Exchange.h"

#include <optional>

namespace lumaret {

class Monitor;

class SampleProcessor {
public:
    SampleProcessor(Monitor& monitor, DateTime now);

    // The parse step of one usable sample; returns 0 or 7.
    int process(Exchange& ex, bool afterGap, DateTime sampleTime);

    // Placeholder samples that keep the time charts continuous when a sample
    // brings no data: the last values repeated (dotted), or zeros.
    void zeroGraphs(bool repeatLast, DateTime now);
    void resetForNewRecording(DateTime now);
    void resetPreviousCounters(bool bitswapsOnly);
    void setLastSampleTime(DateTime t) { state_.lastSampleTime = t; }
    // The Annex M choice changed: the ADSL band layout follows it.
    void annexMChanged(bool annexM, const QString& paramsView);
    // "Reset graph" of the bitswap chart.
    void resetBitswapGraph(DateTime now);
    // A recording continued after a restart: bitswap counting goes on from
    // the counts it had reached, the next loading being the new reference.
    void restoreBitswapCounts(const std::vector<int>& counts);

    const ParserState& state() const { return state_; }
    // No sample of this recording has succeeded yet (so far nothing to
    // scroll through or read extremes from).
    bool noDataYet() const { return noDataYet_; }

private:
    ParseOptions options(bool afterGap) const;
    void applyMetrics(const SampleParse& r);
    void apply(const SampleParse& r, Exchange& ex);
    void applyBands(const std::vector<BandUpdate>& updates);
    void applyToneData(const SampleParse& r);

    Monitor& m_;
    ParserState state_;
    bool noDataYet_ = true;
};

} // namespace lumaret
