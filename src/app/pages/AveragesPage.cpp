// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/AveragesPage.h"

#include "app/MainWindow.h"
#include "errors/ErrorTable.h"
#include "sampling/EventLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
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

QPushButton* button(const char* name, const QString& caption)
{
    // The objectName is what findChild and the tests use to reach the button.
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

AveragesPage::AveragesPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kAveragesTitle)));
    startingLabel_ = new QLabel(QStringLiteral("24 hours starting"));
    startingLabel_->setObjectName(QStringLiteral("StartingLabel"));
    // Stays hidden until showBook gets a non-empty starting label from the book.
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
    // Stretch 1 gives the table all the spare height of the page.
    layout->addWidget(averageMemo_, 1);

    // DaysEdit and its captions are placed here with the other settings.
    auto* daysSlot = new QWidget;
    daysSlot->setObjectName(QStringLiteral("AveragesContent"));
    auto* slotLayout = new QVBoxLayout(daysSlot);
    // Zero margins line the placed day controls up with the rest of the page.
    slotLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(daysSlot);

    auto* buttons = new QHBoxLayout;
    QPushButton* reset = button("ErrorResetButton", QStringLiteral("Reset values"));
    QPushButton* save = button("SaveErrorTextButton", QStringLiteral("Save error text"));
    saveButton_ = save;
    // Starts disabled; showBook enables it once the book has text.
    save->setEnabled(false);
    QPushButton* clip = button("ClipButton1", QStringLiteral("Copy to clipboard"));
    for (QPushButton* b : {reset, save, clip}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(reset, &QPushButton::clicked, this, &AveragesPage::resetButtonClick);
    connect(save, &QPushButton::clicked, this, &AveragesPage::saveButtonClick);
    connect(clip, &QPushButton::clicked, this, &AveragesPage::copyToClipboard);
}

// DaysEdit's changes go straight to the book's setDays; the page only redraws on the book's
// changed signal.
void AveragesPage::attach(ErrorBook& book, QSpinBox* daysEdit, QLabel* esLabel)
{
    book_ = &book;
    daysEdit_ = daysEdit;
    esLabel_ = esLabel;
    connect(book_, &ErrorBook::changed, this, &AveragesPage::showBook);
    connect(daysEdit_, &QSpinBox::valueChanged, book_, &ErrorBook::setDays);
    // Connected first, so any changed signal emitted by chooseDays already reaches showBook.
    book_->chooseDays(daysEdit_->value());
}

void AveragesPage::showBook()
{
    const int errorDays = book_->history().errorDays();
    // With no error days, DaysEdit keeps its range as it was.
    if (errorDays > 0) {
        // A value above the new maximum is brought down to it here; the
        // table below is already drawn for that value.
        const QSignalBlocker quiet(daysEdit_);
        // The blocker keeps setMaximum and setValue from sending valueChanged back into setDays
        // while the book is being shown.
        daysEdit_->setMaximum(errorDays);
        daysEdit_->setValue(book_->days());
    }
    startingLabel_->setVisible(!book_->startingLabel().isEmpty());
    if (!book_->startingLabel().isEmpty()) {
        startingLabel_->setText(book_->startingLabel());
    }
    const QString table = book_->shownTable().join(QLatin1Char('\n'));
    // Comparing first leaves the cursor and scroll position alone when the table is unchanged.
    if (averageMemo_->toPlainText() != table) {
        averageMemo_->setPlainText(table);
    }
    // esLabel_ may be null; an empty ES text leaves the label showing its previous text.
    if (esLabel_ && !book_->esLabel().isEmpty()) {
        esLabel_->setText(book_->esLabel());
    }
    // "Save error text" with nothing to save would write a heading alone.
    saveButton_->setEnabled(book_->hasText());
}

void AveragesPage::copyToClipboard()
{
    averageMemo_->selectAll();
    // The whole text is copied whatever the selection; the cursor then goes back to the start so
    // no selection is left highlighted.
    QApplication::clipboard()->setText(averageMemo_->toPlainText());
    QTextCursor start = averageMemo_->textCursor();
    start.movePosition(QTextCursor::Start);
    averageMemo_->setTextCursor(start);
    // Before setWindow the copy still happens, but nothing is logged or reported.
    if (window_) {
        const QString text = QStringLiteral("Error averages copied to the clipboard");
        window_->eventLog().logEvent(kEventCopied, text);
        window_->reportAction(text);
    }
}

void AveragesPage::resetButtonClick()
{
    // Every day's figures go: asked first, No by default.
    const bool hadFigures = book_->hasText();
    const QString path = QDir::toNativeSeparators(book_->textPath());
    QString question = QStringLiteral("This clears the error averages of every day.");
    // The path is named only when there are figures to save, e.g. " They are saved to
    // C:\snap\errors.txt first." is added to the question.
    if (hadFigures && !path.isEmpty()) {
        question += QStringLiteral(" They are saved to %1 first.").arg(path);
    }
    question += QStringLiteral(" Reset the values now?");
    // Without a window there is nobody to ask, so the reset goes ahead at once.
    if (window_ && !window_->askYesNo(QStringLiteral("Reset values"), question)) {
        return;
    }
    // hadFigures is taken before the reset, since the book no longer has text afterwards; display
    // then redraws the emptied table.
    const bool saved = book_->reset();
    book_->display();
    if (window_) {
        QString text = QStringLiteral("Error averages reset");
        if (hadFigures) {
            text += saved ? QStringLiteral("; the earlier figures were saved to ") + path
                          : QStringLiteral("; the earlier figures could not be saved");
        }
        window_->reportAction(text);
    }
}

void AveragesPage::saveButtonClick()
{
    const bool saved = book_->saveText();
    // The log has its line already (saved, or "snapshot failed").
    if (window_) {
        const QString path = QDir::toNativeSeparators(book_->textPath());
        // An empty path means no snapshot directory is set; otherwise a false result means the
        // write itself failed.
        window_->reportAction(saved ? QStringLiteral("Error averages saved to ") + path
                              : path.isEmpty()
                                  ? QStringLiteral("Error averages not saved: no snapshot directory is set")
                                  : QStringLiteral("Error averages could not be written to ") + path);
    }
}

} // namespace lumaret
