// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one line's samples add up to for a metrics scraper: the latest
// figures, the router's error counters turned into counters that never go
// down, and the sampling's own health. It is fed by the monitor as samples
// are applied and read by the metrics endpoint, which therefore never waits
// on a router.

#include "parsing/ParseTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace lumaret {

// A router counter (32 bits, wrapping, reset when the line trains again or
// the router restarts) as a total that only rises: each reading adds what
// the counter rose by since the last one.
class MonotonicCounter {
public:
    // restarted: the line or the router started again since the last
    // reading, so the counter counts from zero.
    void feed(std::uint32_t value, bool restarted);
    std::uint64_t total() const { return total_; }
    bool known() const { return last_.has_value(); }

private:
    std::optional<std::uint32_t> last_;
    std::uint64_t total_ = 0;
};

struct DirectionPair {
    std::optional<double> down, up;
};

struct LineMetrics {
    // From the latest good sample; empty until there was one.
    std::optional<bool> showtime;
    std::optional<qint64> uptimeSeconds;
    QString mode, profile, vendor;
    DirectionPair margin, attenuation, power, rate, maxRate; // rates in bit/s
    DirectionPair crcPerMinute, fecPerMinute, bitswapsPerMinute;
    // down = near end (the modem's), up = far end.
    MonotonicCounter crc[2], fec[2], hec[2], erroredSeconds[2];

    std::uint64_t resyncs = 0;
    std::uint64_t samples = 0;
    std::map<int, std::uint64_t> failures; // by result code
    std::optional<double> sampleSeconds;
    std::optional<qint64> lastSuccessUnix;
    bool recording = false;

    // The parsed statistics of a good sample.
    void statsRead(const StatsTable& stats, const QString& modeText, const QString& vdsl2Profile,
                   const QString& vendorId);
    // The error counters a sample read; restarted when the router said they
    // started again (or the line trained again).
    void countersRead(const ErrorCounters& counters, bool restarted);
    // A sample ended with this result code after this many seconds.
    void sampleEnded(int result, double seconds, qint64 unixNow);
};

// The Prometheus text exposition of these lines (or OpenMetrics text when
// asked), each series labelled with its line's name.
struct NamedLineMetrics {
    QString line;
    const LineMetrics* metrics;
};
QByteArray metricsExposition(const std::vector<NamedLineMetrics>& lines, bool openMetrics);

inline constexpr const char* kPrometheusTextType = "text/plain; version=0.0.4; charset=utf-8";
inline constexpr const char* kOpenMetricsType = "application/openmetrics-text; version=1.0.0; charset=utf-8";

} // namespace lumaret
