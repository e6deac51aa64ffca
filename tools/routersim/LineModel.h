// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The DSL line behind the simulated modem: a loop of copper with its per-tone
// attenuation, noise and bit loading, the counters that grow while the line is
// up, and the retrain that a changed target margin causes. One model is shared
// by every telnet session of the process, as a real router has one line.

#include "SimOptions.h"

#include <QString>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace lumaret::sim {

struct ToneBand {
    int first = 0;
    int last = 0;
};

struct BandPlan {
    std::vector<ToneBand> up;
    std::vector<ToneBand> down;
};

// Counters as the modem keeps them: per direction, since the link came up.
struct LineCounters {
    quint64 crcDown = 0, crcUp = 0;
    quint64 fecDown = 0, fecUp = 0;
    quint64 hecDown = 0, hecUp = 0;
    quint64 esDown = 0, esUp = 0;
    quint64 sesDown = 0, sesUp = 0;
    quint64 uasDown = 0, uasUp = 0;
    quint64 swapsDown = 0, swapsUp = 0;
    quint64 cellsDown = 0, cellsUp = 0;
};

class LineModel {
public:
    LineModel(LineKind kind, std::uint32_t seed, double retrainSeconds);

    // Moves the line forward to `now` (seconds since the simulator started):
    // counters grow, the margin wanders, bits swap. Time never runs backwards.
    void advance(double now);

    // Starts a retrain with the target margin moved by the configure value
    // (100 means the exchange's own target).
    void configure(int snrValue, bool annexM, double now);

    LineKind kind() const { return kind_; }
    bool inShowtime() const { return !training_; }
    // Firmware status text while the line is not up ("G.994 Training" ...).
    QString trainingStatus() const;
    int toneCount() const { return static_cast<int>(bits_.size()); }
    const BandPlan& discoveryPlan() const { return discovery_; }
    BandPlan medleyPlan() const;
    bool isUpTone(int tone) const;
    bool isDownTone(int tone) const;

    double marginDown() const { return marginDown_; }
    double marginUp() const { return marginUp_; }
    double attnDown() const { return attnDown_; }
    double attnUp() const { return attnUp_; }
    double powerDown() const { return powerDown_; }
    double powerUp() const { return powerUp_; }
    int rateDown() const { return rateDown_; }
    int rateUp() const { return rateUp_; }
    int maxRateDown() const;
    int maxRateUp() const;
    int depthDown() const { return depthDown_; }
    int depthUp() const { return depthUp_; }
    double targetShift() const { return targetShift_; }
    bool annexM() const { return annexM_; }
    int retrains() const { return retrains_; }

    const LineCounters& sinceLink() const { return sinceLink_; }
    LineCounters total() const;
    // Seconds the current link has been up, and since the router booted.
    double linkSeconds() const;
    double routerUptime() const;

    int bitsAt(int tone) const { return bits_.at(static_cast<std::size_t>(tone)); }
    double snrAt(int tone) const { return snr_.at(static_cast<std::size_t>(tone)); }
    double qlnAt(int tone) const { return qln_.at(static_cast<std::size_t>(tone)); }
    double hlogAt(int tone) const { return hlog_.at(static_cast<std::size_t>(tone)); }
    // Whether the channel of the tone was measured in training (its Hlog and
    // SNR mean something); QLN is measured on every tone.
    bool measuredAt(int tone) const;
    // Per-band mean of -Hlog, for the band status table; negative when the
    // band carries nothing.
    double bandAttenuation(const ToneBand& band) const;

private:
    void train();
    void growCounters(double dt);
    void swapBits(quint64 swaps, bool down);
    quint64 draw(double mean);

    LineKind kind_;
    double retrainSeconds_;
    std::mt19937 rng_;
    BandPlan discovery_;
    std::vector<int> baseBits_;
    std::vector<int> bits_;
    std::vector<double> snr_;
    std::vector<double> qln_;
    std::vector<double> hlog_;

    double now_ = 0.0;
    double bootOffset_ = 0.0;
    double linkStart_ = 0.0;
    bool training_ = false;
    double trainingStart_ = 0.0;
    double trainingEnd_ = 0.0;
    double targetShift_ = 0.0;
    bool annexM_ = false;
    int retrains_ = 0;
    double wobblePhase_ = 0.0;

    double marginDown_ = 0.0, marginUp_ = 0.0;
    double trainedMarginDown_ = 0.0, trainedMarginUp_ = 0.0;
    double attnDown_ = 0.0, attnUp_ = 0.0;
    double powerDown_ = 0.0, powerUp_ = 0.0;
    int rateDown_ = 0, rateUp_ = 0;
    int attainableDown_ = 0, attainableUp_ = 0;
    int depthDown_ = 0, depthUp_ = 0;

    LineCounters sinceLink_;
    LineCounters beforeLink_;
};

} // namespace lumaret::sim
