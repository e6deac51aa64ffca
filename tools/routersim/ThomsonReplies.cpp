// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replies.h"

#include <cmath>

namespace lumaret::sim {

namespace {

// Thomson pads every label to one value column.
QString row(int indent, const QString& label, const QString& value)
{
    // Builds one line of the listing: indent spaces, then the label, padded with spaces so the
    // value starts at column 37. For example, indent 2 plus "Modem state:" is 14 characters, so 23
    // spaces follow. A label that already reaches 37 characters gets a single space instead, and
    // its value then starts further right.
    QString l = QString(indent, QLatin1Char(' ')) + label;
    if (l.size() < 37) {
        l += QString(37 - l.size(), QLatin1Char(' '));
    } else {
        l += QLatin1Char(' ');
    }
    return l + value + QLatin1Char('\n');
}

// Puts two values in one value field, padding the first to 11 characters. For example, "DS" gets 9
// spaces, so "US" starts 11 characters after the value column. A first value of 11 or more
// characters is followed by one space only.
QString twoCols(const QString& a, const QString& b)
{
    QString v = a;
    if (v.size() < 11) {
        v += QString(11 - v.size(), QLatin1Char(' '));
    } else {
        v += QLatin1Char(' ');
    }
    return v + b;
}

// Formats seconds as days, then unpadded hours and two-digit minutes and seconds. For example,
// 90061 gives 1 day, 90061/3600=25 hours mod 24 = 1, 1501 minutes mod 60 = 1 and 1 second, so "1
// days, 1:01:01".
QString upTime(quint64 seconds)
{
    return QStringLiteral("%1 days, %2:%3:%4")
        .arg(seconds / 86400)
        .arg((seconds / 3600) % 24)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// Gives only the header and the state line, with its own fixed spacing rather than the 37-column
// padding from row(), and nothing after it.
QString thomsonShortStats()
{
    return QStringLiteral("Physical Layer Statistics:\n  Modem state:  up\n");
}

// The state text is printed as given, and the up time is always zero, which shows as "0 days,
// 0:00:00".
QString thomsonNotUp(const QString& state)
{
    // Without a link the listing stops after the state: no bearers, no counters.
    QString t = QStringLiteral("Physical Layer Statistics:\n\n");
    t += row(2, QStringLiteral("Modem state:"), state);
    t += row(2, QStringLiteral("Up time (Days hh:mm:ss):"), upTime(0));
    return t;
}

QString thomsonStats(const LineModel& m)
{
    // Only VDSL2 is singled out here; ADSL and ADSL2+ share every branch below except the
    // standard.
    const bool vdsl = m.kind() == LineKind::Vdsl2;
    const bool up = m.inShowtime();
    const LineCounters& c = m.sinceLink();
    const auto d1 = [](double v) { return QString::number(v, 'f', 1); };
    // Checked before any output is built, so a line outside showtime never shows rates, vendor
    // info or counters.
    if (!up) {
        return thomsonNotUp(QStringLiteral("initializing"));
    }
    QString t = QStringLiteral("Physical Layer Statistics:\n\n");
    t += row(2, QStringLiteral("Modem state:"), QStringLiteral("up"));
    // The cast drops any fraction of a second before formatting.
    t += row(2, QStringLiteral("Up time (Days hh:mm:ss):"), upTime(static_cast<quint64>(m.linkSeconds())));
    t += row(2, QStringLiteral("xDSL Type:"), vdsl ? QStringLiteral("VDSL2") : QStringLiteral("ADSL2+"));
    // G.992.5 with Annex M or A is the ADSL2+ case. VDSL2 replaces both the standard and the
    // annex, ignoring annexM(). Plain ADSL changes only the standard and keeps the annex from
    // annexM().
    QString standard = QStringLiteral("ITU-T G.992.5");
    QString annex = m.annexM() ? QStringLiteral("Annex M") : QStringLiteral("Annex A");
    if (vdsl) {
        standard = QStringLiteral("ITU-T G.993.2");
        annex = QStringLiteral("Annex B");
    } else if (m.kind() == LineKind::Adsl) {
        standard = QStringLiteral("ITU-T G.992.3");
    }
    t += row(2, QStringLiteral("xDSL Standard:"), standard);
    t += row(2, QStringLiteral("xDSL Annex:"), annex);
    // Only the downstream depth decides: any depth above 1 shows Interleaved, even when the
    // upstream depth is 1.
    t += row(2, QStringLiteral("Channel Mode:"), m.depthDown() > 1 ? QStringLiteral("Interleaved") : QStringLiteral("Fast"));
    t += QLatin1Char('\n');
    t += row(2, QStringLiteral("Number of reset:"), QString::number(m.retrains()));
    t += QLatin1Char('\n');
    t += row(2, QStringLiteral("Chipset Vendor info (G.994.1):"), twoCols(QStringLiteral("Local"), QStringLiteral("Remote")));
    t += row(4, QStringLiteral("Country code:"), twoCols(QStringLiteral("B500"), QStringLiteral("B500")));
    // The vendor blocks are fixed text; the remote chipset ID is the only field that depends on
    // the line kind.
    t += row(4, QStringLiteral("ID:"), twoCols(QStringLiteral("BDCM"), vdsl ? QStringLiteral("BDCM") : QStringLiteral("IFTN")));
    t += row(4, QStringLiteral("Specific:"), twoCols(QStringLiteral("0000"), QStringLiteral("C18A")));
    t += QLatin1Char('\n');
    t += row(2, QStringLiteral("System Vendor info (showtime):"), twoCols(QStringLiteral("Local"), QStringLiteral("Remote")));
    t += row(4, QStringLiteral("Country code:"), twoCols(QStringLiteral("0F00"), QStringLiteral("0000")));
    t += row(4, QStringLiteral("ID:"), twoCols(QStringLiteral("TMMB"), QStringLiteral("----")));
    t += row(4, QStringLiteral("Specific:"), twoCols(QStringLiteral("3961"), QStringLiteral("0000")));
    t += QLatin1Char('\n');
    t += row(2, QStringLiteral("Bearers generic info"), twoCols(QStringLiteral("DS"), QStringLiteral("US")));
    t += row(4, QStringLiteral("Payload rate [kbps]:"),
             twoCols(QString::number(m.rateDown()), QString::number(m.rateUp())));
    // d1 prints every dB and dBm figure with one decimal, so 13.25 becomes "13.2" or "13.3"
    // depending on rounding.
    t += row(4, QStringLiteral("Attenuation [dB]:"), twoCols(d1(m.attnDown()), d1(m.attnUp())));
    t += row(4, QStringLiteral("Margins [dB]:"), twoCols(d1(m.marginDown()), d1(m.marginUp())));
    t += row(4, QStringLiteral("Output power [dBm]:"), twoCols(d1(m.powerDown()), d1(m.powerUp())));
    t += QLatin1Char('\n');
    t += row(2, QStringLiteral("Number of bearers:"), QStringLiteral("1"));
    t += row(4, QStringLiteral("Bearer 0"), twoCols(QStringLiteral("DS"), QStringLiteral("US")));
    // INP, delay and R are constant, whatever the line; only the interleave depth on the next row
    // comes from the model.
    t += row(6, QStringLiteral("INP [DMT symbols]:"), twoCols(QStringLiteral("2.00"), QStringLiteral("1.00")));
    t += row(6, QStringLiteral("Delay [ms]:"), twoCols(QStringLiteral("8.00"), QStringLiteral("4.00")));
    t += row(6, QStringLiteral("Depth []:"), twoCols(QString::number(m.depthDown()), QString::number(m.depthUp())));
    t += row(6, QStringLiteral("R:"), twoCols(QStringLiteral("16"), QStringLiteral("16")));
    t += QStringLiteral("\nG.997.1 Statistics (Current):\n\n");
    t += QStringLiteral("  Failures:\n");
    t += row(4, QStringLiteral("Line failures"), QStringLiteral("Near end"));
    t += row(6, QStringLiteral("Loss of signal (LOS):"), QStringLiteral("0"));
    t += row(6, QStringLiteral("Loss of frame (LOF):"), QStringLiteral("0"));
    t += row(6, QStringLiteral("Loss of power (LPR):"), QStringLiteral("0"));
    t += QLatin1Char('\n');
    t += QStringLiteral("  Performance monitoring:\n");
    t += row(4, QStringLiteral("Line PM:"), twoCols(QStringLiteral("Near end"), QStringLiteral("Far end")));
    // Only the errored-seconds row here: the client takes the nearest line
    // holding "ES" above the code violations, and a severely-errored row
    // would shadow it.
    t += row(6, QStringLiteral("Error second (ES):"), twoCols(QString::number(c.esDown), QString::number(c.esUp)));
    t += QLatin1Char('\n');
    t += row(4, QStringLiteral("Channel PM:"), twoCols(QStringLiteral("Near end"), QStringLiteral("Far end")));
    t += row(6, QStringLiteral("Bearer 0:"), QString());
    // The CRC counts since the link came up are shown as code violations, downstream under near
    // end.
    t += row(8, QStringLiteral("Code Violation (CV):"), twoCols(QString::number(c.crcDown), QString::number(c.crcUp)));
    t += row(8, QStringLiteral("FEC:"), twoCols(QString::number(c.fecDown), QString::number(c.fecUp)));
    t += QLatin1Char('\n');
    t += row(4, QStringLiteral("ATM data path PM:"), twoCols(QStringLiteral("Near end"), QStringLiteral("Far end")));
    t += row(6, QStringLiteral("Bearer 0:"), QString());
    t += row(8, QStringLiteral("HEC violation count (HEC):"),
             twoCols(QString::number(c.hecDown), vdsl ? QStringLiteral("N/A") : QString::number(c.hecUp)));
    return t;
}

QString thomsonBits(const LineModel& m)
{
    QString t = QStringLiteral("Bitloading per tone (first tone: bits ...)\n");
    // Outside showtime the reply is the header alone, with no tone rows.
    if (!m.inShowtime()) {
        return t;
    }
    // 32 tones a row, the row's first tone number before the colon.
    for (int row = 0; row * 32 < m.toneCount(); ++row) {
        // The row's first tone is right-justified to five characters, so tone 32 shows as "
        // 32:".
        t += QString::number(row * 32).rightJustified(5) + QLatin1Char(':');
        // The last row stops at toneCount(). For example, 100 tones give rows at 0, 32, 64 and 96,
        // and the last row holds only tones 96 to 99.
        for (int k = row * 32; k < std::min(m.toneCount(), row * 32 + 32); ++k) {
            t += QLatin1Char(' ') + QString::number(m.bitsAt(k));
        }
        t += QLatin1Char('\n');
    }
    return t;
}

} // namespace lumaret::sim
