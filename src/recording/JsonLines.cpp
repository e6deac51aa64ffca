// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/JsonLines.h"

#include "recording/CsvExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace lumaret {

namespace {

// A Stats page figure back as a number: the page shows it in the user's
// locale; an empty or unreadable field is null.
QJsonValue figure(const QString& text, const QLocale& locale)
{
    bool ok = false;
    // The text is read in the Stats page's locale. For example, "6,1" reads as 6.1 in a German
    // locale, and an unreadable field becomes null.
    const double v = locale.toDouble(text.trimmed(), &ok);
    // JSON has no NaN or infinity, so a non-finite value is written as null.
    return ok && std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

// The float the chart holds, written as its shortest text reads (6.1, not
// 6.099999904632568).
QJsonValue floatValue(float v)
{
    // A float widened straight to double carries its binary tail. Going through floatText rounds
    // it first, so 6.1f becomes "6.1" and then the double 6.1.
    return std::isfinite(v) ? QJsonValue(floatText(v).toDouble()) : QJsonValue(QJsonValue::Null);
}

QJsonValue pairValue(const std::optional<SeriesPair>& p)
{
    // An absent pair is null as a whole. In a present pair, each side alone can still be null when
    // it is not finite.
    if (!p) {
        return QJsonValue::Null;
    }
    return QJsonObject{{QStringLiteral("down"), floatValue(p->down)},
                       {QStringLiteral("up"), floatValue(p->up)}};
}

QJsonValue counterValue(const std::optional<CounterPair>& p)
{
    if (!p) {
        return QJsonValue::Null;
    }
    // Element 0 is down and element 1 is up. QJsonValue holds numbers as double, so a counter
    // above 2^53 loses its lowest digits.
    return QJsonObject{{QStringLiteral("down"), static_cast<double>((*p)[0])},
                       {QStringLiteral("up"), static_cast<double>((*p)[1])}};
}

QJsonValue lineTypeName(int lineType)
{
    // Any line type other than the three names becomes null.
    switch (lineType) {
    case kLineTypeAdsl:
        return QStringLiteral("ADSL");
    case kLineTypeAdsl2Plus:
        return QStringLiteral("ADSL2+");
    case kLineTypeVdsl2:
        return QStringLiteral("VDSL2");
    default:
        return QJsonValue::Null;
    }
}

QJsonArray bands(const std::array<int, 8>& table)
{
    QJsonArray list;
    // The table is read as four pairs of entries. A pair with both entries zero is left out. For
    // example, {32,64,0,0,0,0,0,0} gives [[32,64]].
    for (std::size_t b = 0; b + 1 < table.size(); b += 2) {
        if (table[b] != 0 || table[b + 1] != 0) {
            list.append(QJsonArray{table[b], table[b + 1]});
        }
    }
    return list;
}

const char* toneKindName(ToneKind kind)
{
    switch (kind) {
    case ToneKind::Bits:
        return "bits";
    case ToneKind::Bitswaps:
        return "bitswaps";
    case ToneKind::SnrOverlay:
        return "snr_over_bits";
    case ToneKind::Snr:
        return "snr";
    case ToneKind::Qln:
        return "qln";
    case ToneKind::Hlog:
        return "hlog";
    }
    // Reached only for a value outside the six kinds listed.
    return "unknown";
}

} // namespace

QByteArray sampleJsonLine(const JsonSample& s)
{
    // Mode and status come from column 1 of rows 0 and 1. The figures in kRows come from rows 4 to
    // 8, with down in column 1 and up in column 2.
    const StatsTable& t = s.statsTable;
    QJsonObject stats;
    // The vendor id goes out under the key "dslam_type".
    stats.insert(QStringLiteral("dslam_type"), s.vendorId);
    stats.insert(QStringLiteral("mode"), t[0][1]);
    stats.insert(QStringLiteral("status"), t[1][1]);
    struct Row {
        std::size_t row;
        const char* key;
        const char* name;
        const char* unit;
    };
    // Interleave depth has no unit, so its unit is the empty string.
    static constexpr Row kRows[] = {{4, "attenuation", "Attenuation", "dB"},
                                    {5, "connection_speed", "Connection speed", "kbps"},
                                    {6, "snr_margin", "SNR margin", "dB"},
                                    {7, "power", "Power", "dBm"},
                                    {8, "interleave_depth", "Interleave depth", ""}};
    for (const Row& r : kRows) {
        stats.insert(QLatin1String(r.key),
                     QJsonObject{{QStringLiteral("name"), QLatin1String(r.name)},
                                 {QStringLiteral("unit"), QLatin1String(r.unit)},
                                 {QStringLiteral("down"), figure(t[r.row][1], s.locale)},
                                 {QStringLiteral("up"), figure(t[r.row][2], s.locale)}});
    }

    QJsonObject o;
    o.insert(QStringLiteral("time"), isoTime(s.time, s.zone));
    o.insert(QStringLiteral("line_type"), lineTypeName(s.lineType));
    o.insert(QStringLiteral("stats"), stats);
    // The whole "errors" object is absent when there are no counters. CRC is paired here from its
    // two separate fields.
    if (s.errors) {
        const ErrorCounters& e = *s.errors;
        o.insert(QStringLiteral("errors"),
                 QJsonObject{{QStringLiteral("crc"), counterValue(CounterPair{e.crcDown, e.crcUp})},
                             {QStringLiteral("fec"), counterValue(e.fec)},
                             {QStringLiteral("hec"), counterValue(e.hec)},
                             {QStringLiteral("es"), counterValue(e.es)}});
    }
    // Without a known band plan, the key is left out rather than written as empty lists.
    if (s.bandPlanKnown) {
        o.insert(QStringLiteral("band_plan"), QJsonObject{{QStringLiteral("down"), bands(s.bands.down)},
                                                          {QStringLiteral("up"), bands(s.bands.up)}});
    }
    if (s.series) {
        const SampleRow& r = *s.series;
        o.insert(QStringLiteral("series"),
                 QJsonObject{{QStringLiteral("snr_margin_dB"), pairValue(r.charts[kSeriesMargin])},
                             {QStringLiteral("rate_kbps"), pairValue(r.charts[kSeriesSpeed])},
                             {QStringLiteral("max_attainable_kbps"), pairValue(r.max)},
                             {QStringLiteral("crc_per_min"), pairValue(r.charts[kSeriesCrc])},
                             {QStringLiteral("fec_per_min"), pairValue(r.charts[kSeriesFec])},
                             {QStringLiteral("bitswaps_per_min"), pairValue(r.charts[kSeriesSwaps])}});
    }
    if (!s.tones.empty()) {
        QJsonObject tones;
        for (const ToneSnapshot& snap : s.tones) {
            QJsonArray values;
            for (float v : snap.values) {
                values.append(floatValue(v));
            }
            // insert replaces an existing key, so of two snapshots of one kind only the later one
            // is written.
            tones.insert(QLatin1String(toneKindName(snap.kind)), values);
        }
        o.insert(QStringLiteral("tones"), tones);
    }
    // Compact output is a single line with no trailing newline; the caller adds the line break.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray eventJsonLine(DateTime time, int code, const QString& text, const QTimeZone& zone)
{
    // QJsonObject keeps its keys sorted, so the line reads event, text, time whatever order is
    // written here.
    const QJsonObject o{{QStringLiteral("event"), code},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("time"), isoTime(time, zone)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace lumaret
