// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of thumb the report puts into plain words, all in one table:
// each figure's limit, the words said when a figure crosses it, and where
// the limit is commonly used. None is any ISP's own rule, and the report
// says so.

#include <QString>
#include <QStringList>

#include <vector>

namespace lumaret {

enum class ReportRule {
    ResyncsPerDay,
    MarginVeryLow,
    MarginLow,
    CrcPerHour,
    FailedShare,
    RateDropAtResync,
    LineDown,
};

struct Threshold {
    ReportRule rule;
    double limit;
    // Crossed below the limit (margins) rather than above it.
    bool below;
    // The plain words, %1, %2, ... filled with the figures.
    const char* words;
    // Where the limit is commonly used, as the report names it.
    const char* commonlyUsed;
};

const std::vector<Threshold>& reportThresholds();
const Threshold& reportThreshold(ReportRule rule);
bool crosses(ReportRule rule, double figure);
// The rule's words with the arguments in place.
QString thresholdWords(ReportRule rule, const QStringList& args);

} // namespace lumaret
