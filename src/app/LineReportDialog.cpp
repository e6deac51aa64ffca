// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LineReportDialog.h"

#include "app/RecordingsDialog.h"
#include "report/ReportSpan.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumaret {

namespace {

// The rows of a recording run from its start to its last sample; one with
// none yet ends where it began.
DateTime lastTimeOf(const RecordingInfo& info)
{
    return info.lastSampleTime.value_or(info.header.start);
}

// Both span edits are built alike: an object name to find them by, a calendar popup, and a display
// to the minute, so seconds are never shown or typed.
QDateTimeEdit* spanEdit(const char* name)
{
    auto* e = new QDateTimeEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd MMM yyyy HH:mm"));
    return e;
}

} // namespace

// Builds the form, then selects a row and fills the span by calling recordingChosen once by hand;
// its signals are connected only afterwards, so that first fill runs exactly once.
LineReportDialog::LineReportDialog(std::vector<RecordingInfo> recordings, std::optional<std::int64_t> current,
                                   QWidget* parent)
    : QDialog(parent), recordings_(std::move(recordings)), current_(current)
{
    setObjectName(QStringLiteral("LineReportDialog"));
    setWindowTitle(QStringLiteral("Line report"));

    auto* intro = new QLabel(QStringLiteral(
        "A report of the line for your ISP's support desk: the figures of the span with what they mean, "
        "the charts with each resync marked, the tones before and after the largest drop in speed, and "
        "the event log."));
    intro->setWordWrap(true);

    recording_ = new QComboBox;
    recording_->setObjectName(QStringLiteral("ReportRecording"));
    // Row 0, the newest recording, unless a row below matches current.
    int chosen = 0;
    for (std::size_t i = 0; i < recordings_.size(); ++i) {
        const RecordingInfo& info = recordings_[i];
        // Only a recording whose id equals current counts; with current unset no row is marked or
        // preferred.
        const bool isCurrent = current_ && *current_ == info.id;
        const QStringList texts = RecordingsDialog::rowTexts(info, isCurrent);
        // A row reads "<start> to <end> (<n> samples)" from the first three texts of the
        // recordings list; value() gives an empty string for any text that is missing.
        recording_->addItem(
            QStringLiteral("%1 to %2 (%3 samples)").arg(texts.value(0), texts.value(1), texts.value(2)));
        if (isCurrent) {
            chosen = static_cast<int>(i);
        }
    }
    from_ = spanEdit("ReportFrom");
    to_ = spanEdit("ReportTo");
    spanNote_ = new QLabel;
    spanNote_->setObjectName(QStringLiteral("ReportSpanNote"));
    spanNote_->setWordWrap(true);

    pdf_ = new QRadioButton(QStringLiteral("One PDF file, to send or print"));
    pdf_->setObjectName(QStringLiteral("ReportAsPdf"));
    folder_ = new QRadioButton(
        QStringLiteral("A folder: the span as CSV, each chart as PNG, summary and events as text"));
    folder_->setObjectName(QStringLiteral("ReportAsFolder"));
    // PDF is the default; the button group keeps the two choices exclusive.
    pdf_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(pdf_);
    group->addButton(folder_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Recording:"), recording_);
    form->addRow(QStringLiteral("From:"), from_);
    form->addRow(QStringLiteral("To:"), to_);
    form->addRow(QString(), spanNote_);
    auto* as = new QVBoxLayout;
    as->addWidget(pdf_);
    as->addWidget(folder_);
    form->addRow(QStringLiteral("Save as:"), as);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Write report..."));
    // With no recordings there is nothing to write: the list stays empty, the index is -1 and
    // recordingChosen returns at once.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!recordings_.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);

    recording_->setCurrentIndex(chosen);
    recordingChosen();
    connect(recording_, &QComboBox::currentIndexChanged, this, &LineReportDialog::recordingChosen);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &LineReportDialog::spanEdited);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &LineReportDialog::spanEdited);
    setMinimumWidth(520);
}

void LineReportDialog::recordingChosen()
{
    // On an empty list the index is -1, which this guard turns away.
    const int i = recording_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= recordings_.size()) {
        return;
    }
    const RecordingInfo& info = recordings_[static_cast<std::size_t>(i)];
    // With no user choice chooseReportSpan gives the default span for the whole recording, from
    // its start to its last sample.
    const ReportSpan span = chooseReportSpan(std::nullopt, std::nullopt, info.header.start, lastTimeOf(info));
    // Setting the range and both values would each fire dateTimeChanged into spanEdited with a
    // half-set span; the blockers hold them until the span is whole and spanEdited runs once at
    // the end.
    const QSignalBlocker holdFrom(from_);
    const QSignalBlocker holdTo(to_);
    // The whole recording can be chosen, however long; the report keeps
    // the last thirty days of a longer span and says so.
    for (QDateTimeEdit* e : {from_, to_}) {
        // The upper bound is the later of the last sample and the span's end, so a span.to past
        // the last sample is not clamped down by the edit.
        e->setDateTimeRange(toQDateTime(info.header.start), toQDateTime(std::max(lastTimeOf(info), span.to)));
    }
    from_->setDateTime(toQDateTime(span.from));
    to_->setDateTime(toQDateTime(span.to));
    spanEdited();
}

void LineReportDialog::spanEdited()
{
    // Read before the index check; choice() copes with no valid row by leaving the id at 0.
    const LineReportChoice c = choice();
    const int i = recording_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= recordings_.size()) {
        spanNote_->clear();
        return;
    }
    const RecordingInfo& info = recordings_[static_cast<std::size_t>(i)];
    const ReportSpan span = chooseReportSpan(c.from, c.to, info.header.start, lastTimeOf(info));
    // The notes are joined into one wrapped line; with none the label is hidden, not left as an
    // empty row.
    spanNote_->setText(span.notes.join(QLatin1Char(' ')));
    spanNote_->setVisible(!span.notes.isEmpty());
}

LineReportChoice LineReportDialog::choice() const
{
    LineReportChoice c;
    const int i = recording_->currentIndex();
    // With no valid row recordingId keeps its default 0.
    if (i >= 0 && static_cast<std::size_t>(i) < recordings_.size()) {
        c.recordingId = recordings_[static_cast<std::size_t>(i)].id;
    }
    // The edits show minutes only, so the times handed back carry no seconds.
    c.from = toDateTime(from_->dateTime());
    c.to = toDateTime(to_->dateTime());
    c.folder = folder_->isChecked();
    return c;
}

} // namespace lumaret
