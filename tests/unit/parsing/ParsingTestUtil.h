// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builders for the replies the parser tests feed in.

#include "parsing/ParseTypes.h"
#include "parsing/SampleParser.h"

#include <QString>
#include <QStringList>

namespace lumaret::test {

inline constexpr DateTime kT0 = 46000.5; // a fixed noon

inline DateTime secondsAfter(DateTime t, double s) { return t + s / kSecondsPerDay; }

// Counters as the router prints them: all digits, never an exponent.
inline QString counterText(double v)
{
    return QString::number(v, 'g', 17);
}

// A Broadcom statistics reply in the router's tab layout with the counters to vary.
inline QString broadcomStats(double crcDown = 0, double crcUp = 0, double fecDown = 0, double fecUp = 0,
                             double swapDown = 0, double swapUp = 0)
{
    return QStringLiteral("xdslctl: ADSL driver and PHY status\n"
                          "Status: Showtime\n"
                          "Last Retrain Reason:\t0\n"
                          "Max:\tUpstream rate = 1172 Kbps, Downstream rate = 24568 Kbps\n"
                          "Bearer:\t0, Upstream rate = 1023 Kbps, Downstream rate = 19999 Kbps\n"
                          "Link Power State:\tL0\n"
                          "Mode:\t\t\tADSL2+\n"
                          "\t\tDown\t\tUp\n"
                          "SNR (dB):\t6.1\t\t12.0\n"
                          "Attn(dB):\t20.5\t\t10.0\n"
                          "Pwr(dBm):\t19.9\t\t12.3\n"
                          "D:\t\t64\t\t8\n"
                          "SFErr:\t\t%1\t\t%2\n"
                          "RS:\t\t1\t\t1\n"
                          "RSCorr:\t\t%3\t\t%4\n"
                          "RSUnCorr:\t0\t\t0\n"
                          "HEC:\t\t5.5\t\t6.5\n"
                          "ES:\t\t7\t\t8\n"
                          "AS:\t\t7322\n"
                          "Bitswap:\t%5\t\t%6\n"
                          "Total time = 2 hours 2 min 2 sec\n")
        .arg(counterText(crcDown), counterText(crcUp), counterText(fecDown), counterText(fecUp),
             counterText(swapDown), counterText(swapUp));
}

// A reply of `count` lines that match no keyword, with chosen lines replaced.
inline QString fillerReply(int count, const QList<QPair<int, QString>>& lines = {})
{
    QStringList l;
    for (int i = 0; i < count; ++i) {
        l << QStringLiteral("filler line");
    }
    for (const auto& [index, text] : lines) {
        l[index] = text;
    }
    return l.join(u'\n');
}

// A per-tone reply: a few heading lines, the "Tone" header, one line per
// value, and the prompt as the last line.
inline QString toneReply(const QStringList& dataLines, const QString& header = QStringLiteral("Tone number\tBit Allocation"))
{
    QStringList l{QStringLiteral("xdslctl: ADSL driver and PHY status"), QStringLiteral("Status: Showtime"),
                  QStringLiteral("Last Retrain Reason:\t0"), header};
    l << dataLines;
    l << QStringLiteral(" > ");
    return l.join(u'\n');
}

inline ParseOptions cOptions()
{
    ParseOptions o;
    o.displayLocale = QLocale::c();
    return o;
}

inline ParserState freshState(DateTime now = kT0)
{
    ParserState s;
    resetAtProgramStart(s, now);
    return s;
}

} // namespace lumaret::test
