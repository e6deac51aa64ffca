// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumaret::sim {

namespace {

// The exchange's own target margin; configure values move the line away from it.
constexpr double kDefaultTargetMargin = 6.0;
// A tone's frequency is k times this spacing: tone 464 sits at about 2.001 MHz, the centre of the
// noise hump in train().
constexpr double kToneSpacingMHz = 0.0043125;
// Broadcom prints this for tones whose channel was never measured.
constexpr double kHlogUnmeasured = -96.0;
// The value held before train() runs. train() overwrites every tone's QLN.
constexpr double kQlnUnmeasured = -150.0;
// A stats request every few seconds must not swap half the tone set when a
// long idle period produced a big bitswap count at once.
constexpr quint64 kMaxSwapsPerStep = 64;

// The per-kind constants for train() and growCounters(). capDown and capUp are kbps ceilings, and
// the fec and hec figures are mean events per second. plan lists the upstream bands first, then
// the downstream ones.
struct Profile {
    int tones;
    double loopKm;
    double psdDown, psdUp;
    double qlnBase;
    double powerDown, powerUp;
    int depthDown, depthUp;
    int capDown, capUp;
    double fecPerSecond;
    double hecPerSecond;
    BandPlan plan;
};

// Values are positional in Profile's field order. For ADSL the plan gives upstream tones 6–31 and
// downstream tones 33–255.
Profile profileFor(LineKind kind)
{
    switch (kind) {
    case LineKind::Adsl:
        return {256, 4.0, -40.0, -38.0, -134.0, 19.8, 12.4, 32, 4, 12000, 1300, 2.0, 0.01,
                {{{6, 31}}, {{33, 255}}}};
    case LineKind::Adsl2Plus:
        return {512, 3.0, -40.0, -38.0, -137.0, 19.4, 12.2, 64, 8, 24500, 1300, 4.0, 0.01,
                {{{6, 31}}, {{33, 511}}}};
    case LineKind::Vdsl2:
        break;
    }
    // 17a with an upstream zero band: the band starts at tone 0 in the plan even
    // though the lowest tones carry nothing, as Broadcom reports it.
    return {4096, 1.2, -60.0, -55.0, -141.0, 14.2, 6.6, 8, 4, 100000, 40000, 18.0, 0.0,
            {{{0, 31}, {870, 1205}, {1972, 2782}}, {{33, 859}, {1216, 1961}, {2793, 4083}}}};
}

// Both ends of a band are included.
bool inBands(const std::vector<ToneBand>& bands, int tone)
{
    return std::any_of(bands.begin(), bands.end(),
                       [tone](const ToneBand& b) { return tone >= b.first && tone <= b.last; });
}

} // namespace

// Everything random comes from rng_ seeded here, so a seed reproduces the whole line. Changing the
// order of draws (phase, boot offset, then train, then counters) changes every value. Because
// linkStart_ is set this way, linkSeconds() always equals routerUptime() − 120 until the first
// retrain. The boot offset lies between 3 and 4 days.
LineModel::LineModel(LineKind kind, std::uint32_t seed, double retrainSeconds)
    : kind_(kind), retrainSeconds_(std::max(0.0, retrainSeconds)), rng_(seed)
{
    const Profile p = profileFor(kind_);
    discovery_ = p.plan;
    const auto n = static_cast<std::size_t>(p.tones);
    baseBits_.assign(n, 0);
    bits_.assign(n, 0);
    snr_.assign(n, 0.0);
    qln_.assign(n, kQlnUnmeasured);
    hlog_.assign(n, kHlogUnmeasured);

    std::uniform_real_distribution<double> unit(0.0, 1.0);
    wobblePhase_ = unit(rng_) * 2.0 * std::numbers::pi;
    bootOffset_ = 3.0 * 86400.0 + unit(rng_) * 86400.0;
    // The link came up two minutes after the router booted.
    linkStart_ = -(bootOffset_ - 120.0);
    // The two minutes before the link count as unavailable seconds. growCounters() then fills the
    // counters, and applies bitswaps, as if the link had run its whole time so far. Margins start
    // at their trained values because advance() has not run yet.
    beforeLink_.uasDown = beforeLink_.uasUp = 120;
    train();
    sinceLink_.uasDown = sinceLink_.uasUp = 0;
    growCounters(linkSeconds());
    marginDown_ = trainedMarginDown_;
    marginUp_ = trainedMarginUp_;
}

