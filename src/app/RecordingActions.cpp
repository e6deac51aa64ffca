// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's window side: "Export recording...", "Recordings..." and
// "Line report..." on the Stats page and the progress dialog of a long read
// of the store.

#include "app/LineReportDialog.h"
#include "app/MainWindow.h"
#include "app/RecordingsDialog.h"
#include "report/LineReport.h"
#include "sampling/EventLog.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

namespace lumaret {

// The caller owns the returned dialog for as long as the work lasts, and destroying it also ends
// the polling timer, which is its child. Progress is shown on a 0 to 1000 scale so that a fraction
// of a percent still moves the bar.
std::unique_ptr<QObject> MainWindow::progressDialog(const QString& label, bool cancellable,
                                                    ProgressWatch watch)
{
    // Window-modal: the window paints and moves, but nothing starts while the
    // store is being read.
    auto dialog = std::make_unique<QProgressDialog>(label, cancellable ? QStringLiteral("Cancel") : QString(),
                                                    0, 1000, this);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the work is still running after half a second, so short reads
    // show nothing.
    dialog->setMinimumDuration(500);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // dialog; it goes only when its owner drops it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    if (!cancellable) {
        dialog->setCancelButton(nullptr);
    }
    dialog->setValue(0);
    // Cancel only forwards to the watch's own callback; whether and when the work stops is up to
    // that callback.
    connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [cancel = watch.cancel] { cancel(); });
    auto* tick = new QTimer(dialog.get());
    QProgressDialog* shown = dialog.get();
    connect(tick, &QTimer::timeout, shown, [shown, progress = watch.progress] {
        const auto [done, total] = progress();
        // The watch is polled rather than pushed to, because the work may report from elsewhere.
        // For example, done 3 of total 7 gives 3000 / 7 = 428. A total of 0 shows 0, and the cap
        // keeps the value at 1000 when done runs past total.
        shown->setValue(total > 0 ? static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / total)) : 0);
    });
    tick->start(100);
    return dialog;
}

// Returns an empty string when the user cancels. The suggested file sits in the snapshot folder,
// or in the home folder when that folder is unset or missing. When set, the configured hook
// answers instead of the file dialog; it is given the title and the full suggested path but not
// the filter.
QString MainWindow::askSavePath(const QString& title, const QString& suggestedName, const QString& filter)
{
    QString dir = pages_->snapDirEdit->text();
    if (dir.isEmpty() || !QDir(dir).exists()) {
        dir = QDir::homePath();
    }
    const QString suggested = QDir(dir).filePath(suggestedName);
    if (config_.saveFileHook) {
        return config_.saveFileHook(title, suggested);
    }
    return QFileDialog::getSaveFileName(this, title, suggested, filter);
}

void MainWindow::exportButtonClick()
{
    // The suggested name carries the clock's time as a yyyyMMdd-HHmm stamp, so exports made in
    // different minutes do not collide.
    const QString path = askSavePath(
        QStringLiteral("Export recording"),
        QStringLiteral("lumaret-recording-%1.csv")
            .arg(toQDateTime(clock_.now()).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    if (path.isEmpty()) {
        return;
    }
    // exportRecording gives an empty string on success and an error text otherwise.
    const QString error = exportRecording(path);
    if (!error.isEmpty()) {
        showMessage(QStringLiteral("The recording could not be exported: ") + error);
    }
}

void MainWindow::lineReportButtonClick()
{
    RecordingFeed& feed = monitor_->recording();
    // The list is taken once and moved into the dialog, so the dialog shows the recordings as they
    // were at the click.
    std::vector<RecordingInfo> recordings = feed.recordingList();
    if (recordings.empty()) {
        showMessage(QStringLiteral("There is no recording to report on yet: start recording, and the report "
                                   "can be written once the line has been watched for a while."));
        return;
    }
    // Window-modal and asked without blocking: samples go on meanwhile.
    auto* dialog = new LineReportDialog(std::move(recordings), feed.currentId(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The report is written only on acceptance. The choice is read inside the handler, before
    // WA_DeleteOnClose lets the dialog be deleted.
    connect(dialog, &QDialog::accepted, this, [this, dialog] { writeLineReportAs(dialog->choice()); });
    dialog->open();
}

void MainWindow::writeLineReportAs(const LineReportChoice& choice)
{
    const QString stamp = toQDateTime(clock_.now()).toString(QStringLiteral("yyyyMMdd-HHmm"));
    // For a folder report, the user names a folder to be made rather than an existing one; the
    // filter only labels the dialog.
    const QString path =
        choice.folder
            ? askSavePath(QStringLiteral("Line report: folder to make"),
                          QStringLiteral("lumaret-report-%1").arg(stamp), QStringLiteral("Folders (*)"))
            : askSavePath(QStringLiteral("Line report"), QStringLiteral("lumaret-report-%1.pdf").arg(stamp),
                          QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    ReportRequest request;
    request.recordingId = choice.recordingId;
    request.from = choice.from;
    request.to = choice.to;
    (choice.folder ? request.folder : request.pdfPath) = path;
    // readStore runs the report against the open store under the given label. The report's stage
    // name is dropped and its percentage is passed as progress out of 100. Whatever that progress
    // call returns is handed back to writeLineReport.
    const QString error = monitor_->recording().readStore(
        QStringLiteral("Writing the line report..."),
        [&request](RecordingStore& store, const ReadProgress& progress) {
            return writeLineReport(
                store, request, [&progress](const QString&, int percent) { return progress(percent, 100); });
        });
    if (!error.isEmpty()) {
        showMessage(QStringLiteral("The line report was not written: ") + error);
        return;
    }
    const QString text = QStringLiteral("Line report saved as %1").arg(QDir::toNativeSeparators(path));
    // Only a written report is logged and reported; a failure has already returned with its
    // message.
    eventLog().logEvent(kEventFileSaved, text);
    reportAction(text);
}

RecordingsDialog* MainWindow::recordingsDialog() const
{
    return recordingsDialog_;
}

void MainWindow::recordingsButtonClick()
{
    // The dialog is made once and kept. Later clicks only refresh it and bring it to the front, so
    // its position and state survive being hidden.
    if (!recordingsDialog_) {
        RecordingsDialogHooks hooks;
        hooks.savePath = [this](const QString& name) {
            return askSavePath(QStringLiteral("Export recording"), name);
        };
        hooks.message = [this](const QString& text) { showMessage(text); };
        recordingsDialog_ = new RecordingsDialog(*monitor_, std::move(hooks), this);
    }
    // Not modal: the charts go on while the list is open.
    recordingsDialog_->refresh();
    recordingsDialog_->show();
    recordingsDialog_->raise();
    recordingsDialog_->activateWindow();
}

} // namespace lumaret
