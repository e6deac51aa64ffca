// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/LineChartPainter.h"

#include "charts/ChartTypes.h"
#include "core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumaret {

namespace {

// 01 Jan 0100 and 31 Dec 9999.
constexpr DateTime kFirstDrawableDay = -657434.0;
constexpr DateTime kLastDrawableDay = 2958465.0;

// Everything the data lines need from the axes drawn before them.
struct Frame {
    int width = 0;
    int x0 = 0;
    int bottom = 0;
    int lastTickX = 0;
    DateTime pageStart = 0.0;
    DateTime pageEnd = 0.0;
    bool logScale = false;
    double minY = 0.0;
    int pps = 1;
    int step = 1;
    int ppd = 0;
    // With clipping on a linear axis, a value above the clip is drawn at the
    // clip (the ceiling) and marked there, so a series never leaves the
    // picture while the legend still names it.
    bool clipping = false;
    float clipAt = 0.0F;
};

bool isClipped(const Frame& f, float value)
{
    return f.clipping && value > f.clipAt;
}

float shownValue(const Frame& f, float value)
{
    return isClipped(f, value) ? f.clipAt : value;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

int decimalDigits(std::int64_t n)
{
    int digits = 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10) {
        ++digits;
    }
    return digits;
}

// Hour, minute and second of the time of day, to the millisecond.
void splitTime(DateTime t, int& h, int& m, int& s)
{
    if (!std::isfinite(t)) {
        t = 0.0;
    }
    const double frac = t - std::floor(t);
    long long msecs = std::llround(frac * kSecondsPerDay * 1000.0);
    msecs = std::clamp(msecs, 0LL, 86399999LL);
    h = static_cast<int>(msecs / 3600000);
    m = static_cast<int>(msecs / 60000 % 60);
    s = static_cast<int>(msecs / 1000 % 60);
}

int xOf(const Frame& f, DateTime t)
{
    float frac = 0.0F;
    if (t != f.pageStart && f.pageEnd > f.pageStart) {
        frac = static_cast<float>((t - f.pageStart) / (f.pageEnd - f.pageStart));
    }
    return f.x0 + 5 + nearest((f.lastTickX - f.x0 - 5) * static_cast<double>(frac));
}

int yOf(const Frame& f, float value)
{
    const double v = value;
    if (f.logScale) {
        // The axis starts at 1: a reading below it (zero, a fraction, a
        // negative with no logarithm at all) sits on the bottom line rather
        // than under the plot or breaking the picture.
        if (!std::isfinite(v) || v < 1.0) {
            return f.bottom - 1;
        }
        return f.bottom - 1 - nearest(std::log10(v) * f.ppd);
    }
    if (!std::isfinite(v)) {
        return f.bottom - 1;
    }
    return f.bottom - 1 - nearest(f.pps * (v - f.minY) / f.step);
}

// Index of the earliest sample of the trailing run at or after the page
// start. With ordered times that run is everything from the first sample not
// before the page start, found without walking the history.
int firstVisible(const LineChartModel& m, DateTime pageStart)
{
    const int count = m.pointCount();
    if (m.timesNonDecreasing()) {
        int lo = 0;
        int hi = count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (m.point(mid).time >= pageStart) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    }
    int first = count;
    while (first > 0 && m.point(first - 1).time >= pageStart) {
        --first;
    }
    return first;
}

void drawTimeAxis(const LineChartModel& m, Canvas& c, Frame& f, int ts)
{
    const int msStep = m.hoursPerPage() * 5;
    int h = 0;
    int mi = 0;
    int s = 0;
    splitTime(f.pageStart, h, mi, s);
    if (s > 29) {
        ++mi;
        if (mi == 60) {
            mi = 0;
            h = (h + 1) % 24;
        }
    }
    c.setFontOrientation(90);
    int x = f.x0 + 5;
    do {
        c.setPenStyle(PenStyle::Solid);
        c.moveTo(x + ts / 2, f.bottom + 2);
        c.lineTo(x + ts / 2, f.bottom - 2);
        c.moveTo(x, f.bottom + 4);
        c.lineTo(x, f.bottom - 4);
        c.setPenStyle(PenStyle::Dotted);
        c.lineTo(x, 0);
        const QString label = twoDigits(h) + QLatin1Char(':') + twoDigits(mi);
        c.setFontSize(8);
        c.textOut(x - 5, f.bottom + c.textWidth(label) + 6, label);
        f.lastTickX = x;
        x += ts;
        mi += msStep;
        h = (h + mi / 60) % 24;
        mi %= 60;
    } while (x <= f.width);
}

void drawLinearAxis(Canvas& c, const Frame& f, int right)
{
    const int stride = labelStride(f.pps, c.textHeight());
    long long label = nearest(f.minY);
    int y = f.bottom - 1;
    int n = 0;
    do {
        c.setPenStyle(PenStyle::Solid);
        c.moveTo(f.x0 - 2, y - f.pps / 2);
        c.lineTo(f.x0 + 2, y - f.pps / 2);
        c.moveTo(f.x0 - 4, y);
        c.lineTo(f.x0 + 4, y);
        if (n % stride == 0) {
            c.setPenStyle(PenStyle::Dotted);
            c.lineTo(right, y);
            const QString text = QString::number(label);
            c.textOut(f.x0 - c.textWidth(text) - 5, y - 5, text);
        }
        label += f.step;
        y -= f.pps;
        ++n;
    } while (y >= 0);
}

void drawLogAxis(Canvas& c, const Frame& f, int right, int decades)
{
    const int p3 = nearest(f.ppd * std::log10(3.0));
    std::int64_t n = 10;
    int y = f.bottom - 1;
    for (int d = decades; d >= 0; --d) {
        c.setPenStyle(PenStyle::Solid);
        c.moveTo(f.x0 - 4, y);
        c.lineTo(f.x0 + 4, y);
        QString text = QStringLiteral("1");
        if (d < decades) {
            c.setPenStyle(PenStyle::Dotted);
            c.lineTo(right, y);
            text = QString::number(n);
            n *= 10;
        }
        c.textOut(f.x0 - c.textWidth(text) - 5, y - 5, text);

        c.setPenStyle(PenStyle::Solid);
        c.moveTo(f.x0 - 4, y - p3);
        c.lineTo(f.x0 + 4, y - p3);
        c.setPenStyle(PenStyle::Dotted);
        c.lineTo(right, y - p3);
        const QString three = QString::number(n * 3 / 10);
        c.textOut(f.x0 - c.textWidth(three) - 5, y - p3 - 5, three);

        c.setPenStyle(PenStyle::Solid);
        for (int k = 1; k <= 9; ++k) {
            const int yk = y - nearest(std::log10(static_cast<double>(k)) * f.ppd);
            c.moveTo(f.x0 - 2, yk);
            c.lineTo(f.x0 + 2, yk);
        }
        y -= f.ppd;
    }
}

// Pixels between the rotated title and the longest axis label.
constexpr int kTitleGap = 3;

// Width of the longest label the Y axis will draw, in the current font. The
// labels grow away from the bottom line in both scales, so the first and the
// last that still stand in the picture are the candidates.
int widestYLabel(Canvas& c, const Frame& f, int decades)
{
    const auto width = [&c](std::int64_t v) { return c.textWidth(QString::number(v)); };
    if (!f.logScale) {
        const std::int64_t count = std::max(0, f.bottom - 1) / f.pps + 1;
        const std::int64_t first = nearest(f.minY);
        return std::max(width(first), width(first + (count - 1) * f.step));
    }
    // The top decade line is labelled 10^decades; its "3" line above may
    // still lie inside the picture.
    std::int64_t topLabel = 1;
    for (int d = 0; d < decades; ++d) {
        topLabel *= 10;
    }
    const int topY = f.bottom - 1 - decades * f.ppd;
    const int p3 = nearest(f.ppd * std::log10(3.0));
    return std::max(width(topLabel), topY - p3 >= 0 ? width(topLabel * 3) : 0);
}

// A segment whose both ends lie this far right of the picture leaves no
// pixel, whatever the pen width.
int invisibleFromX(const LineChartModel& m, const Frame& f)
{
    return f.width + std::clamp(m.graphThickness(), 1, 1000) + 1;
}

// Marks along a clipped run stand at least this far apart, so a long run
// reads as a row of marks rather than a smeared band.
constexpr int kClipMarkSpacing = 12;

// The samples the lines walk, from the first on the page to the first that
// lies wholly right of the picture, with their columns: every line and the
// wipe under gaps need the same ones, so they are found once.
struct Visible {
    int first = 0;
    int end = 0;
    std::vector<int> xs;
    int x(int i) const { return xs[static_cast<std::size_t>(i - first)]; }
};

Visible visibleSamples(const LineChartModel& m, const Frame& f, int first)
{
    Visible v;
    v.first = first;
    const int count = m.pointCount();
    const int limit = invisibleFromX(m, f);
    // After a scroll into the past the rest of the history lies beyond the
    // right edge; with ordered times nothing after the first such sample
    // can show.
    const bool ordered = m.timesNonDecreasing();
    v.xs.reserve(static_cast<std::size_t>(count - first));
    v.end = count;
    for (int i = first; i < count; ++i) {
        const int x = xOf(f, m.point(i).time);
        v.xs.push_back(x);
        if (i > first && ordered && x > limit) {
            v.end = i + 1;
            break;
        }
    }
    return v;
}

// True when some value on the page stood above the ceiling.
bool drawDataLine(const LineChartModel& m, Canvas& c, const Frame& f, const Visible& v, bool up,
                  Colour colour)
{
    const auto value = [up](const LineChartPoint& p) { return up ? p.up : p.down; };
    std::vector<int> marks;
    const auto noteClip = [&](const LineChartPoint& p, int x) {
        if (isClipped(f, value(p)) && (marks.empty() || x - marks.back() >= kClipMarkSpacing)) {
            marks.push_back(x);
        }
    };
    c.setPen(colour, m.graphThickness(), PenStyle::Solid);
    const LineChartPoint& start = m.point(v.first);
    c.moveTo(v.x(v.first), yOf(f, shownValue(f, value(start))));
    noteClip(start, v.x(v.first));
    for (int i = v.first + 1; i < v.end; ++i) {
        const LineChartPoint& p = m.point(i);
        const int x = v.x(i);
        if (p.afterGap) {
            c.setPenStyle(PenStyle::Dotted);
        }
        c.lineTo(x, yOf(f, shownValue(f, value(p))));
        if (p.afterGap) {
            c.setPenStyle(PenStyle::Solid);
        }
        noteClip(p, x);
    }
    // Each mark is a small solid triangle pointing up, its base just above
    // the ceiling: the value went higher than the chart shows.
    if (!marks.empty()) {
        const int ceilingY = yOf(f, f.clipAt);
        c.setPen(colour, 1, PenStyle::Solid);
        for (int x : marks) {
            for (int row = 0; row < 4; ++row) {
                const int y = std::max(0, ceilingY - 2 - row);
                c.moveTo(x - 3 + row, y);
                c.lineTo(x + 4 - row, y);
            }
        }
    }
    return !marks.empty();
}

// A dotted segment after a gap must stay readable where it runs along a
// dotted grid line: the grid is wiped under every such segment, for both
// series, before either line is drawn, so neither wipe covers a line.
void clearUnderGaps(const LineChartModel& m, Canvas& c, const Frame& f, const Visible& v)
{
    bool any = false;
    for (int i = v.first + 1; i < v.end && !any; ++i) {
        any = m.point(i).afterGap;
    }
    if (!any) {
        return;
    }
    c.setPen(m.brushColour(), std::max(1, m.graphThickness()) + 2, PenStyle::Solid);
    for (bool up : {true, false}) {
        const auto value = [up](const LineChartPoint& p) { return up ? p.up : p.down; };
        for (int i = v.first + 1; i < v.end; ++i) {
            const LineChartPoint& p = m.point(i);
            if (p.afterGap) {
                const LineChartPoint& q = m.point(i - 1);
                c.moveTo(v.x(i - 1), yOf(f, shownValue(f, value(q))));
                c.lineTo(v.x(i), yOf(f, shownValue(f, value(p))));
            }
        }
    }
}

void drawMaxLine(const LineChartModel& m, Canvas& c, const Frame& f, const Visible& v, bool up, Colour colour)
{
    const int first = v.first;
    const auto value = [up](const LineChartPoint& p) { return up ? p.up : p.down; };
    const int count = std::min(m.pointCount(), m.maxPointCapacity());
    const int limit = invisibleFromX(m, f);
    const bool ordered = m.maxTimesNonDecreasing();
    c.setPen(colour, m.graphThickness(), PenStyle::Dotted);
    // A sample that came without max rates has no point on this line; the
    // line breaks there and the next record that has them starts it again.
    bool joined = false;
    for (int i = first; i < count; ++i) {
        const LineChartPoint& p = m.maxPoint(i);
        if (!p.present) {
            joined = false;
            continue;
        }
        // A max record taken with its sample stands in the sample's column.
        const int x = i < v.end && p.time == m.point(i).time ? v.x(i) : xOf(f, p.time);
        const int y = yOf(f, shownValue(f, value(p)));
        if (joined) {
            // A gap leaves the max attainable line open: there was no reading.
            c.setPenStyle(p.afterGap ? PenStyle::Invisible : PenStyle::Dotted);
            c.lineTo(x, y);
        } else {
            c.moveTo(x, y);
            joined = true;
        }
        if (ordered && x > limit) {
            break;
        }
    }
    c.setPenStyle(PenStyle::Solid);
}

struct LegendEntry {
    QString name;
    Colour colour;
    PenStyle style;
    bool clipped = false;
    bool shown = true;
};

// The legend names every line the chart draws, and says so when a series
// stands at the ceiling somewhere on the page. Its box keeps its usual size
// and grows to the left when a longer text needs it.
void drawLegend(Canvas& c, int right, int thickness, const std::vector<LegendEntry>& entries, float clipAt)
{
    c.setFont(8, 0);
    std::vector<std::pair<QString, const LegendEntry*>> rows;
    int widest = 0;
    for (const LegendEntry& e : entries) {
        if (!e.shown) {
            continue;
        }
        QString text = e.name;
        if (e.clipped) {
            text += QStringLiteral(" (clipped at %1)").arg(QString::number(static_cast<double>(clipAt)));
        }
        widest = std::max(widest, c.textWidth(text));
        rows.emplace_back(text, &e);
    }
    const int left = std::min(right - 110, right - 5 - 27 - widest - 6);
    const int bottom = 13 + 15 * static_cast<int>(rows.size());
    c.setBrush(kWhite);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.rectangle(left, 5, right - 5, bottom);
    c.setPenWidth(std::max(1, thickness));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int y = 15 + 15 * static_cast<int>(i);
        c.setPenColour(rows[i].second->colour);
        c.setPenStyle(rows[i].second->style);
        c.moveTo(left + 5, y);
        c.lineTo(left + 25, y);
    }
    // Text takes the font's colour, which stays black; the canvas writes
    // text with the pen, so the pen turns black again first.
    c.setPen(kBlack, 1, PenStyle::Solid);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        c.textOut(left + 27, 8 + 15 * static_cast<int>(i), rows[i].first);
    }
}

} // namespace