// Each tone's QLN is a hump centred near 2 MHz plus unit noise, with random broadcast peaks. Hlog
// falls with loop length and √f. SNR is PSD + Hlog − QLN − 3, clamped to 0..58 dB. Bits are ⌊(SNR
// − gap)/3.0103⌋, clamped to 0..15. With target 6, the gap is 12.75, so an SNR of 40 dB gives 9
// bits.
void LineModel::train()
{
    const Profile p = profileFor(kind_);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // targetShift_ comes from configure(). With the default shift the target is 6 dB.
    const double target = std::clamp(kDefaultTargetMargin + targetShift_, 0.0, 31.0);
    // Coding gain of the trellis and RS code set against the 9.75 dB gap.
    const double gap = 9.75 - 3.0 + target;

    long long sumDown = 0, sumUp = 0;
    double attnSumDown = 0.0, attnSumUp = 0.0;
    int attnCountDown = 0, attnCountUp = 0;
    for (int k = 0; k < p.tones; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double f = k * kToneSpacingMHz;
        const bool down = isDownTone(k);
        const bool up = isUpTone(k);
        // QLN is drawn for every tone, before the used test, so the noise sequence does not depend
        // on the band plan.
        double q = p.qlnBase + 6.0 * std::exp(-(f - 2.0) * (f - 2.0) / 8.0) + noise(rng_);
        // Medium-wave broadcasters show up as narrow noise peaks.
        if (f > 0.53 && f < 1.6 && unit(rng_) < 0.025) {
            q += 12.0;
        }
        qln_[i] = std::clamp(q, -160.0, -80.0);
        // For ADSL (4 km) at 1 MHz this is −58.5 dB, plus a ripple of up to 0.6 dB.
        const double h = -(2.5 + 14.0 * p.loopKm * std::sqrt(f)) + 0.6 * std::sin(k / 23.0);
        // Tones below 7, and tones in neither direction, carry nothing. They keep Hlog at the
        // unmeasured value, so measuredAt() is false for them.
        const bool used = (down || up) && k >= 7;
        if (!used) {
            hlog_[i] = kHlogUnmeasured;
            snr_[i] = 0.0;
            baseBits_[i] = 0;
            continue;
        }
        hlog_[i] = std::max(h, kHlogUnmeasured);
        const double psd = down ? p.psdDown : p.psdUp;
        const double s = std::clamp(psd + h - qln_[i] - 3.0, 0.0, 58.0);
        snr_[i] = s;
        const int b = std::clamp(static_cast<int>(std::floor((s - gap) / 3.0103)), 0, 15);
        // Annex M moves the lowest downstream tones to the upstream.
        baseBits_[i] = (annexM_ && k >= 57 && k <= 59) ? 0 : b;
        // A tone that is in both directions counts only as downstream; any other used tone counts
        // as upstream.
        if (down) {
            sumDown += baseBits_[i];
            if (baseBits_[i] > 0) {
                attnSumDown -= hlog_[i];
                ++attnCountDown;
            }
        } else {
            sumUp += baseBits_[i];
            if (baseBits_[i] > 0) {
                attnSumUp -= hlog_[i];
                ++attnCountUp;
            }
        }
    }
    bits_ = baseBits_;

    // 4000 DMT symbols a second, less the framing overhead.
    attainableDown_ = static_cast<int>(static_cast<double>(sumDown) * 4.0 * 0.95);
    attainableUp_ = static_cast<int>(static_cast<double>(sumUp) * 4.0 * 0.95);
    rateDown_ = std::min(p.capDown, static_cast<int>(attainableDown_ * 0.96));
    rateUp_ = std::min(p.capUp, static_cast<int>(attainableUp_ * 0.96));
    // The trained margin lands between 0.2 and 0.6 dB above the target.
    trainedMarginDown_ = target + 0.2 + 0.4 * unit(rng_);
    trainedMarginUp_ = target + 0.2 + 0.4 * unit(rng_);
    // The mean of −Hlog over the loaded tones, or 0 when there are none.
    attnDown_ = attnCountDown > 0 ? attnSumDown / attnCountDown : 0.0;
    attnUp_ = attnCountUp > 0 ? attnSumUp / attnCountUp : 0.0;
    powerDown_ = p.powerDown + 0.2 * noise(rng_);
    powerUp_ = p.powerUp + 0.2 * noise(rng_);
    depthDown_ = p.depthDown;
    depthUp_ = p.depthUp;
}

