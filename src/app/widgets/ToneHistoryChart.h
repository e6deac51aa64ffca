// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tone history chart control: a ToneHistoryModel drawn by
// paintToneHistory. Time runs down the chart, so a drag goes up and down
// with the pointer, the wheel and the arrow keys step up (newer) and down
// (older), Page Up and Down take a whole page, Home and End go to the oldest
// and the newest, and Ctrl+wheel, + and - zoom at the pointer. A right click
// asks for the read-out of the cell under it.

#include "charts/ToneHistoryModel.h"

#include <QWidget>
#include <optional>

namespace lumaret {

class ToneHistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit ToneHistoryChart(QWidget* parent = nullptr);
    ~ToneHistoryChart() override;

    ToneHistoryModel& model() { return model_; }
    const ToneHistoryModel& model() const { return model_; }

    // The picture as the screen shows it, at `size` (the widget's own when
    // invalid) and ratio 1, for a snapshot; the read-out's mark is left out.
    bool saveImage(const QString& fileName, QSize size = QSize());

    // The cell the read-out describes, marked on screen; nothing clears it.
    void setMarkedCell(std::optional<QPoint> at);

Q_SIGNALS:
    // A right click: the cell under it, or nothing off the pictures.
    void cellRead(const std::optional<lumaret::ToneHistoryCell>& cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void endDrag();

    ToneHistoryModel model_;
    std::optional<int> dragY_;
    // Wheel travel not yet worth a step (touchpads send small deltas), kept
    // apart for scrolling and zooming.
    int wheelRest_ = 0;
    int zoomRest_ = 0;
    // The marked cell, as a moment and a tone, so it stays on its cell
    // while the page moves.
    std::optional<std::pair<DateTime, int>> marked_;
};

} // namespace lumaret
