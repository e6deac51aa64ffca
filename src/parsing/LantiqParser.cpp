// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/LantiqParser.h"

#include "parsing/Numbers.h"
#include "parsing/TextScan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumaret {
namespace {

// What a line can report at all; a figure beyond is a broken reply, not a reading.
struct Range {
    double lo, hi;
    bool holds(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
};
constexpr Range kBitRate{0.0, 1e10}; // bit/s; G.fast tops out near 2 Gbit/s
constexpr Range kMarginDb{-64.0, 64.0};
constexpr Range kAttenuationDb{0.0, 127.0};
constexpr Range kPowerDbm{-40.0, 40.0};
constexpr Range kDelayMs{0.0, 255.0};
constexpr Range kUptimeSeconds{0.0, 3.2e9}; // a century
// Past 2^53 a double holds no exact count, so no router counted there.
constexpr double kCounterMax = 9007199254740992.0;

constexpr qsizetype kTextMax = 160; // state, mode, vendor
constexpr qsizetype kShortMax = 16; // profile, annex
constexpr int kJsonStartAttempts = 4;

using Side = std::optional<double> DirectionFigures::*;
using CounterSide = std::optional<std::uint32_t> DirectionCounters::*;

struct Direction {
    Side figure;
    CounterSide counter;
};
constexpr Direction kDown{&DirectionFigures::down, &DirectionCounters::down};
constexpr Direction kUp{&DirectionFigures::up, &DirectionCounters::up};

// A router's text as one plain line: nothing when empty, too long to be a
// name or holding control characters.
QString plainText(QStringView s, qsizetype maxLength)
{
    s = s.trimmed();
    if (s.isEmpty() || s.size() > maxLength) {
        return {};
    }
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return {};
        }
    }
    return s.toString();
}

std::optional<double> within(std::optional<double> v, Range r)
{
    return v && r.holds(*v) ? v : std::nullopt;
}