// On the ADSL kinds, Annex M adds tones 32–56 to the plan's upstream bands, which still include
// 6–31.
bool LineModel::isUpTone(int tone) const
{
    if (annexM_ && kind_ != LineKind::Vdsl2 && tone >= 32 && tone <= 56) {
        return true;
    }
    return inBands(discovery_.up, tone);
}

// On the ADSL kinds, Annex M replaces the downstream bands with tone 60 up to the last tone.
bool LineModel::isDownTone(int tone) const
{
    if (annexM_ && kind_ != LineKind::Vdsl2) {
        return tone >= 60 && tone < toneCount();
    }
    return inBands(discovery_.down, tone);
}

// Each band keeps its start and ends at its last tone with bitsAt() above 0; a band without bits
// is dropped. A downstream band 2793–4083 whose last loaded tone is 3500 becomes 2793–3500.
BandPlan LineModel::medleyPlan() const
{
    // The final plan keeps only the stretch of each band that carries bits.
    const auto clip = [this](const std::vector<ToneBand>& bands) {
        std::vector<ToneBand> out;
        for (const ToneBand& b : bands) {
            int lastLoaded = -1;
            for (int k = b.first; k <= b.last && k < toneCount(); ++k) {
                if (bitsAt(k) > 0) {
                    lastLoaded = k;
                }
            }
            if (lastLoaded >= 0) {
                out.push_back({b.first, lastLoaded});
            }
        }
        return out;
    };
    return {clip(discovery_.up), clip(discovery_.down)};
}

// Strictly above: train() clamps Hlog to the unmeasured value, so a tone reaching it counts as
// unmeasured.
bool LineModel::measuredAt(int tone) const
{
    return hlogAt(tone) > kHlogUnmeasured;
}

// Negative starts are clipped to tone 0. A band with no loaded tone returns −1.
double LineModel::bandAttenuation(const ToneBand& band) const
{
    double sum = 0.0;
    int count = 0;
    for (int k = std::max(band.first, 0); k <= band.last && k < toneCount(); ++k) {
        if (bitsAt(k) > 0) {
            sum -= hlogAt(k);
            ++count;
        }
    }
    return count > 0 ? sum / count : -1.0;
}

// Splits the retrain window by the fraction elapsed. With 30 s and 12 s gone, f is 0.4, which
// gives "G.992 Started" on ADSL. The 1 ms floor keeps a zero retrain time from dividing by zero.
QString LineModel::trainingStatus() const
{
    const bool vdsl = kind_ == LineKind::Vdsl2;
    const double span = std::max(retrainSeconds_, 1e-3);
    const double f = (now_ - trainingStart_) / span;
    if (f < 0.3) {
        return QStringLiteral("G.994 Training");
    }
    if (f < 0.6) {
        return vdsl ? QStringLiteral("G.993 Started") : QStringLiteral("G.992 Started");
    }
    return vdsl ? QStringLiteral("G.993 Channel Analysis") : QStringLiteral("G.992 Channel Analysis");
}

