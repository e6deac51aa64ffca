// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ToneHistoryWidget.h"

#include "app/widgets/ToneHistoryChart.h"
#include "charts/BitChartModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaret {

// Builds the page: the chart stretching above a row with the Bits/SNR switch, the read-out and the
// snapshot button. Toggling the SNR button sets the model's kind, and the chart's cellRead fills
// the read-out. While the page is shown, it emits loadWanted at once and then on every refresh
// tick. Hiding stops the timer, so a hidden page asks for nothing. followLine copies the live
// line's look into the model, and showLoad takes in a load's result.
ToneHistoryWidget::ToneHistoryWidget(QWidget* parent)
    : QWidget(parent), chart_(new ToneHistoryChart), bits_(new QRadioButton(QStringLiteral("Bits"))),
      snr_(new QRadioButton(QStringLiteral("SNR"))),
      readOut_(new QLabel(QString::fromLatin1(kToneHistoryHint))),
      snapshot_(new QPushButton(QStringLiteral("Take snapshot"))), refresh_(new QTimer(this))
{
    chart_->setObjectName(QStringLiteral("ToneHistorychart"));
    chart_->setToolTip(QStringLiteral("Drag, wheel or arrow keys: move through time\n"
                                      "Ctrl+wheel, + and -: show more or less time\n"
                                      "Home and End: the oldest and the newest pictures\n"
                                      "Right-click: read a cell"));
    bits_->setObjectName(QStringLiteral("ToneHistoryBits"));
    snr_->setObjectName(QStringLiteral("ToneHistorySNR"));
    bits_->setToolTip(QStringLiteral("Colour the tones by their bits"));
    snr_->setToolTip(QStringLiteral("Colour the tones by their SNR"));
    bits_->setChecked(true);
    // The group keeps one kind checked. Only snr_'s toggled is watched, since every switch of kind
    // toggles both buttons.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(bits_);
    kinds->addButton(snr_);
    readOut_->setObjectName(QStringLiteral("ToneHistoryReadOut"));
    readOut_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readOut_->setWordWrap(true);
    snapshot_->setObjectName(QStringLiteral("THSnapButton"));

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(chart_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(bits_);
    row->addWidget(snr_);
    // A gap two "M" widths wide in the current font separates the switch from the read-out.
    row->addSpacing(fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    row->addWidget(readOut_, 1);
    row->addWidget(snapshot_);
    l->addLayout(row);

    connect(snr_, &QRadioButton::toggled, this,
            [this](bool on) { model().setKind(on ? ToneHistoryKind::Snr : ToneHistoryKind::Bits); });
    connect(chart_, &ToneHistoryChart::cellRead, this, &ToneHistoryWidget::showCell);
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &ToneHistoryWidget::loadWanted);
}

ToneHistoryModel& ToneHistoryWidget::model()
{
    return chart_->model();
}

void ToneHistoryWidget::followLine(const BitChartModel& line)
{
    ToneHistoryModel& m = model();
    // Only band plan, last tone, colours and caption come from the line; the history, kind and
    // view the model holds are left as they are.
    m.setBands(line.bands());
    m.setLastTone(line.lastTone());
    m.setUpColour(line.upColour());
    m.setDownColour(line.downColour());
    m.setVersionString(line.versionString());
}

void ToneHistoryWidget::showLoad(std::shared_ptr<const ToneHistory> history, const QString& message)
{
    ToneHistoryModel& m = model();
    // A failed refresh keeps what was shown, and says why over it.
    if (history) {
        // The message is set either way, so a load that succeeds with an empty message replaces an
        // earlier error text.
        m.setHistory(std::move(history));
    }
    m.setMessage(message);
}

void ToneHistoryWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The reading note appears only when nothing at all is shown yet; an existing history or
    // message stays until the load answers.
    if (!model().history() && model().message().isEmpty()) {
        model().setMessage(QStringLiteral("Reading the tone history..."));
    }
    // Asking at once means a freshly shown page does not wait the first five-minute interval.
    Q_EMIT loadWanted();
    refresh_->start();
}

void ToneHistoryWidget::hideEvent(QHideEvent* event)
{
    // No loads are asked for while hidden; showEvent starts the timer again.
    refresh_->stop();
    QWidget::hideEvent(event);
}

void ToneHistoryWidget::showCell(const std::optional<ToneHistoryCell>& cell)
{
    // A right click off the pictures sends nothing, which brings the hint back.
    readOut_->setText(cell ? toneHistoryReadOut(*cell) : QString::fromLatin1(kToneHistoryHint));
}

} // namespace lumaret
