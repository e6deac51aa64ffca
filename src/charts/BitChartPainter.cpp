// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/BitChartPainter.h"

#include "charts/ToneChartFrame.h"
#include "core/Numeric.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumaret {

namespace {

using Frame = ToneChartFrame;

// Bits-axis scale actually used for drawing. The stored YMax and YIncrement
// can be set to anything; a zero or negative value would divide by zero and a
// zero pixel step would never leave the axis loop.
struct Scale {
    int yMax;
    int yIncrement;
    int pps;     // pixels per YIncrement
    double snr;  // pixels per dB of the SNR curve, as its axis is labelled
};

Scale makeScale(const BitChartModel& m, const Frame& f)
{
    Scale s{};
    s.yMax = std::max(1, m.yMax());
    s.yIncrement = m.yIncrement() > 0 ? m.yIncrement() : std::max(1, s.yMax / 10);
    const std::int64_t pps = static_cast<std::int64_t>(f.bottom - 5) * s.yIncrement / s.yMax;
    s.pps = static_cast<int>(std::clamp<std::int64_t>(pps, 1, 1000000));
    // The right-hand axis labels every PPS pixels with 3 x YIncrement dB.
    s.snr = static_cast<double>(s.pps) / (3.0 * s.yIncrement);
    return s;
}

void drawXAxisStepped(Canvas& c, const BitChartModel& m, const Frame& f, int px)
{
    int x = f.x0 + px;
    int t = m.firstTone();
    const int half = px / 2;
    ToneLabels labels(c, f.bottom + 4, f.w);
    while (x < f.right) {
        c.setPenStyle(PenStyle::Solid);
        c.moveTo(x - half, f.bottom + 2);
        c.lineTo(x - half, f.bottom - 2);
        c.moveTo(x, f.bottom + 4);
        c.lineTo(x, f.bottom - 4);
        if (f.right - half >= x) {
            c.moveTo(x + half, f.bottom + 2);
            c.lineTo(x + half, f.bottom - 2);
        }
        c.setPenStyle(PenStyle::Dotted);
        c.moveTo(x, f.bottom - 4);
        c.lineTo(x, 0);
        labels.add(x - px, QString::number(t));
        x += px;
        t += m.toneIncrement();
    }
    labels.add(x - px, QString::number(t));
}

// Labels on the squeezed axis stand at least this far apart.
constexpr int kCompressedLabelPixels = 40;

void drawXAxisCompressed(Canvas& c, const BitChartModel& m, const Frame& f)
{
    const int tpp = std::max(1, m.tonesperpixel());
    const int step = niceToneStep(tpp, kCompressedLabelPixels);
    // Minor ticks split a step of 2 in quarters, a step of 1 or 5 in fifths.
    int lead = step;
    while (lead >= 10) {
        lead /= 10;
    }
    const int minor = std::max(1, step / (lead == 2 ? 4 : 5));
    const int ticksPerLabel = step / minor;
    ToneLabels labels(c, f.bottom + 4, f.w);
    c.setPenStyle(PenStyle::Solid);
    for (int t = 0; m.lastTone() > t; t += step) {
        const int x = f.x0 + t / tpp;
        for (int i = 0; i < ticksPerLabel; ++i) {
            const int xi = f.x0 + (t + i * minor) / tpp;
            c.moveTo(xi, i == 0 ? f.bottom + 4 : f.bottom + 2);
            c.lineTo(xi, f.bottom - 2);
        }
        labels.add(x, QString::number(t));
    }
}

void drawYAxis(Canvas& c, const BitChartModel& m, const Frame& f, const Scale& s)
{
    std::int64_t y = f.bottom - static_cast<std::int64_t>(s.yMax) * s.pps / s.yIncrement - 1;
    std::int64_t b = s.yMax;
    std::int64_t snr = 3 * static_cast<std::int64_t>(s.yMax);
    // Labels far above the picture are skipped in one step, so a huge YMax
    // against a small YIncrement cannot turn into millions of invisible rows.
    if (y < -s.pps) {
        const std::int64_t n = (-y) / s.pps - 1;
        y += n * s.pps;
        b -= n * s.yIncrement;
        snr -= 3 * n * s.yIncrement;
    }
    c.setFontSize(8);
    const bool withSnr = m.doSNRpertone();
    const int stride = labelStride(s.pps, c.textHeight());
    while (y <= f.bottom) {
        const int yi = static_cast<int>(y);
        c.setPenStyle(PenStyle::Solid);
        for (int axisX : {f.x0, f.right}) {
            c.moveTo(axisX - 4, yi);
            c.lineTo(axisX + 4, yi);
            c.moveTo(axisX - 2, yi - s.pps / 2);
            c.lineTo(axisX + 2, yi - s.pps / 2);
            if (!withSnr) {
                break;
            }
        }
        if ((b / s.yIncrement) % stride == 0) {
            if (yi < f.bottom - 1) {
                c.setPenStyle(PenStyle::Dotted);
                c.moveTo(f.x0 + 4, yi);
                c.lineTo(f.right, yi);
            }
            const QString bits = QString::number(b);
            c.textOut(f.x0 - c.textWidth(bits) - 4, yi - 6, bits);
            if (withSnr) {
                c.setPenColour(m.snrColour());
                c.textOut(f.right + 4, yi - 6, QString::number(snr));
                c.setPenColour(m.pen().colour);
            }
        }
        y += s.pps;
        b -= s.yIncrement;
        snr -= 3 * static_cast<std::int64_t>(s.yIncrement);
    }
}

// The rotated titles beside the axes: part of the frame.
void drawTitles(Canvas& c, const BitChartModel& m, const Frame& f)
{
    c.setFont(9, 90);
    const QString title =
        fittedText(c, m.bitswap() ? QStringLiteral("Bits swapped") : QStringLiteral("Bits"), f.bottom);
    c.textOut(6, f.bottom / 2 + c.textWidth(title) / 2, title);
    if (m.doSNRpertone()) {
        const QString snr = QStringLiteral("SNR (dB)");
        c.setPenColour(m.snrColour());
        c.textOut(f.right + 20, f.bottom / 2 + c.textWidth(snr) / 2, snr);
        c.setPenColour(m.pen().colour);
    }
    c.setFont(8, 0);
}

// The time of the data (and the bitswap count's start) at the top right of
// the plot: new with every sample, so drawn with the data. The titles stand
// in the margins and never meet these texts, so drawing them first changes
// no pixel.
void drawTimes(Canvas& c, const BitChartModel& m, const Frame& f)
{
    const QString data = formatDateTime(m.dataTime());
    c.textOut(f.right - c.textWidth(data) - 10, 10, data);
    if (m.bitswap() && m.startTime() != 0.0) {
        const QString start = QStringLiteral("Start time: ") + formatDateTime(m.startTime());
        c.textOut(f.right - c.textWidth(start) - 10, 30, start);
    }
}

// The SNR curve's segments reach at most half a pixel into the column right
// of the tone they end at, and a bar never reaches sideways, so drawing every
// bar first and the curve over them leaves the same pixels as drawing them
// tone by tone. The bars then go to the canvas as one list, which fills runs
// of equal neighbours as one rectangle, and the curve's segments follow each
// other under one pen.
void drawBarsAndCurve(Canvas& c, const BitChartModel& m, const Frame& f, const Scale& s)
{
    const int last = m.lastTone();
    const double barScale = static_cast<double>(s.pps) / s.yIncrement;
    // Kept across paints: a picture of up to 4096 bars needs no allocation.
    thread_local std::vector<BarLine> bars;
    bars.clear();
    const int base = f.bottom - 2;
    auto top = [&](int k) { return clampPixel(static_cast<long long>(base) - nearest(m.getBits(k) * barScale)); };
    auto snrY = [&](int k) {
        return clampPixel(static_cast<long long>(f.bottom) - nearest(s.snr * m.getSnr(k)) - 1);
    };
    const bool withSnr = m.doSNRpertone();
    c.setPen(m.pen().colour, m.pen().width, PenStyle::Solid);

    if (m.expanded() || m.bitswap()) {
        const bool drawBars = m.doBitloading() || m.bitswap();
        const int step = m.bitswap() ? 1 : 3;
        if (drawBars) {
            int x = f.x0;
            for (int k = m.firstTone(); x < f.right && k <= last; ++k, x += step) {
                bars.push_back({x, base, top(k), m.bandColour(k)});
            }
            c.barLines(bars);
        }
        if (withSnr) {
            c.setPenColour(m.snrColour());
            int x = f.x0;
            int prevY = 0;
            for (int k = m.firstTone(); x < f.right && k <= last; ++k, x += step) {
                const int y = snrY(k);
                if (k > m.firstTone()) {
                    c.moveTo(x - step, prevY);
                    c.lineTo(x, y);
                }
                prevY = y;
            }
        }
        return;
    }

    // Several tones share a pixel column, each bar drawn over the ones before
    // it. Only the part of a bar that no later bar of its column covers can
    // still show, so only that part is drawn: the picture is the same, the
    // pixels filled are about a third at full-HD width, and the parts of a
    // column never overlap.
    const int tonesperpixel = std::max(1, m.tonesperpixel());
    if (m.doBitloading()) {
        std::array<int, kChartToneCount> tops{};
        std::array<int, kChartToneCount> coverLo{};
        std::array<int, kChartToneCount> coverHi{};
        std::array<bool, kChartToneCount> coverBase{};
        int x = f.x0;
        for (int first = 0; first <= last; first += tonesperpixel, ++x) {
            const int end = std::min(last, first + tonesperpixel - 1);
            int lo = base;
            int hi = base;
            bool baseTaken = false;
            for (int k = end; k >= first; --k) {
                const auto i = static_cast<std::size_t>(k);
                tops[i] = top(k);
                coverLo[i] = lo;
                coverHi[i] = hi;
                coverBase[i] = baseTaken;
                lo = std::min(lo, tops[i]);
                hi = std::max(hi, tops[i]);
                baseTaken = baseTaken || tops[i] >= base;
            }
            for (int k = first; k <= end; ++k) {
                const auto i = static_cast<std::size_t>(k);
                const int t = tops[i];
                if (t < coverLo[i] || t > coverHi[i]) {
                    bars.push_back({x, t < coverLo[i] ? coverLo[i] : coverHi[i], t, m.bandColour(k)});
                } else if (t == base && !coverBase[i]) {
                    // A zero bar still marks the base pixel.
                    bars.push_back({x, base, base, m.bandColour(k)});
                }
            }
        }
        c.barLines(bars);
    }
    if (withSnr) {
        c.setPenColour(m.snrColour());
        int x = f.x0;
        int prevY = f.bottom - 1;
        for (int first = 0; first <= last; first += tonesperpixel, ++x) {
            const int end = std::min(last, first + tonesperpixel - 1);
            for (int k = std::max(first, 1); k <= end; ++k) {
                const int y = snrY(k);
                c.moveTo(x - 1, prevY);
                c.lineTo(x, y);
                prevY = y;
            }
        }
    }
}

} // namespace

