// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report as an A4 PDF (Qt's own writer): the header and summary with its
// plain words first, then a page per time chart over the span with the
// resyncs marked, the per-tone pictures, and the span's event log; every
// page with the report's header and its number.

#include "report/ReportCharts.h"
#include "report/ReportData.h"

#include <QString>

#include <functional>

namespace lumaret {

// Pages drawn so far of all; false stops the writing.
using PageProgress = std::function<bool(int done, int total)>;

// Writes path atomically (the old file stays until the new one is whole).
// Empty on success, else why not.
QString writeReportPdf(const ReportData& data, ReportTimeCharts& charts, const QString& path,
                       const PageProgress& progress = {});

// The report's chart pictures that have something to show, in page order,
// with their titles and the file names a folder export gives them.
struct ReportPicture {
    QString title;
    QString fileName;
    QString caption; // under the picture
    // The size it is drawn at; a page narrower than that shrinks it to fit.
    QSize size;
    ChartPainter paint;
};
std::vector<ReportPicture> reportTimePictures(const ReportData& data, ReportTimeCharts& charts,
                                              QSize chartSize);
std::vector<ReportPicture> reportTonePictures(const ReportData& data, QSize size);

} // namespace lumaret
