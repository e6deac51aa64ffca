// SPDX-License-Identifier: GPL-3.0-or-later
// The TrendChip/EcoNet reader: the input cut into replies at each 0x1E byte,
// read one after the other into one reading as a sample's replies are. The
// figures must stay within what a line can have, and reading the replies a
// second time must change nothing. The whole input is reply text: this
// reader takes no options.

#include "parsing/TrendChipParser.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

using namespace lumaret;

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

bool within(const DirectionFigures& f, double lo, double hi)
{
    return (!f.down || (*f.down >= lo && *f.down <= hi)) && (!f.up || (*f.up >= lo && *f.up <= hi));
}

bool sameTones(const std::optional<ToneValues<int>>& a, const std::optional<ToneValues<int>>& b)
{
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->values == b->values && a->present == b->present && a->lastTone == b->lastTone);
}

bool same(const LineReading& a, const LineReading& b)
{
    return a.showtime == b.showtime && a.state == b.state && a.mode == b.mode && a.lineType == b.lineType &&
           a.profile == b.profile && a.annex == b.annex && a.vendor == b.vendor &&
           a.uptimeSeconds == b.uptimeSeconds && a.rateKbps == b.rateKbps && a.maxRateKbps == b.maxRateKbps &&
           a.marginDb == b.marginDb && a.attenuationDb == b.attenuationDb && a.powerDbm == b.powerDbm &&
           a.interleaveDepth == b.interleaveDepth && a.delayMs == b.delayMs &&
           a.interleaved == b.interleaved && a.crc == b.crc && a.fec == b.fec && a.hec == b.hec &&
           a.es == b.es && a.ses == b.ses && a.uas == b.uas && sameTones(a.bits, b.bits) && !a.snr &&
           !a.qln && !a.hlog;
}

void checkBounds(const LineReading& r)
{
    check(within(r.marginDb, -64, 64) && within(r.attenuationDb, -64, 128) && within(r.powerDbm, -64, 64));
    check(within(r.rateKbps, 0, 1e7));
    check(r.mode.size() <= 128 && r.state.size() <= 128 && r.annex.size() <= 1);
    check(!r.uptimeSeconds || *r.uptimeSeconds >= 0);
    if (r.bits) {
        // Starting from an empty reading, the last tone is the highest one read.
        int highest = -1;
        for (int t = 0; t < kToneCount; ++t) {
            const auto i = static_cast<std::size_t>(t);
            if (r.bits->present[i]) {
                check(r.bits->values[i] >= 0 && r.bits->values[i] <= 15);
                highest = t;
            }
        }
        check(highest >= 0 && r.bits->lastTone == highest);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList replies = text.split(QChar(0x1E));
    LineReading once;
    for (const QString& reply : replies) {
        readTrendChip(reply, once);
    }
    checkBounds(once);
    LineReading twice = once;
    for (const QString& reply : replies) {
        readTrendChip(reply, twice);
    }
    check(same(once, twice));
    return 0;
}
