// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/BitChartPainter.h"

#include "charts/ToneChartFrame.h"
#include "core/Numeric.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

void drawTexts(Canvas& c, const BitChartModel& m, const Frame& f)
{
    const QString data = formatDateTime(m.dataTime());
    c.textOut(f.right - c.textWidth(data) - 10, 10, data);
    if (m.bitswap() && m.startTime() != 0.0) {
        const QString start = QStringLiteral("Start time: ") + formatDateTime(m.startTime());
        c.textOut(f.right - c.textWidth(start) - 10, 30, start);
    }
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

// Bars change colour only at band edges; setting the pen once per change
// rather than once per tone keeps a 4096-tone picture cheap.
class BarPen {
public:
    explicit BarPen(Canvas& c) : c_(c) {}
    void use(Colour colour)
    {
        if (!set_ || colour != current_) {
            c_.setPenColour(colour);
            current_ = colour;
            set_ = true;
        }
    }

private:
    Canvas& c_;
    Colour current_ = 0;
    bool set_ = false;
};

void drawBarsAndCurve(Canvas& c, const BitChartModel& m, const Frame& f, const Scale& s)
{
    const int last = m.lastTone();
    const double barScale = static_cast<double>(s.pps) / s.yIncrement;
    BarPen pen(c);
    c.setPen(m.pen().colour, m.pen().width, PenStyle::Solid);
    auto bar = [&](int x, int k) {
        const int height = nearest(m.getBits(k) * barScale);
        pen.use(m.bandColour(k));
        c.moveTo(x, f.bottom - 2);
        c.lineTo(x, clampPixel(static_cast<long long>(f.bottom) - height - 2));
    };
    auto snrY = [&](int k) {
        return clampPixel(static_cast<long long>(f.bottom) - nearest(s.snr * m.getSnr(k)) - 1);
    };
    const bool withSnr = m.doSNRpertone();

    if (m.expanded() || m.bitswap()) {
        const bool bars = m.doBitloading() || m.bitswap();
        const int step = m.bitswap() ? 1 : 3;
        int x = f.x0;
        int prevY = 0;
        for (int k = m.firstTone(); x < f.right && k <= last; ++k, x += step) {
            if (bars) {
                bar(x, k);
            }
            if (withSnr) {
                const int y = snrY(k);
                if (k > m.firstTone()) {
                    pen.use(m.snrColour());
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
    // pixels filled are about a third at full-HD width.
    const int tonesperpixel = std::max(1, m.tonesperpixel());
    const int base = f.bottom - 2;
    std::array<int, kChartToneCount> tops{};
    std::array<int, kChartToneCount> coverLo{};
    std::array<int, kChartToneCount> coverHi{};
    std::array<bool, kChartToneCount> coverBase{};
    int x = f.x0;
    int prevY = f.bottom - 1;
    for (int first = 0; first <= last; first += tonesperpixel, ++x) {
        const int end = std::min(last, first + tonesperpixel - 1);
        if (m.doBitloading()) {
            int lo = base;
            int hi = base;
            bool baseTaken = false;
            for (int k = end; k >= first; --k) {
                const auto i = static_cast<std::size_t>(k);
                tops[i] = clampPixel(static_cast<long long>(base) - nearest(m.getBits(k) * barScale));
                coverLo[i] = lo;
                coverHi[i] = hi;
                coverBase[i] = baseTaken;
                lo = std::min(lo, tops[i]);
                hi = std::max(hi, tops[i]);
                baseTaken = baseTaken || tops[i] >= base;
            }
        }
        for (int k = first; k <= end; ++k) {
            if (m.doBitloading()) {
                const auto i = static_cast<std::size_t>(k);
                const int top = tops[i];
                if (top < coverLo[i] || top > coverHi[i]) {
                    pen.use(m.bandColour(k));
                    c.moveTo(x, top < coverLo[i] ? coverLo[i] : coverHi[i]);
                    c.lineTo(x, top);
                } else if (top == base && !coverBase[i]) {
                    // A zero bar still marks the base pixel.
                    pen.use(m.bandColour(k));
                    c.moveTo(x, base);
                    c.lineTo(x, base);
                }
            }
            if (withSnr && k > 0) {
                const int y = snrY(k);
                pen.use(m.snrColour());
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
    drawTexts(c, m, f);
    if (m.lastTone() > 0) {
        drawBarsAndCurve(c, m, f, s);
    }
}

} // namespace lumaret
