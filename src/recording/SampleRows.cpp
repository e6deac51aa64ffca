// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/SampleRows.h"

namespace lumaret {

SampleRow& SampleRowBuilder::rowFor(DateTime time, bool afterGap, bool filler, bool fits)
{
    if (open_ && !(fits && open_->time == time && open_->afterGap == afterGap && open_->filler == filler)) {
        rows_.push_back(std::move(*open_));
        open_.reset();
    }
    if (!open_) {
        open_ = SampleRow{};
        open_->time = time;
        open_->afterGap = afterGap;
        open_->filler = filler;
    }
    // A resync left pending by markResync goes to the first row that is not a filler; filler rows
    // never carry it.
    if (resyncDue_ && !filler) {
        open_->resync = true;
        resyncDue_ = false;
    }
    return *open_;
}

void SampleRowBuilder::addPoint(int chart, bool afterGap, DateTime time, float up, float down, bool filler)
{
    if (chart < 0 || chart >= kSeriesChartCount) {
        return;
    }
    const auto c = static_cast<std::size_t>(chart);
    // A second point for a chart already in the open row starts a new row, so replay feeds both
    // points in order.
    const bool fits = open_ && !open_->charts[c];
    rowFor(time, afterGap, filler, fits).charts[c] = SeriesPair{up, down};
}

void SampleRowBuilder::addMaxPoint(bool afterGap, DateTime time, float up, float down, bool filler)
{
    // Replay stores the max before the speed point, so the max cannot join once the speed point is
    // in or a max is already there.
    const bool fits = open_ && !open_->max && !open_->charts[kSeriesSpeed];
    rowFor(time, afterGap, filler, fits).max = SeriesPair{up, down};
}

void SampleRowBuilder::markResync()
{
    if (open_ && !open_->filler) {
        open_->resync = true;
        return;
    }
    // With no usable open row, the newest non-filler row already closed takes the mark; failing
    // that, it waits for the next non-filler row.
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        if (!row->filler) {
            row->resync = true;
            return;
        }
    }
    resyncDue_ = true;
}

std::vector<SampleRow> SampleRowBuilder::take()
{
    if (open_) {
        rows_.push_back(std::move(*open_));
        open_.reset();
    }
    std::vector<SampleRow> out;
    out.swap(rows_);
    return out;
}

} // namespace lumaret
