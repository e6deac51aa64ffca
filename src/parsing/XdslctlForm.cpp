// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/XdslctlForm.h"

#include <algorithm>
#include <cmath>

namespace lumaret {

namespace {

QString one(double v)
{
    return QString::number(v, 'f', 1);
}

QString whole(double v)
{
    return QString::number(std::llround(v));
}

QString pairLine(const QString& label, const QString& down, const QString& up)
{
    return label + QStringLiteral("\t\t") + down + QStringLiteral("\t\t") + up + QLatin1Char('\n');
}

// "Since Link time = 2 days 3 hours 4 min 5 sec", parts that are zero left
// out but the seconds.
QString duration(qint64 seconds)
{
    QString t;
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds / 3600 % 24;
    const qint64 mins = seconds / 60 % 60;
    if (days > 0) {
        t += QString::number(days) + QStringLiteral(" days ");
    }
    if (hours > 0) {
        t += QString::number(hours) + QStringLiteral(" hours ");
    }
    if (mins > 0) {
        t += QString::number(mins) + QStringLiteral(" min ");
    }
    return t + QString::number(seconds % 60) + QStringLiteral(" sec");
}

// The report's own name for the standard: what its mode reader knows.
QString modeWord(const LineReading& r)
{
    const QString m = r.mode.toUpper();
    if (m.contains(QLatin1String("993")) || m.contains(QLatin1String("VDSL"))) {
        return QStringLiteral("VDSL2");
    }
    if (m.contains(QLatin1String("992.5")) || m.contains(QLatin1String("ADSL2+")) ||
        m.contains(QLatin1String("ADSL2PLUS")) || m.contains(QLatin1String("ADSL2 PLUS"))) {
        return QStringLiteral("ADSL2+");
    }
    if (m.contains(QLatin1String("992.3")) || m.contains(QLatin1String("ADSL2"))) {
        return QStringLiteral("ADSL2");
    }
    if (!m.isEmpty()) {
        return QStringLiteral("ADSL");
    }
    switch (r.lineType.value_or(kLineTypeUnknown)) {
    case kLineTypeVdsl2:
        return QStringLiteral("VDSL2");
    case kLineTypeAdsl2Plus:
        return QStringLiteral("ADSL2+");
    case kLineTypeAdsl:
        return QStringLiteral("ADSL");
    default:
        return {};
    }
}

// The four capitals the DSLAM's chipset vendor goes by ("BDCM"), from
// the id as given or the maker's name.
QString vendorId(const QString& vendor)
{
    static const std::pair<const char*, const char*> names[] = {
        {"broadcom", "BDCM"},   {"infineon", "IFTN"},  {"lantiq", "IFTN"}, {"ikanos", "IKNS"},
        {"centillium", "CENT"}, {"globespan", "GSPN"}, {"texas", "TSTC"},  {"trendchip", "TCCN"},
    };
    const QString lower = vendor.toLower();
    for (const auto& [name, id] : names) {
        if (lower.startsWith(QLatin1String(name))) {
            return QLatin1String(id);
        }
    }
    qsizetype n = 0;
    while (n < vendor.size() && n < 4 && vendor[n] >= QLatin1Char('A') && vendor[n] <= QLatin1Char('Z')) {
        ++n;
    }
    return n == 4 ? vendor.left(4) : QString();
}

QString header(const LineReading& r)
{
    QString t = QStringLiteral("xdslctl: ADSL driver and PHY status\n");
    t += QStringLiteral("Status: ") +
         (r.showtime.value_or(false) ? QStringLiteral("Showtime")
                                     : (r.state.isEmpty() ? QStringLiteral("Idle") : r.state.simplified())) +
         QLatin1Char('\n');
    return t;
}

// One line a tone from 0, as the tone readers count tones by line; a tone
// not given has no value (no bits: 0). The readers take the last line for
// the router's prompt.
template <typename T>
QString toneDump(const LineReading& r, const ToneValues<T>& v, const char* column, bool isBits)
{
    QString t = header(r) + QStringLiteral("Tone number      ") + QLatin1String(column) + QLatin1Char('\n');
    const int last = std::clamp(v.lastTone, 0, kToneCount - 1);
    t.reserve(t.size() + (last + 1) * 14);
    for (int k = 0; k <= last; ++k) {
        const auto i = static_cast<std::size_t>(k);
        t += QStringLiteral("   ") + QString::number(k) + QStringLiteral("\t\t");
        if (v.present[i]) {
            t += isBits ? QString::number(v.values[i])
                        : QString::number(static_cast<double>(v.values[i]), 'f', 4);
        } else if (isBits) {
            t += QLatin1Char('0');
        }
        t += QLatin1Char('\n');
    }
    return t + QStringLiteral("#\n");
}

} // namespace

SampleReplies xdslctlForm(const LineReading& r)
{
    SampleReplies out;
    QString t = header(r);
    if (!r.showtime.value_or(false)) {
        out.stats = t;
        return out;
    }
    // The reader takes a reply of fewer than ten lines for a cut one.
    t += QStringLiteral("Last Retrain Reason:\t0\nLast initialization procedure status:\t0\n");
    const auto& rate = r.rateKbps;
    if (r.maxRateKbps.down && r.maxRateKbps.up) {
        t += QStringLiteral("Max:\tUpstream rate = %1 Kbps, Downstream rate = %2 Kbps\n")
                 .arg(whole(*r.maxRateKbps.up), whole(*r.maxRateKbps.down));
    }
    if (rate.down && rate.up) {
        t += QStringLiteral("Bearer:\t0, Upstream rate = %1 Kbps, Downstream rate = %2 Kbps\n")
                 .arg(whole(*rate.up), whole(*rate.down));
    }
    t += QStringLiteral("Link Power State:\tL0\n");
    if (const QString mode = modeWord(r); !mode.isEmpty()) {
        t += QStringLiteral("Mode:\t\t\t") + mode +
             (r.annex.isEmpty() ? QString() : QStringLiteral(" Annex ") + r.annex.left(1).toUpper()) +
             QLatin1Char('\n');
    }
    if (!r.profile.isEmpty()) {
        t += QStringLiteral("VDSL2 Profile:\t\tProfile ") + r.profile + QLatin1Char('\n');
    }
    t += QStringLiteral("\t\tDown\t\tUp\n");
    auto figures = [&t](const QString& label, const DirectionFigures& f, auto text) {
        if (f.down && f.up) {
            t += label + QStringLiteral("\t ") + text(*f.down) + QStringLiteral("\t\t ") + text(*f.up) +
                 QLatin1Char('\n');
        }
    };
    figures(QStringLiteral("SNR (dB):"), r.marginDb, one);
    figures(QStringLiteral("Attn(dB):"), r.attenuationDb, one);
    figures(QStringLiteral("Pwr(dBm):"), r.powerDbm, one);
    // A family that only says "interleaved or fast" gives no depth: its
    // caller words the status strip from that.
    if (r.interleaveDepth.down && r.interleaveDepth.up) {
        t += pairLine(QStringLiteral("D:"), whole(*r.interleaveDepth.down), whole(*r.interleaveDepth.up));
    }
    auto counters = [&t](const QString& label, const DirectionCounters& c) {
        if (c.down || c.up) {
            t += pairLine(label, QString::number(c.down.value_or(0)), QString::number(c.up.value_or(0)));
        }
    };
    if (r.crc.down || r.crc.up) {
        t += QStringLiteral("\t\t\tCounters\n");
        counters(QStringLiteral("SFErr:"), r.crc);
        counters(QStringLiteral("RSCorr:"), r.fec);
        counters(QStringLiteral("HEC:"), r.hec);
        counters(QStringLiteral("ES:"), r.es);
    }
    counters(QStringLiteral("SES:"), r.ses);
    counters(QStringLiteral("UAS:"), r.uas);
    // The uptime line the reader looks for among the last ten.
    if (r.uptimeSeconds && *r.uptimeSeconds >= 0) {
        t += QStringLiteral("Since Link time = ") + duration(*r.uptimeSeconds) + QLatin1Char('\n');
    }
    out.stats = t + QStringLiteral("#\n");

    if (r.bits) {
        out.bits = toneDump(r, *r.bits, "Bit Allocation", true);
    }
    if (r.snr) {
        out.snr = toneDump(r, *r.snr, "SNR", false);
    }
    if (r.qln) {
        out.qln = toneDump(r, *r.qln, "QLN", false);
    }
    if (r.hlog) {
        out.hlog = toneDump(r, *r.hlog, "Hlog", false);
    }
    if (const QString id = vendorId(r.vendor); !id.isEmpty()) {
        // The vendor reader wants the report's header lines before the id.
        out.vendor = header(r) + QStringLiteral("\n\n\n\n\n\n\nChipSet Vendor Id:\t") + id +
                     QStringLiteral(":0000\nChipSet VersionNumber:\t0000\n");
    }
    return out;
}

} // namespace lumaret
