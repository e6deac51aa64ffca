// SPDX-License-Identifier: GPL-3.0-or-later
// The TrendChip/EcoNet `wan adsl` CLI: lower-case "key: value" lines with the
// unit glued on. Near end is downstream, far end upstream.

#include "Replies.h"

#include <algorithm>

namespace lumaret::sim {

namespace {

QString dec(double v)
{
    return QString::number(v, 'f', 1);
}

// The firmware prints the rate of the path in use and 0 on the other one.
bool interleaved(int depth)
{
    return depth > 1;
}

int occupation(int rate, int maxRate)
{
    return maxRate > 0 ? std::clamp(rate * 100 / maxRate, 0, 100) : 0;
}

// "near-end FEC error fast: N" and "... interleaved: N", the count on the path in use.
QString counterPair(const char* end, const char* kind, quint64 count, bool onInterleaved)
{
    const QString head =
        QLatin1String(end) + QStringLiteral(" ") + QLatin1String(kind) + QStringLiteral(" error ");
    return head + QStringLiteral("fast: ") + QString::number(onInterleaved ? 0 : count) + QLatin1Char('\n') +
           head + QStringLiteral("interleaved: ") + QString::number(onInterleaved ? count : 0) +
           QLatin1Char('\n');
}

// Figures of a line that is not up: all zero, as the driver resets them.
double upOrZero(LinkState link, double v)
{
    return link == LinkState::Up ? v : 0.0;
}

} // namespace

QString trendchipDuration(quint64 seconds)
{
    const quint64 days = seconds / 86400;
    const quint64 hours = (seconds / 3600) % 24;
    const quint64 mins = (seconds / 60) % 60;
    const quint64 secs = seconds % 60;
    if (seconds < 3600) {
        return QStringLiteral("%1 min, %2 secs").arg(mins).arg(secs);
    }
    const QString clock =
        QStringLiteral("%1:%2, %3 secs").arg(hours).arg(mins, 2, 10, QLatin1Char('0')).arg(secs);
    return days > 0 ? QStringLiteral("%1 days, ").arg(days) + clock : clock;
}

QString trendchipStatus(LinkState link)
{
    switch (link) {
    case LinkState::Up:
        return QStringLiteral("current modem status: up\n");
    case LinkState::Training:
        return QStringLiteral("current modem status: initializing\n");
    case LinkState::Down:
        break;
    }
    return QStringLiteral("current modem status: down\n");
}

QString trendchipOpmode(const LineModel& m)
{
    switch (m.kind()) {
    case LineKind::Adsl:
        return QStringLiteral("Opmode: ITU G.992.1(G.DMT)\n");
    case LineKind::Adsl2Plus:
        return QStringLiteral("Opmode: ITU G.992.5(ADSL2PLUS)\n");
    case LineKind::Vdsl2:
        break;
    }
    return QStringLiteral("Opmode: ITU G.993.2(VDSL2)\nTPSTC type: 64/65B PTM TC\n");
}

QString trendchipChandata(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    const int down = up ? m.rateDown() : 0;
    const int upRate = up ? m.rateUp() : 0;
    const auto line = [](const char* end, const char* path, int rate) {
        return QLatin1String(end) + QLatin1Char(' ') + QLatin1String(path) +
               QStringLiteral(" channel bit rate: %1 kbps\n").arg(rate);
    };
    const bool il = interleaved(m.depthDown());
    const bool ilUp = interleaved(m.depthUp());
    return line("near-end", "interleaved", il ? down : 0) + line("near-end", "fast", il ? 0 : down) +
           line("far-end", "interleaved", ilUp ? upRate : 0) + line("far-end", "fast", ilUp ? 0 : upRate);
}

QString trendchipPerfdata(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    const LineCounters c = up ? m.sinceLink() : LineCounters{};
    const bool il = interleaved(m.depthDown());
    const bool ilUp = interleaved(m.depthUp());
    QString t;
    t += counterPair("near-end", "FEC", c.fecDown, il);
    t += counterPair("near-end", "CRC", c.crcDown, il);
    t += counterPair("near-end", "HEC", c.hecDown, il);
    t += counterPair("far-end", "FEC", c.fecUp, ilUp);
    t += counterPair("far-end", "CRC", c.crcUp, ilUp);
    t += counterPair("far-end", "HEC", c.hecUp, ilUp);
    // No blank after the colon: the firmware's own spacing.
    t += QStringLiteral("ADSL uptime :") +
         trendchipDuration(static_cast<quint64>(up ? m.linkSeconds() : 0.0)) + QLatin1Char('\n');
    return t;
}

QString trendchipLinedataNear(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    // Downstream, except the power: the modem's own transmitter sends upstream.
    QString t = QStringLiteral("relative capacity occupation: %1%\n")
                    .arg(up ? occupation(m.rateDown(), m.maxRateDown()) : 0);
    t += QStringLiteral("noise margin downstream: ") + dec(upOrZero(link, m.marginDown())) +
         QStringLiteral(" dB\n");
    t += QStringLiteral("output power upstream: ") + dec(upOrZero(link, m.powerUp())) +
         QStringLiteral(" dbm\n");
    t += QStringLiteral("attenuation downstream: ") + dec(upOrZero(link, m.attnDown())) +
         QStringLiteral(" dB\n");
    return t;
}

QString trendchipLinedataFar(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    QString t = QStringLiteral("relative capacity occupation: %1%\n")
                    .arg(up ? occupation(m.rateUp(), m.maxRateUp()) : 0);
    t += QStringLiteral("noise margin upstream: ") + dec(upOrZero(link, m.marginUp())) +
         QStringLiteral(" dB\n");
    t += QStringLiteral("output power downstream: ") + dec(upOrZero(link, m.powerDown())) +
         QStringLiteral(" dbm\n");
    t += QStringLiteral("attenuation upstream: ") + dec(upOrZero(link, m.attnUp())) + QStringLiteral(" dB\n");
    t += QStringLiteral("\nBit table:\ncarrier load: number of bits per tone\n");
    // The firmware prints 16 rows only for a plain ADSL2+ line and 8 for
    // everything else, a VDSL2 line included: its table ends at tone 255.
    const int rows = m.kind() == LineKind::Adsl2Plus ? 16 : 8;
    static const char kHex[] = "0123456789abcdef";
    const auto digit = [&m, up](int tone) {
        const int bits = up && tone < m.toneCount() ? std::clamp(m.bitsAt(tone), 0, 15) : 0;
        return QLatin1Char(kHex[bits]);
    };
    for (int row = 0; row < rows; ++row) {
        const int first = row * 32;
        t += QStringLiteral("tone %1-%2:").arg(first, 3).arg(first + 31, 3);
        // Each group is a tone pair, the even tone's digit first.
        for (int k = first; k < first + 32; k += 2) {
            t += QLatin1Char(' ');
            t += digit(k);
            t += digit(k + 1);
        }
        t += QLatin1Char('\n');
    }
    return t;
}

QString trendchipUsage()
{
    return QStringLiteral("Usage: wan adsl <status|opmode|chandata|perfdata|linedata near|linedata far>\n");
}

} // namespace lumaret::sim
