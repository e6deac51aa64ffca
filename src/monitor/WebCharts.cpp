// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WebCharts.h"

#include "charts/BitChartPainter.h"
#include "charts/ChartImage.h"
#include "charts/LineChartPainter.h"
#include "charts/LinediagChartPainter.h"
#include "charts/ToneHistoryPainter.h"
#include "monitor/Monitor.h"
#include "monitor/RecordingFeed.h"
#include "monitor/ToneHistoryLoader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <map>
#include <memory>
#include <png.h>

namespace lumaret {

const std::vector<WebChartInfo>& webCharts()
{
    // The names form the chart's address; overTime marks the five time charts, which take the
    // hours span.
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
        {WebChart::ToneHistory, "tonehistory", "Tone history", false},
    };
    return charts;
}

const WebChartInfo* webChartNamed(const QString& name)
{
    for (const WebChartInfo& c : webCharts()) {
        // Exact, case-sensitive match on the name; an unknown name yields null.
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
    // An absent key succeeds and leaves out at its default; a present key must parse as an int
    // within [low, high].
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
    // "hours" is first bounded 1 to 168, then checked against the spans offered: 12 passes the
    // range but fails below.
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
    // The bound applies to device pixels: w=4096 with dpr=2 rounds to 8192 and is refused, while
    // w=2048 with dpr=2 is accepted.
    if (std::lround(w * ask.ratio) > kWebMaxDevicePixels ||
        std::lround(h * ask.ratio) > kWebMaxDevicePixels) {
        *why = QStringLiteral("a picture is at most %1 pixels a side").arg(kWebMaxDevicePixels);
        return std::nullopt;
    }
    // Any key outside the known list refuses the whole request; the echoed key is cut to 40
    // characters.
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
    // Margin and any kind without its own case map to the margin chart; only time-chart kinds
    // reach this call.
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

void appendPng(png_structp png, png_bytep data, png_size_t size)
{
    // The io pointer is the QByteArray handed to png_set_write_fn, so libpng's output is appended
    // to it.
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void flushNothing(png_structp) {}

// Only plain values live in this frame: libpng leaves it by longjmp when
// it fails.
bool writeRgbPng(const QImage& image, QByteArray* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng fails later and jumps back here; the write struct is then
    // destroyed and the caller falls back to Qt's writer.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendPng, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Trying every filter on every row (the default) is most of the time
    // a PNG takes; on flat colours "up" alone gives nearly the same size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    // A compression level below libpng's default of 6, trading a little size for time.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // RGB32 holds each pixel as 0xffRRGGBB in a 32-bit word.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    // In memory each little-endian pixel is the bytes B, G, R, 0xff; the filler after the colour
    // is stripped and bgr swaps the order to RGB.
    png_set_bgr(png);
#else
    // On big-endian the bytes are 0xff, R, G, B, so the filler comes first and no swap is needed.
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray webPng(const QImage& image)
{
    // Writing the PNG costs many times what drawing the chart does, so it is
    // written with libpng set for speed; Qt's own writer is the fallback.
    QByteArray png;
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // Starting capacity of a sixteenth of the raw pixels, e.g. 640x300 RGB32 is 768000 bytes, so
    // 48000 are reserved.
    png.reserve(static_cast<qsizetype>(rgb.sizeInBytes() / 16));
    if (!writeRgbPng(rgb, &png)) {
        // Any partial output from the failed libpng write is discarded before Qt writes the image.
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        rgb.save(&buffer, "PNG");
    }
    return png;
}

bool webChartShown(Monitor& monitor, WebChart kind)
{
    switch (kind) {
    case WebChart::Bits:
        // The bit chart counts as shown once the router has reported a last tone above zero.
        return monitor.bitModel().lastTone() > 0;
    case WebChart::SNR:
        return monitor.snrModel().hasData();
    case WebChart::QLN:
        return monitor.qlnModel().hasData();
    case WebChart::Hlog:
        return monitor.hlogModel().hasData();
    case WebChart::ToneHistory:
        // The tone history needs the recording store, whose pictures the loader reads.
        return monitor.recording().recorder().store().isOpen();
    default:
        return true;
    }
}

namespace {

// What the web view last read of each line's tone history, and the reader.
// A line's entry goes with its monitor.
struct WebToneHistory {
    // Receives the loads for this line; its loaded signal updates model.
    ToneHistoryLoader loader;
    ToneHistoryModel model;
    // Started when a load is begun, not when it ends, so the five-minute age counts from the
    // request.
    QElapsedTimer read;
};

// Pictures are kept at most every quarter of an hour: a read a few minutes
// old misses little, and a month's read costs the daemon's reader a second.
constexpr qint64 kToneHistoryFreshMs = 5 * 60 * 1000;

WebToneHistory& toneHistoryOf(Monitor& monitor)
{
    // One entry per monitor, created on first use and removed when that monitor is destroyed.
    static std::map<const Monitor*, std::unique_ptr<WebToneHistory>> lines;
    auto& entry = lines[&monitor];
    if (!entry) {
        entry = std::make_unique<WebToneHistory>();
        WebToneHistory* h = entry.get();
        QObject::connect(&h->loader, &ToneHistoryLoader::loaded, &h->loader,
                         [h](const ToneHistoryLoad& load) {
                             if (load.history) {
                                 h->model.setHistory(load.history);
                             }
                             // A failed or empty load keeps the last history and shows only its
                             // message; a good load clears the message with its empty one.
                             h->model.setMessage(load.message);
                         });
        QObject::connect(&monitor, &QObject::destroyed, &h->loader, [key = &monitor] { lines.erase(key); });
        // Shown until the first load delivers, so the first picture drawn says the history is
        // being read.
        h->model.setMessage(QStringLiteral("Reading the tone history..."));
    }
    WebToneHistory& h = *entry;
    // No new read starts while one is running; otherwise one is started on first use or when the
    // last began over five minutes ago.
    if (!h.loader.busy() && (!h.read.isValid() || h.read.elapsed() > kToneHistoryFreshMs)) {
        ToneHistoryRequest request;
        request.recordingId = monitor.recording().currentId();
        RecordingFeed& feed = monitor.recording();
        // The feed lends the store while it reads, and the loader waits until it is no longer
        // busyReading.
        h.loader.load(feed.recorder().store(), request, [&feed] { return !feed.busyReading(); });
        h.read.start();
    }
    return h;
}

} // namespace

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
    case WebChart::ToneHistory: {
        WebToneHistory& h = toneHistoryOf(monitor);
        // The tone history takes its bands, tone count, colours and version string from the line's
        // bit chart on every draw, so they follow the window's current state.
        const BitChartModel& line = monitor.bitModel();
        h.model.setBands(line.bands());
        h.model.setLastTone(line.lastTone());
        h.model.setUpColour(line.upColour());
        h.model.setDownColour(line.downColour());
        h.model.setVersionString(line.versionString());
        h.model.setWindowColour(systemWindowColour());
        // Drawn from the shared model itself, not a copy; whatever has loaded so far is what
        // appears.
        return webPng(renderToneHistory(size, h.model, ask.ratio));
    }
    case WebChart::Bits:
        bits.emplace(monitor.bitModel());
        // The copy has no repaint handler, so changes to it call nothing.
        bits->setRepaintHandler({});
        bits->setSize(size);
        // A glance wants the whole spectrum, not the window's close-up.
        bits->setExpanded(false);
        bits->setFirstTone(0);
        // The painter lambdas capture the optional by reference, valid only while this function
        // runs, which covers renderChart below.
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
        // Not following keeps the page at the start set here rather than tracking new samples.
        line->setFollowing(false);
        line->setControlSize(size);
        line->setHoursPerPage(ask.hours);
        // DateTime counts days, so hours are converted: a 6-hour span starts at now - 0.25.
        line->setPageStart(now - ask.hours / 24.0);
        paint = [&line](Canvas& c, QSize s) { paintLineChart(*line, c, s); };
        break;
    }
    // Every case but the tone history arrives here, with paint set by its case.
    return webPng(renderChart(size, paint, ask.ratio));
}

void WebChartCache::put(const QString& key, const QByteArray& png)
{
    // The newest picture goes to the front; get moves a hit to the front too, so the back is the
    // least recently used.
    entries_.push_front({key, png});
    bytes_ += static_cast<std::size_t>(png.size());
    // Eviction stops at one entry, so a single picture larger than maxBytes_ is still kept, and
    // bytes_ can exceed the bound.
    while (bytes_ > maxBytes_ && entries_.size() > 1) {
        bytes_ -= static_cast<std::size_t>(entries_.back().png.size());
        entries_.pop_back();
    }
}

} // namespace lumaret
