// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ToneHistoryPainter.h"

#include "charts/Canvas.h"
#include "charts/ChartImage.h"
#include "charts/ToneChartFrame.h"
#include "core/Numeric.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumaret {

namespace {

// Font point sizes are meant for a 96 dpi screen; a bare image would be
// 72 dpi and shrink every label.
constexpr int kDotsPerMetre96Dpi = 3780;

constexpr int kBandStrip = 8;
constexpr int kScaleBar = 12;
// Tone labels stand at least this far apart, as on the squeezed bit chart.
constexpr int kToneLabelPixels = 50;

struct Layout {
    int w = 0;
    int h = 0;
    int x0 = 0;    // the pictures' left edge
    int right = 0; // one past their right edge
    int headerTop = 0;
    int bandTop = 0;
    int top = 0;    // the pictures' first row
    int bottom = 0; // one past their last row
    int countsCaptionTop = 0;
    int stripTop = 0;
    int stripBottom = 0; // one past the bars
    int scaleX = 0;
    int text8 = 0;
    int text9 = 0;
    int plotWidth() const { return std::max(1, right - x0); }
    int plotHeight() const { return std::max(1, bottom - top); }
};

// The widest date the time axis can print, whatever the month's name.
int widestDate(Canvas& c)
{
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        widest =
            std::max(widest, c.textWidth(formatDate(toDateTime(QDateTime(QDate(2000, month, 28), QTime())))));
    }
    return widest;
}

QString scaleNumber(ToneHistoryKind kind, int level)
{
    return QString::number(static_cast<int>(std::lround(levelValue(kind, level))));
}

Layout layOut(Canvas& c, QSize size, const ToneHistoryModel& m)
{
    Layout l;
    l.w = std::max(1, size.width());
    l.h = std::max(1, size.height());
    c.setFont(9, 0);
    l.text9 = c.textHeight();
    c.setFont(8, 0);
    l.text8 = c.textHeight();
    const int margin = std::max({widestDate(c), c.textWidth(QStringLiteral("Bands"))});
    l.x0 = 6 + margin + 6;
    const int number = c.textWidth(scaleNumber(m.kind(), topLevel(m.kind())));
    // The scale, its numbers and its rotated title right of the pictures.
    l.right = l.w - (8 + kScaleBar + 4 + number + 6 + l.text9 + 4);
    l.scaleX = l.right + 8;
    l.headerTop = 3;
    l.bandTop = l.headerTop + l.text9 + 3;
    l.top = l.bandTop + kBandStrip + 2;
    // From the foot up: the axis caption, the tone labels, the bars and
    // their caption.
    l.stripBottom = l.h - 22 - l.text9;
    const int strip = std::max(20, 2 * l.text8);
    l.stripTop = l.stripBottom - strip;
    l.countsCaptionTop = l.stripTop - 2 - l.text8;
    l.bottom = std::max(l.top + 1, l.countsCaptionTop - 3);
    return l;
}

QString kindTitle(ToneHistoryKind kind)
{
    return kind == ToneHistoryKind::Bits ? QStringLiteral("Bits per tone") : QStringLiteral("SNR per tone");
}

// The kind's title with the resync key after it, and the page's span at the
// right when there is room for it.
void drawHeader(Canvas& c, const Layout& l, const ToneHistoryModel& m)
{
    c.setFont(9, 0);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.windowColour());
    const QString title = kindTitle(m.kind());
    c.textOut(l.x0, l.headerTop, title);
    int x = l.x0 + c.textWidth(title) + 16;
    const int keyY = l.headerTop + l.text9 / 2;
    c.setPen(kResyncColour, 2, PenStyle::Solid);
    c.moveTo(x, keyY);
    c.lineTo(x + 16, keyY);
    c.setPen(kBlack, 1, PenStyle::Solid);
    const QString resync = QStringLiteral("Resync");
    c.textOut(x + 20, l.headerTop, resync);
    x += 20 + c.textWidth(resync);
    if (!m.history()) {
        return;
    }
    const QString span = formatDateTime(m.pageStart()) + QStringLiteral(" to ") + formatDateTime(m.pageEnd());
    const int spanX = l.right - c.textWidth(span);
    if (spanX > x + 16) {
        c.textOut(spanX, l.headerTop, span);
    }
}

