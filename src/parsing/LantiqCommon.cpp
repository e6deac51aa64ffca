// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/LantiqCommon.h"

#include "parsing/Numbers.h"
#include "parsing/TextScan.h"

#include <algorithm>

namespace lumaret::lantiq {

// A router's text as one plain line: nothing when empty, too long to be a
// name or holding control characters.
QString plainText(QStringView s, qsizetype maxLength)
{
    s = s.trimmed();
    if (s.isEmpty() || s.size() > maxLength) {
        return {};
    }
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return {};
        }
    }
    return s.toString();
}

std::optional<double> within(std::optional<double> v, Range r)
{
    return v && r.holds(*v) ? v : std::nullopt;
}

std::optional<double> countValue(std::optional<double> v)
{
    if (!v || !std::isfinite(*v) || *v < 0.0 || *v > kCounterMax || *v != std::floor(*v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::uint32_t> asCounter(std::optional<double> v)
{
    v = countValue(v);
    return v ? std::optional<std::uint32_t>(toCounter(*v)) : std::nullopt;
}

// The non-preemptive and preemptive CRC counts are one count of damaged blocks.
void addCount(std::optional<double>& sum, std::optional<double> v)
{
    if ((v = countValue(v))) {
        sum = sum.value_or(0.0) + *v;
    }
}

// The line type as the Broadcom and Thomson readers give it, from the
// standard the mode names, else from the family's word in it: ADSL2
// (G.992.3, G.992.4) has the tones of ADSL and counts as ADSL (0), only
// ADSL2+ (G.992.5) doubles them (1), VDSL2 and vectoring (G.993.x) are 2.
std::optional<int> lineTypeOfMode(const QString& mode)
{
    if (mode.contains(u"G.993")) {
        return kLineTypeVdsl2;
    }
    if (mode.contains(u"G.992.5")) {
        return kLineTypeAdsl2Plus;
    }
    if (mode.contains(u"G.992.")) {
        return kLineTypeAdsl;
    }
    if (mode.contains(u"VDSL", Qt::CaseInsensitive)) {
        return kLineTypeVdsl2;
    }
    if (mode.contains(u"ADSL2+") || mode.contains(u"ADSL2PLUS", Qt::CaseInsensitive) ||
        mode.contains(u"ADSL2 PLUS", Qt::CaseInsensitive)) {
        return kLineTypeAdsl2Plus;
    }
    if (mode.contains(u"ADSL", Qt::CaseInsensitive) || mode.contains(u"G.DMT", Qt::CaseInsensitive)) {
        return kLineTypeAdsl;
    }
    return std::nullopt;
}

void setMode(LineReading& r, const QString& mode)
{
    if (!mode.isEmpty()) {
        r.mode = mode;
        r.lineType = lineTypeOfMode(mode);
    }
}

// The state in the router's words; "showtime" in them, or the dsl_control
// "UP", means the line is trained.
void setState(LineReading& r, const QString& state)
{
    if (state.isEmpty()) {
        return;
    }
    r.state = state;
    r.showtime =
        state.startsWith(u"UP", Qt::CaseInsensitive) || state.contains(u"showtime", Qt::CaseInsensitive);
}

void take(const QString& from, QString& into)
{
    if (!from.isEmpty()) {
        into = from;
    }
}

void take(const DirectionFigures& from, DirectionFigures& into)
{
    take(from.down, into.down);
    take(from.up, into.up);
}

void take(const DirectionCounters& from, DirectionCounters& into)
{
    take(from.down, into.down);
    take(from.up, into.up);
}

// Hands what one reply gave on, without the figures of a trained line when
// the reply says the line is not (they are the driver's zeros then).
void finish(LineReading r, LineReading& into)
{
    if (r.showtime == false) {
        for (DirectionFigures* f : {&r.rateKbps, &r.maxRateKbps, &r.marginDb, &r.attenuationDb, &r.powerDbm,
                                    &r.interleaveDepth, &r.delayMs}) {
            *f = {};
        }
        r.interleaved.reset();
        r.uptimeSeconds.reset();
    }
    take(r.showtime, into.showtime);
    take(r.state, into.state);
    take(r.mode, into.mode);
    take(r.lineType, into.lineType);
    take(r.profile, into.profile);
    take(r.annex, into.annex);
    take(r.vendor, into.vendor);
    take(r.uptimeSeconds, into.uptimeSeconds);
    take(r.rateKbps, into.rateKbps);
    take(r.maxRateKbps, into.maxRateKbps);
    take(r.marginDb, into.marginDb);
    take(r.attenuationDb, into.attenuationDb);
    take(r.powerDbm, into.powerDbm);
    take(r.interleaveDepth, into.interleaveDepth);
    take(r.delayMs, into.delayMs);
    take(r.interleaved, into.interleaved);
    take(r.crc, into.crc);
    take(r.fec, into.fec);
    take(r.hec, into.hec);
    take(r.es, into.es);
    take(r.ses, into.ses);
    take(r.uas, into.uas);
    take(r.bits, into.bits);
    take(r.snr, into.snr);
    take(r.qln, into.qln);
    take(r.hlog, into.hlog);
}

void setUptime(LineReading& r, std::optional<double> seconds)
{
    if ((seconds = within(seconds, kUptimeSeconds))) {
        r.uptimeSeconds = std::llround(*seconds);
    }
}

} // namespace lumaret::lantiq
