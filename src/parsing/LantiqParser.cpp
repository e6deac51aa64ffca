// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/LantiqParser.h"

#include "parsing/LantiqCommon.h"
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

using namespace lantiq;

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

} // namespace lumaret
