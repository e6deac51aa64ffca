// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An earlier recording read back from the store into time-chart models of
// its own, so that it can be studied beside the live charts without
// touching them: the five charts as the window draws them, held still, and
// where the recording lets them be scrolled.

#include "charts/ChartScroll.h"
#include "charts/LineChartModel.h"
#include "recording/RecordingTypes.h"
#include "sampling/SamplingCycle.h"

#include <array>
#include <memory>

namespace lumaret {

// One stored row onto the five time charts, as the samples put it there.
void addRowToCharts(const SampleRow& row, const std::array<LineChartModel*, kSeriesChartCount>& charts);

// How the recordings list names a recording's end: its end time, "recording"
// for the one being made now, "not ended" for one a crash or a kill left open.
QString recordingEndText(const RecordingInfo& info, bool current);

class RecordedCharts {
public:
    // clock gives what the charts print as "now"; it must outlive them.
    explicit RecordedCharts(const Clock* clock = nullptr);
    RecordedCharts(const RecordedCharts&) = delete;
    RecordedCharts& operator=(const RecordedCharts&) = delete;

    LineChartModel& model(TimeChart chart) { return *models_[static_cast<std::size_t>(chart)]; }
    const LineChartModel& model(TimeChart chart) const { return *models_[static_cast<std::size_t>(chart)]; }
    std::array<LineChartModel*, kSeriesChartCount> models();

    // Colours, legends, clipping, scale and line width as these charts have
    // them (the live ones), so that both pictures read alike.
    void copyLook(const std::array<const LineChartModel*, kSeriesChartCount>& from);

    // Empties the charts for this recording; rows follow with add().
    void begin(const RecordingInfo& info);
    void add(const SampleRow& row) { addRowToCharts(row, models()); }
    // All rows are in: the charts show the recording's last page.
    void finish(bool wholeRecording);

    const RecordingInfo& info() const { return info_; }
    // The rows read cover all of the recording (a very long one is read
    // only as far back as the charts can show).
    bool wholeRecording() const { return whole_; }
    bool hasData() const { return models_[0]->pointCount() > 0 || models_[1]->pointCount() > 0; }

    // Where the pages may go: from the first row read to the last.
    TimeScrollBounds bounds() const;
    void setHoursPerPage(int hours);
    int hoursPerPage() const { return models_[0]->hoursPerPage(); }
    DateTime pageStart() const { return models_[0]->pageStart(); }
    // Moves the five pages together, kept within bounds().
    void moveTo(DateTime pageStart);
    // One small step (+1 back, -1 on); false at the bound.
    bool step(int direction);
    // A whole page back (+1) or on (-1).
    void page(int direction);
    // One step of the time per page (+1 less time, -1 more), the moment at
    // `at` (0 the left edge of the page, 1 the right) staying where it is.
    // False when the page length is already at its bound.
    bool zoom(int direction, double at = 0.5);

private:
    DateTime firstTime() const;
    DateTime lastTime() const;

    std::array<std::unique_ptr<LineChartModel>, kSeriesChartCount> models_;
    RecordingInfo info_;
    bool whole_ = true;
};

} // namespace lumaret
