// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/LineMetrics.h"

#include "sampling/Exchange.h"

#include <functional>

namespace lumaret {

// Example: last 0xFFFFFFF0, then 0x10 without restart. The first value is in the top half and the
// second in the bottom, so 0x100000000 − 0xFFFFFFF0 + 0x10 = 0x20, and 32 is added. If last is
// 5000 and then 100 is read, both are in the bottom half, so this counts as a restart and 100 is
// added.
void MonotonicCounter::feed(std::uint32_t value, bool restarted)
{
    constexpr std::uint64_t kWrap = 0x100000000ULL;
    constexpr std::uint32_t kHalf = 0x80000000U;
    // The first reading starts the total at the counter's own value, so counts made before the
    // first sample are included.
    if (!last_) {
        total_ = value;
    } else if (restarted) {
        total_ += value;
    } else if (value >= *last_) {
        total_ += value - *last_;
    } else if (*last_ >= kHalf && value < kHalf) {
        // From the top half to the bottom one without a restart: it wrapped.
        total_ += kWrap - *last_ + value;
    } else {
        // It fell without a word from the router: it started again.
        total_ += value;
    }
    last_ = value;
}

namespace {

// Surrounding spaces are ignored. Empty or non-numeric text gives no value, and pair() then leaves
// that direction's series out.
std::optional<double> number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Column 1 of a row is downstream and column 2 upstream. The scale is applied only to values that
// parsed.
DirectionPair row(const StatsTable& t, std::size_t r, double scale = 1.0)
{
    DirectionPair p{number(t[r][1]), number(t[r][2])};
    if (p.down) {
        *p.down *= scale;
    }
    if (p.up) {
        *p.up *= scale;
    }
    return p;
}

} // namespace

void LineMetrics::statsRead(const StatsTable& stats, const QString& modeText, const QString& vdsl2Profile,
                            const QString& vendorId)
{
    // The statistics table is read by fixed row positions 4 to 7. Its rate row is multiplied by
    // 1000, so 52.5 becomes 52500 bit/s, the unit the header gives for rates.
    attenuation = row(stats, 4);
    rate = row(stats, 5, 1000.0);
    margin = row(stats, 6);
    power = row(stats, 7);
    // An empty modeText falls back to the text in the table's first row.
    mode = modeText.isEmpty() ? stats[0][1].trimmed() : modeText;
    profile = vdsl2Profile;
    vendor = vendorId;
}

void LineMetrics::countersRead(const ErrorCounters& c, bool restarted)
{
    // CRC counts are always fed. FEC, HEC and errored-second counters are fed only when the sample
    // had them, and counters never fed stay unknown and are not exposed.
    crc[0].feed(c.crcDown, restarted);
    crc[1].feed(c.crcUp, restarted);
    const auto feedPair = [restarted](MonotonicCounter* pair, const std::optional<CounterPair>& values) {
        if (values) {
            pair[0].feed((*values)[0], restarted);
            pair[1].feed((*values)[1], restarted);
        }
    };
    feedPair(fec, c.fec);
    feedPair(hec, c.hec);
    feedPair(erroredSeconds, c.es);
}

// sampleSeconds is set for every result that is not rcBusy, failures included.
void LineMetrics::sampleEnded(int result, double seconds, qint64 unixNow)
{
    // A tick that found a sample running took none.
    if (result == rcBusy) {
        return;
    }
    sampleSeconds = seconds;
    if (result == rcOk) {
        ++samples;
        lastSuccessUnix = unixNow;
        showtime = true;
        return;
    }
    // Each failure adds to the count for its own result code. Only rcNoShowtime clears showtime;
    // other failures leave it as it was.
    ++failures[result];
    if (result == rcNoShowtime) {
        showtime = false;
    }
}

namespace {

// Label values come from the user (the line's name) and the router (its
// mode and vendor texts): escaped as the format asks, so that no text can
// end a label or a line.
QByteArray escaped(const QString& value)
{
    // The escaping works on UTF-8 bytes. Bytes of multi-byte characters never equal these ASCII
    // values, so they pass through unchanged. Example: a"b becomes a\"b.
    QByteArray out;
    for (const char ch : value.toUtf8()) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QByteArray value(double v)
{
    // The 'g' format with 15 digits prints 52500 as 52500. Only larger or smaller magnitudes get
    // an exponent.
    return QByteArray::number(v, 'g', 15);
}

enum class Kind { Gauge, Counter, Info };

class Exposition {
public:
    explicit Exposition(bool openMetrics) : openMetrics_(openMetrics) {}

    // HELP and TYPE of a family. OpenMetrics names a counter's family
    // without its _total and an info family without its _info.
    void family(const char* name, Kind kind, const char* help)
    {
        QByteArray familyName = name;
        // The classic text format gets "gauge" for an info family; only OpenMetrics is given the
        // "info" type.
        QByteArray type = kind == Kind::Counter ? "counter" : "gauge";
        if (openMetrics_ && kind == Kind::Counter) {
            // chop(6) takes off "_total", so dsl_errors_total heads its samples as dsl_errors.
            // chop(5) takes off "_info". Every family of these two kinds therefore has to carry
            // that suffix in its name.
            familyName.chop(6);
        } else if (openMetrics_ && kind == Kind::Info) {
            familyName.chop(5);
            type = "info";
        }
        out_ += "# HELP " + familyName + ' ' + help + "\n# TYPE " + familyName + ' ' + type + '\n';
    }

    void sample(const char* name, const QByteArray& labels, double v)
    {
        out_ += name;
        // The line label always comes first, so the braces are never empty.
        out_ += '{' + labels + "} " + value(v) + '\n';
    }

    QByteArray finish()
    {
        if (openMetrics_) {
            // OpenMetrics text has to end with this line; the classic format has none.
            out_ += "# EOF\n";
        }
        return out_;
    }

private:
    bool openMetrics_;
    QByteArray out_;
};

// The leading comma is there because each label follows the line label.
QByteArray label(const char* key, const QString& v)
{
    return QByteArray(",") + key + "=\"" + escaped(v) + '"';
}

// Writes one family's series of one line; `name` is the family's.
using Emit = std::function<void(Exposition&, const char* name, const QByteArray& line, const LineMetrics&)>;

struct Family {
    const char* name;
    Kind kind;
    const char* help;
    Emit emit;
};

// A uint64_t or a bool always gives a value. An optional gives one only when it holds one, which
// is how single() leaves series out.
std::optional<double> asValue(std::uint64_t v)
{
    return static_cast<double>(v);
}
std::optional<double> asValue(bool v)
{
    return v ? 1.0 : 0.0;
}
template <typename T> std::optional<double> asValue(const std::optional<T>& v)
{
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}

// One series per line, left out while the line has no value for it.
template <typename T> Emit single(T LineMetrics::*member)
{
    return [member](Exposition& x, const char* name, const QByteArray& line, const LineMetrics& m) {
        if (const std::optional<double> v = asValue(m.*member)) {
            x.sample(name, line, *v);
        }
    };
}

Emit pair(DirectionPair LineMetrics::*member)
{
    return [member](Exposition& x, const char* name, const QByteArray& line, const LineMetrics& m) {
        const DirectionPair& p = m.*member;
        if (p.down) {
            x.sample(name, line + ",direction=\"down\"", *p.down);
        }
        if (p.up) {
            x.sample(name, line + ",direction=\"up\"", *p.up);
        }
    };
}

Emit nearFar(const std::vector<std::pair<const char*, MonotonicCounter (LineMetrics::*)[2]>>& errs)
{
    // The list is copied into the emitter, since the vector passed in is a temporary. Index 0 is
    // labelled near and 1 far.
    return [errs](Exposition& x, const char* name, const QByteArray& line, const LineMetrics& m) {
        for (const auto& [err, member] : errs) {
            const MonotonicCounter* counters = m.*member;
            for (int i = 0; i < 2; ++i) {
                if (counters[i].known()) {
                    x.sample(name, line + ",err=\"" + err + "\",loc=\"" + (i == 0 ? "near" : "far") + '"',
                             static_cast<double>(counters[i].total()));
                }
            }
        }
    };
}

// Named facts about a line that has been sampled, as an always-1 series.
Emit info(std::function<QByteArray(const LineMetrics&)> labels)
{
    return [labels](Exposition& x, const char* name, const QByteArray& line, const LineMetrics& m) {
        // This tests whether showtime holds a value, not whether it is true. The info series
        // therefore appears after the first good sample and stays while the line is out of
        // showtime.
        if (m.showtime) {
            x.sample(name, line + labels(m), 1);
        }
    };
}

const std::vector<Family>& families()
{
    // The list is built once on first use, and its order is the order of the output. Every
    // family's HELP and TYPE lines are written even when no line has a series for it.
    static const std::vector<Family> list = {
        {"dsl_up", Kind::Gauge, "1 while the DSL line is in showtime.", single(&LineMetrics::showtime)},
        {"dsl_uptime_seconds", Kind::Gauge, "Time since the line last trained.",
         single(&LineMetrics::uptimeSeconds)},
        {"dsl_info", Kind::Info, "The DSLAM type (its vendor) as the router names it.",
         info([](const LineMetrics& m) { return label("dslam_type", m.vendor); })},
        {"dsl_line_info", Kind::Info, "The line's mode and profile.",
         info([](const LineMetrics& m) { return label("mode", m.mode) + label("profile", m.profile); })},
        {"dsl_signal_to_noise_margin_db", Kind::Gauge, "SNR margin.", pair(&LineMetrics::margin)},
        {"dsl_line_attenuation_db", Kind::Gauge, "Line attenuation.", pair(&LineMetrics::attenuation)},
        {"dsl_aggregated_transmit_power_db", Kind::Gauge, "Aggregate transmit power (dBm).",
         pair(&LineMetrics::power)},
        {"dsl_datarate", Kind::Gauge, "Line rate in bits per second.", pair(&LineMetrics::rate)},
        {"dsl_max_datarate", Kind::Gauge, "Maximum attainable rate in bits per second.",
         pair(&LineMetrics::maxRate)},
        {"dsl_errors_total", Kind::Counter, "Errored blocks counted by the router.",
         nearFar({{"crc", &LineMetrics::crc}, {"fec", &LineMetrics::fec}, {"hec", &LineMetrics::hec}})},
        {"dsl_error_seconds_total", Kind::Counter, "Seconds with errors counted by the router.",
         nearFar({{"es", &LineMetrics::erroredSeconds}})},
        {"lumaret_crc_per_minute", Kind::Gauge, "CRC errors per minute over the last sample interval.",
         pair(&LineMetrics::crcPerMinute)},
        {"lumaret_fec_per_minute", Kind::Gauge, "FEC corrections per minute over the last sample interval.",
         pair(&LineMetrics::fecPerMinute)},
        {"lumaret_bitswaps_per_minute", Kind::Gauge, "Bitswaps per minute over the last sample interval.",
         pair(&LineMetrics::bitswapsPerMinute)},
        {"lumaret_resyncs_total", Kind::Counter, "Times the line was seen to train again.",
         single(&LineMetrics::resyncs)},
        {"lumaret_samples_total", Kind::Counter, "Samples read and applied.", single(&LineMetrics::samples)},
        {"lumaret_sample_failures_total", Kind::Counter, "Samples that failed, by result code.",
         [](Exposition& x, const char* name, const QByteArray& line, const LineMetrics& m) {
             // One series is written per result code seen so far, in ascending code order, because
             // the failures are kept in a std::map.
             for (const auto& [code, count] : m.failures) {
                 x.sample(name, line + label("code", QString::number(code)), static_cast<double>(count));
             }
         }},
        {"lumaret_sample_duration_seconds", Kind::Gauge, "How long the last sample took.",
         single(&LineMetrics::sampleSeconds)},
        {"lumaret_last_success_timestamp_seconds", Kind::Gauge,
         "When the last good sample ended (Unix time).", single(&LineMetrics::lastSuccessUnix)},
        {"lumaret_recording", Kind::Gauge, "1 while the line is being recorded.",
         single(&LineMetrics::recording)},
    };
    return list;
}

} // namespace

// Families form the outer loop and lines the inner one, so each family's series stay together
// under its own HELP and TYPE lines. With no lines, only the headers (and EOF) are written.
QByteArray metricsExposition(const std::vector<NamedLineMetrics>& lines, bool openMetrics)
{
    Exposition x(openMetrics);
    for (const Family& f : families()) {
        x.family(f.name, f.kind, f.help);
        for (const NamedLineMetrics& l : lines) {
            // Each entry's metrics pointer is dereferenced here, so it must point at a live
            // LineMetrics.
            f.emit(x, f.name, "line=\"" + escaped(l.line) + '"', *l.metrics);
        }
    }
    return x.finish();
}

} // namespace lumaret
