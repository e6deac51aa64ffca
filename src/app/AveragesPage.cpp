// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AveragesPage.h"

#include "core/SetAside.h"
#include "errors/ErrorTable.h"
#include "sampling/EventLog.h"
#include "snapshots/SnapshotFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumaret {

namespace {

constexpr int kEventErrorsSaved = 37;
constexpr int kEventErrorsReset = 38;
constexpr int kEventSnapshotFailed = 35;

const char* const kErrorFileName = "errors.dat";

QPushButton* button(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

AveragesPage::AveragesPage(EventLog& log, QWidget* parent) : QWidget(parent), log_(log)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kAveragesTitle)));
    startingLabel_ = new QLabel(QStringLiteral("24 hours starting"));
    startingLabel_->setObjectName(QStringLiteral("StartingLabel"));
    startingLabel_->hide();
    layout->addWidget(startingLabel_);

    averageMemo_ = new QPlainTextEdit;
    averageMemo_->setObjectName(QStringLiteral("AverageMemo"));
    averageMemo_->setReadOnly(true);
    averageMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    averageMemo_->document()->setUndoRedoEnabled(false);
    averageMemo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // A figure and its two tabs fill two tab stops, as each heading does: at
    // eight characters a stop the figures line up under their headings.
    averageMemo_->setTabStopDistance(averageMemo_->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
    layout->addWidget(averageMemo_, 1);

    // DaysEdit and its captions are placed here with the other settings.
    auto* daysSlot = new QWidget;
    daysSlot->setObjectName(QStringLiteral("AveragesContent"));
    auto* slotLayout = new QVBoxLayout(daysSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(daysSlot);

    auto* buttons = new QHBoxLayout;
    QPushButton* reset = button("ErrorResetButton", QStringLiteral("Reset values"));
    QPushButton* save = button("SaveErrorTextButton", QStringLiteral("Save error text"));
    saveButton_ = save;
    save->setEnabled(false);
    QPushButton* clip = button("ClipButton1", QStringLiteral("Copy to clipboard"));
    for (QPushButton* b : {reset, save, clip}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(reset, &QPushButton::clicked, this, [this] {
        resetErrors();
        displayErrors();
    });
    connect(save, &QPushButton::clicked, this, &AveragesPage::saveErrorText);
    connect(clip, &QPushButton::clicked, this, &AveragesPage::copyToClipboard);
}

void AveragesPage::attach(QSpinBox* daysEdit, QLabel* esLabel, std::function<QString()> snapshotDirectory)
{
    daysEdit_ = daysEdit;
    esLabel_ = esLabel;
    snapshotDirectory_ = std::move(snapshotDirectory);
    connect(daysEdit_, &QSpinBox::valueChanged, this, &AveragesPage::displayErrors);
}

void AveragesPage::readErrorFile(const QString& programDir)
{
    programDir_ = programDir;
    const QString path = programDir + QLatin1String(kErrorFileName);
    const auto records = lumaret::readErrorFile(path);
    const auto history = records ? ErrorHistory::fromRecords(*records) : std::nullopt;
    if (history) {
        history_ = *history;
        updateSaveButton();
        return;
    }
    // A file that cannot be used starts the history afresh, but its bytes may
    // be days of someone's record: they are moved aside, not overwritten by
    // the close, and the user is told where they went.
    if (QFileInfo::exists(path)) {
        const QString aside = setAsideName(QFileInfo(path), log_.clock().now());
        log_.logEvent(kEventErrorFileSetAside,
                      QFile::rename(path, programDir + aside)
                          ? QStringLiteral("errors.dat could not be read; it was set aside as %1").arg(aside)
                          : QStringLiteral("errors.dat could not be read, nor set aside as %1").arg(aside));
    }
    history_ = ErrorHistory();
    resetErrors();
    updateSaveButton();
}

bool AveragesPage::writeErrorFile(const QString& programDir) const
{
    return lumaret::writeErrorFile(programDir + QLatin1String(kErrorFileName), history_.records());
}

void AveragesPage::checkpointUpdate(const ErrorCounters& sample)
{
    const int daysBefore = history_.errorDays();
    const DateTime checkpointBefore = daysBefore > 0 ? history_.record(daysBefore - 1).time : 0.0;
    if (history_.checkpointUpdate(sample) == ErrorHistory::Update::CountersFell) {
        resetErrors();
    }
    const int days = history_.errorDays();
    // With ten days held a new checkpoint shows as a new time of the newest.
    const bool newCheckpoint =
        days > 0 && (days != daysBefore || history_.record(days - 1).time != checkpointBefore);
    if (newCheckpoint && !programDir_.isEmpty() && !writeErrorFile(programDir_)) {
        log_.logEvent(kEventErrorFileNotWritten,
                      QStringLiteral("errors.dat could not be written in %1").arg(programDir_));
    }
    displayErrors();
}

void AveragesPage::displayErrors()
{
    const int errorDays = history_.errorDays();
    if (errorDays > 0 && daysEdit_) {
        // A value above the new maximum is brought down to it here; the
        // table below is already drawn for that value.
        const QSignalBlocker quiet(daysEdit_);
        daysEdit_->setMaximum(errorDays);
    }
    const int days = daysEdit_ ? daysEdit_->value() : 1;
    const AveragesView view = lumaret::displayErrors(history_, days);
    startingLabel_->setVisible(!view.empty);
    if (!view.empty) {
        startingLabel_->setText(view.startingLabel);
    }
    if (view.table) {
        averageMemo_->setPlainText(view.table->join(QLatin1Char('\n')));
    }
    if (view.esLabel && esLabel_) {
        esLabel_->setText(*view.esLabel);
    }
    updateSaveButton();
}

void AveragesPage::updateSaveButton()
{
    // "Save error text" with nothing to save would write a heading alone.
    saveButton_->setEnabled(!errorsText(history_, shownTable()).isEmpty());
}

QStringList AveragesPage::shownTable() const
{
    const QString memo = averageMemo_->toPlainText();
    return memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
}

void AveragesPage::resetErrors()
{
    saveErrorText();
    history_.reset();
    log_.logEvent(kEventErrorsReset);
}

bool AveragesPage::saveErrorText()
{
    const QStringList lines = errorsText(history_, shownTable());
    // A start without a history, or a reset right after one, must not
    // replace the export of a history that had figures.
    if (lines.isEmpty()) {
        return true;
    }
    const QString dir = snapshotDirectory(snapshotDirectory_ ? snapshotDirectory_() : QString());
    // A directory that is missing or read-only, or a full disk, must not stop
    // a reset, a start or a close: the failure is logged, and the history
    // goes on.
    const bool saved = !dir.isEmpty() && writeTextLines(dir + QStringLiteral("errors.txt"), lines);
    if (saved) {
        log_.logEvent(kEventErrorsSaved);
    } else {
        log_.setSnapshotName(QStringLiteral("Average errors"));
        log_.logEvent(kEventSnapshotFailed);
    }
    // The export is worked out apart from the page, so DaysEdit keeps the
    // day the user chose.
    return saved;
}

void AveragesPage::copyToClipboard()
{
    averageMemo_->selectAll();
    QApplication::clipboard()->setText(averageMemo_->toPlainText());
    QTextCursor start = averageMemo_->textCursor();
    start.movePosition(QTextCursor::Start);
    averageMemo_->setTextCursor(start);
}

} // namespace lumaret