QString lineChartTitle(LineChartType type)
{
    switch (type) {
    case ltMargin: return QStringLiteral("SNR Margin (dB)");
    case ltSpeed: return QStringLiteral("Connection speed (kbps)");
    case ltCRC: return QStringLiteral("CRC per min");
    case ltFEC: return QStringLiteral("FEC per min");
    case ltSwap: return QStringLiteral("Bitswaps per min");
    }
    return {};
}

void paintLineChart(LineChartModel& m, Canvas& c, QSize size, const std::function<void(Canvas&)>& overData)
{
    Frame f;
    f.width = std::max(1, size.width());
    const int height = std::max(1, size.height());
    const int right = f.width - 1;

    // Room for labels one digit longer than the largest value.
    c.setFont(10, 0);
    const double widest = m.highestValue() > 0.0F ? m.highestValue() : m.maxYValue();
    int x0 = c.textWidth(QString::number(nearest(10.0 * widest))) + 20;
    f.bottom = height - m.yOffset();

    f.pageStart = m.pageStart();
    f.pageEnd = f.pageStart + m.hoursPerPage() * kOneHour;

    m.settleMaxYValue();
    const double maxY = m.maxYValue();
    f.minY = m.minYValue();
    const int plotHeight = height - m.yOffset() - 10;
    const int top = nearest(0.5 + maxY);
    if (top <= 10) {
        f.pps = nearest(plotHeight / (maxY - f.minY));
        f.step = 1;
    } else {
        const int unit = top <= 100 ? 10 : top <= 1000 ? 100 : top <= 10000 ? 1000 : 10000;
        const long long range = (static_cast<long long>(top) + unit - 1) / unit * unit;
        f.step = static_cast<int>(range / 10);
        f.pps = nearest(plotHeight / 10.0);
    }
    // Labels are stepped by pps; zero or less would never leave the loop.
    f.pps = std::max(1, f.pps);
    int decades = 0;
    if (m.logYScale()) {
        const double v = m.highestValue() > 0.0F ? m.highestValue() : maxY;
        decades = decimalDigits(nearest(0.5 + v));
        f.logScale = true;
        f.ppd = (f.bottom - 5) / decades;
    }

    // The axis labels stand right of the rotated title, whose background
    // would wipe out any label it met: an axis whose labels run longer than
    // the largest value (a top of 20 above a highest value of 5) gets the
    // room they need.
    c.setFont(9, 0);
    const int titleBand = 5 + c.textHeight() + kTitleGap;
    c.setFont(8, 0);
    x0 = std::max(x0, titleBand + widestYLabel(c, f, decades) + 5);
    m.storeDrawnXOffset(x0);
    f.x0 = m.xOffset();

    // A plot squeezed to nothing still gets one pixel per tick so the tick
    // loop always advances.
    const int ts = std::max(1, (f.width - f.x0 - 15) / 12);

    c.setBrush(m.lineChartColour());
    c.fillRect(0, 0, right, height - 1);
    c.setFontSize(8);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.brushColour());
    c.rectangle(f.x0, 0, right, f.bottom);
    c.setBrush(systemWindowColour());

    drawTimeAxis(m, c, f, ts);
    m.storeDrawnTimeWidth(f.lastTickX - f.x0 - 5);

    c.setFont(9, 0);
    // Date conversion needs a calendar date; a page start pushed to absurd
    // values (a corrupt time stamp) is shown at the nearest representable one.
    const DateTime shownDate = std::clamp(f.pageStart, kFirstDrawableDay, kLastDrawableDay);
    const QString dateText = QStringLiteral("|<-- ") + formatDate(shownDate);
    c.textOut(f.x0, height - 15, dateText);
    // Centred, unless a narrow chart (a phone's) would put it over the date.
    const QString timeText = QStringLiteral("Time");
    c.textOut(std::max(f.width / 2 - c.textWidth(timeText) / 2, f.x0 + c.textWidth(dateText) + 10),
              height - 15, timeText);
    if (!m.versionString().isEmpty()) {
        c.textOut(right - c.textWidth(m.versionString()) - 10, height - 15, m.versionString());
    }

    c.setFont(8, 0);
    if (!f.logScale) {
        drawLinearAxis(c, f, right);
    } else {
        drawLogAxis(c, f, right, decades);
    }

    c.setFont(9, 90);
    const QString title = fittedText(c, lineChartTitle(m.chartType()), f.bottom);
    c.textOut(5, f.bottom / 2 + c.textWidth(title) / 2, title);

    f.clipping = m.useClipping() && !f.logScale;
    f.clipAt = m.clipValue();
    const int count = m.pointCount();
    const int first = firstVisible(m, f.pageStart);
    const bool maxLines = m.chartType() == ltSpeed;
    bool upClipped = false;
    bool downClipped = false;
    // The lines and the legend, which names what they clip, follow the data.
    c.beginDataLayer();
    if (count > 1 && count - first >= 2) {
        const Visible visible = visibleSamples(m, f, first);
        clearUnderGaps(m, c, f, visible);
        upClipped = drawDataLine(m, c, f, visible, true, m.upColour());
        if (maxLines && m.showMaxUp()) {
            drawMaxLine(m, c, f, visible, true, m.upColour());
        }
        downClipped = drawDataLine(m, c, f, visible, false, m.downColour());
        if (maxLines && m.showMaxDown()) {
            drawMaxLine(m, c, f, visible, false, m.downColour());
        }
    }
    if (overData) {
        overData(c);
    }

    if (m.showLegend()) {
        drawLegend(c, right, m.graphThickness(), {
            {QStringLiteral("Upstream"), m.upColour(), PenStyle::Solid, upClipped},
            {QStringLiteral("Downstream"), m.downColour(), PenStyle::Solid, downClipped},
            {QStringLiteral("Max attainable up"), m.upColour(), PenStyle::Dotted, false, maxLines && m.showMaxUp()},
            {QStringLiteral("Max attainable down"), m.downColour(), PenStyle::Dotted, false,
             maxLines && m.showMaxDown()},
        }, f.clipAt);
    }
}

} // namespace lumaret
