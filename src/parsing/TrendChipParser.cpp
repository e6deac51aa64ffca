// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/TrendChipParser.h"

#include "parsing/TextScan.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace lumaret {

namespace {

// No label of this family is longer; a longer text before the first colon is
// no label and is not even lowered to find out.
constexpr qsizetype kMaxKeyLength = 48;
// The mode and state are kept as the router words them, but a reply could
// make them any length.
constexpr qsizetype kMaxWordsLength = 128;
// No figure of a line takes more characters; a longer number is not converted.
constexpr qsizetype kMaxNumberLength = 24;
// A 64-bit counter has 20 digits; more is no counter.
constexpr qsizetype kMaxCounterDigits = 20;
// Longer than any line stays up; a bigger uptime is a misread.
constexpr qint64 kMaxUptimeSeconds = 100LL * 366 * 86400;

enum class Field {
    MarginDown,
    MarginUp,
    AttenuationDown,
    AttenuationUp,
    PowerDown,
    PowerUp,
    RateNearInterleaved,
    RateNearFast,
    RateFarInterleaved,
    RateFarFast,
    RateNear, // ADSL2 builds print one rate per end, without the path
    RateFar,
    Counter, // which one: the entry's counter index
    Uptime,
    Status,
    Mode,
    Annex,
    BitTable,
};

// The twelve perfdata counters: end (near, far) x kind (FEC, CRC, HEC) x path
// (fast, interleaved), in this order.
constexpr int counterIndex(int end, int kind, int path)
{
    return end * 6 + kind * 2 + path;
}
constexpr int kNear = 0, kFar = 1;
constexpr int kFec = 0, kCrc = 1, kHec = 2;
constexpr int kFast = 0, kInterleaved = 1;

struct KeyEntry {
    QStringView key; // lower case, brackets dropped, one space between words
    Field field;
    int counter = 0;
};

// Each figure goes by the direction word of its own label. The ZyXEL listing
// prints "output power upstream" under its "Downstream:" heading, so the
// headings say nothing.
constexpr KeyEntry kKeys[] = {
    {u"noise margin downstream", Field::MarginDown},
    {u"noise margin upstream", Field::MarginUp},
    {u"attenuation downstream", Field::AttenuationDown},
    {u"attenuation upstream", Field::AttenuationUp},
    // Each direction's power is that of its transmitter: upstream the modem's own.
    {u"output power downstream", Field::PowerDown},
    {u"output power upstream", Field::PowerUp},
    {u"near-end interleaved channel bit rate", Field::RateNearInterleaved},
    {u"near-end fast channel bit rate", Field::RateNearFast},
    {u"far-end interleaved channel bit rate", Field::RateFarInterleaved},
    {u"far-end fast channel bit rate", Field::RateFarFast},
    {u"near-end bit rate", Field::RateNear},
    {u"far-end bit rate", Field::RateFar},
    {u"near-end fec error fast", Field::Counter, counterIndex(kNear, kFec, kFast)},
    {u"near-end fec error interleaved", Field::Counter, counterIndex(kNear, kFec, kInterleaved)},
    {u"near-end crc error fast", Field::Counter, counterIndex(kNear, kCrc, kFast)},
    {u"near-end crc error interleaved", Field::Counter, counterIndex(kNear, kCrc, kInterleaved)},
    {u"near-end hec error fast", Field::Counter, counterIndex(kNear, kHec, kFast)},
    {u"near-end hec error interleaved", Field::Counter, counterIndex(kNear, kHec, kInterleaved)},
    {u"far-end fec error fast", Field::Counter, counterIndex(kFar, kFec, kFast)},
    {u"far-end fec error interleaved", Field::Counter, counterIndex(kFar, kFec, kInterleaved)},
    {u"far-end crc error fast", Field::Counter, counterIndex(kFar, kCrc, kFast)},
    {u"far-end crc error interleaved", Field::Counter, counterIndex(kFar, kCrc, kInterleaved)},
    {u"far-end hec error fast", Field::Counter, counterIndex(kFar, kHec, kFast)},
    {u"far-end hec error interleaved", Field::Counter, counterIndex(kFar, kHec, kInterleaved)},
    // The activetime next to it counts since the last retrain of another
    // kind; it is not the line's uptime and has no entry.
    {u"adsl uptime", Field::Uptime},
    {u"dsl uptime", Field::Uptime},
    {u"current modem status", Field::Status},
    {u"line state", Field::Status},
    {u"operational mode", Field::Mode},
    {u"opmode", Field::Mode},
    {u"modulation", Field::Mode},
    {u"annex mode", Field::Annex},
    {u"bit table", Field::BitTable},
    {u"carrier load", Field::BitTable},
};

using Key = QVarLengthArray<QChar, kMaxKeyLength>;

// Lower case, brackets dropped and blanks run together, so the old
// label-padded "Noise Margin (Upstream)   " reads "noise margin upstream".
Key normalisedKey(QStringView label)
{
    Key key;
    bool blank = false;
    for (QChar c : label) {
        if (c.isSpace() || c == u'(' || c == u')') {
            blank = !key.isEmpty();
            continue;
        }
        if (blank) {
            key.append(u' ');
            blank = false;
        }
        key.append(c.toLower());
    }
    return key;
}

const KeyEntry* entryFor(QStringView key)
{
    for (const KeyEntry& e : kKeys) {
        if (e.key == key) {
            return &e;
        }
    }
    return nullptr;
}

// "7.4 dB", "7.0 dbm", "27397 kbps": a number and the figure's own unit, in
// either case (older builds write "db"). Every line of this family prints
// its unit, so a number without it is a line cut short ("273" of "27397
// kbps") and no figure; so is anything else after the number, and a number
// outside [lo, hi]. Older firmware printed negative tenths as "-1.-5"; that
// does not read as a number and stays out.
std::optional<double> figure(QStringView value, QStringView unit, double lo, double hi)
{
    qsizetype e = 0;
    while (e < value.size() && e <= kMaxNumberLength &&
           (isDigit(value[e]) || value[e] == u'.' || value[e] == u'-')) {
        ++e;
    }
    if (e == 0 || e > kMaxNumberLength) {
        return std::nullopt;
    }
    const QStringView rest = value.mid(e).trimmed();
    if (rest.compare(unit, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const std::optional<double> v = toRouterNumber(value.left(e));
    if (!v || *v < lo || *v > hi) {
        return std::nullopt;
    }
    return v;
}

// A counter as the router's 32-bit one: a wider counter gives its low 32
// bits, whose differences stay right.
std::optional<std::uint32_t> counter(QStringView value)
{
    if (value.isEmpty() || value.size() > kMaxCounterDigits) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (QChar c : value) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        v = (v * 10 + static_cast<std::uint64_t>(c.unicode() - u'0')) & 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(v);
}

// The next comma-separated part of an uptime text, trimmed.
QStringView nextPart(QStringView text, qsizetype& from)
{
    const qsizetype comma = text.indexOf(u',', from);
    const qsizetype end = comma < 0 ? text.size() : comma;
    const QStringView part = text.mid(from, end - from).trimmed();
    from = end + 1;
    return part;
}

// "9:07, 17 secs" (hours:minutes), "2 days, 3:04, 5 secs", "0 min, 15 secs".
// Every part must read, each unit may come once, and the seconds, which every
// form ends with, must be last: "9:07" alone is a line cut short.
std::optional<qint64> uptimeSeconds(QStringView text)
{
    enum { Days, Hours, Minutes, Seconds, UnitCount };
    std::array<std::optional<qint64>, UnitCount> got;
    constexpr qint64 kUnitSeconds[UnitCount] = {86400, 3600, 60, 1};
    const auto put = [&got](int unit, qint64 v) {
        if (got[static_cast<std::size_t>(unit)]) {
            return false;
        }
        got[static_cast<std::size_t>(unit)] = v;
        return true;
    };
    qsizetype from = 0;
    bool secondsLast = false;
    for (int parts = 0; from <= text.size(); ++parts) {
        if (parts == UnitCount) {
            return std::nullopt;
        }
        const QStringView part = nextPart(text, from);
        qsizetype d = 0;
        while (d < part.size() && d < 10 && isDigit(part[d])) {
            ++d;
        }
        // Nine digits are more than any unit's count can be; ten is a misread.
        if (d == 0 || d > 9) {
            return std::nullopt;
        }
        const qint64 n = digitsToInt(part.left(d));
        const QStringView unit = part.mid(d).trimmed();
        bool ok = false;
        secondsLast = false;
        if (part.size() == d + 3 && part[d] == u':' && isDigit(part[d + 1]) && isDigit(part[d + 2])) {
            const qint64 minutes = digitsToInt(part.mid(d + 1));
            ok = minutes < 60 && put(Hours, n) && put(Minutes, minutes);
        } else if (unit == u"day" || unit == u"days") {
            ok = put(Days, n);
        } else if (unit == u"hour" || unit == u"hours") {
            ok = put(Hours, n);
        } else if (unit == u"min" || unit == u"mins") {
            ok = put(Minutes, n);
        } else if (unit == u"sec" || unit == u"secs") {
            ok = secondsLast = put(Seconds, n);
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (!secondsLast) {
        return std::nullopt;
    }
    qint64 total = 0;
    for (int u = 0; u < UnitCount; ++u) {
        total += got[static_cast<std::size_t>(u)].value_or(0) * kUnitSeconds[u];
    }
    if (total > kMaxUptimeSeconds) {
        return std::nullopt;
    }
    return total;
}

QStringView words(QStringView value)
{
    return value.left(kMaxWordsLength).trimmed();
}

// "up", "Up", "showtime" are a trained line; "down", "wait for initializing",
// "initializing", "training" and the like are not.
void readStatus(QStringView value, LineReading& into)
{
    if (value.isEmpty()) {
        return;
    }
    into.state = words(value).toString();
    qsizetype e = 0;
    while (e < value.size() && value[e].isLetter()) {
        ++e;
    }
    const QStringView first = value.left(e);
    into.showtime = first.compare(u"up", Qt::CaseInsensitive) == 0 ||
                    first.compare(u"showtime", Qt::CaseInsensitive) == 0;
}

bool namesAny(QStringView mode, std::initializer_list<QStringView> names)
{
    return std::any_of(names.begin(), names.end(),
                       [mode](QStringView n) { return mode.contains(n, Qt::CaseInsensitive); });
}

// The type decides the band plan: ADSL2 (G.992.3/.4) keeps ADSL's 256 tones
// and is 0 like it; only ADSL2+ (G.992.5) has 512. VDSL2 is looked for first
// and ADSL2+ next, since "ADSL2Plus" also holds ADSL's names.
std::optional<int> lineTypeOf(QStringView mode)
{
    if (namesAny(mode, {u"G.993", u"VDSL"})) {
        return kLineTypeVdsl2;
    }
    if (namesAny(mode, {u"G.992.5", u"ADSL2+", u"ADSL2PLUS", u"ADSL2 PLUS"})) {
        return kLineTypeAdsl2Plus;
    }
    if (namesAny(mode,
                 {u"G.992.1", u"G.992.2", u"G.992.3", u"G.992.4", u"G.DMT", u"G.LITE", u"T1.413", u"ADSL"})) {
        return kLineTypeAdsl;
    }
    return std::nullopt;
}

void readMode(QStringView value, LineReading& into)
{
    if (value.isEmpty()) {
        return;
    }
    const QStringView mode = words(value);
    into.mode = mode.toString();
    // A mode no standard can be told from still replaces the old one, and
    // with it the type that went with the old one.
    into.lineType = lineTypeOf(mode);
}

// "ANNEX_B", "Annex B". A bare letter is not taken: "A" is also what is
// left of "ANNEX_B" cut after its first letter.
void readAnnex(QStringView value, LineReading& into)
{
    constexpr QStringView kAnnex = u"annex";
    if (!value.startsWith(kAnnex, Qt::CaseInsensitive)) {
        return;
    }
    QStringView v = value.mid(kAnnex.size());
    while (!v.isEmpty() && (v.front() == u'_' || v.front() == u'-' || v.front().isSpace())) {
        v = v.mid(1);
    }
    if (v.size() == 1 && v.front().toUpper() >= u'A' && v.front().toUpper() <= u'Z') {
        into.annex = v.toString().toUpper();
    }
}

qsizetype skipBlanks(QStringView s, qsizetype p)
{
    while (p < s.size() && s[p].isSpace()) {
        ++p;
    }
    return p;
}

// Digits at p (saturating), p moved past them; empty when there are none.
std::optional<qint64> indexAt(QStringView s, qsizetype& p)
{
    const qsizetype start = p;
    while (p < s.size() && isDigit(s[p])) {
        ++p;
    }
    if (p == start) {
        return std::nullopt;
    }
    return digitsToInt(s.mid(start, p - start));
}

int hexValue(QChar c)
{
    if (isDigit(c)) {
        return c.unicode() - u'0';
    }
    const QChar l = c.toLower();
    if (l >= u'a' && l <= u'f') {
        return l.unicode() - u'a' + 10;
    }
    return -1;
}

// "tone  32- 63: 6a 99 88 ...": up to 16 groups of two hex digits, one tone
// per digit, and within a group the even tone first ("6a": tone 32 loads 6
// bits, tone 33 ten). Each value goes to its own tone number, only within
// the row's own range and below 4096; a group that is not two hex digits ends
// the row (a cut line keeps what came before the cut). Returns false when the
// line is no row, which ends the table. *highest is raised to the highest
// tone placed.
bool readToneRow(QStringView line, LineReading& into, int& highest)
{
    constexpr QStringView kTone = u"tone";
    if (!line.startsWith(kTone, Qt::CaseInsensitive)) {
        return false;
    }
    qsizetype p = skipBlanks(line, kTone.size());
    const std::optional<qint64> first = indexAt(line, p);
    p = skipBlanks(line, p);
    if (!first || p >= line.size() || line[p] != u'-') {
        return false;
    }
    p = skipBlanks(line, p + 1);
    const std::optional<qint64> last = indexAt(line, p);
    p = skipBlanks(line, p);
    if (!last || p >= line.size() || line[p] != u':') {
        return false;
    }
    ++p;
    const qint64 end = std::min<qint64>(*last, kToneCount - 1);
    constexpr int kGroupsPerRow = 16;
    for (int g = 0; g < kGroupsPerRow; ++g) {
        p = skipBlanks(line, p);
        if (p + 2 > line.size() || (p + 2 < line.size() && !line[p + 2].isSpace())) {
            break;
        }
        const int even = hexValue(line[p]);
        const int odd = hexValue(line[p + 1]);
        if (even < 0 || odd < 0) {
            break;
        }
        p += 2;
        const qint64 tone = *first + 2 * g;
        for (const auto& [t, v] : {std::pair{tone, even}, std::pair{tone + 1, odd}}) {
            if (t > end) {
                continue;
            }
            if (!into.bits) {
                into.bits.emplace();
            }
            into.bits->set(static_cast<int>(t), v);
            highest = std::max(highest, static_cast<int>(t));
        }
    }
    return true;
}

// What one reply says per path and per counter half, put together only once
// the whole reply is read: a line read twice then counts once.
struct Parts {
    std::optional<double> nearInterleaved, nearFast, farInterleaved, farFast, nearRate, farRate;
    std::array<std::optional<std::uint32_t>, 12> counters;
};

void readLine(QStringView label, QStringView value, Parts& parts, LineReading& into, bool& inBitTable)
{
    const Key key = normalisedKey(label);
    const KeyEntry* entry = entryFor(QStringView(key.data(), key.size()));
    if (!entry) {
        return;
    }
    // Margins as G.997.1 bounds them; attenuation may read a little below 0
    // on a short line, never far; power as any transmitter could put out.
    constexpr double kMarginLo = -64, kMarginHi = 64, kAttenuationLo = -64, kAttenuationHi = 128;
    constexpr double kPowerLo = -64, kPowerHi = 64;
    constexpr double kRateHi = 1e7;
    constexpr QStringView kDb = u"dB", kDbm = u"dBm", kKbps = u"kbps";
    const auto set = [](std::optional<double>& to, std::optional<double> v) {
        if (v) {
            to = v;
        }
    };
    switch (entry->field) {
    case Field::MarginDown:
        set(into.marginDb.down, figure(value, kDb, kMarginLo, kMarginHi));
        break;
    case Field::MarginUp:
        set(into.marginDb.up, figure(value, kDb, kMarginLo, kMarginHi));
        break;
    case Field::AttenuationDown:
        set(into.attenuationDb.down, figure(value, kDb, kAttenuationLo, kAttenuationHi));
        break;
    case Field::AttenuationUp:
        set(into.attenuationDb.up, figure(value, kDb, kAttenuationLo, kAttenuationHi));
        break;
    case Field::PowerDown:
        set(into.powerDbm.down, figure(value, kDbm, kPowerLo, kPowerHi));
        break;
    case Field::PowerUp:
        set(into.powerDbm.up, figure(value, kDbm, kPowerLo, kPowerHi));
        break;
    case Field::RateNearInterleaved:
        set(parts.nearInterleaved, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::RateNearFast:
        set(parts.nearFast, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::RateFarInterleaved:
        set(parts.farInterleaved, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::RateFarFast:
        set(parts.farFast, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::RateNear:
        set(parts.nearRate, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::RateFar:
        set(parts.farRate, figure(value, kKbps, 0, kRateHi));
        break;
    case Field::Counter:
        if (const auto c = counter(value)) {
            parts.counters[static_cast<std::size_t>(entry->counter)] = c;
        }
        break;
    case Field::Uptime:
        if (const auto s = uptimeSeconds(value)) {
            into.uptimeSeconds = s;
        }
        break;
    case Field::Status:
        readStatus(value, into);
        break;
    case Field::Mode:
        readMode(value, into);
        break;
    case Field::Annex:
        readAnnex(value, into);
        break;
    case Field::BitTable:
        inBitTable = true;
        break;
    }
}

// One path per direction carries the data and the other reads 0. When only
// one of the pair came, a 0 says nothing (the other may have been cut off).
// Both in use (dual latency) add up, with no single path to name.
void putRate(std::optional<double> interleaved, std::optional<double> fast, std::optional<double>& rate,
             std::optional<bool>* interleavedFlag)
{
    const auto path = [&](double r, bool isInterleaved) {
        rate = r;
        if (interleavedFlag) {
            *interleavedFlag = isInterleaved;
        }
    };
    if (interleaved && fast) {
        if (*interleaved > 0 && *fast == 0) {
            path(*interleaved, true);
        } else if (*fast > 0 && *interleaved == 0) {
            path(*fast, false);
        } else {
            rate = *interleaved + *fast;
        }
    } else if (interleaved && *interleaved > 0) {
        path(*interleaved, true);
    } else if (fast && *fast > 0) {
        path(*fast, false);
    }
}

void putParts(const Parts& parts, LineReading& into)
{
    if (parts.nearRate) {
        into.rateKbps.down = parts.nearRate;
    }
    if (parts.farRate) {
        into.rateKbps.up = parts.farRate;
    }
    putRate(parts.nearInterleaved, parts.nearFast, into.rateKbps.down, &into.interleaved);
    putRate(parts.farInterleaved, parts.farFast, into.rateKbps.up, nullptr);

    DirectionCounters* const kinds[] = {&into.fec, &into.crc, &into.hec};
    for (int end : {kNear, kFar}) {
        for (int kind : {kFec, kCrc, kHec}) {
            const auto& fast = parts.counters[static_cast<std::size_t>(counterIndex(end, kind, kFast))];
            const auto& inter =
                parts.counters[static_cast<std::size_t>(counterIndex(end, kind, kInterleaved))];
            if (!fast && !inter) {
                continue;
            }
            // Unsigned: the sum wraps modulo 2^32 as the router's counter does.
            const std::uint32_t sum = fast.value_or(0) + inter.value_or(0);
            DirectionCounters& to = *kinds[kind];
            (end == kNear ? to.down : to.up) = sum;
        }
    }
}

} // namespace

void readTrendChip(const QString& reply, LineReading& into)
{
    const QStringView text(reply);
    Parts parts;
    bool inBitTable = false;
    int highestTone = -1;
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r') {
            ++end;
        }
        const QStringView line = text.mid(start, end - start).trimmed();
        start = end + (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);

        if (inBitTable) {
            if (line.isEmpty() || readToneRow(line, into, highestTone)) {
                continue;
            }
            inBitTable = false;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0) {
            continue;
        }
        const QStringView label = line.left(colon).trimmed();
        if (label.size() > kMaxKeyLength) {
            continue;
        }
        readLine(label, line.mid(colon + 1).trimmed(), parts, into, inBitTable);
    }
    putParts(parts, into);
    if (into.bits && highestTone >= 0) {
        into.bits->lastTone = std::max(into.bits->lastTone, highestTone);
    }
}

} // namespace lumaret
