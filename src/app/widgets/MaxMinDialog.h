// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Max and Min SNRM values": the highest and lowest SNR margins of the
// recording with the moments they were seen. Each row's button asks for that
// moment to be brought into view and marked on the SNR margin chart and
// closes the dialog. Created with the main window and only shown and hidden; the labels
// keep the last values written.

#include "core/DateTime.h"

#include <QDialog>
#include <array>

class QLabel;
class QToolButton;

namespace lumaret {

class MaxMinDialog : public QDialog {
    Q_OBJECT
public:
    enum Row { MaxUp, MinUp, MaxDown, MinDown };

    explicit MaxMinDialog(QWidget* parent = nullptr);

    // The margin in dB and when it was seen; the row's button then brings
    // that moment into view.
    void setRow(Row row, double value, DateTime time);
    DateTime rowTime(Row row) const { return times_[row]; }

    // "12.3 dB" with the locale's decimal separator.
    static QString valueText(double value);
    // "dd mmm yyyy hh:mm:ss", as the event log stamps its lines.
    static QString timeText(DateTime time);

    // Shows the one dialog, or brings it to the front when already open.
    // It never blocks the main window.
    void present();

Q_SIGNALS:
    // caption names the row and its value, for the mark on the chart.
    void centreRequested(DateTime time, const QString& caption);

private:
    std::array<QLabel*, 4> values_{};
    std::array<QLabel*, 4> timeLabels_{};
    std::array<QToolButton*, 4> buttons_{};
    std::array<DateTime, 4> times_{};
};

} // namespace lumaret
