// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportCharts.h"

#include "charts/BitChartPainter.h"
#include "charts/LineChartInstances.h"
#include "charts/LineChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "charts/ToneChartInstances.h"
#include "core/Numeric.h"
#include "monitor/RecordedCharts.h"

#include <QFont>
#include <QFontMetrics>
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

// The caption of a resync as it stands above the chart.
QString resyncCaption(std::size_t index, DateTime t)
{
    return QStringLiteral("resync %1: %2 %3")
        .arg(index + 1)
        .arg(dayText(t), formatDateTime(t).right(8).left(5));
}

// Room above the chart for the captions, which stand upright: the longest
// one a month of resyncs has, at the captions' font size.
int captionStripHeight()
{
    QFont f;
    f.setPointSize(8);
    return QFontMetrics(f).horizontalAdvance(resyncCaption(998, 46082.99)) + 10;
}

// A line down the plot at each resync, drawn over the chart's lines.
void drawResyncLines(Canvas& c, const LineChartModel& m, QSize chart, const std::vector<DateTime>& times)
{
    const int bottom = chart.height() - m.yOffset();
    const DateTime end = m.pageStart() + m.hoursPerPage() * kOneHour;
    c.setPen(kResyncColour, 1, PenStyle::Solid);
    for (const DateTime t : times) {
        if (t >= m.pageStart() && t <= end) {
            const int x = columnOf(m, t);
            c.moveTo(x, 0);
            c.lineTo(x, bottom);
        }
    }
}

// Above the chart, each resync's number and time over its line, reading
// upwards. A caption that would overlap the one before is left out (its
// line stays, and the summary lists every resync by number).
void drawResyncCaptions(Canvas& c, const LineChartModel& m, int width, int top,
                        const std::vector<DateTime>& times)
{
    c.setBrush(m.lineChartColour());
    c.fillRect(0, 0, width - 1, top - 1);
    c.setFont(8, 90);
    c.setPen(kResyncColour, 1, PenStyle::Solid);
    const int breadth = c.textHeight();
    const DateTime end = m.pageStart() + m.hoursPerPage() * kOneHour;
    int last = INT_MIN / 2;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const DateTime t = times[i];
        if (t < m.pageStart() || t > end) {
            continue;
        }
        const int x = columnOf(m, t);
        c.moveTo(x, top - 3);
        c.lineTo(x, top);
        if (x - last > breadth + 1) {
            c.textOut(std::clamp(x - breadth / 2, 0, width - breadth), top - 4,
                      fittedText(c, resyncCaption(i, t), top - 6));
            last = x;
        }
    }
}

// Hands every call on to the picture's canvas, moved down by `top`: the
// chart drawn under the strip of resync captions.
class ShiftedCanvas final : public Canvas {
public:
    ShiftedCanvas(Canvas& inner, int top) : c_(inner), top_(top) {}

    void setPen(Colour colour, int width, PenStyle style) override { c_.setPen(colour, width, style); }
    void setPenStyle(PenStyle style) override { c_.setPenStyle(style); }
    void setPenColour(Colour colour) override { c_.setPenColour(colour); }
    void setPenWidth(int width) override { c_.setPenWidth(width); }
    void setBrush(Colour colour) override { c_.setBrush(colour); }
    void setFont(int size, int orientation) override { c_.setFont(size, orientation); }
    void setFontSize(int size) override { c_.setFontSize(size); }
    void setFontOrientation(int orientation) override { c_.setFontOrientation(orientation); }
    void fillRect(int left, int top, int right, int bottom) override
    {
        c_.fillRect(left, top + top_, right, bottom + top_);
    }
    void rectangle(int left, int top, int right, int bottom) override
    {
        c_.rectangle(left, top + top_, right, bottom + top_);
    }
    void moveTo(int x, int y) override { c_.moveTo(x, y + top_); }
    void lineTo(int x, int y) override { c_.lineTo(x, y + top_); }
    void textOut(int x, int y, const QString& text) override { c_.textOut(x, y + top_, text); }
    int textWidth(const QString& text) override { return c_.textWidth(text); }
    int textHeight() override { return c_.textHeight(); }
    void barLines(const std::vector<BarLine>& lines) override
    {
        std::vector<BarLine> moved = lines;
        for (BarLine& l : moved) {
            l.from += top_;
            l.to += top_;
        }
        c_.barLines(moved);
    }
    void beginDataLayer() override { c_.beginDataLayer(); }

private:
    Canvas& c_;
    int top_;
};

// Under a chart of days, each midnight ticked and named as often as the
// names fit: the chart's own axis gives times of day only.
void drawDayStrip(Canvas& c, const LineChartModel& m, int top, QSize whole)
{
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

QSize ReportTimeCharts::pictureSize(QSize chartSize, bool withResyncs) const
{
    return chartSize + QSize(0, (withResyncs ? captionStripHeight() : 0) +
                                    (span_.days() > 1.0 + 1e-9 ? kDayStripHeight : 0));
}

ChartPainter ReportTimeCharts::painter(int series, QSize chartSize, std::vector<DateTime> resyncs)
{
    LineChartModel* m = models_[static_cast<std::size_t>(series)].get();
    const int top = resyncs.empty() ? 0 : captionStripHeight();
    const bool days = span_.days() > 1.0 + 1e-9;
    return [this, series, m, chartSize, top, days, resyncs = std::move(resyncs)](Canvas& c, QSize whole) {
        fitTo(series, chartSize);
        m->setControlSize(chartSize);
        ShiftedCanvas placed(c, top);
        paintLineChart(*m, placed, chartSize,
                       [&](Canvas& on) { drawResyncLines(on, *m, chartSize, resyncs); });
        if (top > 0) {
            drawResyncCaptions(c, *m, whole.width(), top, resyncs);
        }
        if (days) {
            drawDayStrip(c, *m, top + chartSize.height(), whole);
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

int snrPictureWidth(const ToneSnapshot& snr)
{
    LinediagChartModel m;
    setupSNRchart(m);
    m.showData(std::max(0, static_cast<int>(snr.values.size()) - 1));
    // Tones per division over a division's 50 pixels, past the axis, and a
    // little room at the right.
    return m.xOffset() + (m.lastTone() + 1) * 50 / std::max(1, m.tonesPerDivision()) + 10;
}

} // namespace lumaret
