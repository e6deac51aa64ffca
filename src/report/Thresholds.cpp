// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/Thresholds.h"

#include <algorithm>

namespace lumaret {

const std::vector<Threshold>& reportThresholds()
{
    // Sources, as far as a rule of thumb has one:
    // - resyncs: DSL support forums and line-checking guides (kitz.co.uk,
    //   the thinkbroadband and ADSLguide forums) treat a line that resyncs
    //   more than about once a day as unstable;
    // - SNR margin: the margin bands these same guides quote (kitz.co.uk's
    //   table: 6 dB or less bad, 7-10 dB fair, 11 dB and more good; under
    //   about 3 dB most modems lose sync);
    // - CRC errors: forum advice that a few an hour is usual on any line and
    //   a steady one a minute or more is noise or a fault; no standard sets
    //   a figure;
    // - failed samples, the rate after a resync and downtime are this
    //   program's own limits, named as such in the report.
    static const std::vector<Threshold> table{
        {ReportRule::ResyncsPerDay, 1.0, false, "%1 in %2: a stable line has none or one a day.",
         "DSL support forums and line-checking guides (e.g. kitz.co.uk): more than about one resync a day "
         "means an unstable line"},
        {ReportRule::MarginVeryLow, 3.0, true,
         "The %1 SNR margin fell to %2 dB: 3 dB or less and most modems lose the connection.",
         "the SNR margin bands quoted by DSL guides and forums (e.g. kitz.co.uk)"},
        {ReportRule::MarginLow, 6.0, true,
         "The %1 SNR margin fell to %2 dB: 6 dB or less is commonly called marginal, with errors and "
         "resyncs likely.",
         "the SNR margin bands quoted by DSL guides and forums (e.g. kitz.co.uk: 6 dB or less bad, 7-10 dB "
         "fair, 11 dB and more good)"},
        {ReportRule::CrcPerHour, 60.0, false,
         "%1 %2 CRC errors an hour on average: a few an hour is usual, one a minute or more points to "
         "noise or a fault on the line.",
         "advice on DSL support forums; no standard sets a figure"},
        {ReportRule::FailedShare, 5.0, false,
         "%1 of the samples failed: more than 1 in 20 means the router, or the network to it, often did not "
         "answer; that alone says little about the line.",
         "this program's own limit"},
        {ReportRule::RateDropAtResync, 10.0, false, "came back %1 % slower downstream",
         "this program's own limit: a smaller change is within a retrain's usual spread"},
        {ReportRule::LineDown, 0.0, false, "The router reported no DSL connection for %1 in all.",
         "this program's own: any time without a connection is told"},
    };
    return table;
}

const Threshold& reportThreshold(ReportRule rule)
{
    const auto& table = reportThresholds();
    return *std::find_if(table.begin(), table.end(), [rule](const Threshold& t) { return t.rule == rule; });
}

bool crosses(ReportRule rule, double figure)
{
    const Threshold& t = reportThreshold(rule);
    // A margin exactly at the limit is in the band below it ("6 dB or
    // less"); a count has to pass it.
    return t.below ? figure <= t.limit : figure > t.limit;
}

QString thresholdWords(ReportRule rule, const QStringList& args)
{
    QString text = QString::fromUtf8(reportThreshold(rule).words);
    for (const QString& a : args) {
        text = text.arg(a);
    }
    return text;
}

} // namespace lumaret