// advance() runs first, so that time up to now belongs to the old link. An snrValue of 100 means
// no shift; 150 raises the target by 3 dB to 9. The old link's counters are folded into
// beforeLink_, so total() stays continuous while sinceLink_ restarts from zero. train() runs
// later, in advance(), once the window ends.
void LineModel::configure(int snrValue, bool annexM, double now)
{
    advance(now);
    // Each configure step of 50/6 is half a decibel of target margin.
    targetShift_ = (snrValue - 100) * 0.06;
    annexM_ = annexM && kind_ != LineKind::Vdsl2;
    training_ = true;
    trainingStart_ = now_;
    trainingEnd_ = now_ + retrainSeconds_;
    beforeLink_.crcDown += sinceLink_.crcDown;
    beforeLink_.crcUp += sinceLink_.crcUp;
    beforeLink_.fecDown += sinceLink_.fecDown;
    beforeLink_.fecUp += sinceLink_.fecUp;
    beforeLink_.hecDown += sinceLink_.hecDown;
    beforeLink_.hecUp += sinceLink_.hecUp;
    beforeLink_.esDown += sinceLink_.esDown;
    beforeLink_.esUp += sinceLink_.esUp;
    beforeLink_.sesDown += sinceLink_.sesDown;
    beforeLink_.sesUp += sinceLink_.sesUp;
    beforeLink_.uasDown += sinceLink_.uasDown;
    beforeLink_.uasUp += sinceLink_.uasUp;
    beforeLink_.swapsDown += sinceLink_.swapsDown;
    beforeLink_.swapsUp += sinceLink_.swapsUp;
    beforeLink_.cellsDown += sinceLink_.cellsDown;
    beforeLink_.cellsUp += sinceLink_.cellsUp;
    sinceLink_ = {};
}

void LineModel::advance(double now)
{
    // The clock never moves back. An earlier time, or a NaN, keeps now_ and gives dt 0.
    if (!(now > now_)) {
        now = now_;
    }
    double dt = now - now_;
    now_ = now;
    // While training, counters and margins stay frozen.
    if (training_) {
        if (now_ < trainingEnd_) {
            return;
        }
        // The link starts at trainingEnd_, not at now_, and only the time since then grows the
        // counters. The downtime is counted as unavailable seconds, rounded up: a 2.5 s retrain
        // gives 3.
        training_ = false;
        ++retrains_;
        train();
        linkStart_ = trainingEnd_;
        const auto down = static_cast<quint64>(std::ceil(retrainSeconds_));
        sinceLink_.uasDown = sinceLink_.uasUp = down;
        dt = now_ - trainingEnd_;
    }
    growCounters(dt);
    std::normal_distribution<double> noise(0.0, 0.07);
    // A 900 s sway of ±0.35 dB on the downstream margin, with the upstream moving the opposite way
    // at half that size. Small noise is added, and margins never fall below 0.
    const double wobble = 0.35 * std::sin(2.0 * std::numbers::pi * now_ / 900.0 + wobblePhase_);
    marginDown_ = std::max(0.0, trainedMarginDown_ + wobble + noise(rng_));
    marginUp_ = std::max(0.0, trainedMarginUp_ - 0.5 * wobble + noise(rng_));
}

// Draws a Poisson count with this mean. A mean of zero, below zero or NaN gives 0. Means above
// 1e7, such as cells over more than 5000 s, are rounded rather than sampled.
quint64 LineModel::draw(double mean)
{
    if (!(mean > 0.0)) {
        return 0;
    }
    if (mean > 1e7) {
        return static_cast<quint64>(std::llround(mean));
    }
    std::poisson_distribution<long long> dist(mean);
    return static_cast<quint64>(std::max(0LL, dist(rng_)));
}

