// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one sample's replies say about the line, in the same terms whatever
// the router's family: each figure is empty when the router did not give
// it (never 0 for "not given"). Downstream is the near end, the modem's
// own side; upstream the far end.

#include "parsing/ParseTypes.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace lumaret {

struct DirectionFigures {
    std::optional<double> down, up;
    bool operator==(const DirectionFigures&) const = default;
};

struct DirectionCounters {
    std::optional<std::uint32_t> down, up;
    bool operator==(const DirectionCounters&) const = default;
};

struct LineReading {
    // In showtime (trained, passing data); empty when the replies did not
    // say.
    std::optional<bool> showtime;
    // The router's own words for the line's state ("Showtime",
    // "UP [0x801: showtime_tc_sync]", "down").
    QString state;
    // The standard as the router names it ("ITU G.992.5(ADSL2PLUS)",
    // "G.993.2"), and what it means as the kLineType values have it: ADSL
    // and ADSL2 0, ADSL2+ 1, VDSL2 2; empty when unknown.
    QString mode;
    std::optional<int> lineType;
    QString profile; // VDSL2 profile: "17a"
    QString annex;   // "A", "B", "M"
    QString vendor;  // the DSLAM's chipset vendor as given ("BDCM", "Broadcom 164.96")
    std::optional<qint64> uptimeSeconds;

    DirectionFigures rateKbps;      // actual line rate
    DirectionFigures maxRateKbps;   // attainable
    DirectionFigures marginDb;      // SNR margin
    DirectionFigures attenuationDb; // line or signal attenuation
    DirectionFigures powerDbm;      // actual aggregate transmit power
    DirectionFigures interleaveDepth;
    DirectionFigures delayMs;
    // Interleaved path in use (rather than fast) downstream.
    std::optional<bool> interleaved;

    // Counters as the router keeps them (since the link came up, 32 bits).
    DirectionCounters crc, fec, hec, es, ses, uas;

    // Per tone, placed by tone number whichever reply carried them.
    std::optional<ToneValues<int>> bits;
    std::optional<ToneValues<float>> snr, qln, hlog;
};

} // namespace lumaret