void drawBandStrip(Canvas& c, const Layout& l, const ToneHistoryModel& m, const ToneViewGrid& g)
{
    c.setFont(8, 0);
    c.setBrush(m.windowColour());
    c.textOut(l.x0 - 6 - c.textWidth(QStringLiteral("Bands")), l.bandTop + kBandStrip / 2 - l.text8 / 2,
              QStringLiteral("Bands"));
    const ToneBands& bands = m.bands();
    // Until a sample of this run has given the band plan, the strip is the
    // grey of what is not known.
    const bool known = bands.up != std::array<int, 8>{} || bands.down != std::array<int, 8>{};
    const Colour unknown = fromQColor(QColor::fromRgb(kToneHistoryNone));
    auto colourAt = [&](int x) {
        if (!known) {
            return unknown;
        }
        // A column is a band's colour when any of its tones is in the band:
        // a narrow band must not vanish between pixels.
        bool up = false;
        bool down = false;
        for (int t = g.firstTone(x); t < g.endTone(x); ++t) {
            up = up || bands.inUp(t);
            down = down || bands.inDown(t);
        }
        return up ? m.upColour() : down ? m.downColour() : m.windowColour();
    };
    int runStart = 0;
    Colour run = colourAt(0);
    for (int x = 1; x <= g.width; ++x) {
        const bool ends = x == g.width;
        const Colour next = ends ? run : colourAt(x);
        if (ends || next != run) {
            c.setBrush(run);
            c.fillRect(l.x0 + runStart, l.bandTop, l.x0 + x - 1, l.bandTop + kBandStrip - 1);
            runStart = x;
            run = next;
        }
    }
    c.setBrush(m.windowColour());
}

// Labels where the page's time is a round figure: hours and minutes, or
// the date at midnight.
void drawTimeAxis(Canvas& c, const Layout& l, const ToneHistoryModel& m, const ToneViewGrid& g)
{
    constexpr int kStepMinutes[] = {15, 30, 60, 120, 180, 360, 720, 1440, 2880, 4320, 10080, 20160};
    const double pixelsPerDay = l.plotHeight() / m.pageDays();
    int step = kStepMinutes[std::size(kStepMinutes) - 1];
    for (int s : kStepMinutes) {
        if (s * kOneMinute * pixelsPerDay >= 2.5 * l.text8) {
            step = s;
            break;
        }
    }
    const DateTime stepDays = step * kOneMinute;
    c.setFont(8, 0);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.windowColour());
    // Whole steps from midnight; a day of 30 steps of 15 minutes has no
    // rounding that a comparison would trip over.
    for (long long k = static_cast<long long>(std::ceil(m.pageStart() / stepDays - 1e-9));; ++k) {
        const DateTime t = k * stepDays;
        if (t > m.pageEnd() + 1e-9) {
            break;
        }
        const int y = l.top + static_cast<int>(std::floor(g.yOf(t)));
        if (y < l.top || y > l.bottom) {
            continue;
        }
        c.moveTo(l.x0 - 4, y);
        c.lineTo(l.x0, y);
        const long long minutes = std::llround(t * 1440.0);
        const bool midnight = minutes % 1440 == 0;
        const QString label = midnight ? formatDate(t)
                                       : QStringLiteral("%1:%2")
                                             .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
                                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        const int labelTop = y - l.text8 / 2;
        // Clear of the band strip's label above the pictures.
        if (labelTop < l.bandTop + kBandStrip + 1) {
            continue;
        }
        c.textOut(l.x0 - 6 - c.textWidth(label), labelTop, label);
    }
}

