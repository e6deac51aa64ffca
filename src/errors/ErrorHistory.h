// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The day checkpoints of the router's error counters: up to ten checkpoints,
// oldest first, then the latest sample. A checkpoint is the first sample that
// comes at least 24 hours after the previous one, so each period lasts a day
// or a little more.

#include "errors/ErrorRecord.h"
#include "parsing/ParseTypes.h"

#include <optional>

namespace lumaret {

inline constexpr int kMaxErrorDays = 10;

class ErrorHistory {
public:
    // What the caller must do after a sample's update.
    enum class Update {
        Recorded,
        // A counter fell below the last checkpoint (resync, router restart,
        // another router): the history is to be exported, then reset. The
        // sample itself is not recorded, so the export shows the history as
        // it stood.
        CountersFell,
    };

    ErrorHistory() = default;

    // The records of errors.dat, or empty when they cannot be a history this
    // program wrote: checkpoint marks that are not the leading records, all
    // eleven marked, or any of the eleven times that is no date (NaN,
    // infinite, before 1899 or past 9999). Counters are taken as they are:
    // any 32 bits are a count.
    static std::optional<ErrorHistory> fromRecords(const ErrorRecords& records);

    // The error block of one parsed sample: the latest record takes the
    // sample's counters and time (counters whose lines were missing keep the
    // record's earlier values), then the checkpoint rules run.
    Update checkpointUpdate(const ErrorCounters& sample);

    // Counters and checkpoint marks of all eleven records to zero; the times
    // stay.
    void reset();

    int errorDays() const { return errorDays_; }
    const ErrorRecords& records() const { return records_; }
    const ErrorRecord& record(int i) const { return records_[static_cast<std::size_t>(i)]; }

private:
    ErrorRecords records_{};
    int errorDays_ = 0;
};

// Whole seconds from one record time to the next, truncated; NaN when either
// is no number. Day fractions are not exact, so the difference is taken to
// the millisecond first (24 hours must not come out as 86399.99 s).
double wholeSecondsBetween(DateTime from, DateTime to);

// How far a counter rose from one record to the next modulo 2^32 (so a
// counter past 2^31 keeps counting); 0 when it fell.
std::uint32_t counterIncrease(std::uint32_t from, std::uint32_t to);

} // namespace lumaret
