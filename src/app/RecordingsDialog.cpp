// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingsDialog.h"

#include "app/RecordingViewer.h"
#include "monitor/RecordedCharts.h"
#include "monitor/RecordingFeed.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumaret {

namespace {

// Column indices, in the order of the header labels set in the constructor.
enum Column { kStartColumn, kEndColumn, kSamplesColumn };
// A second data role on the start column: the start time, beside the recording id in Qt::UserRole,
// read back by exportChosen to name the file.
constexpr int kStartRole = Qt::UserRole + 1;

} // namespace

RecordingsDialog::RecordingsDialog(Monitor& monitor, RecordingsDialogHooks hooks, QWidget* parent)
    : QDialog(parent), monitor_(monitor), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("RecordingsDialog"));
    setWindowTitle(QStringLiteral("Recordings"));
    // Not modal, so the main window stays usable and keeps sampling while the list is open.
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("RecordingsList"));
    list_->setHeaderLabels({QStringLiteral("Started"), QStringLiteral("Ended"), QStringLiteral("Samples")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The times as wide as they need, the counts right-aligned at the edge.
    list_->header()->setStretchLastSection(true);
    // Every column fits its contents except the samples column, which takes the remaining width,
    // so the counts sit at the right edge.
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(kSamplesColumn, QHeaderView::Stretch);
    list_->headerItem()->setTextAlignment(kSamplesColumn, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(list_, 1);

    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("RecordingsNote"));
    note_->setWordWrap(true);
    layout->addWidget(note_);

    auto* buttons = new QDialogButtonBox;
    // AcceptRole makes this the box's accept button, but only its clicked signal is connected, to
    // openChosen; the box's accepted signal is not, so opening a recording leaves the dialog open.
    open_ = buttons->addButton(QStringLiteral("Open in charts"), QDialogButtonBox::AcceptRole);
    open_->setObjectName(QStringLiteral("OpenRecordingButton"));
    open_->setToolTip(
        QStringLiteral("Show the chosen recording's time charts, read-only, in a window of its own"));
    export_ = buttons->addButton(QStringLiteral("Export..."), QDialogButtonBox::ActionRole);
    export_->setObjectName(QStringLiteral("ExportChosenButton"));
    export_->setToolTip(QStringLiteral("Save the chosen recording's time series as a CSV file"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseRecordingsButton"));
    // Enter opens; only Close ends the dialog.
    open_->setDefault(true);
    connect(open_, &QPushButton::clicked, this, [this] { openChosen(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportChosen(); });
    // Close goes through reject, the only button that ends the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Selection changes enable or disable Open and Export.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &RecordingsDialog::updateButtons);
    // A double click, or Enter on a row, opens the recording as the Open button does.
    connect(list_, &QTreeWidget::itemActivated, this, [this] { openChosen(); });
    // The counts grow and recordings begin and end while the list is open.
    const auto follow = [this] {
        // Skipped while hidden, and while a read or export runs, because refresh clears and
        // rebuilds the list that the running step got its choice from.
        if (isVisible() && !working_) {
            refresh();
        }
    };
    connect(&monitor_, &Monitor::operationFinished, this, follow);
    connect(&monitor_, &Monitor::recordingStateChanged, this, follow);
    resize(520, 320);
}

// current is passed on so recordingEndText can describe a recording still being written
// differently from one that ended.
QStringList RecordingsDialog::rowTexts(const RecordingInfo& info, bool current)
{
    return {formatDateTime(info.header.start), recordingEndText(info, current),
            QString::number(info.sampleCount)};
}

// Rebuilds the list from the feed each call; the chosen id is taken before clear() drops the
// selection, then restored. If that recording is no longer listed, the top row, the newest, is
// selected instead.
void RecordingsDialog::refresh()
{
    const std::optional<std::int64_t> chosen = chosenId();
    RecordingFeed& feed = monitor_.recording();
    const std::vector<RecordingInfo> recordings = feed.recordingList();
    const std::optional<std::int64_t> current = feed.currentId();
    list_->clear();
    for (const RecordingInfo& r : recordings) {
        auto* item = new QTreeWidgetItem(rowTexts(r, current && *current == r.id));
        // The id is stored as qint64 so chosenId and choose can compare it directly.
        item->setData(kStartColumn, Qt::UserRole, QVariant::fromValue<qint64>(r.id));
        item->setData(kStartColumn, kStartRole, r.header.start);
        item->setTextAlignment(kSamplesColumn, Qt::AlignRight | Qt::AlignVCenter);
        // The tooltip is set only when the header holds a router address.
        if (!r.header.routerAddress.isEmpty()) {
            item->setToolTip(kStartColumn, QStringLiteral("Router %1").arg(r.header.routerAddress));
        }
        list_->addTopLevelItem(item);
    }
    // A closed store is reported before an empty list, since an empty list then says nothing about
    // what is recorded.
    if (!feed.recorder().store().isOpen()) {
        note_->setText(QStringLiteral("The recordings file cannot be used now; the event log says why."));
    } else if (recordings.empty()) {
        note_->setText(QStringLiteral("No recordings yet: Start begins one."));
    } else {
        note_->setText(QStringLiteral("Newest first. A recording opens read-only; the main window goes on."));
    }
    if (chosen) {
        choose(*chosen);
    }
    if (list_->selectedItems().isEmpty() && list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(0));
    }
    updateButtons();
}

// Single selection, so the first selected item is the only one.
std::optional<std::int64_t> RecordingsDialog::chosenId() const
{
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return items.first()->data(kStartColumn, Qt::UserRole).value<qint64>();
}

// A linear scan of the rows; an id not found leaves the selection as it was.
void RecordingsDialog::choose(std::int64_t id)
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(kStartColumn, Qt::UserRole).value<qint64>() == id) {
            list_->setCurrentItem(item);
            return;
        }
    }
}

