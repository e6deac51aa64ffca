// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replies.h"

#include <algorithm>
#include <cmath>

namespace lumaret::sim {

namespace {

// Formats with exactly one decimal, so 12.34 becomes "12.3" and 7 becomes "7.0".
QString dec(double v)
{
    return QString::number(v, 'f', 1);
}

QString num(quint64 v)
{
    return QString::number(v);
}

// "Down" and "Up" columns as xdslctl prints them: two tabs between.
QString pairLine(const QString& label, const QString& down, const QString& up)
{
    // For example, pairLine("CRC:", "4", "0") gives "CRC:\t\t4\t\t0\n".
    return label + QStringLiteral("\t\t") + down + QStringLiteral("\t\t") + up + QLatin1Char('\n');
}

// Builds the status block that every Broadcom reply starts with. Out of showtime it stops after
// the model's training status and two fixed lines. In showtime it adds the max and bearer rates,
// upstream first, and the retrain reason is 1 once any retrain has happened, otherwise 0.
QString header(const LineModel& m, const QString& prefix)
{
    QString t = prefix + QStringLiteral(": ADSL driver and PHY status\n");
    if (!m.inShowtime()) {
        t += QStringLiteral("Status: ") + m.trainingStatus() + QLatin1Char('\n');
        t += QStringLiteral("Last Retrain Reason:\t8000\n");
        t += QStringLiteral("Last initialization procedure status:\t3\n");
        return t;
    }
    t += QStringLiteral("Status: Showtime\n");
    t += QStringLiteral("Last Retrain Reason:\t%1\n").arg(m.retrains() > 0 ? 1 : 0);
    t += QStringLiteral("Last initialization procedure status:\t0\n");
    t += QStringLiteral("Max:\tUpstream rate = %1 Kbps, Downstream rate = %2 Kbps\n")
             .arg(m.maxRateUp())
             .arg(m.maxRateDown());
    t += QStringLiteral("Bearer:\t0, Upstream rate = %1 Kbps, Downstream rate = %2 Kbps\n")
             .arg(m.rateUp())
             .arg(m.rateDown());
    return t;
}

// VDSL2 is always reported as Annex B, whatever annexM says. The switch breaks out to that text
// for Vdsl2 and for any kind it does not list.
QString modeText(const LineModel& m)
{
    const QString annex = m.annexM() ? QStringLiteral(" Annex M") : QStringLiteral(" Annex A");
    switch (m.kind()) {
    case LineKind::Adsl:
        return QStringLiteral("ADSL2") + annex;
    case LineKind::Adsl2Plus:
        return QStringLiteral("ADSL2+") + annex;
    case LineKind::Vdsl2:
        break;
    }
    return QStringLiteral("VDSL2 Annex B");
}

// The error block of one time section ("Total time = ...", "Since Link time = ...").
QString errorSection(const QString& title, double seconds, const LineCounters& c, double share,
                     bool lom)
{
    // Scales a counter by the section's share and rounds down. With 100 CRC errors and a share of
    // 0.25 this gives 25; with 7 errors and a share of 0.5 it gives 3.
    const auto part = [share](quint64 v) {
        return num(static_cast<quint64>(std::floor(static_cast<double>(v) * share)));
    };
    // Negative seconds are clamped to 0 before the conversion to an unsigned count.
    QString t = title + QStringLiteral(" time = ") +
                broadcomDuration(static_cast<quint64>(std::max(0.0, seconds))) + QLatin1Char('\n');
    t += pairLine(QStringLiteral("FEC:"), part(c.fecDown), part(c.fecUp));
    t += pairLine(QStringLiteral("CRC:"), part(c.crcDown), part(c.crcUp));
    t += pairLine(QStringLiteral("ES:"), part(c.esDown), part(c.esUp));
    t += pairLine(QStringLiteral("SES:"), part(c.sesDown), part(c.sesUp));
    t += pairLine(QStringLiteral("UAS:"), part(c.uasDown), part(c.uasUp));
    // LOS and LOF are always printed as zero.
    t += pairLine(QStringLiteral("LOS:"), QStringLiteral("0"), QStringLiteral("0"));
    t += pairLine(QStringLiteral("LOF:"), QStringLiteral("0"), QStringLiteral("0"));
    if (lom) {
        t += pairLine(QStringLiteral("LOM:"), QStringLiteral("0"), QStringLiteral("0"));
    }
    return t;
}

// Header, then the column title line that the per-tone dumps put above their rows.
QString perToneHeader(const LineModel& m, const QString& prefix, const char* column)
{
    return header(m, prefix) + QStringLiteral("Tone number      ") + QLatin1String(column) +
           QLatin1Char('\n');
}

// One line of a per-tone dump. Appended piece by piece: a dump is 4096 of
// them, and the router's own time should stay well under the reader's.
void toneLine(QString& t, int tone, const QString& value)
{
    // Tone 12 with value "9" gives "   12\t\t9\n".
    t += QLatin1String("   ");
    t += QString::number(tone);
    t += QLatin1String("\t\t");
    t += value;
    t += QLatin1Char('\n');
}

} // namespace

// Parts that are zero are left out, except the seconds. For example, 90061 s gives 1 day,
// (90061/3600)%24 = 1 hour, (90061/60)%60 = 1 min and 1 sec, so "1 days 1 hours 1 min 1 sec"; 59
// gives "59 sec" and 0 gives "0 sec".
QString broadcomDuration(quint64 seconds)
{
    const quint64 days = seconds / 86400;
    const quint64 hours = (seconds / 3600) % 24;
    const quint64 mins = (seconds / 60) % 60;
    QString t;
    if (days > 0) {
        t += num(days) + QStringLiteral(" days ");
    }
    if (hours > 0) {
        t += num(hours) + QStringLiteral(" hours ");
    }
    if (mins > 0) {
        t += num(mins) + QStringLiteral(" min ");
    }
    return t + num(seconds % 60) + QStringLiteral(" sec");
}

// Only the header, so in showtime it still carries the rate lines.
QString broadcomNotUp(const LineModel& m, const QString& prefix)
{
    return header(m, prefix);
}

// Two fixed lines that claim showtime whatever the model's state.
QString broadcomShortStats(const QString& prefix)
{
    return prefix + QStringLiteral(": ADSL driver and PHY status\nStatus: Showtime\n");
}

// Out of showtime the reply is the header alone. In showtime the framing and counter figures are
// derived from the rates and the since-link counters rather than stored.
QString broadcomStats(const LineModel& m, const QString& prefix)
{
    if (!m.inShowtime()) {
        return header(m, prefix);
    }
    const bool vdsl = m.kind() == LineKind::Vdsl2;
    // The since-link counters are read through a reference, while total() is held in a local copy.
    const LineCounters& c = m.sinceLink();
    const LineCounters all = m.total();
    QString t = header(m, prefix);
    t += QStringLiteral("Link Power State:\tL0\n");
    t += QStringLiteral("Mode:\t\t\t") + modeText(m) + QLatin1Char('\n');
    if (vdsl) {
        t += QStringLiteral("VDSL2 Profile:\t\tProfile 17a\n");
        t += QStringLiteral("TPS-TC:\t\t\tPTM Mode(0x0)\n");
    } else {
        t += QStringLiteral("TPS-TC:\t\t\tATM Mode(0x0)\n");
    }
    t += QStringLiteral("Trellis:\t\tU:ON /D:ON\n");
    t += QStringLiteral("Line Status:\t\tNo Defect\n");
    t += QStringLiteral("Training Status:\tShowtime\n");
    t += QStringLiteral("\t\tDown\t\tUp\n");
    t += QStringLiteral("SNR (dB):\t %1\t\t %2\n").arg(dec(m.marginDown()), dec(m.marginUp()));
    t += QStringLiteral("Attn(dB):\t %1\t\t %2\n").arg(dec(m.attnDown()), dec(m.attnUp()));
    t += QStringLiteral("Pwr(dBm):\t %1\t\t %2\n").arg(dec(m.powerDown()), dec(m.powerUp()));
    t += vdsl ? QStringLiteral("\t\t\tVDSL2 framing\n") : QStringLiteral("\t\t\tADSL2 framing\n");
    t += QStringLiteral("\t\t\tBearer 0\n");
    const int bDown = std::max(1, m.rateDown() / 32);
    const int bUp = std::max(1, m.rateUp() / 32);
    t += pairLine(QStringLiteral("MSGc:"), QStringLiteral("-6"), QStringLiteral("-6"));
    t += pairLine(QStringLiteral("B:"), QString::number(bDown), QString::number(bUp));
    t += pairLine(QStringLiteral("M:"), QStringLiteral("1"), QStringLiteral("1"));
    t += pairLine(QStringLiteral("T:"), QStringLiteral("0"), QStringLiteral("0"));
    t += pairLine(QStringLiteral("R:"), QStringLiteral("16"), QStringLiteral("16"));
    t += pairLine(QStringLiteral("S:"), QString::number(8.0 * bDown / std::max(1, m.rateDown()), 'f', 4),
                  QString::number(8.0 * bUp / std::max(1, m.rateUp()), 'f', 4));
    t += pairLine(QStringLiteral("L:"), QString::number(m.rateDown() / 4), QString::number(m.rateUp() / 4));
    t += pairLine(QStringLiteral("D:"), QString::number(m.depthDown()), QString::number(m.depthUp()));
    t += pairLine(QStringLiteral("I:"), QString::number(bDown + 17), QString::number(bUp + 17));
    t += pairLine(QStringLiteral("N:"), QString::number(bDown + 17), QString::number(bUp + 17));
    t += QStringLiteral("\t\t\tCounters\n");
    t += QStringLiteral("\t\t\tBearer 0\n");
    // VDSL2 names its frame counters OHF, other kinds SF; both are derived as cells divided by 7.
    const QString frames = vdsl ? QStringLiteral("OHF") : QStringLiteral("SF");
    t += pairLine(frames + QLatin1Char(':'), num(c.cellsDown / 7), num(c.cellsUp / 7));
    t += pairLine(frames + QStringLiteral("Err:"), num(c.crcDown), num(c.crcUp));
    t += pairLine(QStringLiteral("RS:"), num(c.cellsDown * 3), num(c.cellsUp * 3));
    t += pairLine(QStringLiteral("RSCorr:"), num(c.fecDown), num(c.fecUp));
    // Upstream uncorrectables are always 0; downstream is a third of the CRC count.
    t += pairLine(QStringLiteral("RSUnCorr:"), num(c.crcDown / 3), QStringLiteral("0"));
    t += QStringLiteral("\n\t\t\tBearer 0\n");
    t += pairLine(QStringLiteral("HEC:"), num(c.hecDown), num(c.hecUp));
    t += pairLine(QStringLiteral("OCD:"), QStringLiteral("0"), QStringLiteral("0"));
    t += pairLine(QStringLiteral("LCD:"), QStringLiteral("0"), QStringLiteral("0"));
    t += QStringLiteral("Total Cells:\t%1\t\t%2\n").arg(num(c.cellsDown), num(c.cellsUp));
    // Data cells use different divisors per direction: down /5, up /4.
    t += QStringLiteral("Data Cells:\t%1\t\t%2\n").arg(num(c.cellsDown / 5), num(c.cellsUp / 4));
    t += QStringLiteral("Drop Cells:\t0\n");
    t += pairLine(QStringLiteral("Bit Errors:"), QStringLiteral("0"), QStringLiteral("0"));
    t += QLatin1Char('\n');
    t += pairLine(QStringLiteral("ES:"), num(c.esDown), num(c.esUp));
    t += pairLine(QStringLiteral("SES:"), num(c.sesDown), num(c.sesUp));
    t += pairLine(QStringLiteral("UAS:"), num(c.uasDown), num(c.uasUp));
    // AS is the link time truncated to whole seconds.
    t += QStringLiteral("AS:\t\t%1\n").arg(static_cast<quint64>(m.linkSeconds()));
    t += QStringLiteral("\n\t\t\tBearer 0\n");
    t += pairLine(QStringLiteral("INP:"), QStringLiteral("2.00"), QStringLiteral("1.00"));
    t += pairLine(QStringLiteral("INPRein:"), QStringLiteral("0.00"), QStringLiteral("0.00"));
    // A delay is shown only when the interleave depth is above 1: 8 down, 4 up.
    t += pairLine(QStringLiteral("delay:"), QString::number(m.depthDown() > 1 ? 8 : 0),
                  QString::number(m.depthUp() > 1 ? 4 : 0));
    t += pairLine(QStringLiteral("PER:"), QStringLiteral("16.06"), QStringLiteral("16.06"));
    t += pairLine(QStringLiteral("OR:"), QStringLiteral("31.87"), QStringLiteral("15.94"));
    // The aggregate rate is the bearer rate plus the OR overhead printed above it.
    t += pairLine(QStringLiteral("AgR:"), dec(m.rateDown() + 31.87), dec(m.rateUp() + 15.94));
    t += QLatin1Char('\n');
    // Each direction shows since-link swaps, then the total.
    t += QStringLiteral("Bitswap:\t%1/%2\t\t%3/%4\n")
             .arg(num(c.swapsDown), num(all.swapsDown), num(c.swapsUp), num(all.swapsUp));
    t += QLatin1Char('\n');

    // The interval sections are estimates from the link's average error rate;
    // the client only reads the "Since Link" one.
    const double link = std::max(1.0, m.linkSeconds());
    const double uptime = m.routerUptime();
    // The latest 15-minute window is the uptime modulo 900 s. Uptime 1000 s gives 100 s, and with
    // 400 s of link the share is min(1, 100/400) = 0.25.
    const double latest15 = std::fmod(uptime, 900.0);
    const double latestDay = std::fmod(uptime, 86400.0);
    // Only the Total section uses the total counters, at full share over the router uptime. The
    // LOM row appears in every section but the last, and only for VDSL2.
    t += errorSection(QStringLiteral("Total"), uptime, all, 1.0, vdsl);
    t += errorSection(QStringLiteral("Latest 15 minutes"), latest15, c, std::min(1.0, latest15 / link), vdsl);
    // The previous window is always a full 900 s.
    t += errorSection(QStringLiteral("Previous 15 minutes"), 900.0, c, std::min(1.0, 900.0 / link), vdsl);
    t += errorSection(QStringLiteral("Latest 1 day"), latestDay, c, std::min(1.0, latestDay / link), vdsl);
    // No LOM row in the last section: the "Since Link" line must stay among the
    // last ten lines of the reply, prompt included.
    t += errorSection(QStringLiteral("Since Link"), m.linkSeconds(), c, 1.0, false);
    return t;
}

QString broadcomBits(const LineModel& m, const QString& prefix)
{
    if (!m.inShowtime()) {
        return header(m, prefix);
    }
    QString t = perToneHeader(m, prefix, "Bit Allocation");
    // Reserves about 12 characters per tone for the dump.
    t.reserve(t.size() + m.toneCount() * 12);
    for (int k = 0; k < m.toneCount(); ++k) {
        // Two tabs keep the tone number out of the last three characters.
        toneLine(t, k, QString::number(m.bitsAt(k)));
    }
    return t;
}

// Unlike the other dumps it builds its own header, with summary rows between the status and the
// tone list. SATN is derived as LATN plus 1.2 dB down and 0.4 dB up.
QString broadcomSnr(const LineModel& m, const QString& prefix)
{
    if (!m.inShowtime()) {
        return header(m, prefix);
    }
    QString t = header(m, prefix);
    t += QStringLiteral("\t\tDown\t\tUp\n");
    t += QStringLiteral("SNRM(dB):\t%1\t\t%2\n").arg(dec(m.marginDown()), dec(m.marginUp()));
    t += QStringLiteral("LATN(dB):\t%1\t\t%2\n").arg(dec(m.attnDown()), dec(m.attnUp()));
    t += QStringLiteral("SATN(dB):\t%1\t\t%2\n").arg(dec(m.attnDown() + 1.2), dec(m.attnUp() + 0.4));
    t += QStringLiteral("TxPwr(dBm):\t%1\t\t%2\n").arg(dec(m.powerDown()), dec(m.powerUp()));
    t += QStringLiteral("ATTNDR(Kbps):\t%1\t\t%2\n").arg(m.maxRateDown()).arg(m.maxRateUp());
    t += QStringLiteral("Tone number      SNR\n");
    for (int k = 0; k < m.toneCount(); ++k) {
        // Four decimals per SNR value; QLN and Hlog below use the same format.
        toneLine(t, k, QString::number(m.snrAt(k), 'f', 4));
    }
    return t;
}

QString broadcomQln(const LineModel& m, const QString& prefix)
{
    if (!m.inShowtime()) {
        return header(m, prefix);
    }
    QString t = perToneHeader(m, prefix, "QLN");
    for (int k = 0; k < m.toneCount(); ++k) {
        toneLine(t, k, QString::number(m.qlnAt(k), 'f', 4));
    }
    return t;
}

QString broadcomHlog(const LineModel& m, const QString& prefix)
{
    if (!m.inShowtime()) {
        return header(m, prefix);
    }
    QString t = perToneHeader(m, prefix, "Hlog");
    for (int k = 0; k < m.toneCount(); ++k) {
        toneLine(t, k, QString::number(m.hlogAt(k), 'f', 4));
    }
    return t;
}

// The header comes first in every case; the band sections follow only for a VDSL2 line in
// showtime.
QString broadcomPbParams(const LineModel& m, const QString& prefix)
{
    QString t = header(m, prefix);
    // ADSL lines have no per-band parameters; the firmware prints the header only.
    if (!m.inShowtime() || m.kind() != LineKind::Vdsl2) {
        return t;
    }
    // Lists each band as "(first,last) " with a trailing space, for example "US: (32,859) \n".
    const auto bandLine = [](const char* dir, const std::vector<ToneBand>& bands) {
        QString l = QLatin1String(dir) + QStringLiteral(": ");
        for (const ToneBand& b : bands) {
            l += QStringLiteral("(%1,%2) ").arg(b.first).arg(b.last);
        }
        return l + QLatin1Char('\n');
    };
    // The medley plan is held in a copy because it is read for both the band lines and the status
    // columns; the discovery plan is fetched for each of its two lines.
    const BandPlan medley = m.medleyPlan();
    t += QStringLiteral("\nDiscovery Phase (Initial) Band Plan\n");
    t += bandLine("US", m.discoveryPlan().up);
    t += bandLine("DS", m.discoveryPlan().down);
    t += QStringLiteral("Medley Phase (Final) Band Plan\n");
    t += bandLine("US", medley.up);
    t += bandLine("DS", medley.down);
    t += QStringLiteral("       VDSL Port Details       Upstream        Downstream\n");
    t += QStringLiteral("Attainable Net Data Rate:       %1 kbps         %2 kbps\n")
             .arg(m.maxRateUp())
             .arg(m.maxRateDown());
    t += QStringLiteral("Actual Aggregate Tx Power:        %1 dBm          %2 dBm\n")
             .arg(dec(m.powerUp()), dec(m.powerDown()));
    // A rule of 76 '=' characters.
    t += QString(76, QLatin1Char('=')) + QLatin1Char('\n');
    t += QStringLiteral("  VDSL Band Status        U0      U1      U2      U3      D1      D2      D3\n");

    // Columns U0..U3 then D1..D3, each from the medley band when it exists.
    std::vector<const ToneBand*> cols;
    for (int i = 0; i < 4; ++i) {
        cols.push_back(i < static_cast<int>(medley.up.size()) ? &medley.up[static_cast<std::size_t>(i)] : nullptr);
    }
    for (int i = 0; i < 3; ++i) {
        cols.push_back(i < static_cast<int>(medley.down.size()) ? &medley.down[static_cast<std::size_t>(i)] : nullptr);
    }
    const auto cell = [](bool ok, double v) {
        return ok ? QStringLiteral(" %1\t").arg(dec(v)) : QStringLiteral("  N/A\t");
    };
    QString latn = QStringLiteral("  Line Attenuation(dB):\t");
    QString satn = QStringLiteral("Signal Attenuation(dB):\t");
    QString snrm = QStringLiteral("        SNR Margin(dB):\t");
    QString txp = QStringLiteral("         TX Power(dBm):\t");
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const bool isUp = i < 4;
        // A missing band gets attenuation -1, and so does any negative value from bandAttenuation:
        // the whole column then reads N/A.
        const double a = cols[i] ? m.bandAttenuation(*cols[i]) : -1.0;
        const bool ok = a >= 0.0;
        latn += cell(ok, a);
        satn += cell(ok, a * 0.98);
        // Margin and power get small per-column offsets. For D1 (i = 4) the margin adds 0.1*(4%3)
        // = 0.1 and the power subtracts 3*(4%4) = 0; for U3 (i = 3) the power drops by 9 dB.
        snrm += cell(ok, (isUp ? m.marginUp() : m.marginDown()) + 0.1 * static_cast<double>(i % 3));
        txp += cell(ok, (isUp ? m.powerUp() : m.powerDown()) - 3.0 * static_cast<double>(i % 4));
    }
    t += latn + QLatin1Char('\n') + satn + QLatin1Char('\n') + snrm + QLatin1Char('\n') + txp + QLatin1Char('\n');
    return t;
}

