// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's pictures, drawn by the charts' own paint routines: the five
// time charts over the span from models filled as the monitor fills its
// own, with each resync marked over them and the days named below, and the
// per-tone charts from stored tone pictures. Each is a ChartPainter, so a
// PDF page (every line handed to its painter, kept as a vector) and a PNG
// (through renderChart, as the web view's pictures) draw the same.

#include "charts/ChartImage.h"
#include "charts/LineChartModel.h"
#include "recording/RecordingTypes.h"
#include "report/ReportSpan.h"

#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace lumaret {

// What the pages call the five time charts, and their file names.
QString reportChartTitle(int series);
QString reportChartFileName(int series);

class ReportTimeCharts {
public:
    // rows: the span's rows, which must outlive the charts; caption: what
    // every chart prints in its corner (program and version); everyRow:
    // feed each chart every row rather than those its picture needs (see
    // rowsToDraw), for comparing the two.
    ReportTimeCharts(const std::vector<SampleRow>& rows, const ReportSpan& span, const QString& caption,
                     bool everyRow = false);
    ~ReportTimeCharts();
    ReportTimeCharts(const ReportTimeCharts&) = delete;
    ReportTimeCharts& operator=(const ReportTimeCharts&) = delete;

    // Whether the chart has a line to draw (two points or more).
    bool hasData(int series) const;
    const LineChartModel& model(int series) const { return *models_[static_cast<std::size_t>(series)]; }

    // The picture: the chart at chartSize, with the resyncs' captions above
    // it when there are any, and a strip naming the days under it when the
    // span runs over more than one.
    QSize pictureSize(QSize chartSize, bool withResyncs) const;
    // Draws a picture of pictureSize(chartSize, !resyncs.empty()); the
    // charts must outlive it.
    ChartPainter painter(int series, QSize chartSize, std::vector<DateTime> resyncs);

private:
    void fill(int series, const std::function<long long(DateTime)>& columnOf);
    void fitTo(int series, QSize chartSize);

    const std::vector<SampleRow>& rows_;
    ReportSpan span_;
    bool everyRow_;
    std::array<std::unique_ptr<LineChartModel>, kSeriesChartCount> models_;
};

// The rows a chart needs to look the same: per column (as columnOf gives
// it), the first and last row and those with each series' lowest and
// highest value, and every row that breaks the line (a gap) with the one
// before it. A month of rows is many times what a page has columns, and a
// PDF would otherwise keep every one as a line.
std::vector<const SampleRow*> rowsToDraw(const std::vector<SampleRow>& rows, int series,
                                         const std::function<long long(DateTime)>& columnOf);

// The per-tone pictures: bitloading as bars, SNR per tone as a curve.
ChartPainter bitsPicturePainter(const ToneSnapshot& bits, const QString& caption);
ChartPainter snrPicturePainter(const ToneSnapshot& snr, const QString& caption);
// The width at which the SNR chart shows every tone of the picture.
int snrPictureWidth(const ToneSnapshot& snr);

} // namespace lumaret
