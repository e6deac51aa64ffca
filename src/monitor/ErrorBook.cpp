// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/ErrorBook.h"

#include "core/SetAside.h"
#include "sampling/EventLog.h"
#include "snapshots/SnapshotFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace lumaret {

namespace {

constexpr int kEventErrorsSaved = 37;
constexpr int kEventErrorsReset = 38;
constexpr int kEventSnapshotFailed = 35;

const char* const kErrorFileName = "errors.dat";

} // namespace

ErrorBook::ErrorBook(EventLog& log, std::function<QString()> snapshotDirectory)
    : log_(log), snapshotDirectory_(std::move(snapshotDirectory))
{
}

void ErrorBook::readFile(const QString& programDir)
{
    programDir_ = programDir;
    const QString path = programDir + QLatin1String(kErrorFileName);
    const auto records = lumaret::readErrorFile(path);
    const auto history = records ? ErrorHistory::fromRecords(*records) : std::nullopt;
    if (history) {
        history_ = *history;
        Q_EMIT changed();
        return;
    }
    // A file that cannot be used starts the history afresh, but its bytes may
    // be days of someone's record: they are moved aside, not overwritten by
    // the close, and the user is told where they went.
    const bool lost = QFileInfo::exists(path);
    if (lost) {
        const QString aside = setAsideName(QFileInfo(path), log_.clock().now());
        log_.logEvent(kEventErrorFileSetAside,
                      QFile::rename(path, programDir + aside)
                          ? QStringLiteral("errors.dat could not be read; it was set aside as %1").arg(aside)
                          : QStringLiteral("errors.dat could not be read, nor set aside as %1").arg(aside));
    }
    history_ = ErrorHistory();
    // A first start has no averages to reset, and saying so only puzzles:
    // the log speaks when figures were lost.
    if (lost) {
        reset();
    } else {
        history_.reset();
    }
    Q_EMIT changed();
}

bool ErrorBook::writeFile() const
{
    return !programDir_.isEmpty() &&
           lumaret::writeErrorFile(programDir_ + QLatin1String(kErrorFileName), history_.records());
}

void ErrorBook::checkpointUpdate(const ErrorCounters& sample)
{
    const int daysBefore = history_.errorDays();
    const DateTime checkpointBefore = daysBefore > 0 ? history_.record(daysBefore - 1).time : 0.0;
    if (history_.checkpointUpdate(sample) == ErrorHistory::Update::CountersFell) {
        reset();
    }
    const int days = history_.errorDays();
    // With ten days held a new checkpoint shows as a new time of the newest.
    const bool newCheckpoint =
        days > 0 && (days != daysBefore || history_.record(days - 1).time != checkpointBefore);
    if (newCheckpoint && !programDir_.isEmpty() && !writeFile()) {
        log_.logEvent(kEventErrorFileNotWritten,
                      QStringLiteral("errors.dat could not be written in %1").arg(programDir_));
    }
    display();
}

void ErrorBook::setDays(int days)
{
    chooseDays(days);
    display();
}

void ErrorBook::chooseDays(int days)
{
    days_ = std::max(1, days);
}

void ErrorBook::display()
{
    const int errorDays = history_.errorDays();
    if (errorDays > 0) {
        // A day beyond the history is brought down to its oldest.
        days_ = std::min(days_, errorDays);
    }
    const AveragesView view = displayErrors(history_, days_);
    startingLabel_ = view.empty ? QString() : view.startingLabel;
    if (view.table) {
        shownTable_ = *view.table;
        // An empty table shows as an empty page: no lines.
        if (shownTable_.size() == 1 && shownTable_.front().isEmpty()) {
            shownTable_.clear();
        }
    }
    if (view.esLabel) {
        esLabel_ = *view.esLabel;
    }
    Q_EMIT changed();
}

bool ErrorBook::reset()
{
    const bool saved = saveText();
    history_.reset();
    log_.logEvent(kEventErrorsReset);
    return saved;
}

QString ErrorBook::textPath() const
{
    const QString dir = snapshotDirectory(snapshotDirectory_ ? snapshotDirectory_() : QString());
    return dir.isEmpty() ? QString() : dir + QStringLiteral("errors.txt");
}

bool ErrorBook::saveText()
{
    const QStringList lines = errorsText(history_, shownTable_);
    // A start without a history, or a reset right after one, must not
    // replace the export of a history that had figures.
    if (lines.isEmpty()) {
        return true;
    }
    const QString path = textPath();
    // A directory that is missing or read-only, or a full disk, must not stop
    // a reset, a start or a close: the failure is logged, and the history
    // goes on.
    const bool saved = !path.isEmpty() && writeTextLines(path, lines);
    if (saved) {
        log_.logEvent(kEventErrorsSaved);
    } else {
        log_.setSnapshotName(QStringLiteral("Average errors"));
        log_.logEvent(kEventSnapshotFailed);
    }
    return saved;
}

} // namespace lumaret
