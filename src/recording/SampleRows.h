// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gathers the points the time charts are fed, one call per chart, into rows
// of the store: one row per moment. Replaying the rows in order feeds every
// chart the same points in the same order, so a row ends where the next
// point could not share it: another time, another flag, or a chart (or the
// max attainable record) that already has its point in the row.

#include "recording/RecordingTypes.h"

#include <optional>
#include <vector>

namespace lumaret {

class SampleRowBuilder {
public:
    void addPoint(int chart, bool afterGap, DateTime time, float up, float down, bool filler);
    // The max attainable record goes with the next speed point, so it can
    // only join a row whose speed point has not come yet.
    void addMaxPoint(bool afterGap, DateTime time, float up, float down, bool filler);
    // The line trained again before the sample just read: its row says so,
    // or the next reading's when the sample gave none.
    void markResync();
    // Every row gathered so far, the open one included; the builder is empty
    // afterwards.
    std::vector<SampleRow> take();
    bool empty() const { return rows_.empty() && !open_; }

private:
    SampleRow& rowFor(DateTime time, bool afterGap, bool filler, bool fits);

    std::vector<SampleRow> rows_;
    std::optional<SampleRow> open_;
    bool resyncDue_ = false;
};

} // namespace lumaret
