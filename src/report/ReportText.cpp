// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportText.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace lumaret {

namespace {

QString number(double v, int decimals)
{
    // '.' whatever the locale: the report goes to a support desk anywhere.
    return QString::number(v, 'f', decimals);
}

// Rounds to the nearest whole kbps, so 1023.6 prints as "1024".
QString kbps(float v)
{
    return QString::number(std::lround(v));
}

QString arrow()
{
    // The arrow is padded with spaces on both sides, so callers put it straight between the two
    // numbers.
    return QStringLiteral(" \u2192 ");
}

QString spanText(const ReportSpan& span)
{
    // The span's day fraction is turned into seconds for durationText, so a span of 1/24 day reads
    // "(1 h)".
    return formatDateTime(span.from) + QStringLiteral(" to ") + formatDateTime(span.to) +
           QStringLiteral(" (") + durationText(span.days() * kSecondsPerDay) + QLatin1Char(')');
}

QString minMedianMax(const std::optional<FigureStats>& s)
{
    if (!s) {
        // Empty stats mean no non-filler row carried that figure in the span.
        return QStringLiteral("not recorded");
    }
    // Each value gets one decimal in the order min, median, max, e.g. "5.2 / 8.1 / 9.0".
    return number(s->min, 1) + QStringLiteral(" / ") + number(s->median, 1) + QStringLiteral(" / ") +
           number(s->max, 1);
}

QString medianLowest(const std::optional<FigureStats>& s)
{
    if (!s) {
        return QStringLiteral("not recorded");
    }
    // Median comes before lowest, unlike minMedianMax, and both are rounded to whole kbps.
    return kbps(s->median) + QStringLiteral(" / ") + kbps(s->min);
}

QString shareOf(const std::optional<FigureStats>& rate, const std::optional<FigureStats>& max)
{
    // A zero or negative attainable median would divide by zero, so it reads as not recorded
    // instead.
    if (!rate || !max || max->median <= 0.0F) {
        return QStringLiteral("not recorded");
    }
    // This compares the medians, not per-reading ratios. A rate median of 40000 against an
    // attainable median of 50000 gives "80 %".
    return number(100.0 * rate->median / max->median, 0) + QStringLiteral(" %");
}

QString perHourDay(const std::optional<ErrorCounts>& c)
{
    if (!c) {
        return QStringLiteral("not recorded");
    }
    // The hourly rate gets one decimal and the daily rate none. A total of 30 over 2 watched hours
    // gives "15.0 / 360".
    return number(c->perHour(), 1) + QStringLiteral(" / ") + number(c->perDay(), 0);
}

QString worstHour(const std::optional<ErrorCounts>& c)
{
    if (!c) {
        return QStringLiteral("not recorded");
    }
    // Zero counts in every hour read "none", which keeps them apart from a counter that was never
    // recorded.
    if (c->worstHour <= 0.0) {
        return QStringLiteral("none");
    }
    // Only the first 17 characters of the formatted start time are kept.
    return number(c->worstHour, 0) + QStringLiteral(" (") + formatDateTime(c->worstHourStart).left(17) +
           QStringLiteral(")");
}

QString rateChange(const std::optional<SeriesPair>& before, const std::optional<SeriesPair>& after, bool down)
{
    auto one = [down](const std::optional<SeriesPair>& p) {
        // A missing reading on either side shows as "?". For example, before 16000 with no reading
        // after gives "16000 → ? kbps".
        return p ? kbps(down ? p->down : p->up) : QStringLiteral("?");
    };
    return one(before) + arrow() + one(after) + QStringLiteral(" kbps");
}

void addWords(SummaryLine& line, ReportRule rule, const QStringList& args)
{
    // Sentences on one line are joined with a space. The rule is recorded even if it is already
    // present, and rulesOfThumbUsed removes the repeats later.
    line.words += (line.words.isEmpty() ? QString() : QStringLiteral(" ")) + thresholdWords(rule, args);
    line.rules.push_back(rule);
}

} // namespace