void drawScale(QPainter& p, PainterCanvas& c, const Layout& l, const ToneHistoryModel& m)
{
    const ToneHistoryKind kind = m.kind();
    const int levels = topLevel(kind) + 1;
    const int height = l.plotHeight();
    // Level of each row, the top level at the top; bits in even bands.
    auto levelAt = [&](int row) { return std::clamp((height - 1 - row) * levels / height, 0, levels - 1); };
    QImage bar(1, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        bar.setPixel(0, row, levelColour(kind, levelAt(row), kToneHistoryNone));
    }
    c.flush();
    p.drawImage(QRect(l.scaleX, l.top, kScaleBar, height), bar);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.windowColour());
    c.setFont(8, 0);
    // The middle of a level's band; SNR labelled every 10 dB (4 levels a dB).
    auto centreOf = [&](int level) {
        const double rowsPerLevel = static_cast<double>(height) / levels;
        return l.top + static_cast<int>(std::lround(height - (level + 0.5) * rowsPerLevel));
    };
    const int step = kind == ToneHistoryKind::Bits ? 1 : 10 * kSnrLevelsPerDb;
    const double pixelsPerStep = static_cast<double>(height) * step / levels;
    const int stride = labelStride(static_cast<int>(pixelsPerStep), l.text8 + 1);
    for (int level = 0; level < levels; level += step * stride) {
        const int y = centreOf(level);
        c.moveTo(l.scaleX + kScaleBar, y);
        c.lineTo(l.scaleX + kScaleBar + 3, y);
        c.textOut(l.scaleX + kScaleBar + 4, y - l.text8 / 2, scaleNumber(kind, level));
    }
    c.setFont(9, 90);
    const QString title = fittedText(
        c, kind == ToneHistoryKind::Bits ? QStringLiteral("Bits") : QStringLiteral("SNR (dB)"), height);
    c.textOut(l.w - 4 - l.text9, l.top + height / 2 + c.textWidth(title) / 2, title);
    c.setFont(8, 0);
}

void drawPictures(QPainter& p, PainterCanvas& c, const Layout& l, const ToneHistoryModel& m)
{
    c.setBrush(fromQColor(QColor::fromRgb(kToneHistoryNone)));
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.rectangle(l.x0 - 1, l.top - 1, l.right + 1, l.bottom + 1);
    const ToneSeries* s = m.shownSeries();
    if (s && !s->empty()) {
        const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
        const QSize device(std::max(1, static_cast<int>(std::lround(l.plotWidth() * ratio))),
                           std::max(1, static_cast<int>(std::lround(l.plotHeight() * ratio))));
        ToneHistoryModel::Composed& kept = m.composed();
        // A repaint of the same page (the read-out's mark, a window moved
        // over the chart) copies the picture composed last time.
        if (kept.history != m.history().get() || kept.kind != m.kind() || kept.start != m.pageStart() ||
            kept.hours != m.pageHours() || kept.toneCount != m.toneCount() || kept.none != kToneHistoryNone ||
            kept.image.size() != device) {
            composeToneView(*s, m.grid(device), kToneHistoryNone, kept.image);
            kept.history = m.history().get();
            kept.kind = m.kind();
            kept.start = m.pageStart();
            kept.hours = m.pageHours();
            kept.toneCount = m.toneCount();
            kept.none = kToneHistoryNone;
        }
        kept.image.setDevicePixelRatio(ratio);
        c.flush();
        p.drawImage(QPointF(l.x0, l.top), kept.image);
    }
}

void drawResyncs(Canvas& c, const Layout& l, const ToneHistoryModel& m, const ToneViewGrid& g)
{
    if (!m.history()) {
        return;
    }
    c.setPen(kResyncColour, 1, PenStyle::Solid);
    for (DateTime t : m.history()->resyncs) {
        if (t < m.pageStart() || t > m.pageEnd()) {
            continue;
        }
        const int y = l.top + std::min(l.plotHeight() - 1, static_cast<int>(std::floor(g.yOf(t))));
        c.moveTo(l.x0, y);
        c.lineTo(l.right - 1, y);
    }
}

// Said in a box in the middle of the pictures.
void drawMessage(Canvas& c, const Layout& l, const QString& text)
{
    c.setFont(9, 0);
    const QString shown = fittedText(c, text, l.plotWidth() - 16);
    const int w = c.textWidth(shown);
    const int x = l.x0 + (l.plotWidth() - w) / 2;
    const int y = l.top + (l.plotHeight() - l.text9) / 2;
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(kWhite);
    c.rectangle(x - 8, y - 4, x + w + 8, y + l.text9 + 4);
    c.textOut(x, y, shown);
    c.setFont(8, 0);
}

