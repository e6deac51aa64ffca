// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportCharts.h"

#include "charts/BitChartPainter.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "charts/ToneChartInstances.h"
#include "core/Numeric.h"
#include "monitor/RecordedCharts.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace lumaret {

namespace {

// Dark orange: apart from the charts' green, red, blue and purple lines.
constexpr Colour kResyncColour = 0x0066CC;
constexpr int kDayStripHeight = 16;

// The column the line chart puts a time in, from the layout its last
// drawing left in the model, worked out as the chart's own drawing does.
int columnOf(const LineChartModel& m, DateTime t)
{
    const DateTime start = m.pageStart();
    const DateTime end = start + m.hoursPerPage() * kOneHour;
    float frac = 0.0F;
    if (t != start && end > start) {
        frac = static_cast<float>((t - start) / (end - start));
    }
    return m.xOffset() + 5 + nearest(m.timeWidth() * static_cast<double>(frac));
}

// "12 Mar", the date without its year.
QString dayText(DateTime t)
{
    return formatDate(t).section(QLatin1Char(' '), 0, 1);
}

// A line down the plot at each resync, with its number and time along it,
// reading upwards from the bottom of the plot. Captions that would overlap
// the one before are left out; the line stays, and the summary lists them
// all by number.
void drawResyncMarks(Canvas& c, const LineChartModel& m, QSize chart, const std::vector<DateTime>& times)
{
    const int bottom = chart.height() - m.yOffset();
    const DateTime end = m.pageStart() + m.hoursPerPage() / 24.0;
    c.setFont(8, 90);
    const int captionBreadth = c.textHeight();
    int lastCaption = INT_MIN / 2;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const DateTime t = times[i];
        if (t < m.pageStart() || t > end) {
            continue;
        }
        const int x = columnOf(m, t);
        c.setPen(kResyncColour, 1, PenStyle::Solid);
        c.moveTo(x, 1);
        c.lineTo(x, bottom);
        if (x - lastCaption > captionBreadth + 2 && x + 2 + captionBreadth < chart.width()) {
            const QString caption = QStringLiteral("resync %1: %2 %3")
                                        .arg(i + 1)
                                        .arg(dayText(t), formatDateTime(t).right(8).left(5));
            c.setBrush(kWhite);
            c.textOut(x + 2, bottom - 4, fittedText(c, caption, bottom - 8));
            lastCaption = x;
        }
    }
}

// Under a chart of days, each midnight ticked and named as often as the
// names fit: the chart's own axis gives times of day only.
void drawDayStrip(Canvas& c, const LineChartModel& m, QSize chart, QSize whole)
{
    const int top = chart.height();
    c.setBrush(m.lineChartColour());
    c.fillRect(0, top, whole.width() - 1, whole.height() - 1);
    c.setFont(8, 0);
    c.setPen(kBlack, 1, PenStyle::Solid);
    const DateTime end = m.pageStart() + m.hoursPerPage() / 24.0;
    const double pixelsPerDay = m.timeWidth() / (m.hoursPerPage() / 24.0);
    const int labelRoom = c.textWidth(QStringLiteral("28 May")) + 10;
    const int every = std::max(1, static_cast<int>(std::ceil(labelRoom / std::max(1.0, pixelsPerDay))));
    int n = 0;
    for (DateTime day = std::ceil(m.pageStart()); day <= end; day += 1.0, ++n) {
        const int x = columnOf(m, day);
        c.moveTo(x, top);
        c.lineTo(x, top + 4);
        if (n % every == 0) {
            const QString label = dayText(day);
            const int w = c.textWidth(label);
            c.textOut(std::clamp(x - w / 2, 0, std::max(0, whole.width() - w - 1)), top + 3, label);
        }
    }
}

} // namespace

QString reportChartTitle(int series)
{
    switch (series) {
    case kSeriesMargin:
        return QStringLiteral("SNR margin");
    case kSeriesSpeed:
        return QStringLiteral("Connection speed and max attainable rate");
    case kSeriesCrc:
        return QStringLiteral("CRC errors per minute");
    case kSeriesFec:
        return QStringLiteral("FEC corrections per minute");
    default:
        return QStringLiteral("Bitswaps per minute");
    }
}

