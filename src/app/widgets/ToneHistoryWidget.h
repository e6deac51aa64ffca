// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Tone history" page: the chart, the Bits/SNR switch, the read-out of
// the cell last right-clicked and the snapshot button. It knows no store:
// it asks for a load (loadWanted) when it is shown and every few minutes
// while it stays shown, and shows what it is handed.

#include "charts/ToneHistoryModel.h"

#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lumaret {

class BitChartModel;
class ToneHistoryChart;

// The read-out's text before any cell was clicked.
inline constexpr const char* kToneHistoryHint = "Right-click a cell for its tone, time, bits and SNR.";

class ToneHistoryWidget : public QWidget {
    Q_OBJECT
public:
    explicit ToneHistoryWidget(QWidget* parent = nullptr);

    ToneHistoryChart* chart() const { return chart_; }
    ToneHistoryModel& model();
    QLabel* readOut() const { return readOut_; }
    QPushButton* snapshotButton() const { return snapshot_; }

    // The live line's band plan, last tone, colours and caption.
    void followLine(const BitChartModel& line);
    // A load's outcome: pictures, or what to say instead.
    void showLoad(std::shared_ptr<const ToneHistory> history, const QString& message);

    // How often a shown page asks again: pictures are kept at most every
    // quarter of an hour, and reading them happens off the window's thread.
    static constexpr int kRefreshMs = 5 * 60 * 1000;

Q_SIGNALS:
    void loadWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCell(const std::optional<ToneHistoryCell>& cell);

    ToneHistoryChart* chart_;
    QRadioButton* bits_;
    QRadioButton* snr_;
    QLabel* readOut_;
    QPushButton* snapshot_;
    QTimer* refresh_;
};

} // namespace lumaret