void RecordingsDialog::updateButtons()
{
    // Both buttons stay off while a read or export runs, so neither can be started twice.
    const bool chosen = chosenId().has_value() && !working_;
    open_->setEnabled(chosen);
    export_->setEnabled(chosen);
}

void RecordingsDialog::setWorking(bool working)
{
    // The list is disabled too, so the choice cannot change during the operation.
    working_ = working;
    list_->setEnabled(!working);
    updateButtons();
}

RecordingViewer* RecordingsDialog::openChosen()
{
    const std::optional<std::int64_t> id = chosenId();
    if (!id || working_) {
        return nullptr;
    }
    RecordingFeed& feed = monitor_.recording();
    auto charts = std::make_unique<RecordedCharts>(&monitor_.clock());
    // The new charts take their look from the main window's five time models, in the same order as
    // the viewer's tabs.
    charts->copyLook({&monitor_.timeModel(TimeChart::Margin), &monitor_.timeModel(TimeChart::Speed),
                      &monitor_.timeModel(TimeChart::CRC), &monitor_.timeModel(TimeChart::FEC),
                      &monitor_.timeModel(TimeChart::Swap)});
    // Both are optionals; id holds a value here, so this is true only when a recording is under
    // way and its id is the chosen one.
    const bool current = feed.currentId() == id;
    // The read runs off this thread; the dialog stays still meanwhile.
    setWorking(true);
    bool cancelled = false;
    // readInto sets cancelled when the user stopped the read; the working flag stays set until it
    // returns.
    const QString error = feed.readInto(*id, *charts, &cancelled);
    setWorking(false);
    if (!error.isEmpty()) {
        // A cancelled read shows no message; either way the unfinished charts are dropped on
        // return.
        if (!cancelled && hooks_.message) {
            hooks_.message(QStringLiteral("The recording could not be opened: ") + error);
        }
        return nullptr;
    }
    // Beside the main window and closing with it, not with this list.
    auto* viewer = new RecordingViewer(std::move(charts), current, monitor_.clock(),
                                       parentWidget() ? parentWidget()->window() : nullptr);
    // Raised and activated so the viewer comes in front of this dialog rather than opening behind
    // it.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

bool RecordingsDialog::exportChosen()
{
    const std::optional<std::int64_t> id = chosenId();
    // Without a savePath hook there is no way to ask for a file, so nothing is exported.
    if (!id || working_ || !hooks_.savePath) {
        return false;
    }
    // Named after when it began, as the export of the current one is.
    const DateTime start = list_->selectedItems().first()->data(kStartColumn, kStartRole).toDouble();
    const QString path =
        hooks_.savePath(QStringLiteral("lumaret-recording-%1.csv")
                            .arg(toQDateTime(start).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    // An empty path means the user cancelled the file dialog; nothing is written and no message is
    // shown.
    if (path.isEmpty()) {
        return false;
    }
    setWorking(true);
    // The chosen id is passed explicitly, so any recording in the list can be exported, not only
    // the current one.
    const QString error = monitor_.recording().exportTo(path, *id);
    setWorking(false);
    if (!error.isEmpty()) {
        if (hooks_.message) {
            hooks_.message(QStringLiteral("The recording could not be exported: ") + error);
        }
        return false;
    }
    return true;
}

} // namespace lumaret