QString reportChartFileName(int series)
{
    static const char* const names[] = {"margin.png", "speed.png", "crc.png", "fec.png", "bitswaps.png"};
    return QString::fromLatin1(names[std::clamp(series, 0, kSeriesChartCount - 1)]);
}

std::vector<const SampleRow*> rowsToDraw(const std::vector<SampleRow>& rows, int series,
                                         const std::function<long long(DateTime)>& columnOf)
{
    const auto c = static_cast<std::size_t>(series);
    const bool speed = series == kSeriesSpeed;
    std::vector<std::size_t> own;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].charts[c] || (speed && rows[i].max)) {
            own.push_back(i);
        }
    }
    // Up, down, max up, max down.
    constexpr std::size_t kValues = 4;
    auto value = [&](std::size_t k, std::size_t v) -> std::optional<float> {
        const SampleRow& r = rows[own[k]];
        const auto& p = v < 2 ? r.charts[c] : r.max;
        if (!p) {
            return std::nullopt;
        }
        return v % 2 == 0 ? p->up : p->down;
    };
    std::vector<char> keep(own.size(), 0);
    std::size_t start = 0;
    while (start < own.size()) {
        const long long column = columnOf(rows[own[start]].time);
        std::array<std::size_t, kValues> low{};
        std::array<std::size_t, kValues> high{};
        low.fill(start);
        high.fill(start);
        std::size_t end = start;
        for (; end < own.size() && columnOf(rows[own[end]].time) == column; ++end) {
            for (std::size_t v = 0; v < kValues; ++v) {
                const auto x = value(end, v);
                if (!x) {
                    continue;
                }
                const auto lo = value(low[v], v);
                const auto hi = value(high[v], v);
                if (!lo || *x < *lo) {
                    low[v] = end;
                }
                if (!hi || *x > *hi) {
                    high[v] = end;
                }
            }
        }
        keep[start] = keep[end - 1] = 1;
        for (std::size_t v = 0; v < kValues; ++v) {
            keep[low[v]] = keep[high[v]] = 1;
            // A point repeated at an extreme is a segment of no length,
            // which leaves a dot where the column's line ends; the point
            // after each extreme keeps it.
            for (std::size_t k : {low[v] + 1, high[v] + 1}) {
                if (k < end) {
                    keep[k] = 1;
                }
            }
        }
        start = end;
    }
    for (std::size_t k = 1; k < own.size(); ++k) {
        if (rows[own[k]].afterGap) {
            keep[k] = keep[k - 1] = 1;
        }
    }
    std::vector<const SampleRow*> out;
    for (std::size_t k = 0; k < own.size(); ++k) {
        if (keep[k] != 0) {
            out.push_back(&rows[own[k]]);
        }
    }
    return out;
}

ReportTimeCharts::ReportTimeCharts(const std::vector<SampleRow>& rows, const ReportSpan& span,
                                   const QString& caption, bool everyRow)
    : rows_(rows), span_(span), everyRow_(everyRow)
{
    // The page spans the report's span, rounded up to whole hours (the
    // charts' page lengths are whole hours).
    const int hours = std::max(1, static_cast<int>(std::ceil(span.days() * 24.0 - 1e-6)));
    for (std::size_t i = 0; i < models_.size(); ++i) {
        auto m = std::make_unique<LineChartModel>();
        m->setControlSize(kLineChartCreatedSize);
        configureLineChart(*m, kLineChartInstances[i]);
        m->setVersionString(caption);
        m->setHoursPerPage(hours);
        models_[i] = std::move(m);
    }
    // A first fill, by slices of the span, finds each chart's range (its
    // highest value is among the rows kept), which sets the chart's
    // margins, and so its columns, before any picture is drawn.
    constexpr long long kSlices = 1024;
    const double days = std::max(span.days(), 1e-9);
    for (int series = 0; series < kSeriesChartCount; ++series) {
        fill(series, [&](DateTime t) {
            return static_cast<long long>(std::floor((t - span.from) / days * kSlices));
        });
    }
}

