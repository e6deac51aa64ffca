// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's words: its header, the summary as rows of figures with the
// plain words a crossed rule of thumb adds, and the event log's lines. The
// PDF's first page and summary.txt are both made of these.

#include "report/ReportData.h"
#include "report/Thresholds.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lumaret {

// One row of the summary. An empty `up` means `down` holds the one value of
// a figure that has no direction. `words` is empty unless a rule of thumb
// was crossed.
struct SummaryLine {
    QString label;
    QString down;
    QString up;
    QString words;
    // The rules whose words these are.
    std::vector<ReportRule> rules;
    bool both() const { return !up.isEmpty(); }
};

QString lineTypeText(int lineType);
// Label and value of each header item.
std::vector<std::pair<QString, QString>> reportHeaderLines(const ReportHeader& h);
std::vector<SummaryLine> summaryLines(const ReportSummary& s, const ReportSpan& span);
// The rules of thumb the summary's words rest on, with where each is used.
QStringList rulesOfThumbUsed(const std::vector<SummaryLine>& lines);
inline constexpr const char* kRulesOfThumbNote =
    "The plain words rest on rules of thumb commonly used for DSL lines; they are not your ISP's own limits.";

// "dd mmm yyyy hh:mm:ss<tab>text", as the event log shows it.
QString eventLine(const RecordingStore::EventRow& e);
// summary.txt: header, notes, summary and plain words.
QString summaryText(const ReportData& data);

} // namespace lumaret
