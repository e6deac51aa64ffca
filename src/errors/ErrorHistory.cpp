// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/ErrorHistory.h"

#include "parsing/Numbers.h"

#include <cmath>

namespace lumaret {

namespace {

// 30 Dec 1899 to 31 Dec 9999: every date the program can stamp or show.
constexpr DateTime kLastDay = 2958466.0;

bool isDate(DateTime t)
{
    return std::isfinite(t) && t >= 0.0 && t < kLastDay;
}

bool fell(std::uint32_t from, std::uint32_t to)
{
    return !counterRise(from, to).has_value();
}

} // namespace

double wholeSecondsBetween(DateTime from, DateTime to)
{
    return std::trunc(std::nearbyint((to - from) * kSecondsPerDay * 1000.0) / 1000.0);
}

std::uint32_t counterIncrease(std::uint32_t from, std::uint32_t to)
{
    return counterRise(from, to).value_or(0);
}

std::optional<ErrorHistory> ErrorHistory::fromRecords(const ErrorRecords& records)
{
    int days = 0;
    while (days < kErrorRecordCount && records[static_cast<std::size_t>(days)].checkpoint) {
        ++days;
    }
    if (days > kMaxErrorDays) {
        return std::nullopt;
    }
    for (int i = days; i < kErrorRecordCount; ++i) {
        if (records[static_cast<std::size_t>(i)].checkpoint) {
            return std::nullopt;
        }
    }
    // Every time, not only those in use: the records past the latest come
    // into use as days pass, and a file this run accepts and writes back must
    // still be accepted at the next start.
    for (int i = 0; i < kErrorRecordCount; ++i) {
        if (!isDate(records[static_cast<std::size_t>(i)].time)) {
            return std::nullopt;
        }
    }
    ErrorHistory h;
    h.records_ = records;
    h.errorDays_ = days;
    return h;
}

ErrorHistory::Update ErrorHistory::checkpointUpdate(const ErrorCounters& sample)
{
    const int n = errorDays_;
    // Worked out aside first: a sample whose counters fell must not overwrite
    // the latest record, which the export of the ending history still shows.
    ErrorRecord latest = records_[static_cast<std::size_t>(n)];
    latest.crcDown = sample.crcDown;
    latest.crcUp = sample.crcUp;
    if (sample.fec) {
        latest.fecDown = (*sample.fec)[0];
        latest.fecUp = (*sample.fec)[1];
    }
    if (sample.hec) {
        latest.hecDown = (*sample.hec)[0];
        latest.hecUp = (*sample.hec)[1];
    }
    if (sample.es) {
        latest.esDown = (*sample.es)[0];
        latest.esUp = (*sample.es)[1];
    }
    latest.time = sample.time;

    if (n == 0) {
        latest.checkpoint = true;
        records_[0] = latest;
        errorDays_ = 1;
        return Update::Recorded;
    }
    // Only these four end the history; a fall of upstream FEC, upstream HEC
    // or the errored seconds alone keeps it.
    const ErrorRecord& last = records_[static_cast<std::size_t>(n - 1)];
    if (fell(last.crcDown, latest.crcDown) || fell(last.crcUp, latest.crcUp) ||
        fell(last.fecDown, latest.fecDown) || fell(last.hecDown, latest.hecDown)) {
        return Update::CountersFell;
    }
    const bool dayPassed = wholeSecondsBetween(last.time, sample.time) >= kSecondsPerDay;
    records_[static_cast<std::size_t>(n)] = latest;
    if (dayPassed) {
        records_[static_cast<std::size_t>(n)].checkpoint = true;
        errorDays_ = n + 1;
        if (errorDays_ == kErrorRecordCount) {
            // The oldest day goes; the latest record starts as a copy of
            // the newest checkpoint until the next sample writes it.
            for (int i = 1; i < kErrorRecordCount; ++i) {
                records_[static_cast<std::size_t>(i - 1)] = records_[static_cast<std::size_t>(i)];
            }
            records_[kErrorRecordCount - 1].checkpoint = false;
            errorDays_ = kMaxErrorDays;
        }
    }
    return Update::Recorded;
}

void ErrorHistory::reset()
{
    for (ErrorRecord& r : records_) {
        r.crcUp = r.crcDown = r.fecUp = r.fecDown = r.hecUp = r.hecDown = r.esUp = r.esDown = 0;
        r.checkpoint = false;
    }
    errorDays_ = 0;
}

} // namespace lumaret