std::optional<double> countValue(std::optional<double> v)
{
    if (!v || !std::isfinite(*v) || *v < 0.0 || *v > kCounterMax || *v != std::floor(*v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<std::uint32_t> asCounter(std::optional<double> v)
{
    v = countValue(v);
    return v ? std::optional<std::uint32_t>(toCounter(*v)) : std::nullopt;
}

// The non-preemptive and preemptive CRC counts are one count of damaged blocks.
void addCount(std::optional<double>& sum, std::optional<double> v)
{
    if ((v = countValue(v))) {
        sum = sum.value_or(0.0) + *v;
    }
}

// The line type as the Broadcom and Thomson readers give it, from the
// standard the mode names, else from the family's word in it: ADSL2
// (G.992.3, G.992.4) has the tones of ADSL and counts as ADSL (0), only
// ADSL2+ (G.992.5) doubles them (1), VDSL2 and vectoring (G.993.x) are 2.
std::optional<int> lineTypeOfMode(const QString& mode)
{
    if (mode.contains(u"G.993")) {
        return kLineTypeVdsl2;
    }
    if (mode.contains(u"G.992.5")) {
        return kLineTypeAdsl2Plus;
    }
    if (mode.contains(u"G.992.")) {
        return kLineTypeAdsl;
    }
    if (mode.contains(u"VDSL", Qt::CaseInsensitive)) {
        return kLineTypeVdsl2;
    }
    if (mode.contains(u"ADSL2+") || mode.contains(u"ADSL2PLUS", Qt::CaseInsensitive) ||
        mode.contains(u"ADSL2 PLUS", Qt::CaseInsensitive)) {
        return kLineTypeAdsl2Plus;
    }
    if (mode.contains(u"ADSL", Qt::CaseInsensitive) || mode.contains(u"G.DMT", Qt::CaseInsensitive)) {
        return kLineTypeAdsl;
    }
    return std::nullopt;
}

void setMode(LineReading& r, const QString& mode)
{
    if (!mode.isEmpty()) {
        r.mode = mode;
        r.lineType = lineTypeOfMode(mode);
    }
}

// The state in the router's words; "showtime" in them, or the dsl_control
// "UP", means the line is trained.
void setState(LineReading& r, const QString& state)
{
    if (state.isEmpty()) {
        return;
    }
    r.state = state;
    r.showtime =
        state.startsWith(u"UP", Qt::CaseInsensitive) || state.contains(u"showtime", Qt::CaseInsensitive);
}

template <typename T> void take(const std::optional<T>& from, std::optional<T>& into)
{
    if (from) {
        into = from;
    }
}

void take(const QString& from, QString& into)
{
    if (!from.isEmpty()) {
        into = from;
    }
}

void take(const DirectionFigures& from, DirectionFigures& into)
{
    take(from.down, into.down);
    take(from.up, into.up);
}

void take(const DirectionCounters& from, DirectionCounters& into)
{
    take(from.down, into.down);
    take(from.up, into.up);
}

// Hands what one reply gave on, without the figures of a trained line when
// the reply says the line is not (they are the driver's zeros then).
void finish(LineReading r, LineReading& into)
{
    if (r.showtime == false) {
        for (DirectionFigures* f : {&r.rateKbps, &r.maxRateKbps, &r.marginDb, &r.attenuationDb, &r.powerDbm,
                                    &r.interleaveDepth, &r.delayMs}) {
            *f = {};
        }
        r.interleaved.reset();
        r.uptimeSeconds.reset();
    }
    take(r.showtime, into.showtime);
    take(r.state, into.state);
    take(r.mode, into.mode);
    take(r.lineType, into.lineType);
    take(r.profile, into.profile);
    take(r.annex, into.annex);
    take(r.vendor, into.vendor);
    take(r.uptimeSeconds, into.uptimeSeconds);
    take(r.rateKbps, into.rateKbps);
    take(r.maxRateKbps, into.maxRateKbps);
    take(r.marginDb, into.marginDb);
    take(r.attenuationDb, into.attenuationDb);
    take(r.powerDbm, into.powerDbm);
    take(r.interleaveDepth, into.interleaveDepth);
    take(r.delayMs, into.delayMs);
    take(r.interleaved, into.interleaved);
    take(r.crc, into.crc);
    take(r.fec, into.fec);
    take(r.hec, into.hec);
    take(r.es, into.es);
    take(r.ses, into.ses);
    take(r.uas, into.uas);
    take(r.bits, into.bits);
    take(r.snr, into.snr);
    take(r.qln, into.qln);
    take(r.hlog, into.hlog);
}

void setUptime(LineReading& r, std::optional<double> seconds)
{
    if ((seconds = within(seconds, kUptimeSeconds))) {
        r.uptimeSeconds = std::llround(*seconds);
    }
}

// ---- JSON ----------------------------------------------------------------

std::optional<QJsonObject> parseObject(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

// The JSON object in a reply, from a '{' to the brace that closes it, so the
// command's echo before and the prompt after do not matter. A brace pair that
// is no JSON (a prompt's decoration) is passed over. When the reply was cut
// before the object closed, the members before its last top-level comma
// arrived whole and are read; the one being cut is not, so no number that
// lost its last digits is taken.
std::optional<QJsonObject> replyObject(const QString& reply)
{
    qsizetype start = reply.indexOf(u'{');
    for (int attempt = 0; start >= 0 && attempt < kJsonStartAttempts; ++attempt) {
        int depth = 0;
        bool inString = false;
        bool escaped = false;
        qsizetype lastMemberEnd = -1;
        qsizetype end = -1;
        for (qsizetype i = start; i < reply.size() && end < 0; ++i) {
            const QChar c = reply[i];
            if (inString) {
                if (escaped) {
                    escaped = false;
                } else if (c == u'\\') {
                    escaped = true;
                } else if (c == u'"') {
                    inString = false;
                }
            } else if (c == u'"') {
                inString = true;
            } else if (c == u'{' || c == u'[') {
                ++depth;
            } else if (c == u'}' || c == u']') {
                if (--depth == 0) {
                    end = i;
                }
            } else if (c == u',' && depth == 1) {
                lastMemberEnd = i;
            }
        }
        if (end < 0) {
            if (lastMemberEnd < 0) {
                return std::nullopt;
            }
            return parseObject(reply.mid(start, lastMemberEnd - start) + u'}');
        }
        if (auto object = parseObject(reply.mid(start, end - start + 1))) {
            return object;
        }
        start = reply.indexOf(u'{', end + 1);
    }
    return std::nullopt;
}

std::optional<double> jsonNumber(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

std::optional<double> jsonNumber(const QJsonObject& o, QLatin1StringView key, Range r)
{
    return within(jsonNumber(o, key), r);
}

QString jsonText(const QJsonObject& o, QLatin1StringView key, qsizetype maxLength)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? plainText(v.toString(), maxLength) : QString();
}

// The DSLAM's vendor from its G.994.1 vendor id: two bytes of country code,
// four of provider code ("BDCM"), two vendor-specific. Other lengths are taken
// whole when they are text.
QString vendorFromId(const QJsonValue& id)
{
    if (!id.isArray()) {
        return {};
    }
    const QJsonArray bytes = id.toArray();
    if (bytes.isEmpty() || bytes.size() > kShortMax * 2) {
        return {};
    }
    const qsizetype first = bytes.size() == 8 ? 2 : 0;
    const qsizetype last = bytes.size() == 8 ? 6 : bytes.size();
    QString text;
    for (qsizetype i = first; i < last; ++i) {
        const double b = bytes[i].toDouble(-1.0);
        if (!bytes[i].isDouble() || b < 0x20 || b > 0x7e || b != std::floor(b)) {
            return {};
        }
        text += QChar(static_cast<char16_t>(b));
    }
    return plainText(text, kShortMax * 2);
}

void readJsonDirection(const QJsonObject& o, Direction d, LineReading& r)
{
    if (auto rate = jsonNumber(o, QLatin1StringView("data_rate"), kBitRate)) {
        r.rateKbps.*d.figure = *rate / 1000.0;
    }
    if (auto rate = jsonNumber(o, QLatin1StringView("attndr"), kBitRate)) {
        r.maxRateKbps.*d.figure = *rate / 1000.0;
    }
    r.marginDb.*d.figure = jsonNumber(o, QLatin1StringView("snr"), kMarginDb);
    r.attenuationDb.*d.figure = jsonNumber(o, QLatin1StringView("latn"), kAttenuationDb);
    if (!(r.attenuationDb.*d.figure)) {
        r.attenuationDb.*d.figure = jsonNumber(o, QLatin1StringView("satn"), kAttenuationDb);
    }
    r.powerDbm.*d.figure = jsonNumber(o, QLatin1StringView("actatp"), kPowerDbm);
    r.delayMs.*d.figure = jsonNumber(o, QLatin1StringView("interleave_delay"), kDelayMs);
}

// "fecs" are seconds with corrections, not corrected blocks: they are no FEC
// count, and the reply has none.
void readJsonErrors(const QJsonObject& o, Direction d, LineReading& r)
{
    r.es.*d.counter = asCounter(jsonNumber(o, QLatin1StringView("es")));
    r.ses.*d.counter = asCounter(jsonNumber(o, QLatin1StringView("ses")));
    r.uas.*d.counter = asCounter(jsonNumber(o, QLatin1StringView("uas")));
    r.hec.*d.counter = asCounter(jsonNumber(o, QLatin1StringView("hec")));
    std::optional<double> crc;
    addCount(crc, jsonNumber(o, QLatin1StringView("crc_p")));
    addCount(crc, jsonNumber(o, QLatin1StringView("crcp_p")));
    r.crc.*d.counter = asCounter(crc);
}

// ---- Per tone --------------------------------------------------------------

struct ToneKind {
    const char* key;
    // Open bounds: the G.997.1 "not measured" codes decode to values on or
    // just past them (SNR -32 and 95.5 dB, QLN -150.5, Hlog -96.3), and the
    // placeholders routers write for the other direction's tones sit there
    // too (SNR -32, QLN -150, Hlog -96.3). Halfway to the next code keeps the
    // lowest real reading of each and no placeholder.
    double above, below;
};
constexpr ToneKind kSnrTones{"snr", -31.75, 95.25};
constexpr ToneKind kQlnTones{"qln", -149.75, -20.0};
constexpr ToneKind kHlogTones{"hlog", -96.25, 7.0};

struct ToneSource {
    QJsonArray data;
    int groupSize = 1;
};

// One array of a kind: plain, or an object with "data" and "groupsize".
std::optional<ToneSource> toneSource(const QJsonValue& v)
{
    if (v.isArray()) {
        return ToneSource{v.toArray(), 1};
    }
    const QJsonObject o = v.toObject();
    const QJsonValue data = o.value(QLatin1StringView("data"));
    if (!data.isArray()) {
        return std::nullopt;
    }
    ToneSource s{data.toArray(), 1};
    const QJsonValue group = o.value(QLatin1StringView("groupsize"));
    if (!group.isUndefined()) {
        const double g = group.toDouble(0.0);
        if (!group.isDouble() || !(g >= 1.0 && g <= kToneCount) || g != std::floor(g)) {
            return std::nullopt;
        }
        s.groupSize = static_cast<int>(g);
    }
    return s;
}

// The arrays a kind gives: one combined, or one per direction.
std::vector<ToneSource> toneSources(const QJsonValue& kind)
{
    std::vector<ToneSource> sources;
    if (auto combined = toneSource(kind)) {
        sources.push_back(*combined);
        return sources;
    }
    const QJsonObject o = kind.toObject();
    for (const char* direction : {"downstream", "upstream"}) {
        if (auto s = toneSource(o.value(QLatin1StringView(direction)))) {
            sources.push_back(*s);
        }
    }
    return sources;
}

// Calls place(tone, value) for every tone the sources cover, each value over
// its group, and returns the last tone covered (-1: none). Never more than
// kToneCount values per source are looked at, however long the array.
template <typename Place> int spreadTones(const std::vector<ToneSource>& sources, Place place)
{
    int last = -1;
    for (const ToneSource& s : sources) {
        const qsizetype count =
            std::min<qsizetype>(s.data.size(), (kToneCount + s.groupSize - 1) / s.groupSize);
        for (qsizetype i = 0; i < count; ++i) {
            const QJsonValue v = s.data[i];
            const int first = static_cast<int>(i) * s.groupSize;
            const int end = std::min(first + s.groupSize, kToneCount);
            for (int tone = first; tone < end; ++tone) {
                if (v.isDouble()) {
                    place(tone, v.toDouble());
                }
            }
            last = std::max(last, end - 1);
        }
    }
    return last;
}

// Bits of both directions into one loading: a tone the other direction
// carries reads 0 in this one's array, so a non-zero count wins.
std::optional<ToneValues<int>> bitTones(const QJsonValue& kind)
{
    ToneValues<int> tones;
    bool any = false;
    const int last = spreadTones(toneSources(kind), [&](int tone, double v) {
        if (!(v >= 0.0 && v <= 15.0) || v != std::floor(v)) {
            return;
        }
        const auto t = static_cast<std::size_t>(tone);
        if (!tones.present[t] || (tones.values[t] == 0 && v > 0.0)) {
            tones.set(tone, static_cast<int>(v));
            any = true;
        }
    });
    if (!any) {
        return std::nullopt;
    }
    tones.lastTone = last;
    return tones;
}

// A measured value wins over the other direction's placeholder; of two
// measured ones the first read (downstream) stays.
std::optional<ToneValues<float>> floatTones(const QJsonValue& value, ToneKind kind)
{
    ToneValues<float> tones;
    bool any = false;
    const int last = spreadTones(toneSources(value), [&](int tone, double v) {
        if (!(v > kind.above && v < kind.below) || tones.present[static_cast<std::size_t>(tone)]) {
            return;
        }
        tones.set(tone, static_cast<float>(v));
        any = true;
    });
    if (!any) {
        return std::nullopt;
    }
    tones.lastTone = last;
    return tones;
}

// ---- dsl_control text ------------------------------------------------------

struct Quantity {
    double value = 0.0;
    QString unit;              // lower case, as printed: "mb/s", "db", "ms", "" for none
    qsizetype at = 0, end = 0; // where the number starts and the unit ends
};

// The first number in `s` at or after `from` and the unit written after it.
std::optional<Quantity> quantityIn(QStringView s, qsizetype from = 0)
{
    const qsizetype digit = findDigit(s, from);
    if (digit < 0) {
        return std::nullopt;
    }
    qsizetype start = digit;
    if (start > from && s[start - 1] == u'-') {
        --start;
    }
    qsizetype end = digit;
    while (end < s.size() && (isDigit(s[end]) || s[end] == u'.')) {
        ++end;
    }
    const std::optional<double> v = toRouterNumber(s.mid(start, end - start));
    if (!v) {
        return std::nullopt;
    }
    qsizetype u = end;
    while (u < s.size() && s[u] == u' ') {
        ++u;
    }
    qsizetype unitEnd = u;
    while (unitEnd < s.size() && (s[unitEnd].isLetter() || s[unitEnd] == u'/')) {
        ++unitEnd;
    }
    return Quantity{*v, s.mid(u, unitEnd - u).toString().toLower(), start, unitEnd};
}

std::optional<double> rateKbps(const std::optional<Quantity>& q)
{
    if (!q) {
        return std::nullopt;
    }
    double perKbit = 0.0;
    if (q->unit == u"gb/s" || q->unit == u"gbit/s" || q->unit == u"gbps") {
        perKbit = 1e6;
    } else if (q->unit == u"mb/s" || q->unit == u"mbit/s" || q->unit == u"mbps") {
        perKbit = 1e3;
    } else if (q->unit == u"kb/s" || q->unit == u"kbit/s" || q->unit == u"kbps") {
        perKbit = 1.0;
    } else if (q->unit == u"b/s" || q->unit == u"bit/s" || q->unit == u"bps") {
        perKbit = 1e-3;
    } else {
        return std::nullopt; // a rate without its unit could be any of them
    }
    if (!kBitRate.holds(q->value * perKbit * 1000.0)) {
        return std::nullopt;
    }
    return q->value * perKbit;
}

std::optional<double> decibels(const std::optional<Quantity>& q, Range r)
{
    if (!q || !(q->unit.isEmpty() || q->unit == u"db" || q->unit == u"dbm")) {
        return std::nullopt;
    }
    return within(q->value, r);
}

std::optional<double> milliseconds(const std::optional<Quantity>& q)
{
    if (!q || !(q->unit.isEmpty() || q->unit == u"ms")) {
        return std::nullopt;
    }
    return within(q->value, kDelayMs);
}

// A count alone in its text: "0", "12345".
std::optional<double> countText(QStringView s)
{
    s = s.trimmed();
    if (s.isEmpty() || s.size() > 20) {
        return std::nullopt;
    }
    for (QChar c : s) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    return countValue(toRouterNumber(s));
}

// "0h 2m 24s", "3d 4h 0m 5s": a line uptime in seconds. Anything else in the
// text ("down") gives nothing.
std::optional<double> durationSeconds(QStringView s)
{
    std::optional<double> total;
    qsizetype from = 0;
    while (auto q = quantityIn(s, from)) {
        if (q->value < 0.0 || q->value != std::floor(q->value) || q->unit.isEmpty()) {
            return std::nullopt;
        }
        const QChar unit = q->unit[0];
        const double per = unit == u'd'   ? 86400.0
                           : unit == u'h' ? 3600.0
                           : unit == u'm' ? 60.0
                           : unit == u's' ? 1.0
                                          : 0.0;
        if (per == 0.0) {
            return std::nullopt;
        }
        total = total.value_or(0.0) + q->value * per;
        from = q->end;
    }
    return total;
}

// A value's down and up parts: "Down: … / Up: …", "Near: … / Far: …",
// "a / b", or two quantities side by side ("0.13 ms [Fast]   8.0 ms [Interleave]").
struct Parts {
    QStringView down, up;
};

std::optional<Parts> directionParts(QStringView value)
{
    for (const auto& [first, second] : {std::pair{u"down:", u"up:"}, std::pair{u"near:", u"far:"}}) {
        const qsizetype a = value.indexOf(QStringView(first), 0, Qt::CaseInsensitive);
        const qsizetype b = a < 0 ? -1 : value.indexOf(QStringView(second), a, Qt::CaseInsensitive);
        if (b > a) {
            const qsizetype aEnd = a + QStringView(first).size();
            QStringView down = value.mid(aEnd, b - aEnd).trimmed();
            if (down.endsWith(u'/')) {
                down.chop(1);
            }
            return Parts{down.trimmed(), value.mid(b + QStringView(second).size()).trimmed()};
        }
    }
    const qsizetype slash = value.indexOf(u" / ");
    if (slash >= 0) {
        return Parts{value.left(slash).trimmed(), value.mid(slash + 3).trimmed()};
    }
    const std::optional<Quantity> first = quantityIn(value);
    if (!first || first->unit.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Quantity> second = quantityIn(value, first->end);
    if (!second) {
        return std::nullopt;
    }
    return Parts{value.left(second->at).trimmed(), value.mid(second->at).trimmed()};
}

// What each status line adds up to, read line by line.
struct StatusFigures {
    LineReading r;
    DirectionFigures latn, satn;
    std::optional<double> crcDown, crcUp;
    std::optional<bool> downInterleaved; // named by the latency line
};

void readStatusLine(QStringView label, QStringView value, StatusFigures& f)
{
    LineReading& r = f.r;
    const QString l = label.toString().toLower();
    auto has = [&](const char16_t* word) { return l.contains(QStringView(word)); };

    if (has(u"line state")) {
        setState(r, plainText(value, kTextMax));
        return;
    }
    if (has(u"uptime")) {
        // "Line Uptime Seconds: 154" or "Line Uptime: 0h 2m 34s".
        setUptime(r, has(u"seconds") ? countText(value) : durationSeconds(value));
        return;
    }
    if (has(u"line mode")) {
        setMode(r, plainText(value, kTextMax));
        return;
    }
    if (has(u"profile")) {
        r.profile = plainText(value, kShortMax);
        return;
    }
    if (has(u"annex")) {
        r.annex = plainText(value, kShortMax);
        return;
    }
    if (has(u"atu-c vendor id")) {
        r.vendor = plainText(value, kTextMax);
        return;
    }
    const std::optional<Parts> parts = directionParts(value);
    if (!parts) {
        return;
    }
    auto each = [&](auto read) {
        read(parts->down, kDown);
        read(parts->up, kUp);
    };
    auto counter = [&](DirectionCounters& into) {
        each([&](QStringView s, Direction d) { into.*d.counter = asCounter(countText(s)); });
    };

    if (has(u"data rate")) {
        DirectionFigures& into =
            has(u"attainable") || has(u"attndr") || has(u"max") ? r.maxRateKbps : r.rateKbps;
        each([&](QStringView s, Direction d) { into.*d.figure = rateKbps(quantityIn(s)); });
    } else if (has(u"signal attenuation") || has(u"satn")) {
        each([&](QStringView s, Direction d) { f.satn.*d.figure = decibels(quantityIn(s), kAttenuationDb); });
    } else if (has(u"attenuation") || has(u"latn")) {
        each([&](QStringView s, Direction d) { f.latn.*d.figure = decibels(quantityIn(s), kAttenuationDb); });
    } else if (has(u"noise margin") || has(u"(snr)")) {
        each([&](QStringView s, Direction d) { r.marginDb.*d.figure = decibels(quantityIn(s), kMarginDb); });
    } else if (has(u"transmit power") || has(u"actatp")) {
        each([&](QStringView s, Direction d) { r.powerDbm.*d.figure = decibels(quantityIn(s), kPowerDbm); });
    } else if (has(u"latency") || has(u"interleave delay")) {
        each([&](QStringView s, Direction d) { r.delayMs.*d.figure = milliseconds(quantityIn(s)); });
        if (parts->down.contains(u"interleave", Qt::CaseInsensitive)) {
            f.downInterleaved = true;
        } else if (parts->down.contains(u"fast", Qt::CaseInsensitive)) {
            f.downInterleaved = false;
        }
    } else if (has(u"severely")) {
        counter(r.ses);
    } else if (has(u"errored second") || has(u"(es)")) {
        counter(r.es);
    } else if (has(u"unavailable") || has(u"(uas)")) {
        counter(r.uas);
    } else if (has(u"header error") || has(u"(hec)")) {
        counter(r.hec);
    } else if (has(u"crc")) {
        // Non-preemptive and preemptive CRC lines add up.
        addCount(f.crcDown, countText(parts->down));
        addCount(f.crcUp, countText(parts->up));
    }
    // Forward error correction *seconds* (FECS) and the rest are no figure here.
}

// ---- lucistat --------------------------------------------------------------

struct LuaValue {
    QString text;
    bool quoted = false;
};

std::optional<double> luaNumber(const LuaValue& v)
{
    if (v.quoted) {
        return std::nullopt;
    }
    if (v.text.startsWith(u"0x", Qt::CaseInsensitive)) {
        bool ok = false;
        const qulonglong n = v.text.mid(2).toULongLong(&ok, 16);
        return ok ? std::optional<double>(static_cast<double>(n)) : std::nullopt;
    }
    return toRouterNumber(v.text);
}

// `dsl.key=value`: a quoted string, a bare number or hex code, or nil.
std::optional<std::pair<QString, LuaValue>> luaAssignment(QStringView line)
{
    line = line.trimmed();
    const qsizetype eq = line.indexOf(u'=');
    if (!line.startsWith(u"dsl.") || eq < 5) {
        return std::nullopt;
    }
    const QString key = line.mid(4, eq - 4).trimmed().toString();
    QStringView raw = line.mid(eq + 1).trimmed();
    if (raw.isEmpty() || raw == u"nil") {
        return std::nullopt;
    }
    LuaValue v;
    if (raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"') {
        v.quoted = true;
        raw = raw.mid(1, raw.size() - 2);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                ++i;
            }
            v.text += raw[i];
        }
    } else {
        v.text = raw.toString();
    }
    return std::pair{key, v};
}

// One lucistat assignment. "_s" keys hold display text with units, the
// others bare numbers (rates in bit/s); "_down"/"_up" and "_near"/"_far"
// name the direction.
void readLuaAssignment(const QString& key, const LuaValue& v, StatusFigures& f, QString (&state)[3])
{
    LineReading& r = f.r;
    if (key == u"line_state") {
        state[0] = plainText(v.text, kShortMax);
    } else if (key == u"line_state_num") {
        state[1] = plainText(v.text, kShortMax);
    } else if (key == u"line_state_detail") {
        state[2] = plainText(v.text, kTextMax);
    } else if (key == u"line_mode_s") {
        setMode(r, plainText(v.text, kTextMax));
    } else if (key == u"profile_s") {
        r.profile = plainText(v.text, kShortMax);
    } else if (key == u"annex_s") {
        r.annex = plainText(v.text, kShortMax);
    } else if (key == u"atuc_vendor_id") {
        r.vendor = plainText(v.text, kTextMax);
    } else if (key == u"line_uptime") {
        setUptime(r, luaNumber(v));
    } else if (key == u"line_uptime_s" && !r.uptimeSeconds) {
        setUptime(r, durationSeconds(v.text));
    } else {
        QString base = key;
        const bool display = base.endsWith(u"_s");
        if (display) {
            base.chop(2);
        }
        std::optional<Direction> d;
        for (const auto& [suffix, dir] : {std::pair{u"_down", kDown}, std::pair{u"_near", kDown},
                                          std::pair{u"_up", kUp}, std::pair{u"_far", kUp}}) {
            if (base.endsWith(QStringView(suffix))) {
                base.chop(QStringView(suffix).size());
                d = dir;
                break;
            }
        }
        if (!d) {
            return;
        }
        const std::optional<Quantity> q = display ? quantityIn(v.text) : std::nullopt;
        const std::optional<double> n = display ? std::nullopt : luaNumber(v);
        auto rate = [&](DirectionFigures& into) {
            if (display) {
                if (auto kbps = rateKbps(q)) {
                    into.*d->figure = kbps;
                }
            } else if (auto bitsPerSecond = within(n, kBitRate)) {
                into.*d->figure = *bitsPerSecond / 1000.0;
            }
        };
        auto db = [&](DirectionFigures& into, Range range) {
            if (auto x = display ? decibels(q, range) : within(n, range)) {
                into.*d->figure = x;
            }
        };
        if (base == u"data_rate") {
            rate(r.rateKbps);
        } else if (base == u"max_data_rate") {
            rate(r.maxRateKbps);
        } else if (base == u"line_attenuation" || base == u"latn") {
            db(f.latn, kAttenuationDb);
        } else if (base == u"signal_attenuation" || base == u"satn") {
            db(f.satn, kAttenuationDb);
        } else if (base == u"noise_margin" || base == u"snr") {
            db(r.marginDb, kMarginDb);
        } else if (base == u"actatp") {
            db(r.powerDbm, kPowerDbm);
        } else if (!display && base == u"errors_es") {
            r.es.*d->counter = asCounter(n);
        } else if (!display && base == u"errors_ses") {
            r.ses.*d->counter = asCounter(n);
        } else if (!display && base == u"errors_uas") {
            r.uas.*d->counter = asCounter(n);
        } else if (!display && base == u"errors_hec") {
            r.hec.*d->counter = asCounter(n);
        } else if (!display && (base == u"errors_crc_p" || base == u"errors_crcp_p")) {
            addCount(d->counter == kDown.counter ? f.crcDown : f.crcUp, n);
        }
    }
}

} // namespace

void readLantiqMetrics(const QString& reply, LineReading& into)
{
    const std::optional<QJsonObject> root = replyObject(reply);
    if (!root) {
        return;
    }
    LineReading r;
    const QString state = jsonText(*root, QLatin1StringView("state"), kTextMax);
    const QJsonValue up = root->value(QLatin1StringView("up"));
    if (up.isBool()) {
        r.state = state;
        r.showtime = up.toBool();
    } else {
        setState(r, state);
    }
    setMode(r, jsonText(*root, QLatin1StringView("mode"), kTextMax));
    r.profile = jsonText(*root, QLatin1StringView("profile"), kShortMax);
    r.annex = jsonText(*root, QLatin1StringView("annex"), kShortMax);
    setUptime(r, jsonNumber(*root, QLatin1StringView("uptime")));

    const QJsonObject atuc = root->value(QLatin1StringView("atu_c")).toObject();
    r.vendor = jsonText(atuc, QLatin1StringView("vendor"), kTextMax);
    if (r.vendor.isEmpty()) {
        r.vendor = vendorFromId(atuc.value(QLatin1StringView("vendor_id")));
    }

    readJsonDirection(root->value(QLatin1StringView("downstream")).toObject(), kDown, r);
    readJsonDirection(root->value(QLatin1StringView("upstream")).toObject(), kUp, r);
    if (r.delayMs.down) {
        r.interleaved = *r.delayMs.down > 0.0;
    }
    const QJsonObject errors = root->value(QLatin1StringView("errors")).toObject();
    readJsonErrors(errors.value(QLatin1StringView("near")).toObject(), kDown, r);
    readJsonErrors(errors.value(QLatin1StringView("far")).toObject(), kUp, r);
    finish(std::move(r), into);
}

void readLantiqStatistics(const QString& reply, LineReading& into)
{
    const std::optional<QJsonObject> root = replyObject(reply);
    if (!root) {
        return;
    }
    LineReading r;
    r.bits = bitTones(root->value(QLatin1StringView("bits")));
    for (auto [kind, values] :
         {std::pair{kSnrTones, &r.snr}, std::pair{kQlnTones, &r.qln}, std::pair{kHlogTones, &r.hlog}}) {
        *values = floatTones(root->value(QLatin1StringView(kind.key)), kind);
    }
    finish(std::move(r), into);
}

void readLantiqStatus(const QString& reply, LineReading& into)
{
    StatusFigures f;
    QString luaState[3]; // line_state, line_state_num, line_state_detail
    for (QStringView line : splitLines(reply)) {
        if (auto assignment = luaAssignment(line)) {
            readLuaAssignment(assignment->first, assignment->second, f, luaState);
            continue;
        }
        // A label in quotes or braces is JSON, not the status text.
        const qsizetype colon = line.indexOf(u':');
        const QStringView label = line.left(std::max<qsizetype>(colon, 0)).trimmed();
        if (!label.isEmpty() && !label.contains(u'"') && !label.contains(u'{')) {
            readStatusLine(label, line.mid(colon + 1).trimmed(), f);
        }
    }
    LineReading& r = f.r;
    if (!luaState[0].isEmpty()) {
        // In the words the status command uses for the same state.
        QString state = luaState[0];
        if (!luaState[1].isEmpty() && !luaState[2].isEmpty()) {
            state += QStringLiteral(" [%1: %2]").arg(luaState[1], luaState[2]);
        }
        setState(r, state);
    } else if (!luaState[2].isEmpty()) {
        setState(r, luaState[2]);
    }
    for (Direction d : {kDown, kUp}) {
        r.attenuationDb.*d.figure = f.latn.*d.figure ? f.latn.*d.figure : f.satn.*d.figure;
    }
    r.crc.down = asCounter(f.crcDown);
    r.crc.up = asCounter(f.crcUp);
    if (f.downInterleaved) {
        r.interleaved = f.downInterleaved;
    } else if (r.delayMs.down) {
        r.interleaved = *r.delayMs.down > 0.0;
    }
    finish(std::move(r), into);
}

} // namespace lumaret
