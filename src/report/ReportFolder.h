// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report as a folder of files: summary.txt, events.txt, the span's rows
// as samples.csv, and each chart as a PNG. Each file is written whole or
// not at all. The folder is made when missing; a file the report would
// write that is already there stops the export before anything is written,
// so nothing the user keeps there is ever replaced.

#include "report/ReportCharts.h"
#include "report/ReportData.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lumaret {

// Files written so far of all; false stops the export.
using FileProgress = std::function<bool(int done, int total)>;

// The names the export writes, in order.
QStringList reportFolderFiles(const ReportData& data, ReportTimeCharts& charts);
// Empty on success, else why not.
QString writeReportFolder(const ReportData& data, ReportTimeCharts& charts, const QString& dir,
                          const FileProgress& progress = {});

} // namespace lumaret
