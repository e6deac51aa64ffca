// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RecordingViewer.h"

#include "app/widgets/LineChartWidget.h"
#include "monitor/RecordingFeed.h"
#include "settings/SettingsRules.h"
#include "update/Version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace lumaret {

namespace {

// One tab of the viewer: the time chart it draws, the stem of its object names (the widget gets
// "Chart" appended) and the tab's caption.
struct ChartPage {
    TimeChart chart;
    const char* name;
    const char* caption;
};

// In the main window's order, with its captions.
constexpr ChartPage kPages[] = {{TimeChart::Margin, "ViewerMarginTab", "SNR margin"},
                                {TimeChart::Speed, "ViewerSpeedTab", "Connection speed"},
                                {TimeChart::CRC, "ViewerCRCTab", "CRC errors"},
                                {TimeChart::FEC, "ViewerFECTab", "FEC errors"},
                                {TimeChart::Swap, "ViewerSwapsTab", "Bitswaps per min"}};

} // namespace

// Owns the filled charts from here on; openedAt_ is the clock time at construction, which infoText
// quotes for a recording still under way.
RecordingViewer::RecordingViewer(std::unique_ptr<RecordedCharts> charts, bool current, const Clock& clock,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), charts_(std::move(charts)), current_(current), openedAt_(clock.now())
{
    setObjectName(QStringLiteral("RecordingViewer"));
    // Closing, by the Close button or the window frame, deletes the viewer and with it charts_.
    setAttribute(Qt::WA_DeleteOnClose);
    const RecordingInfo& info = charts_->info();
    setWindowTitle(QStringLiteral("Recording of %1 (read-only) - %2")
                       .arg(formatDateTime(info.header.start), windowCaption()));

    auto* layout = new QVBoxLayout(this);
    info_ = new QLabel(infoText());
    info_->setObjectName(QStringLiteral("RecordingInfo"));
    info_->setWordWrap(true);
    layout->addWidget(info_);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("RecordingCharts"));
    for (const ChartPage& p : kPages) {
        // The widget draws the model for this chart held by charts_; it has no parent until addTab
        // hands it to tabs_.
        auto* w = new LineChartWidget(charts_->model(p.chart), nullptr, &clock);
        w->setObjectName(QString::fromLatin1(p.name) + QStringLiteral("Chart"));
        // Kept by TimeChart value so chart() can find each widget without searching the tabs.
        widgets_[static_cast<std::size_t>(p.chart)] = w;
        // The same browsing as the live charts, within this recording; the
        // five pages move together.
        w->setScrolling(
            {true, false}, [this](int direction) { return charts_->step(direction); },
            [this](bool toStart) {
                // Home and End: jump to the start of the first or the last page of the recording.
                const TimeScrollBounds b = charts_->bounds();
                charts_->moveTo(toStart ? b.firstPageStart() : b.lastPageStart());
            },
            [this] { return charts_->hasData(); });
        // Converts the drag in pixels to days as pageDays / timeWidth per pixel; for example a
        // 1-day page 500 pixels wide dragged by dx = 50 moves the page start 0.1 day earlier.
        w->setPanning([this, w](int dx) {
            charts_->moveTo(charts_->pageStart() -
                            dx * charts_->bounds().pageDays() / w->model().timeWidth());
        });
        w->setPaging([this](int direction) { charts_->page(direction); });
        // Ctrl+wheel around the pointer, + and - around the page centre.
        w->setZooming([this, w](int direction, std::optional<int> x) {
            const LineChartModel& m = w->model();
            // The zoom anchor as a fraction of the plot width; for example xOffset 40, timeWidth
            // 500 and a pointer at x = 295 give (295 - 40 - 5) / 500 = 0.5. Keys have no x and use
            // the centre, 0.5.
            const double at = x ? (*x - m.xOffset() - 5) / static_cast<double>(m.timeWidth()) : 0.5;
            if (charts_->zoom(direction, at)) {
                // Without the blocker, setValue would emit valueChanged and set the hours per page
                // again through the spin box's handler.
                const QSignalBlocker quiet(timePerPage_);
                timePerPage_->setValue(charts_->hoursPerPage());
            }
        });
        tabs_->addTab(w, QString::fromLatin1(p.caption));
    }
    layout->addWidget(tabs_, 1);

    auto* bottom = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Time per page"));
    timePerPage_ = new QSpinBox;
    timePerPage_->setObjectName(QStringLiteral("ViewerTimePerPage"));
    // The same bounds the settings use for the main window's charts.
    timePerPage_->setRange(kHoursPerPageRange.min, kHoursPerPageRange.max);
    timePerPage_->setValue(charts_->hoursPerPage());
    timePerPage_->setSuffix(QStringLiteral(" hours"));
    timePerPage_->setToolTip(QStringLiteral("The time one page of these charts shows"));
    caption->setBuddy(timePerPage_);
    // Typing or stepping a value sets the page length of all five charts at once.
    connect(timePerPage_, &QSpinBox::valueChanged, this,
            [this](int hours) { charts_->setHoursPerPage(hours); });
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("ViewerCloseButton"));
    // close() triggers WA_DeleteOnClose.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(caption);
    bottom->addWidget(timePerPage_);
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(760, 480);
}

RecordingViewer::~RecordingViewer()
{
    // The charts draw models this window owns: they go first.
    delete tabs_;
}

QString RecordingViewer::infoText() const
{
    const RecordingInfo& info = charts_->info();
    QString text = QStringLiteral("Started %1, ").arg(formatDateTime(info.header.start));
    if (current_) {
        // What it held when opened: the samples since go to the main window.
        text += QStringLiteral("still recording; shown as it was at %1").arg(formatDateTime(openedAt_));
    } else {
        // "ended" is put in front only when an end is known and the reason is not Open; otherwise
        // recordingEndText's own wording stands alone.
        const QString end = recordingEndText(info, false);
        text += info.end && info.endReason != EndReason::Open ? QStringLiteral("ended %1").arg(end) : end;
    }
    // Singular for exactly one sample; 0 or 2 and above take the plural.
    text += info.sampleCount == 1 ? QStringLiteral(", 1 sample.")
                                  : QStringLiteral(", %1 samples.").arg(info.sampleCount);
    text += QStringLiteral(" Read-only: the main window goes on as it was.");
    // A recording longer than the resume window was read only in part; lround turns 31.0 into 31
    // for the text.
    if (!charts_->wholeRecording()) {
        text += QStringLiteral(
                    " Only the last %1 days are shown; Export... in the Recordings list writes all of it.")
                    .arg(std::lround(RecordingFeed::kResumeDays));
    }
    // An empty chart set still opens; this tells the user why the pages are blank.
    if (!charts_->hasData()) {
        text += QStringLiteral(" This recording holds no chart samples.");
    }
    return text;
}

} // namespace lumaret
