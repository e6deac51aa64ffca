// SPDX-License-Identifier: GPL-3.0-or-later
// The recording's window side: "Export recording..." and "Recordings..." on
// the Stats page and the progress dialog of a long read of the store.

#include "app/MainWindow.h"
#include "app/RecordingsDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

namespace lumaret {

std::unique_ptr<QObject> MainWindow::progressDialog(const QString& label, bool cancellable,
                                                    ProgressWatch watch)
{
    // Window-modal: the window paints and moves, but nothing starts while the
    // store is being read.
    auto dialog = std::make_unique<QProgressDialog>(label, cancellable ? QStringLiteral("Cancel") : QString(),
                                                    0, 1000, this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(500);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    if (!cancellable) {
        dialog->setCancelButton(nullptr);
    }
    dialog->setValue(0);
    connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [cancel = watch.cancel] { cancel(); });
    auto* tick = new QTimer(dialog.get());
    QProgressDialog* shown = dialog.get();
    connect(tick, &QTimer::timeout, shown, [shown, progress = watch.progress] {
        const auto [done, total] = progress();
        shown->setValue(total > 0 ? static_cast<int>(std::min<std::int64_t>(1000, done * 1000 / total)) : 0);
    });
    tick->start(100);
    return dialog;
}

QString MainWindow::askSavePath(const QString& title, const QString& suggestedName)
{
    QString dir = pages_->snapDirEdit->text();
    if (dir.isEmpty() || !QDir(dir).exists()) {
        dir = QDir::homePath();
    }
    const QString suggested = QDir(dir).filePath(suggestedName);
    if (config_.saveFileHook) {
        return config_.saveFileHook(title, suggested);
    }
    return QFileDialog::getSaveFileName(this, title, suggested, QStringLiteral("CSV files (*.csv)"));
}

void MainWindow::exportButtonClick()
{
    const QString path = askSavePath(
        QStringLiteral("Export recording"),
        QStringLiteral("lumaret-recording-%1.csv")
            .arg(toQDateTime(clock_.now()).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    if (path.isEmpty()) {
        return;
    }
    const QString error = exportRecording(path);
    if (!error.isEmpty()) {
        showMessage(QStringLiteral("The recording could not be exported: ") + error);
    }
}

RecordingsDialog* MainWindow::recordingsDialog() const
{
    return recordingsDialog_;
}

void MainWindow::recordingsButtonClick()
{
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
