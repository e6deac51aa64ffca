// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/RecordedCharts.h"

#include "charts/LineChartInstances.h"
#include "settings/SettingsRules.h"

#include <algorithm>

namespace lumaret {

// charts must hold a non-null model for every series, indexed as the row's own series; a chart for
// which the row has no value gets no point, so one series missing from a sample adds nothing to
// the others.
void addRowToCharts(const SampleRow& row, const std::array<LineChartModel*, kSeriesChartCount>& charts)
{
    // The max record goes first: it pairs with the rate point that follows.
    if (row.max) {
        charts[kSeriesSpeed]->addMaxPoint(row.afterGap, row.time, row.max->up, row.max->down);
    }
    for (std::size_t c = 0; c < charts.size(); ++c) {
        if (const auto& p = row.charts[c]) {
            charts[c]->addPoint(row.afterGap, row.time, p->up, p->down);
        }
    }
}

// current is checked first, so the recording being made reads "recording" whatever its stored end
// says; an end reason of Open wins even over an end time that is present.
QString recordingEndText(const RecordingInfo& info, bool current)
{
    if (current) {
        return QStringLiteral("recording");
    }
    if (info.endReason == EndReason::Open || !info.end) {
        return QStringLiteral("not ended");
    }
    return formatDateTime(*info.end);
}

// Model i is set up from entry i of kLineChartInstances, the same table the live charts use, so
// index, size and look match theirs until copyLook runs.
RecordedCharts::RecordedCharts(const Clock* clock)
{
    for (std::size_t i = 0; i < models_.size(); ++i) {
        auto m = std::make_unique<LineChartModel>(clock);
        m->setControlSize(kLineChartCreatedSize);
        configureLineChart(*m, kLineChartInstances[i]);
        models_[i] = std::move(m);
    }
}

// The pointers are not owning: they stay valid only as long as this object.
std::array<LineChartModel*, kSeriesChartCount> RecordedCharts::models()
{
    std::array<LineChartModel*, kSeriesChartCount> list{};
    for (std::size_t i = 0; i < models_.size(); ++i) {
        list[i] = models_[i].get();
    }
    return list;
}

// Every entry of from must be non-null. The page length is copied along with the look, but no
// points and no page start are copied.
void RecordedCharts::copyLook(const std::array<const LineChartModel*, kSeriesChartCount>& from)
{
    for (std::size_t i = 0; i < models_.size(); ++i) {
        const LineChartModel& f = *from[i];
        LineChartModel& m = *models_[i];
        m.setChartType(f.chartType());
        m.setClipValue(f.clipValue());
        m.setUseClipping(f.useClipping());
        m.setLogYScale(f.logYScale());
        m.setShowLegend(f.showLegend());
        m.setShowMaxUp(f.showMaxUp());
        m.setShowMaxDown(f.showMaxDown());
        m.setGraphThickness(f.graphThickness());
        m.setUpColour(f.upColour());
        m.setDownColour(f.downColour());
        m.setLineChartColour(f.lineChartColour());
        m.setGraphColour(f.graphColour());
        m.setBrushColour(f.brushColour());
        m.setVersionString(f.versionString());
        m.setHoursPerPage(f.hoursPerPage());
    }
}

// whole_ goes back to true until finish() says otherwise; every page starts at the recording's own
// start.
void RecordedCharts::begin(const RecordingInfo& info)
{
    info_ = info;
    whole_ = true;
    for (std::size_t i = 0; i < models_.size(); ++i) {
        LineChartModel& m = *models_[i];
        m.clearPoints();
        // The Y range grows from where a new recording's starts.
        m.setMaxYValue(lineChartResetMaxYValue(kLineChartInstances[i]));
        m.setPageStart(info.header.start);
    }
}

void RecordedCharts::finish(bool wholeRecording)
{
    whole_ = wholeRecording;
    // Nothing arrives: the pages stay where the user puts them.
    for (auto& m : models_) {
        m->setFollowing(false);
    }
    // With the following turned off, the last page stays put.
    moveTo(bounds().lastPageStart());
}

DateTime RecordedCharts::firstTime() const
{
    std::optional<DateTime> first;
    for (const auto& m : models_) {
        if (m->pointCount() > 0) {
            // point(0) is taken as each model's earliest point, and the earliest across the five
            // charts wins.
            first = std::min(first.value_or(m->point(0).time), m->point(0).time);
        }
    }
    // A recording read whole begins when it was started, a little before
    // its first sample; a tail begins with what was read.
    if (!first) {
        return info_.header.start;
    }
    // Example: started at 10:00 with a first row at 10:05; read whole the range begins at 10:00,
    // as a tail at 10:05.
    return whole_ ? std::min(*first, info_.header.start) : *first;
}

DateTime RecordedCharts::lastTime() const
{
    // Starting from firstTime keeps the end never before the start; with empty charts both are the
    // header's start.
    DateTime last = firstTime();
    for (const auto& m : models_) {
        if (const auto p = m->lastPoint()) {
            last = std::max(last, p->time);
        }
    }
    return last;
}

TimeScrollBounds RecordedCharts::bounds() const
{
    return {firstTime(), lastTime(), hoursPerPage()};
}

void RecordedCharts::setHoursPerPage(int hours)
{
    // The page keeps its end where it was, as far as the recording allows.
    const DateTime end = pageStart() + bounds().pageDays();
    for (auto& m : models_) {
        m->setHoursPerPage(hours);
    }
    moveTo(end - bounds().pageDays());
}

void RecordedCharts::moveTo(DateTime wanted)
{
    const TimeScrollBounds b = bounds();
    // When the recording is shorter than a page, lastPageStart lies before firstPageStart; the max
    // keeps clamp's range valid and puts the page at the first start.
    const DateTime next =
        std::clamp(wanted, b.firstPageStart(), std::max(b.firstPageStart(), b.lastPageStart()));
    for (auto& m : models_) {
        m->setPageStart(next);
    }
}

bool RecordedCharts::step(int direction)
{
    // scrolledPageStart gives nothing when the page already stands at the bound, and then nothing
    // moves.
    const auto next = scrolledPageStart(pageStart(), direction, bounds());
    if (!next) {
        return false;
    }
    moveTo(*next);
    return true;
}

bool RecordedCharts::zoom(int direction, double at)
{
    const int before = hoursPerPage();
    const int after = zoomedHoursPerPage(before, direction, kHoursPerPageRange.min, kHoursPerPageRange.max);
    if (after == before) {
        return false;
    }
    at = std::clamp(at, 0.0, 1.0);
    // Example: at 0.5, going from 12 to 6 hours: the anchor is pageStart+6h, the new start
    // anchor-3h, so the middle moment stays in the middle.
    const DateTime anchor = pageStart() + at * before * kOneHour;
    for (auto& m : models_) {
        m->setHoursPerPage(after);
    }
    moveTo(anchor - at * after * kOneHour);
    return true;
}

void RecordedCharts::page(int direction)
{
    // +1 subtracts a page length, going back; moveTo keeps the result within the bounds.
    moveTo(pageStart() - direction * bounds().pageDays());
}

} // namespace lumaret
