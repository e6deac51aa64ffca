// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WebCharts.h"

#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LineChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "monitor/Monitor.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

namespace lumaret {

const std::vector<WebChartInfo>& webCharts()
{
    static const std::vector<WebChartInfo> charts{
        {WebChart::Margin, "margin", "SNR margin", true},
        {WebChart::Speed, "speed", "Speed", true},
        {WebChart::CRC, "crc", "CRC errors per minute", true},
        {WebChart::FEC, "fec", "FEC errors per minute", true},
        {WebChart::Swaps, "bitswaps", "Bitswaps per minute", true},
        {WebChart::Bits, "bits", "Bitloading", false},
        {WebChart::SNR, "snr", "SNR per tone", false},
        {WebChart::QLN, "qln", "QLN", false},
        {WebChart::Hlog, "hlog", "Hlog", false},
    };
    return charts;
}

const WebChartInfo* webChartNamed(const QString& name)
{
    for (const WebChartInfo& c : webCharts()) {
        if (name == QLatin1String(c.name)) {
            return &c;
        }
    }
    return nullptr;
}

bool isWebSpan(int hours)
{
    return std::find(std::begin(kWebSpans), std::end(kWebSpans), hours) != std::end(kWebSpans);
}

std::optional<WebChartAsk> readWebChartAsk(WebChart kind, const QUrlQuery& query, QString* why)
{
    WebChartAsk ask;
    ask.kind = kind;
    auto number = [&](const QString& key, int low, int high, int& out) {
        if (!query.hasQueryItem(key)) {
            return true;
        }
        bool ok = false;
        const int v = query.queryItemValue(key).toInt(&ok);
        if (!ok || v < low || v > high) {
            *why = QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(key).arg(low).arg(high);
            return false;
        }
        out = v;
        return true;
    };
    int w = ask.size.width();
    int h = ask.size.height();
    if (!number(QStringLiteral("hours"), 1, 168, ask.hours) ||
        !number(QStringLiteral("w"), 100, kWebMaxDevicePixels, w) ||
        !number(QStringLiteral("h"), 80, kWebMaxDevicePixels, h)) {
        return std::nullopt;
    }
    if (!isWebSpan(ask.hours)) {
        *why = QStringLiteral("\"hours\" must be 1, 6, 24 or 168");
        return std::nullopt;
    }
    if (query.hasQueryItem(QStringLiteral("dpr"))) {
        bool ok = false;
        ask.ratio = query.queryItemValue(QStringLiteral("dpr")).toDouble(&ok);
        if (!ok || !std::isfinite(ask.ratio) || ask.ratio < 1.0 || ask.ratio > 4.0) {
            *why = QStringLiteral("\"dpr\" must be a number from 1 to 4");
            return std::nullopt;
        }
    }
    ask.size = QSize(w, h);
    if (std::lround(w * ask.ratio) > kWebMaxDevicePixels ||
        std::lround(h * ask.ratio) > kWebMaxDevicePixels) {
        *why = QStringLiteral("a picture is at most %1 pixels a side").arg(kWebMaxDevicePixels);
        return std::nullopt;
    }
    for (const auto& [key, value] : query.queryItems()) {
        static const QStringList known{QStringLiteral("hours"), QStringLiteral("w"), QStringLiteral("h"),
                                       QStringLiteral("dpr"), QStringLiteral("v")};
        if (!known.contains(key)) {
            *why = QStringLiteral("\"%1\" is not asked of a chart").arg(key.left(40));
            return std::nullopt;
        }
    }
    return ask;
}

namespace {

TimeChart timeChartOf(WebChart kind)
{
    switch (kind) {
    case WebChart::Speed:
        return TimeChart::Speed;
    case WebChart::CRC:
        return TimeChart::CRC;
    case WebChart::FEC:
        return TimeChart::FEC;
    case WebChart::Swaps:
        return TimeChart::Swap;
    default:
        return TimeChart::Margin;
    }
}

QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // Charts are flat colour: light compression gives nearly the smallest
    // file at a fraction of the time.
    writer.setCompression(1);
    writer.write(image);
    return png;
}

} // namespace

bool webChartShown(Monitor& monitor, WebChart kind)
{
    switch (kind) {
    case WebChart::Bits:
        return monitor.bitModel().lastTone() > 0;
    case WebChart::SNR:
        return monitor.snrModel().hasData();
    case WebChart::QLN:
        return monitor.qlnModel().hasData();
    case WebChart::Hlog:
        return monitor.hlogModel().hasData();
    default:
        return true;
    }
}

QByteArray renderWebChart(Monitor& monitor, const WebChartAsk& ask, DateTime now)
{
    const QSize size = ask.size;
    ChartPainter paint;
    // Each is drawn from a copy: the painters note the drawn layout in the
    // model, and the copy takes the request's span and size.
    std::optional<LineChartModel> line;
    std::optional<BitChartModel> bits;
    std::optional<LinediagChartModel> curve;
    switch (ask.kind) {
    case WebChart::Bits:
        bits.emplace(monitor.bitModel());
        bits->setRepaintHandler({});
        bits->setSize(size);
        // A glance wants the whole spectrum, not the window's close-up.
        bits->setExpanded(false);
        bits->setFirstTone(0);
        paint = [&bits](Canvas& c, QSize s) { paintBitChart(c, s, *bits); };
        break;
    case WebChart::SNR:
    case WebChart::QLN:
    case WebChart::Hlog:
        curve.emplace(ask.kind == WebChart::SNR   ? monitor.snrModel()
                      : ask.kind == WebChart::QLN ? monitor.qlnModel()
                                                  : monitor.hlogModel());
        curve->setRepaintHandler({});
        curve->setSize(size);
        curve->setExpanded(false);
        curve->setFirstTone(0);
        paint = [&curve, now](Canvas& c, QSize s) { paintLinediagChart(c, s, *curve, now); };
        break;
    default:
        line.emplace(monitor.timeModel(timeChartOf(ask.kind)));
        line->setRepaintHandler({});
        line->setFollowing(false);
        line->setControlSize(size);
        line->setHoursPerPage(ask.hours);
        line->setPageStart(now - ask.hours / 24.0);
        paint = [&line](Canvas& c, QSize s) { paintLineChart(*line, c, s); };
        break;
    }
    return pngOf(renderChart(size, paint, ask.ratio));
}

void WebChartCache::put(const QString& key, const QByteArray& png)
{
    entries_.push_front({key, png});
    bytes_ += static_cast<std::size_t>(png.size());
    while (bytes_ > maxBytes_ && entries_.size() > 1) {
        bytes_ -= static_cast<std::size_t>(entries_.back().png.size());
        entries_.pop_back();
    }
}

} // namespace lumaret