QString lineTypeText(int lineType)
{
    // Codes other than 0, 1 and 2 all read "not known".
    switch (lineType) {
    case 0:
        return QStringLiteral("ADSL");
    case 1:
        return QStringLiteral("ADSL2+");
    case 2:
        return QStringLiteral("VDSL2");
    default:
        return QStringLiteral("not known");
    }
}

std::vector<std::pair<QString, QString>> reportHeaderLines(const ReportHeader& h)
{
    // Empty header strings are shown as "not known" rather than left blank.
    auto orUnknown = [](const QString& s) { return s.isEmpty() ? QStringLiteral("not known") : s; };
    QString mode = orUnknown(h.details.mode);
    // The profile is appended only when the router reported one.
    if (!h.details.profile.isEmpty()) {
        mode += QStringLiteral(", profile ") + h.details.profile;
    }
    // The pairs come out in a fixed order that summaryText prints as is. In the Recording line, %3
    // stays empty when there is no last sample.
    return {
        {QStringLiteral("Line type"), lineTypeText(h.lineType)},
        {QStringLiteral("Mode"), mode},
        {QStringLiteral("DSLAM vendor"), orUnknown(h.details.vendor)},
        {QStringLiteral("Router"), orUnknown(h.routerAddress)},
        {QStringLiteral("Span"), spanText(h.span)},
        {QStringLiteral("Recording"),
         QStringLiteral("%1, from %2%3")
             .arg(h.recordingId)
             .arg(formatDateTime(h.recordingStart),
                  h.lastSample ? QStringLiteral(" to ") + formatDateTime(*h.lastSample) : QString())},
        {QStringLiteral("Sampling interval"),
         h.sampleSeconds > 0 ? durationText(h.sampleSeconds) : QStringLiteral("not known")},
        {QStringLiteral("Made by"), h.program + QStringLiteral(", ") + formatDateTime(h.made)},
    };
}

