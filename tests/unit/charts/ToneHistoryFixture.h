// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two days of an ADSL2+ line (512 tones) as a recording keeps them: the bits
// at the start, the picture held back before a resync and the first after
// it, when tones 100-200 drop from 10 to 6 bits; the SNR every 15 minutes,
// trembling by 0.2 dB, those tones down 12 dB from the resync on.

#include "charts/ToneHistoryModel.h"

#include <memory>
#include <vector>

namespace lumaret::test {

constexpr DateTime kHistoryStart = 45000.0; // a midnight
constexpr DateTime kHistoryEnd = kHistoryStart + 2.0;
constexpr DateTime kResync = kHistoryStart + 1.25; // day two, 06:00
constexpr int kTones = 512;

inline bool dropped(int tone)
{
    return tone >= 100 && tone <= 200;
}

inline std::shared_ptr<const ToneHistory> twoDaysWithResync()
{
    ToneSeriesBuilder bits(ToneHistoryKind::Bits);
    ToneSeriesBuilder snr(ToneHistoryKind::Snr);
    auto bitsAt = [](bool after) {
        std::vector<float> v(kTones, 10.0F);
        for (int t = 0; t < kTones; ++t) {
            if (after && dropped(t)) {
                v[static_cast<std::size_t>(t)] = 6.0F;
            }
        }
        return v;
    };
    bits.add(kHistoryStart, bitsAt(false));
    bits.add(kResync - 1.0 / 1440.0, bitsAt(false));
    bits.add(kResync, bitsAt(true));
    for (int i = 0; i < 2 * 96; ++i) {
        const DateTime t = kHistoryStart + i / 96.0;
        std::vector<float> v(kTones);
        for (int k = 0; k < kTones; ++k) {
            const float tremble = (i + k) % 2 == 0 ? 0.2F : 0.0F;
            v[static_cast<std::size_t>(k)] = 30.0F + tremble - (t >= kResync && dropped(k) ? 12.0F : 0.0F);
        }
        snr.add(t, v);
    }
    auto h = std::make_shared<ToneHistory>();
    h->bits = bits.finish();
    h->snr = snr.finish();
    h->resyncs = {kResync};
    h->from = kHistoryStart;
    h->to = kHistoryEnd;
    return h;
}

// A model showing the whole history on a plot of one pixel per tone and
// per half hour, so that every cell is one tone of one picture's time.
inline void showWhole(ToneHistoryModel& m)
{
    m.setLastTone(kTones - 1);
    m.setHistory(twoDaysWithResync());
    m.setPlotRect(QRect(10, 20, kTones, 96));
}

} // namespace lumaret::test