// The vendor id depends on the line kind: VDSL2, and any kind not tested below, keeps the first
// id.
QString broadcomVendor(const LineModel& m, const QString& prefix)
{
    QString t = header(m, prefix);
    if (!m.inShowtime()) {
        return t;
    }
    QString id = QStringLiteral("BDCM:0xc18a");
    if (m.kind() == LineKind::Adsl2Plus) {
        id = QStringLiteral("IFTN:0x71c0");
    } else if (m.kind() == LineKind::Adsl) {
        id = QStringLiteral("GSPN:0x0010");
    }
    t += QStringLiteral("\nChipSet Vendor Id:\t") + id + QLatin1Char('\n');
    // mid(5) drops the four letters and the colon, so "BDCM:0xc18a" gives "0xc18a".
    t += QStringLiteral("ChipSet VersionNumber:\t") + id.mid(5) + QLatin1Char('\n');
    t += QStringLiteral("ChipSet SerialNumber:\t\n");
    return t;
}

QString broadcomUsage(const QString& prefix)
{
    // QString::arg replaces both %1 markers with the prefix.
    return QStringLiteral("Usage: %1 info [--show|--stats|--SNR|--QLN|--Hlog|--Bits|--pbParams|--vendor]\n"
                          "       %1 configure [--snr <snrQ4>] [--mod <a|d|l|t|2|p|e|m|M|v>]\n")
        .arg(prefix);
}

// Two fields with two decimals each, the second 93% of the first: an uptime of 1000 s gives
// "1000.00 930.00\n".
QString procUptime(const LineModel& m)
{
    const double up = m.routerUptime();
    return QStringLiteral("%1 %2\n").arg(up, 0, 'f', 2).arg(up * 0.93, 0, 'f', 2);
}

} // namespace lumaret::sim