std::vector<SummaryLine> summaryLines(const ReportSummary& s, const ReportSpan& span)
{
    std::vector<SummaryLine> lines;
    // The span length in days is used only to turn the resync count into a daily rate.
    const double days = span.days();

    // For example, 90 readings and 10 failures give "90 of 100 (10.0 % failed)", and the share is
    // checked against the FailedShare rule.
    SummaryLine samples{QStringLiteral("Samples read"),
                        QStringLiteral("%1 of %2 (%3 % failed)")
                            .arg(s.readings)
                            .arg(s.readings + s.failed)
                            .arg(number(s.failedPercent(), 1)),
                        {},
                        {},
                        {}};
    if (crosses(ReportRule::FailedShare, s.failedPercent())) {
        addWords(samples, ReportRule::FailedShare, {number(s.failedPercent(), 1) + QStringLiteral(" %")});
    }
    lines.push_back(samples);
    // Causes arrive most frequent first from the summary and get one indented row each, with no
    // words.
    for (const FailureCause& c : s.failures) {
        lines.push_back({QStringLiteral("  failed: ") + c.text, QString::number(c.count), {}, {}, {}});
    }
    for (const FailureCause& c : s.partials) {
        lines.push_back({QStringLiteral("  partly read: ") + c.text, QString::number(c.count), {}, {}, {}});
    }

    const int resyncs = static_cast<int>(s.resyncs.size());
    // A span shorter than a day is divided by 1. So 3 resyncs in 12 hours are checked as 3 per
    // day, not 6.
    SummaryLine resyncLine{QStringLiteral("Resyncs"), QString::number(resyncs), {}, {}, {}};
    // A span under a day is held to the one resync a day allows.
    if (crosses(ReportRule::ResyncsPerDay, resyncs / std::max(1.0, days))) {
        addWords(resyncLine, ReportRule::ResyncsPerDay,
                 {QStringLiteral("%1 resync%2").arg(resyncs).arg(resyncs == 1 ? "" : "s"),
                  durationText(days * kSecondsPerDay)});
    }
    lines.push_back(resyncLine);
    // Each resync gets its own row, numbered from 1, with the downstream and upstream changes side
    // by side.
    for (std::size_t i = 0; i < s.resyncs.size(); ++i) {
        const ResyncEntry& e = s.resyncs[i];
        SummaryLine line{QStringLiteral("  resync %1 at %2").arg(i + 1).arg(formatDateTime(e.time)),
                         rateChange(e.before, e.after, true),
                         rateChange(e.before, e.after, false),
                         {},
                         {}};
        // Both readings and a positive earlier rate are needed before the fall can be computed.
        // For example, 20000 before and 15000 after gives a fall of 25.
        if (e.before && e.after && e.before->down > 0.0F) {
            const double fall = 100.0 * (e.before->down - e.after->down) / e.before->down;
            if (crosses(ReportRule::RateDropAtResync, fall)) {
                addWords(line, ReportRule::RateDropAtResync, {number(fall, 0)});
                // This wraps the sentence so it names which resync it is about. It relies on the
                // line holding only this one rule's words.
                line.words = QStringLiteral("Resync %1 ").arg(i + 1) + line.words + QLatin1Char('.');
            }
        }
        lines.push_back(line);
    }

    // With outages the value reads like "12 min in 2 outages". The LineDown rule is judged on the
    // total seconds, not on the count.
    SummaryLine down{QStringLiteral("No DSL connection"),
                     s.downPeriods == 0 ? QStringLiteral("never seen")
                                        : QStringLiteral("%1 in %2 outage%3")
                                              .arg(durationText(s.downSeconds))
                                              .arg(s.downPeriods)
                                              .arg(s.downPeriods == 1 ? "" : "s"),
                     {},
                     {},
                     {}};
    if (crosses(ReportRule::LineDown, s.downSeconds)) {
        addWords(down, ReportRule::LineDown, {durationText(s.downSeconds)});
    }
    lines.push_back(down);
    // Unwatched time is reported without any rule, because it says nothing about the line itself.
    lines.push_back({QStringLiteral("Not watched (samples failed or none taken)"),
                     durationText(s.unwatchedSeconds),
                     {},
                     {},
                     {}});

    SummaryLine margin{QStringLiteral("SNR margin (dB), min / median / max"),
                       minMedianMax(s.marginDown),
                       minMedianMax(s.marginUp),
                       {},
                       {}};
    // Each direction is judged on its own, so a line can get one margin sentence for downstream
    // and one for upstream.
    for (const auto& [stats, name] :
         {std::pair{&s.marginDown, "downstream"}, std::pair{&s.marginUp, "upstream"}}) {
        if (!*stats) {
            continue;
        }
        // The lowest margin seen is what the rules judge, not the median.
        const float low = (*stats)->min;
        // The stronger of the two margin rules speaks.
        for (ReportRule rule : {ReportRule::MarginVeryLow, ReportRule::MarginLow}) {
            if (crosses(rule, low)) {
                addWords(margin, rule, {QString::fromLatin1(name), number(low, 1)});
                // Stopping here means MarginLow is not also added when MarginVeryLow already
                // matched.
                break;
            }
        }
    }
    lines.push_back(margin);
    lines.push_back({QStringLiteral("Speed (kbps), median / lowest"),
                     medianLowest(s.rateDown),
                     medianLowest(s.rateUp),
                     {},
                     {}});
    lines.push_back({QStringLiteral("Max attainable (kbps), median / lowest"),
                     medianLowest(s.maxDown),
                     medianLowest(s.maxUp),
                     {},
                     {}});
    // The share uses the rate and attainable medians of the same direction. It is left without
    // words.
    lines.push_back({QStringLiteral("Speed as share of attainable (medians)"),
                     shareOf(s.rateDown, s.maxDown),
                     shareOf(s.rateUp, s.maxUp),
                     {},
                     {}});

    SummaryLine crc{
        QStringLiteral("CRC errors per hour / per day"), perHourDay(s.crcDown), perHourDay(s.crcUp), {}, {}};
    for (const auto& [counts, name] :
         {std::pair{&s.crcDown, "Downstream:"}, std::pair{&s.crcUp, "Upstream:"}}) {
        // An hourly rate made from minutes of watching says little: the
        // words wait for an hour of counts.
        if (*counts && (*counts)->watchedHours >= 1.0 &&
            crosses(ReportRule::CrcPerHour, (*counts)->perHour())) {
            // The direction label with its colon is passed as the first argument to the rule's
            // wording.
            addWords(crc, ReportRule::CrcPerHour,
                     {QString::fromLatin1(name), number((*counts)->perHour(), 0)});
        }
    }
    lines.push_back(crc);
    lines.push_back(
        {QStringLiteral("CRC errors in the worst hour"), worstHour(s.crcDown), worstHour(s.crcUp), {}, {}});
    // FEC corrections are shown without any rule or words.
    lines.push_back({QStringLiteral("FEC corrections per hour / per day"),
                     perHourDay(s.fecDown),
                     perHourDay(s.fecUp),
                     {},
                     {}});
    lines.push_back({QStringLiteral("FEC corrections in the worst hour"),
                     worstHour(s.fecDown),
                     worstHour(s.fecUp),
                     {},
                     {}});
    lines.push_back({QStringLiteral("Errored seconds per hour / per day"),
                     s.erroredSecondsRecorded ? QString() : QStringLiteral("not recorded"),
                     {},
                     {},
                     {}});
    // The time shown is that of the reading after the drop, not lastBefore.
    lines.push_back({QStringLiteral("Largest downstream rate drop"),
                     s.largestDrop
                         ? kbps(s.largestDrop->before.down) + arrow() + kbps(s.largestDrop->after.down) +
                               QStringLiteral(" kbps at ") + formatDateTime(s.largestDrop->time)
                         : QStringLiteral("none"),
                     {},
                     {},
                     {}});
    return lines;
}