void paintBitChart(Canvas& c, QSize size, BitChartModel& m)
{
    Frame f{};
    f.w = size.width();
    f.h = size.height();
    f.x0 = m.xOffset();
    f.right = m.doSNRpertone() ? f.w - f.x0 : f.w;
    f.bottom = f.h - m.yOffset();
    // A control narrower than its margin still needs at least one column.
    const int plotWidth = std::max(1, f.w - f.x0);

    int px = 0;
    if (m.bitswap()) {
        px = 50;
        m.setView(m.firstTone() + plotWidth, 50, 1);
    } else if (m.expanded()) {
        px = 60;
        m.setView(m.firstTone() + plotWidth / 3, 20, m.tonesperpixel());
    } else {
        const int tonesperpixel = m.lastTone() / plotWidth + 1;
        m.setView(m.maxTone(), m.toneIncrement(), tonesperpixel);
    }
    const Scale s = makeScale(m, f);

    paintToneChartFrame(c, f, m.bitchartColour(), m.pen(), m.brushColour(), m.windowColour());

    if (m.expanded() || m.bitswap()) {
        drawXAxisStepped(c, m, f, px);
    } else {
        drawXAxisCompressed(c, m, f);
    }
    drawToneAxisCaption(c, f, m.versionString());

    drawYAxis(c, m, f, s);
    drawTitles(c, m, f);
    c.beginDataLayer();
    drawTimes(c, m, f);
    if (m.lastTone() > 0) {
        drawBarsAndCurve(c, m, f, s);
    }
}

} // namespace lumaret
