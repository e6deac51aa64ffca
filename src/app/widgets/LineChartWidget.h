// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time-series chart control: owns one model, repaints when the model asks
// and passes its mouse events on to the main window, which scrolls and
// inspects the charts. While its page has been moved away from the samples it
// offers a "Live" button that brings it back; it can also mark one moment
// with a labelled line that only the screen shows.

#include "app/widgets/ChartWidget.h"
#include "charts/LineChartModel.h"

#include <memory>

class QToolButton;

namespace lumaret {

class LineChartWidget final : public ChartWidget {
    Q_OBJECT
public:
    explicit LineChartWidget(QWidget* parent = nullptr, const Clock* clock = nullptr);
    // Draws a model that outlives the widget.
    explicit LineChartWidget(LineChartModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);
    ~LineChartWidget() override;

    LineChartModel& model() { return *model_; }
    const LineChartModel& model() const { return *model_; }

    static constexpr QSize kCreatedSize = kLineChartCreatedSize;

    // Adds the "Live" button, shown whenever the page does not follow the
    // samples; a click runs live.
    void setLiveAction(std::function<void()> live);
    // Shows or hides the button by the model's following flag (the model
    // does not say when that changes).
    void showFollowing();
    QToolButton* liveButton() const { return live_; }

    // A vertical line with a caption at that moment, drawn while the moment
    // is on the page; not part of a snapshot.
    void setMarker(DateTime time, const QString& caption);
    void clearMarker();
    std::optional<DateTime> markerTime() const { return marker_; }
    const QString& markerCaption() const { return markerCaption_; }
    // Where the marker's line stands in widget coordinates, or nothing when
    // there is no marker or its moment is off the page.
    std::optional<int> markerX() const;

protected:
    void paintChart(Canvas& canvas, QSize size) override;
    void paintOverlay(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLiveButton();

    // A chart built on its own owns its model; the window's charts draw
    // the monitor's.
    std::unique_ptr<LineChartModel> own_;
    LineChartModel* model_;
    QToolButton* live_ = nullptr;
    std::optional<DateTime> marker_;
    QString markerCaption_;
};

} // namespace lumaret