void ReportTimeCharts::fill(int series, const std::function<long long(DateTime)>& columnOf)
{
    LineChartModel& m = *models_[static_cast<std::size_t>(series)];
    m.clearPoints();
    // The Y range grows from where a new recording's starts, as the
    // recordings the window loads do.
    m.setMaxYValue(lineChartResetMaxYValue(kLineChartInstances[static_cast<std::size_t>(series)]));
    m.setFollowing(false);
    m.setPageStart(span_.from);
    // The row handed on holds this chart's points alone, so no other
    // chart is looked at.
    std::array<LineChartModel*, kSeriesChartCount> charts{};
    charts.fill(&m);
    auto add = [&](const SampleRow& row) {
        // Each chart is fed its own points only, in the monitor's order.
        SampleRow own;
        own.time = row.time;
        own.afterGap = row.afterGap;
        own.charts[static_cast<std::size_t>(series)] = row.charts[static_cast<std::size_t>(series)];
        if (series == kSeriesSpeed) {
            own.max = row.max;
        }
        addRowToCharts(own, charts);
    };
    if (everyRow_) {
        for (const SampleRow& row : rows_) {
            add(row);
        }
        return;
    }
    for (const SampleRow* row : rowsToDraw(rows_, series, columnOf)) {
        add(*row);
    }
}

void ReportTimeCharts::fitTo(int series, QSize chartSize)
{
    if (everyRow_) {
        return;
    }
    // The chart's columns follow from its margins, which its labels set:
    // a drawing off screen finds them, then each column gets the rows
    // that show in it.
    LineChartModel& m = *models_[static_cast<std::size_t>(series)];
    m.setControlSize(chartSize);
    QImage scratch(chartSize.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        QPainter p(&scratch);
        PainterCanvas canvas(p);
        paintLineChart(m, canvas, chartSize);
    }
    fill(series, [&m](DateTime t) { return columnOf(m, t); });
}

ReportTimeCharts::~ReportTimeCharts() = default;

bool ReportTimeCharts::hasData(int series) const
{
    return models_[static_cast<std::size_t>(series)]->pointCount() >= 2;
}

QSize ReportTimeCharts::pictureSize(QSize chartSize) const
{
    return span_.days() > 1.0 + 1e-9 ? chartSize + QSize(0, kDayStripHeight) : chartSize;
}

ChartPainter ReportTimeCharts::painter(int series, QSize chartSize, std::vector<DateTime> resyncs)
{
    LineChartModel* m = models_[static_cast<std::size_t>(series)].get();
    return [this, series, m, chartSize, resyncs = std::move(resyncs)](Canvas& c, QSize whole) {
        fitTo(series, chartSize);
        m->setControlSize(chartSize);
        paintLineChart(*m, c, chartSize);
        drawResyncMarks(c, *m, chartSize, resyncs);
        if (whole.height() > chartSize.height()) {
            drawDayStrip(c, *m, chartSize, whole);
        }
    };
}

ChartPainter bitsPicturePainter(const ToneSnapshot& bits, const QString& caption)
{
    auto m = std::make_shared<BitChartModel>(bits.time);
    setupBitchart1(*m);
    // The whole spectrum at a glance, as the web view shows it.
    m->setExpanded(false);
    m->setFirstTone(0);
    m->setDoBitloading(true);
    m->setVersionString(caption);
    for (std::size_t t = 0; t < bits.values.size(); ++t) {
        m->setBits(static_cast<int>(t), static_cast<int>(std::lround(bits.values[t])));
    }
    m->showData(std::max(0, static_cast<int>(bits.values.size()) - 1), bits.time);
    return [m](Canvas& c, QSize size) {
        m->setSize(size);
        paintBitChart(c, size, *m);
    };
}

ChartPainter snrPicturePainter(const ToneSnapshot& snr, const QString& caption)
{
    auto m = std::make_shared<LinediagChartModel>();
    setupSNRchart(*m);
    m->setVersionString(caption);
    for (std::size_t t = 0; t < snr.values.size(); ++t) {
        m->setValue(static_cast<int>(t), snr.values[t]);
    }
    m->showData(std::max(0, static_cast<int>(snr.values.size()) - 1));
    const DateTime at = snr.time;
    return [m, at](Canvas& c, QSize size) {
        m->setSize(size);
        // The time printed on the chart is the picture's own.
        paintLinediagChart(c, size, *m, at);
    };
}

} // namespace lumaret
