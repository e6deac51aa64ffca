// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The web view's chart pictures: which charts there are, what a request may
// ask of one (a span of time, a size, a pixel ratio, each bounded), and the
// PNG drawn by the same paint routine as the window's and the snapshots'.
// Drawing never changes what the line's own charts show: each picture is
// drawn from a copy of the chart's model.

#include "core/DateTime.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrlQuery>
#include <list>
#include <optional>
#include <vector>

namespace lumaret {

class Monitor;

enum class WebChart { Margin, Speed, CRC, FEC, Swaps, Bits, SNR, QLN, Hlog, ToneHistory };

struct WebChartInfo {
    WebChart kind;
    const char* name; // in the address: /line/NAME/chart/<name>.png
    const char* title;
    bool overTime;
};
const std::vector<WebChartInfo>& webCharts();
const WebChartInfo* webChartNamed(const QString& name);

// The spans of time the time charts offer, in hours.
inline constexpr int kWebSpans[] = {1, 6, 24, 168};
inline constexpr int kWebDefaultSpan = 24;
bool isWebSpan(int hours);

inline constexpr int kWebMaxDevicePixels = 4096;

struct WebChartAsk {
    WebChart kind = WebChart::Margin;
    int hours = kWebDefaultSpan;
    QSize size{640, 300};
    qreal ratio = 1.0;
};
// "hours", "w", "h" and "dpr" read from the query, each optional; nothing
// (the reason in *why) for a value out of bounds, a picture over
// kWebMaxDevicePixels a side, or a key not known. "v" (the sample the page
// was made after, which makes a new sample a new address for a browser's
// cache) is allowed and ignored.
std::optional<WebChartAsk> readWebChartAsk(WebChart kind, const QUrlQuery& query, QString* why);

// Whether the line has anything to draw on this chart yet: a per-tone chart
// the router never gave is left off the page, the tone history without a
// store to read it from.
bool webChartShown(Monitor& monitor, WebChart kind);

// A chart's picture as a PNG, every pixel as drawn.
QByteArray webPng(const QImage& image);

// The PNG of the chart as asked, its time charts ending at now. The tone
// history is read from the store off this thread: until a read has ended the
// picture says so, and a read older than a few minutes is made again.
QByteArray renderWebChart(Monitor& monitor, const WebChartAsk& ask, DateTime now);

// The pictures drawn lately, so that a page's refresh and a second browser
// cost nothing until the next sample; bounded in count and bytes.
class WebChartCache {
public:
    explicit WebChartCache(std::size_t maxBytes = 48u << 20) : maxBytes_(maxBytes) {}
    // The picture under this key, drawing and keeping it when it is not
    // kept. A key holds the line, the request and the sample it follows.
    template <typename Draw> QByteArray get(const QString& key, Draw draw)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return entries_.front().png;
            }
        }
        QByteArray png = draw();
        put(key, png);
        return png;
    }
    std::size_t bytes() const { return bytes_; }

private:
    void put(const QString& key, const QByteArray& png);
    struct Entry {
        QString key;
        QByteArray png;
    };
    std::list<Entry> entries_;
    std::size_t bytes_ = 0;
    std::size_t maxBytes_;
};

} // namespace lumaret