QStringList rulesOfThumbUsed(const std::vector<SummaryLine>& lines)
{
    // Rules are gathered without repeats, in the order they first appear in the lines.
    std::vector<ReportRule> used;
    for (const SummaryLine& l : lines) {
        for (ReportRule r : l.rules) {
            if (std::find(used.begin(), used.end(), r) == used.end()) {
                used.push_back(r);
            }
        }
    }
    QStringList out;
    // The output follows the order of reportThresholds(), not the order of the lines.
    for (const Threshold& t : reportThresholds()) {
        if (std::find(used.begin(), used.end(), t.rule) != used.end()) {
            out << QString::fromUtf8(t.commonlyUsed);
        }
    }
    // Several thresholds can cite the same source text, so repeats are removed.
    out.removeDuplicates();
    return out;
}

QString eventLine(const RecordingStore::EventRow& e)
{
    // The time and text are separated by a tab so they line up in columns.
    return formatDateTime(e.time) + QLatin1Char('\t') + e.text;
}

QString summaryText(const ReportData& data)
{
    QString text = QStringLiteral("DSL line report\n\n");
    for (const auto& [label, value] : reportHeaderLines(data.header)) {
        text += label + QStringLiteral(": ") + value + QLatin1Char('\n');
    }
    // Notes from chooseReportSpan follow the header, so a moved span is stated before any figure.
    for (const QString& note : data.header.span.notes) {
        text += QStringLiteral("Note: ") + note + QLatin1Char('\n');
    }
    text += QStringLiteral("\nSummary (downstream; upstream)\n");
    const std::vector<SummaryLine> lines = summaryLines(data.summary, data.header.span);
    for (const SummaryLine& l : lines) {
        text += l.label + QStringLiteral(": ") + l.down;
        // One-value rows print only their downstream column.
        if (l.both()) {
            text += QStringLiteral("; ") + l.up;
        }
        text += QLatin1Char('\n');
    }
    const QStringList rules = rulesOfThumbUsed(lines);
    // The section appears only when at least one rule fired. It lists the sentences in line order
    // and then their sources.
    if (!rules.isEmpty()) {
        text += QStringLiteral("\nWhat the figures say\n");
        for (const SummaryLine& l : lines) {
            if (!l.words.isEmpty()) {
                text += QStringLiteral("- ") + l.words + QLatin1Char('\n');
            }
        }
        text += QLatin1String(kRulesOfThumbNote) + QStringLiteral(" Where they come from:\n");
        for (const QString& r : rules) {
            text += QStringLiteral("- ") + r + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace lumaret
