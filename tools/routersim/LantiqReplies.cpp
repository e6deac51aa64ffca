// SPDX-License-Identifier: GPL-3.0-or-later
// OpenWrt on a Lantiq VRX200 modem: the ubus `dsl` object's metrics and
// per-tone statistics as JSON, and the dsl_control init script's status
// listing. Near end is downstream, far end upstream.

#include "Replies.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumaret::sim {

namespace {

// Spacing between DMT tones. It turns a count of loaded tones into the bandwidth used for the
// power spectral density: 2000 tones span 8,625,000 Hz.
constexpr double kToneHz = 4312.5;
// What the other direction's tones (and tones not measured) hold in the
// per-tone arrays.
constexpr double kSnrPlaceholder = -32.0;
// Written for every tone outside the array's direction, even where the model has a real QLN for
// it. The snr and hlog placeholders also cover tones that were never measured.
constexpr double kQlnPlaceholder = -150.0;
constexpr double kHlogPlaceholder = -96.3;

// Fixed notation with one decimal, so 6 prints as "6.0" and -96.3 as "-96.3".
QString dec(double v)
{
    return QString::number(v, 'f', 1);
}

// JSON as ubus prints it: one member or element a line, TAB indented,
// ": " after a key.
class UbusJson {
public:
    // The root object starts as the first level, marked empty so that its first member is preceded
    // by "\n" and not ",\n". The level stack stays non-empty until finish() pops that root.
    UbusJson()
    {
        levels_.push_back({QLatin1Char('}'), true});
        out_ = QStringLiteral("{");
    }