void drawCounts(Canvas& c, const Layout& l, const ToneHistoryModel& m, const ToneViewGrid& g)
{
    const std::vector<int>& counts = m.changeCounts();
    // A column shows its busiest tone.
    std::vector<int> columns(static_cast<std::size_t>(g.width), 0);
    int most = 0;
    for (int x = 0; x < g.width; ++x) {
        int v = 0;
        for (int t = g.firstTone(x); t < g.endTone(x) && t < static_cast<int>(counts.size()); ++t) {
            v = std::max(v, counts[static_cast<std::size_t>(t)]);
        }
        columns[static_cast<std::size_t>(x)] = v;
        most = std::max(most, v);
    }
    c.setFont(8, 0);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.windowColour());
    QString caption = most > 0 ? QStringLiteral("Changes per tone on this page (most: %1)").arg(most)
                               : QStringLiteral("Changes per tone on this page: none");
    // A narrow chart (a phone's) keeps the figure rather than the words.
    if (c.textWidth(caption) > l.plotWidth()) {
        caption = most > 0 ? QStringLiteral("Changes (most: %1)").arg(most) : QStringLiteral("Changes: none");
    }
    c.textOut(l.x0, l.countsCaptionTop, fittedText(c, caption, l.plotWidth()));
    c.setBrush(kWhite);
    c.rectangle(l.x0 - 1, l.stripTop - 1, l.right + 1, l.stripBottom + 1);
    if (most == 0) {
        return;
    }
    const int room = l.stripBottom - l.stripTop - 1;
    std::vector<BarLine> bars;
    bars.reserve(columns.size());
    for (int x = 0; x < g.width; ++x) {
        const int v = columns[static_cast<std::size_t>(x)];
        if (v > 0) {
            const int height =
                std::max(1, static_cast<int>(std::lround(static_cast<double>(v) * room / most)));
            bars.push_back({l.x0 + x, l.stripBottom - 1, l.stripBottom - height, kOtherColourDefault});
        }
    }
    c.setPen(kOtherColourDefault, 1, PenStyle::Solid);
    c.barLines(bars);
}

void drawToneAxis(Canvas& c, const Layout& l, const ToneHistoryModel& m, const ToneViewGrid& g)
{
    const int tones = g.toneCount;
    const long long need = (static_cast<long long>(kToneLabelPixels) * tones + g.width - 1) / g.width;
    const int step = static_cast<int>(niceStepAtLeast(std::max(1LL, need)));
    c.setFont(8, 0);
    c.setPen(kBlack, 1, PenStyle::Solid);
    c.setBrush(m.windowColour());
    ToneLabels labels(c, l.stripBottom + 6, l.w);
    for (int t = 0; t < tones; t += step) {
        const int x = l.x0 + static_cast<int>(static_cast<long long>(t) * g.width / tones);
        c.moveTo(x, l.stripBottom + 1);
        c.lineTo(x, l.stripBottom + 5);
        labels.add(x, QString::number(t));
    }
}

} // namespace

void paintToneHistory(QPainter& p, QSize size, ToneHistoryModel& m)
{
    PainterCanvas c(p);
    const Layout l = layOut(c, size, m);
    m.setPlotRect(QRect(l.x0, l.top, l.plotWidth(), l.plotHeight()));
    const ToneViewGrid g = m.grid(QSize(l.plotWidth(), l.plotHeight()));

    c.setBrush(m.windowColour());
    c.fillRect(0, 0, l.w - 1, l.h - 1);
    drawHeader(c, l, m);
    drawBandStrip(c, l, m, g);
    drawPictures(p, c, l, m);
    drawResyncs(c, l, m, g);
    // Before the first load there is no time to label, and no tones until
    // a load or a sample says how many.
    if (m.history()) {
        drawTimeAxis(c, l, m, g);
    }
    drawScale(p, c, l, m);
    drawCounts(c, l, m, g);
    if (m.toneCount() > 1) {
        drawToneAxis(c, l, m, g);
    }
    drawToneAxisCaption(c, ToneChartFrame{l.w, l.h, l.x0, l.right, l.stripBottom}, m.versionString());

    const ToneSeries* s = m.shownSeries();
    if (!m.message().isEmpty()) {
        drawMessage(c, l, m.message());
    } else if (!m.history() || m.history()->empty()) {
        drawMessage(c, l, QStringLiteral("No tone pictures recorded yet"));
    } else if (s->empty()) {
        drawMessage(c, l,
                    m.kind() == ToneHistoryKind::Bits ? QStringLiteral("No bit pictures recorded yet")
                                                      : QStringLiteral("No SNR pictures recorded yet"));
    }
}

QImage renderToneHistory(QSize size, ToneHistoryModel& model, qreal ratio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    QImage image((QSizeF(logical) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(kDotsPerMetre96Dpi);
    image.setDotsPerMeterY(kDotsPerMetre96Dpi);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintToneHistory(painter, logical, model);
    return image;
}

bool saveToneHistoryPng(QSize size, ToneHistoryModel& model, const QString& fileName)
{
    return savePng(renderToneHistory(size, model), fileName);
}

} // namespace lumaret
