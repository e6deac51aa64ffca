// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of its own that shows an earlier recording read-only: the five
// time charts as the main window draws them, browsed with the same drags,
// wheel and keys, while the live recording goes on in the main window.

#include "core/DateTime.h"
#include "monitor/RecordedCharts.h"

#include <QWidget>

#include <memory>

class QLabel;
class QSpinBox;
class QTabWidget;

namespace lumaret {

class LineChartWidget;

class RecordingViewer : public QWidget {
    Q_OBJECT
public:
    // Takes the charts, already filled (current: the recording under way);
    // parent is the main window (the viewer closes with it).
    RecordingViewer(std::unique_ptr<RecordedCharts> charts, bool current, const Clock& clock,
                    QWidget* parent);
    ~RecordingViewer() override;

    RecordedCharts& charts() { return *charts_; }
    LineChartWidget* chart(TimeChart c) const { return widgets_[static_cast<std::size_t>(c)]; }
    QString infoText() const;

private:
    std::unique_ptr<RecordedCharts> charts_;
    bool current_;
    DateTime openedAt_;
    QTabWidget* tabs_ = nullptr;
    QLabel* info_ = nullptr;
    QSpinBox* timePerPage_ = nullptr;
    std::array<LineChartWidget*, kSeriesChartCount> widgets_{};
};

} // namespace lumaret
