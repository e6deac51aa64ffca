// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFolder.h"

#include "core/SaveFile.h"
#include "recording/CsvExport.h"
#include "report/ReportPdf.h"
#include "report/ReportText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lumaret {

namespace {

// Pictures for a screen or a printout of their own: larger than the
// window's snapshots.
constexpr QSize kTimeChartFileSize{1000, 480};
// Tone pictures are shorter than time charts, and reportTonePictures widens the SNR picture past
// 1000 when its tones need more room.
constexpr QSize kToneChartFileSize{1000, 400};

// These are the fixed names of the three text files: reportFolderFiles lists them first and
// writeReportFolder writes them first, in the same order, so the pre-check and the progress count
// agree.
const QString kSummary = QStringLiteral("summary.txt");
const QString kEvents = QStringLiteral("events.txt");
const QString kSamples = QStringLiteral("samples.csv");

// QSaveFile writes into a temporary file and puts it at path only on commit, so a failed open, a
// short write or a failed commit leaves no file there; the error names the path and the file's own
// reason.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file)) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QByteArray csvOf(const ReportData& data)
{
    // Each row at the reading and offset it was taken with, as the export
    // has them: the autumn hour's two passes stay apart.
    const ZoneMap here;
    QByteArray csv = csvHeader();
    // The reserve is a rough guess of a row's length in bytes and only saves reallocations.
    csv.reserve(static_cast<qsizetype>(data.rows.size()) * 120);
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        // A row past the end of stamps gets the local zone's reading of its time instead.
        csv += csvRow(data.rows[i], i < data.stamps.size() ? data.stamps[i] : here.stamp(data.rows[i].time));
    }
    return csv;
}

QByteArray eventsOf(const ReportData& data)
{
    QString text;
    for (const RecordingStore::EventRow& e : data.events) {
        text += eventLine(e) + QLatin1Char('\n');
    }
    // An empty span still gives a file holding one sentence rather than an empty file.
    if (text.isEmpty()) {
        text = QStringLiteral("No events were logged in the span.\n");
    }
    return text.toUtf8();
}

} // namespace

// Builds both picture lists only for their file names, which is why the charts are taken
// non-const; the order matches the writes in writeReportFolder.
QStringList reportFolderFiles(const ReportData& data, ReportTimeCharts& charts)
{
    QStringList names{kSummary, kEvents, kSamples};
    for (const ReportPicture& p : reportTimePictures(data, charts, kTimeChartFileSize)) {
        names << p.fileName;
    }
    for (const ReportPicture& p : reportTonePictures(data, kToneChartFileSize)) {
        names << p.fileName;
    }
    return names;
}

QString writeReportFolder(const ReportData& data, ReportTimeCharts& charts, const QString& dir,
                          const FileProgress& progress)
{
    const QDir folder(dir);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        return QStringLiteral("the folder %1 cannot be made").arg(dir);
    }
    const QStringList names = reportFolderFiles(data, charts);
    // Every name is checked before anything is written, so a clash leaves the folder untouched.
    for (const QString& name : names) {
        if (QFileInfo::exists(folder.filePath(name))) {
            return QStringLiteral("%1 already holds %2; a report never replaces a file: move it away or "
                                  "choose another folder")
                .arg(dir, name);
        }
    }
    const int total = static_cast<int>(names.size());
    int done = 0;
    // Counts one finished file and asks whether to go on; with no progress callback the export
    // always continues.
    auto step = [&] { return !progress || progress(++done, total); };
    QString error;
    // In this short-circuit chain, a failed write fills error and stops, while a false from step
    // stops with error still empty, which is how cancelling is told apart from failing; files
    // already written stay.
    if (!writeWhole(folder.filePath(kSummary), summaryText(data).toUtf8(), &error) || !step() ||
        !writeWhole(folder.filePath(kEvents), eventsOf(data), &error) || !step() ||
        !writeWhole(folder.filePath(kSamples), csvOf(data), &error) || !step()) {
        return error.isEmpty() ? QStringLiteral("the report was cancelled") : error;
    }
    // Time pictures come first, then tone pictures, in the same order reportFolderFiles gave.
    std::vector<ReportPicture> pictures = reportTimePictures(data, charts, kTimeChartFileSize);
    for (ReportPicture& p : reportTonePictures(data, kToneChartFileSize)) {
        pictures.push_back(std::move(p));
    }
    for (const ReportPicture& p : pictures) {
        const QString path = folder.filePath(p.fileName);
        // saveChartPng gives no reason, so only the path is reported.
        if (!saveChartPng(p.size, p.paint, path)) {
            return QStringLiteral("%1 cannot be written").arg(path);
        }
        if (!step()) {
            return QStringLiteral("the report was cancelled");
        }
    }
    return QString();
}

} // namespace lumaret