// Each rate is a mean per second of link time. Errored seconds are three quarters of the CRC
// count, rounded up, and never more than the whole seconds of dt: 8 CRC errors in 10 s give 6.
// Only the downstream side gets HEC and SES here.
void LineModel::growCounters(double dt)
{
    if (!(dt > 0.0)) {
        return;
    }
    const Profile p = profileFor(kind_);
    LineCounters& c = sinceLink_;
    const quint64 crcDown = draw(0.03 * dt);
    const quint64 crcUp = draw(0.008 * dt);
    c.crcDown += crcDown;
    c.crcUp += crcUp;
    c.fecDown += draw(p.fecPerSecond * dt);
    c.fecUp += draw(0.4 * dt);
    c.hecDown += draw(p.hecPerSecond * dt);
    // Errors cluster: several CRC errors often fall into one errored second.
    c.esDown += std::min(crcDown - crcDown / 4, static_cast<quint64>(std::ceil(dt)));
    c.esUp += std::min(crcUp - crcUp / 4, static_cast<quint64>(std::ceil(dt)));
    c.sesDown += draw(0.0002 * dt);
    c.cellsDown += draw(2000.0 * dt);
    c.cellsUp += draw(300.0 * dt);
    const quint64 swapsDown = draw(0.06 * dt);
    const quint64 swapsUp = draw(0.02 * dt);
    c.swapsDown += swapsDown;
    c.swapsUp += swapsUp;
    swapBits(swapsDown, true);
    swapBits(swapsUp, false);
}

// Only tones with trained bits take part, so a tone trained to 0 never gains bits. A tone off its
// base goes back to it; one at base moves one bit up or down within 1..15. The same tone may be
// picked twice and return to base.
void LineModel::swapBits(quint64 swaps, bool down)
{
    std::vector<int> loaded;
    for (int k = 0; k < toneCount(); ++k) {
        if (baseBits_[static_cast<std::size_t>(k)] > 0 && (down ? isDownTone(k) : isUpTone(k))) {
            loaded.push_back(k);
        }
    }
    if (loaded.empty()) {
        return;
    }
    std::uniform_int_distribution<std::size_t> pick(0, loaded.size() - 1);
    std::bernoulli_distribution coin(0.5);
    for (quint64 s = 0; s < std::min(swaps, kMaxSwapsPerStep); ++s) {
        const auto i = static_cast<std::size_t>(loaded[pick(rng_)]);
        if (bits_[i] != baseBits_[i]) {
            bits_[i] = baseBits_[i];
        } else {
            bits_[i] = std::clamp(baseBits_[i] + (coin(rng_) ? 1 : -1), 1, 15);
        }
    }
}

// Each dB of margin above the trained value adds 3%: 20,000 kbps with +0.5 dB gives 20,300. The
// result is floored at 0.
int LineModel::maxRateDown() const
{
    const double v = attainableDown_ * (1.0 + 0.03 * (marginDown_ - trainedMarginDown_));
    return std::max(0, static_cast<int>(v));
}

int LineModel::maxRateUp() const
{
    const double v = attainableUp_ * (1.0 + 0.03 * (marginUp_ - trainedMarginUp_));
    return std::max(0, static_cast<int>(v));
}

// The counters over all links: the closed links' sums plus the current one.
LineCounters LineModel::total() const
{
    LineCounters t = beforeLink_;
    const LineCounters& c = sinceLink_;
    t.crcDown += c.crcDown;
    t.crcUp += c.crcUp;
    t.fecDown += c.fecDown;
    t.fecUp += c.fecUp;
    t.hecDown += c.hecDown;
    t.hecUp += c.hecUp;
    t.esDown += c.esDown;
    t.esUp += c.esUp;
    t.sesDown += c.sesDown;
    t.sesUp += c.sesUp;
    t.uasDown += c.uasDown;
    t.uasUp += c.uasUp;
    t.swapsDown += c.swapsDown;
    t.swapsUp += c.swapsUp;
    t.cellsDown += c.cellsDown;
    t.cellsUp += c.cellsUp;
    return t;
}

// Zero while training, because a new link has not started yet.
double LineModel::linkSeconds() const
{
    return training_ ? 0.0 : std::max(0.0, now_ - linkStart_);
}

// Grows with the clock from the boot offset chosen in the constructor, and is unaffected by
// retrains.
double LineModel::routerUptime() const
{
    return bootOffset_ + now_;
}

} // namespace lumaret::sim