    // The value is placed between quotes exactly as given, with no escaping.
    void text(const char* key, const QString& value)
    {
        item(key);
        out_ += QLatin1Char('"') + value + QLatin1Char('"');
    }
    void integer(const char* key, qint64 value) { raw(key, QString::number(value)); }
    void real(const char* key, double value) { raw(key, dec(value)); }
    void flag(const char* key, bool value)
    {
        raw(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A member whose value is written as given, or with no key an array element.
    void raw(const char* key, const QString& value)
    {
        item(key);
        out_ += value;
    }
    // Each beginObject or beginArray pushes a level, and each needs a matching end().
    void beginObject(const char* key)
    {
        item(key);
        out_ += QLatin1Char('{');
        levels_.push_back({QLatin1Char('}'), true});
    }
    void beginArray(const char* key)
    {
        item(key);
        out_ += QLatin1Char('[');
        levels_.push_back({QLatin1Char(']'), true});
    }
    // Each byte becomes a keyless element on its own line. An eight-byte vendor id therefore takes
    // eight lines, plus the array's own two.
    void byteArray(const char* key, const std::vector<int>& bytes)
    {
        beginArray(key);
        for (const int b : bytes) {
            raw(nullptr, QString::number(b));
        }
        end();
    }
    // The level is popped before indenting, so the closer sits one tab shallower than the members
    // it closes. A container that received no items closes on its own line as "{}" or "[]". There
    // must be an open level to end.
    void end()
    {
        const Level level = levels_.back();
        levels_.pop_back();
        if (!level.empty) {
            out_ += QLatin1Char('\n') + QString(static_cast<qsizetype>(levels_.size()), QLatin1Char('\t'));
        }
        out_ += level.closer;
    }
    // Closes every level still open, including the root from the constructor, and adds the final
    // newline. After this no level is left, so the builder must not be written to again.
    QString finish()
    {
        while (!levels_.empty()) {
            end();
        }
        return out_ + QLatin1Char('\n');
    }

private:
    struct Level {
        QLatin1Char closer;
        bool empty;
    };

    // The first item of a level gets only a newline; every later one gets a comma first.
    // Indentation equals the depth, so a member of the root gets one tab. A null key writes just
    // the indent, which makes the value an array element.
    void item(const char* key)
    {
        Level& level = levels_.back();
        out_ += level.empty ? QStringLiteral("\n") : QStringLiteral(",\n");
        level.empty = false;
        out_ += QString(static_cast<qsizetype>(levels_.size()), QLatin1Char('\t'));
        if (key) {
            out_ += QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\": ");
        }
    }

    QString out_;
    std::vector<Level> levels_;
};

// The exchange's DSLAM as its G.994.1 vendor id gives it: country code, four
// letters and two bytes of its own; the same chips the other families report.
struct FarEnd {
    // The four ASCII letters of the id, the two provider-specific bytes and the name shown beside
    // them.
    const char* letters;
    int specific[2];
    const char* name;
};

// VDSL2 leaves the switch, so it and any unlisted kind get the last entry.
FarEnd farEnd(LineKind kind)
{
    switch (kind) {
    case LineKind::Adsl:
        return {"GSPN", {0x00, 0x10}, "Globespan"};
    case LineKind::Adsl2Plus:
        return {"IFTN", {0x71, 0xc0}, "Infineon"};
    case LineKind::Vdsl2:
        break;
    }
    return {"BDCM", {0xc1, 0x8a}, "Broadcom"};
}

// Two leading bytes, then one byte per letter, then the two specific bytes, giving eight in all.
// Without withSpecific the last two are zero; the system vendor id is written that way.
std::vector<int> vendorBytes(const FarEnd& f, bool withSpecific)
{
    std::vector<int> bytes{0xb5, 0x00};
    for (const char* c = f.letters; *c; ++c) {
        bytes.push_back(static_cast<unsigned char>(*c));
    }
    bytes.push_back(withSpecific ? f.specific[0] : 0);
    bytes.push_back(withSpecific ? f.specific[1] : 0);
    return bytes;
}

// The specific bytes print in decimal: {0x00, 0x10} gives "Globespan 0.16".
QString vendorText(const FarEnd& f)
{
    return QStringLiteral("%1 %2.%3").arg(QLatin1String(f.name)).arg(f.specific[0]).arg(f.specific[1]);
}

// withProfile only changes the VDSL2 text. The ubus metrics pass true and dsl_control passes
// false.
QString modeText(LineKind kind, bool withProfile)
{
    switch (kind) {
    case LineKind::Adsl:
        return QStringLiteral("G.992.1 (ADSL)");
    case LineKind::Adsl2Plus:
        return QStringLiteral("G.992.5 (ADSL2+)");
    case LineKind::Vdsl2:
        break;
    }
    return withProfile ? QStringLiteral("G.993.2 (VDSL2, Profile 17a)") : QStringLiteral("G.993.2 (VDSL2)");
}

// VDSL2 always reports B, whatever annexM() says.
QString annexText(const LineModel& m)
{
    if (m.kind() == LineKind::Vdsl2) {
        return QStringLiteral("B");
    }
    return m.annexM() ? QStringLiteral("M") : QStringLiteral("A");
}

// The G.994.1 transmission modes the line trained in, one byte a group.
QString xtseText(LineKind kind)
{
    switch (kind) {
    case LineKind::Adsl:
        return QStringLiteral("0x4, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0");
    case LineKind::Adsl2Plus:
        return QStringLiteral("0x0, 0x0, 0x0, 0x0, 0x0, 0x1, 0x0, 0x0");
    case LineKind::Vdsl2:
        break;
    }
    // VDSL2 and any kind not listed above reach this line.
    return QStringLiteral("0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x2");
}

// Both ADSL kinds report the same second string.
QString firmwareVersion(LineKind kind)
{
    // The modem firmware carries a VDSL and an ADSL part; the one running reports.
    return kind == LineKind::Vdsl2 ? QStringLiteral("5.9.1.4.0.7") : QStringLiteral("4.4.7.B.0.0");
}

// text feeds the metrics "state" member, number feeds "state_num", and code goes between
// dsl_control's brackets.
struct LineState {
    const char* text;
    int number;
    const char* code; // dsl_control's "[0x801: showtime_tc_sync]"
};

// A training line is split by LineModel::trainingStatus(): during its G.994 phase it reports
// Handshake, and in any later phase Full init. Down, and any other value, fall to Silent.
LineState lineState(const LineModel& m, LinkState link)
{
    switch (link) {
    case LinkState::Up:
        return {"Showtime with TC-Layer sync", 7, "0x801: showtime_tc_sync"};
    case LinkState::Training:
        if (m.trainingStatus().startsWith(QLatin1String("G.994"))) {
            return {"Handshake", 4, "0x300: handshake"};
        }
        return {"Full init", 5, "0x380: full_init"};
    case LinkState::Down:
        break;
    }
    return {"Silent", 3, "0x200: silent"};
}

// The interleaving delay the other families show: 8 ms down, 4 ms up, none on a fast path.
double interleaveDelayMs(int depth, bool down)
{
    // The delay does not scale with depth. Any depth above 1 counts as interleaved: depth 32
    // downstream gives 8.0 and depth 4 upstream gives 4.0, while depth 1 gives 0.
    return depth > 1 ? (down ? 8.0 : 4.0) : 0.0;
}

// Seconds with at least one FEC correction, from the count: errors that
// arrive at random over the link's time.
quint64 fecSeconds(quint64 fec, double linkSeconds)
{
    // The negated test also catches a NaN time. With fewer than one second up, or no corrections,
    // there is nothing to count.
    if (!(linkSeconds >= 1.0) || fec == 0) {
        return 0;
    }
    // Whole seconds: never more of them than the link has been up.
    return static_cast<quint64>(
        std::floor(linkSeconds * (1.0 - std::exp(-static_cast<double>(fec) / linkSeconds))));
}

// One direction's figures. This lets directionObject and powerSpectralDensity serve both
// directions; down picks the tone set and the interleave delay.
struct Direction {
    bool down;
    int rateKbps;
    int maxRateKbps;
    double margin;
    double attn;
    double power;
    int depth;
};

// Transmit power spread over the tones that carry bits.
double powerSpectralDensity(const LineModel& m, const Direction& d)
{
    // Counts the tones of this direction that currently carry bits. Aggregate power in dBm minus
    // 10·log10 of their bandwidth in Hz gives dBm/Hz. For example, 14.2 dBm over 2000 tones is
    // 14.2 − 69.4 ≈ −55.2. With no loaded tones the result is −90.
    int loaded = 0;
    for (int k = 0; k < m.toneCount(); ++k) {
        if (m.bitsAt(k) > 0 && (d.down ? m.isDownTone(k) : m.isUpTone(k))) {
            ++loaded;
        }
    }
    return loaded > 0 ? d.power - 10.0 * std::log10(loaded * kToneHz) : -90.0;
}

// Rates are kbps in the model and bit/s in the JSON, so they are multiplied in 64 bits. "snr"
// carries the line's noise margin, not any per-tone value.
void directionObject(UbusJson& j, const char* key, const LineModel& m, const Direction& d)
{
    j.beginObject(key);
    j.flag("vector", false);
    j.flag("trellis", true);
    j.flag("bitswap", true);
    j.flag("retx", false);
    j.flag("virtual_noise", false);
    j.real("interleave_delay", interleaveDelayMs(d.depth, d.down));
    j.integer("data_rate", static_cast<qint64>(d.rateKbps) * 1000);
    j.real("latn", d.attn);
    // Broadcom's SATN runs a little above LATN; so here.
    j.real("satn", d.attn + (d.down ? 1.2 : 0.4));
    j.real("snr", d.margin);
    j.real("actps", powerSpectralDensity(m, d));
    j.real("actatp", d.power);
    j.integer("attndr", static_cast<qint64>(d.maxRateKbps) * 1000);
    j.end();
}

// loss, lofs, crcp_p and cvp_p are always 0, and cv_p repeats the CRC count.
void errorObject(UbusJson& j, const char* key, quint64 es, quint64 ses, quint64 uas, quint64 fecs,
                 quint64 hec, quint64 crc)
{
    j.beginObject(key);
    j.integer("es", static_cast<qint64>(es));
    j.integer("ses", static_cast<qint64>(ses));
    j.integer("loss", 0);
    j.integer("uas", static_cast<qint64>(uas));
    j.integer("lofs", 0);
    j.integer("fecs", static_cast<qint64>(fecs));
    j.integer("hec", static_cast<qint64>(hec));
    j.integer("crc_p", static_cast<qint64>(crc));
    j.integer("crcp_p", 0);
    j.integer("cv_p", static_cast<qint64>(crc));
    j.integer("cvp_p", 0);
    j.end();
}

// A snapshot of the model's current values. Margin and max rate change with each
// LineModel::advance(), so build the snapshot after the model has been advanced.
Direction downstream(const LineModel& m)
{
    return {true, m.rateDown(), m.maxRateDown(), m.marginDown(), m.attnDown(), m.powerDown(), m.depthDown()};
}

Direction upstream(const LineModel& m)
{
    return {false, m.rateUp(), m.maxRateUp(), m.marginUp(), m.attnUp(), m.powerUp(), m.depthUp()};
}

// dsl_control's rates: "99.999 Mb/s", "962.000 Kb/s", "0 b/s".
QString bitRate(qint64 bitsPerSecond)
{
    // 99,999,000 gives "99.999 Mb/s", 962,000 gives "962.000 Kb/s", and anything under 1000,
    // including 0, prints as an integer in "b/s".
    if (bitsPerSecond >= 1000000) {
        return QString::number(static_cast<double>(bitsPerSecond) / 1e6, 'f', 3) + QStringLiteral(" Mb/s");
    }
    if (bitsPerSecond >= 1000) {
        return QString::number(static_cast<double>(bitsPerSecond) / 1e3, 'f', 3) + QStringLiteral(" Kb/s");
    }
    return QString::number(bitsPerSecond) + QStringLiteral(" b/s");
}

// "3d 4h 12m 5s"; the days only when there are any.
QString uptimeText(quint64 seconds)
{
    // Hours are taken modulo 24 because the days are split off. 273125 s gives "3d 3h 52m 5s";
    // 3725 s gives "1h 2m 5s", and the hours appear even when zero.
    const QString hms =
        QStringLiteral("%1h %2m %3s").arg((seconds / 3600) % 24).arg((seconds / 60) % 60).arg(seconds % 60);
    return seconds >= 86400 ? QStringLiteral("%1d ").arg(seconds / 86400) + hms : hms;
}

// A status line: the label, then the value at column 42.
QString statusLine(const QString& label, const QString& value)
{
    // Pads to a fixed column with at least one space. "Line State:" (11 characters) gets 31
    // spaces. A 40-character label such as the FECS one gets 2, and a label of 42 or more pushes
    // its value right by a single space.
    constexpr qsizetype kValueColumn = 42;
    QString l = label;
    l += QString(std::max<qsizetype>(1, kValueColumn - l.size()), QLatin1Char(' '));
    return l + value + QLatin1Char('\n');
}

// "Near: 12 / Far: 3", for example.
QString pair(const char* first, const QString& a, const char* second, const QString& b)
{
    return QLatin1String(first) + QStringLiteral(": ") + a + QStringLiteral(" / ") + QLatin1String(second) +
           QStringLiteral(": ") + b;
}

} // namespace

// Members are written in a fixed order. When the link is not up, output stops after power_state
// and finish() closes the root. The error counters come from sinceLink(), so they restart with
// each retrain: near is downstream and far is upstream.
QString lantiqMetrics(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    const LineState state = lineState(m, link);
    UbusJson j;
    j.text("api_version", QStringLiteral("4.17.18.6"));
    j.text("firmware_version", firmwareVersion(m.kind()));
    j.text("chipset", QStringLiteral("Lantiq-VRX200"));
    j.text("driver_version", QStringLiteral("1.5.17.6"));
    j.text("state", QLatin1String(state.text));
    j.integer("state_num", state.number);
    j.flag("up", up);
    if (!up) {
        // Nothing of a link that is not there.
        j.text("power_state", QStringLiteral("L3 - No power"));
        return j.finish();
    }
    j.integer("uptime", static_cast<qint64>(m.linkSeconds()));
    const FarEnd far = farEnd(m.kind());
    // vendor_id carries the specific bytes and system_vendor_id zeros them. version and serial are
    // arrays of zeros, 16 and 32 entries long.
    j.beginObject("atu_c");
    j.byteArray("vendor_id", vendorBytes(far, true));
    j.text("vendor", vendorText(far));
    j.byteArray("system_vendor_id", vendorBytes(far, false));
    j.byteArray("version", std::vector<int>(16, 0));
    j.byteArray("serial", std::vector<int>(32, 0));
    j.end();
    j.text("power_state", QStringLiteral("L0 - Synchronized"));
    j.text("mode", modeText(m.kind(), true));
    if (m.kind() == LineKind::Vdsl2) {
        j.text("profile", QStringLiteral("17a"));
    }
    j.text("annex", annexText(m));
    // Upstream is written before downstream.
    directionObject(j, "upstream", m, upstream(m));
    directionObject(j, "downstream", m, downstream(m));
    const LineCounters& c = m.sinceLink();
    const double t = m.linkSeconds();
    j.beginObject("errors");
    errorObject(j, "near", c.esDown, c.sesDown, c.uasDown, fecSeconds(c.fecDown, t), c.hecDown, c.crcDown);
    errorObject(j, "far", c.esUp, c.sesUp, c.uasUp, fecSeconds(c.fecUp, t), c.hecUp, c.crcUp);
    j.end();
    return j.finish();
}

// Writes four objects: bits, snr, qln and hlog. Each holds a downstream and an upstream object,
// and each of those has groupsize 1, groups equal to the tone count, and one data entry per tone.
// When the link is not up, no tone counts as its direction's, so every entry is 0 or a
// placeholder.
QString lantiqStatistics(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    const int n = m.toneCount();
    // Each direction's array covers every tone of the line; the other
    // direction's tones, and those never measured, hold 0 bits or the placeholder.
    const auto inDirection = [&m, up](int tone, bool down) {
        return up && (down ? m.isDownTone(tone) : m.isUpTone(tone));
    };
    // Captureless lambdas convert to this function pointer, so the table is built once as a
    // static. mine says whether the tone belongs to the array's direction on a live link; snr and
    // hlog also require measuredAt().
    struct Kind {
        const char* key;
        QString (*value)(const LineModel&, int tone, bool mine);
    };
    static const Kind kKinds[] = {
        {"bits",
         [](const LineModel& l, int k, bool mine) { return QString::number(mine ? l.bitsAt(k) : 0); }},
        {"snr", [](const LineModel& l, int k,
                   bool mine) { return dec(mine && l.measuredAt(k) ? l.snrAt(k) : kSnrPlaceholder); }},
        {"qln",
         [](const LineModel& l, int k, bool mine) { return dec(mine ? l.qlnAt(k) : kQlnPlaceholder); }},
        {"hlog", [](const LineModel& l, int k,
                    bool mine) { return dec(mine && l.measuredAt(k) ? l.hlogAt(k) : kHlogPlaceholder); }},
    };
    UbusJson j;
    for (const Kind& kind : kKinds) {
        j.beginObject(kind.key);
        // Downstream is written first, then upstream.
        for (const bool down : {true, false}) {
            j.beginObject(down ? "downstream" : "upstream");
            j.integer("groupsize", 1);
            j.integer("groups", n);
            j.beginArray("data");
            for (int k = 0; k < n; ++k) {
                // A null key makes each value an array element.
                j.raw(nullptr, kind.value(m, k, inDirection(k, down)));
            }
            // The first end() closes the data array and the second closes the direction object.
            // The end() after the loop closes the kind's object.
            j.end();
            j.end();
        }
        j.end();
    }
    return j.finish();
}

// Plain text with values aligned by statusLine. Vendor, XTSE, annex and mode lines appear only
// while up. A line that is not up stops after Line State, the power mode and a "down" uptime;
// otherwise the counters follow, with Near for downstream and Far for upstream.
QString lantiqDslControl(const LineModel& m, LinkState link)
{
    const bool up = link == LinkState::Up;
    const LineState state = lineState(m, link);
    const FarEnd far = farEnd(m.kind());
    QString t;
    if (up) {
        t += statusLine(QStringLiteral("ATU-C Vendor ID:"), vendorText(far));
        t += statusLine(QStringLiteral("ATU-C System Vendor ID:"), QLatin1String(far.name));
    }
    t += statusLine(QStringLiteral("Chipset:"), QStringLiteral("Lantiq-VRX200"));
    t += statusLine(QStringLiteral("Firmware Version:"), firmwareVersion(m.kind()));
    t += statusLine(QStringLiteral("API Version:"), QStringLiteral("4.17.18.6"));
    if (up) {
        t += statusLine(QStringLiteral("XTSE Capabilities:"), xtseText(m.kind()));
        t += statusLine(QStringLiteral("Annex:"), annexText(m));
        t += statusLine(QStringLiteral("Line Mode:"), modeText(m.kind(), false));
        if (m.kind() == LineKind::Vdsl2) {
            t += statusLine(QStringLiteral("Profile:"), QStringLiteral("17a"));
        }
    }
    // For example "UP [0x801: showtime_tc_sync]". A training line is not up, so it shows "DOWN
    // [0x300: handshake]" or "DOWN [0x380: full_init]".
    t += statusLine(QStringLiteral("Line State:"), (up ? QStringLiteral("UP [") : QStringLiteral("DOWN [")) +
                                                       QLatin1String(state.code) + QLatin1Char(']'));
    if (!up) {
        t += statusLine(QStringLiteral("Power Management Mode:"), QStringLiteral("L3 - No power"));
        t += statusLine(QStringLiteral("Line Uptime:"), QStringLiteral("down"));
        return t;
    }
    const LineCounters& c = m.sinceLink();
    const double secs = m.linkSeconds();
    const auto counters = [](quint64 near, quint64 far) {
        return pair("Near", QString::number(near), "Far", QString::number(far));
    };
    t += statusLine(QStringLiteral("Forward Error Correction Seconds (FECS):"),
                    counters(fecSeconds(c.fecDown, secs), fecSeconds(c.fecUp, secs)));
    t += statusLine(QStringLiteral("Errored seconds (ES):"), counters(c.esDown, c.esUp));
    t += statusLine(QStringLiteral("Severely Errored Seconds (SES):"), counters(c.sesDown, c.sesUp));
    t += statusLine(QStringLiteral("Loss of Signal Seconds (LOSS):"), counters(0, 0));
    t += statusLine(QStringLiteral("Unavailable Seconds (UAS):"), counters(c.uasDown, c.uasUp));
    t += statusLine(QStringLiteral("Header Error Code Errors (HEC):"), counters(c.hecDown, c.hecUp));
    t += statusLine(QStringLiteral("Non Pre-emptive CRC errors (CRC_P):"), counters(c.crcDown, c.crcUp));
    t += statusLine(QStringLiteral("Pre-emptive CRC errors (CRCP_P):"), counters(0, 0));
    t += statusLine(QStringLiteral("Power Management Mode:"), QStringLiteral("L0 - Synchronized"));
    // Depth 32 downstream gives "Interleave (8.0 ms)", and depth 1 gives "Fast (0.0 ms)".
    const auto latency = [](int depth, bool down) {
        return (depth > 1 ? QStringLiteral("Interleave (") : QStringLiteral("Fast (")) +
               dec(interleaveDelayMs(depth, down)) + QStringLiteral(" ms)");
    };
    t += statusLine(QStringLiteral("Latency [Interleave Delay]:"),
                    pair("Down", latency(m.depthDown(), true), "Up", latency(m.depthUp(), false)));
    const auto rates = [](int down, int upRate) {
        return pair("Down", bitRate(static_cast<qint64>(down) * 1000), "Up",
                    bitRate(static_cast<qint64>(upRate) * 1000));
    };
    const auto decibels = [](double down, double upValue, const char* unit) {
        return pair("Down", dec(down) + QLatin1Char(' ') + QLatin1String(unit), "Up",
                    dec(upValue) + QLatin1Char(' ') + QLatin1String(unit));
    };
    t += statusLine(QStringLiteral("Data Rate:"), rates(m.rateDown(), m.rateUp()));
    t += statusLine(QStringLiteral("Line Attenuation (LATN):"), decibels(m.attnDown(), m.attnUp(), "dB"));
    // Uses the same offsets as "satn" in directionObject, so the two replies agree.
    t += statusLine(QStringLiteral("Signal Attenuation (SATN):"),
                    decibels(m.attnDown() + 1.2, m.attnUp() + 0.4, "dB"));
    t += statusLine(QStringLiteral("Noise Margin (SNR):"), decibels(m.marginDown(), m.marginUp(), "dB"));
    t += statusLine(QStringLiteral("Aggregate Transmit Power (ACTATP):"),
                    decibels(m.powerDown(), m.powerUp(), "dBm"));
    t += statusLine(QStringLiteral("Max. Attainable Data Rate (ATTNDR):"),
                    rates(m.maxRateDown(), m.maxRateUp()));
    // Both uptime lines truncate the link time to whole seconds.
    t += statusLine(QStringLiteral("Line Uptime Seconds:"), QString::number(static_cast<quint64>(secs)));
    t += statusLine(QStringLiteral("Line Uptime:"), uptimeText(static_cast<quint64>(secs)));
    return t;
}

} // namespace lumaret::sim
