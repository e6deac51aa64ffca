// SPDX-License-Identifier: GPL-3.0-or-later
// The Lantiq status script's text (both layouts) and its LuCI form.
#include "parsing/LantiqParser.h"

#include "parsing/LantiqCommon.h"
#include "parsing/Numbers.h"
#include "parsing/TextScan.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumaret {
namespace {

using namespace lantiq;

// ---- dsl_control text ------------------------------------------------------

struct Quantity {
    double value = 0.0;
    QString unit;              // lower case, as printed: "mb/s", "db", "ms", "" for none
    qsizetype at = 0, end = 0; // where the number starts and the unit ends
};

// The first number in `s` at or after `from` and the unit written after it.
std::optional<Quantity> quantityIn(QStringView s, qsizetype from = 0)
{
    // Returns nothing when no digit lies at or after `from`, so callers can loop until this is
    // empty; durationSeconds does exactly that.
    const qsizetype digit = findDigit(s, from);
    if (digit < 0) {
        return std::nullopt;
    }
    qsizetype start = digit;
    // A minus sign counts only when it sits right before the first digit and still inside the
    // scanned range, so a dash before `from` is not taken. Example: quantityIn("-3.5 dB") gives
    // value -3.5, unit "db", at 0, end 7.
    if (start > from && s[start - 1] == u'-') {
        --start;
    }
    qsizetype end = digit;
    // Digits and dots are gathered without counting the dots; toRouterNumber decides whether the
    // text is a number, and a rejection gives nothing for the whole call.
    while (end < s.size() && (isDigit(s[end]) || s[end] == u'.')) {
        ++end;
    }
    const std::optional<double> v = toRouterNumber(s.mid(start, end - start));
    if (!v) {
        return std::nullopt;
    }
    // Spaces between number and unit are skipped, and the unit is letters and slashes only, so
    // "8.0 ms [Interleave]" gives unit "ms" and stops before the bracket; a number with no letters
    // after it gets an empty unit.
    qsizetype u = end;
    while (u < s.size() && s[u] == u' ') {
        ++u;
    }
    qsizetype unitEnd = u;
    while (unitEnd < s.size() && (s[unitEnd].isLetter() || s[unitEnd] == u'/')) {
        ++unitEnd;
    }
    // The unit is lower-cased so each comparison below needs one spelling: "Mb/s" and "MB/s" both
    // become "mb/s".
    return Quantity{*v, s.mid(u, unitEnd - u).toString().toLower(), start, unitEnd};
}

std::optional<double> rateKbps(const std::optional<Quantity>& q)
{
    if (!q) {
        return std::nullopt;
    }
    // perKbit turns the printed unit into kbit/s. Example: "100.5 Mb/s" gives 100.5 * 1e3 = 100500
    // kbps, and the bound check sees 100500 * 1000 = 1.005e8 bit/s, inside kBitRate.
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
    // The bound is checked in bit/s, the unit of kBitRate, while the figure is returned in kbit/s.
    if (!kBitRate.holds(q->value * perKbit * 1000.0)) {
        return std::nullopt;
    }
    return q->value * perKbit;
}

std::optional<double> decibels(const std::optional<Quantity>& q, Range r)
{
    // A bare number is taken as decibels; any other unit, such as "mb/s", gives nothing. "dbm"
    // passes for margin and attenuation as well as power.
    if (!q || !(q->unit.isEmpty() || q->unit == u"db" || q->unit == u"dbm")) {
        return std::nullopt;
    }
    return within(q->value, r);
}

std::optional<double> milliseconds(const std::optional<Quantity>& q)
{
    // As with decibels, a bare number is taken as milliseconds and any other unit rejects the
    // part.
    if (!q || !(q->unit.isEmpty() || q->unit == u"ms")) {
        return std::nullopt;
    }
    return within(q->value, kDelayMs);
}

// A count alone in its text: "0", "12345".
std::optional<double> countText(QStringView s)
{
    // Only plain digits pass, so a sign, a dot or an inner space rejects the text; the
    // 20-character bound comes before conversion, and countValue then drops anything past 2^53.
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
    // total stays empty until a first quantity is read, so text with no number ("down") gives
    // nothing rather than 0.
    std::optional<double> total;
    qsizetype from = 0;
    while (auto q = quantityIn(s, from)) {
        // Any negative or fractional part, or one without a unit, rejects the whole text. Only the
        // unit's first letter picks the factor. Example: "0h 2m 24s" gives 0 + 120 + 24 = 144
        // seconds.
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
        // Scanning resumes after this unit, so each quantity is read once and the loop ends when
        // no digit is left.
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
    // The labelled forms are tried first, case-insensitively; the second label is searched from
    // the first's position, so an "up:" that appears only before "down:" does not split the value.
    for (const auto& [first, second] : {std::pair{u"down:", u"up:"}, std::pair{u"near:", u"far:"}}) {
        const qsizetype a = value.indexOf(QStringView(first), 0, Qt::CaseInsensitive);
        const qsizetype b = a < 0 ? -1 : value.indexOf(QStringView(second), a, Qt::CaseInsensitive);
        if (b > a) {
            const qsizetype aEnd = a + QStringView(first).size();
            QStringView down = value.mid(aEnd, b - aEnd).trimmed();
            // The slash between "Down: 12 / Up: 3" would stay at the end of the down part; it is
            // chopped here.
            if (down.endsWith(u'/')) {
                down.chop(1);
            }
            return Parts{down.trimmed(), value.mid(b + QStringView(second).size()).trimmed()};
        }
    }
    // Only a slash with spaces on both sides splits, so the slash inside "Mb/s" never does: "1.5
    // Mb/s / 0.5 Mb/s" splits into two rates.
    const qsizetype slash = value.indexOf(u" / ");
    if (slash >= 0) {
        return Parts{value.left(slash).trimmed(), value.mid(slash + 3).trimmed()};
    }
    // The side-by-side form needs a unit on the first quantity, so a lone bare count such as "154"
    // is not split. "0.13 ms [Fast]   8.0 ms [Interleave]" splits at the second number: down "0.13
    // ms [Fast]", up "8.0 ms [Interleave]".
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
    // r takes what goes straight into the reading; latn, satn and the CRC sums wait until every
    // line is read, because readLantiqStatus combines them at the end.
    LineReading r;
    DirectionFigures latn, satn;
    std::optional<double> crcDown, crcUp;
    // When no latency line names the mode, readLantiqStatus falls back to whether the downstream
    // delay is above 0.
    std::optional<bool> downInterleaved; // named by the latency line
};

void readStatusLine(QStringView label, QStringView value, StatusFigures& f)
{
    LineReading& r = f.r;
    // Labels are matched as lower-case substrings, so the order of the tests below decides which
    // figure a label feeds.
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
    // Every remaining figure has a down and an up part; a value that splits in none of the known
    // forms is dropped whole.
    const std::optional<Parts> parts = directionParts(value);
    if (!parts) {
        return;
    }
    // each runs read on the down part with kDown and the up part with kUp; the member pointers in
    // Direction pick the side.
    auto each = [&](auto read) {
        read(parts->down, kDown);
        read(parts->up, kUp);
    };
    auto counter = [&](DirectionCounters& into) {
        // A part that is not a plain count sets that side's counter to empty in this reading.
        each([&](QStringView s, Direction d) { into.*d.counter = asCounter(countText(s)); });
    };

    // "signal attenuation" is tested before "attenuation" and "severely" before "errored second",
    // since the longer labels contain the shorter words.
    if (has(u"data rate")) {
        // "Attainable", "ATTNDR" or "max" in the label sends the rates to the attainable figures;
        // any other data rate line is the current rate.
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
        // The mode word is looked for only in the down part, and "interleave" is checked before
        // "fast".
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
    // A quoted value is text, never a number, so a quoted rate gives no figure.
    if (v.quoted) {
        return std::nullopt;
    }
    // "0x" values are read base 16; a code that does not parse gives nothing rather than falling
    // through to the decimal reading.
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
    // eq must be at least 5 so that a key character sits between "dsl." and '='; "dsl.=1" is
    // rejected. Only the first '=' splits, so later ones stay in the value.
    if (!line.startsWith(u"dsl.") || eq < 5) {
        return std::nullopt;
    }
    const QString key = line.mid(4, eq - 4).trimmed().toString();
    QStringView raw = line.mid(eq + 1).trimmed();
    // nil and empty values are skipped, so they never clear a figure.
    if (raw.isEmpty() || raw == u"nil") {
        return std::nullopt;
    }
    LuaValue v;
    // The quotes are stripped and a backslash makes the next character literal: the quoted text
    // a\"b becomes a"b. A lone trailing backslash is kept.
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
        // The three state parts are kept apart until all lines are read, since readLantiqStatus
        // joins them.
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
        // Example: "data_rate_down_s" is display text, its base becomes "data_rate_down", then
        // "data_rate" with kDown.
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
        // A key with no direction suffix gives no figure.
        if (!d) {
            return;
        }
        // Display values are read with their unit and bare ones as numbers; at most one of q and n
        // is set.
        const std::optional<Quantity> q = display ? quantityIn(v.text) : std::nullopt;
        const std::optional<double> n = display ? std::nullopt : luaNumber(v);
        // Bare rates are bit/s: 100000000 becomes 100000 kbps. A value out of range or unparsed
        // leaves the earlier figure as it was.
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
            // The direction is told apart by comparing member pointers, sending the CRC part into
            // the matching sum.
            addCount(d->counter == kDown.counter ? f.crcDown : f.crcUp, n);
        }
    }
}

} // namespace

void readLantiqStatus(const QString& reply, LineReading& into)
{
    StatusFigures f;
    QString luaState[3]; // line_state, line_state_num, line_state_detail
    // A line that is a dsl. assignment is never also read as status text.
    for (QStringView line : splitLines(reply)) {
        if (auto assignment = luaAssignment(line)) {
            readLuaAssignment(assignment->first, assignment->second, f, luaState);
            continue;
        }
        // A label in quotes or braces is JSON, not the status text.
        const qsizetype colon = line.indexOf(u':');
        // With no colon the label is empty and the line is skipped.
        const QStringView label = line.left(std::max<qsizetype>(colon, 0)).trimmed();
        if (!label.isEmpty() && !label.contains(u'"') && !label.contains(u'{')) {
            readStatusLine(label, line.mid(colon + 1).trimmed(), f);
        }
    }
    LineReading& r = f.r;
    // With a state "UP", a number N and a detail D the state reads "UP [N: D]", and setState then
    // counts it as trained through its "UP" start.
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
        // Line attenuation is preferred per side; signal attenuation fills only a side where latn
        // is empty.
        r.attenuationDb.*d.figure = f.latn.*d.figure ? f.latn.*d.figure : f.satn.*d.figure;
    }
    // The CRC sums become counters only here, after all lines; a sum past 2^53 gives none.
    r.crc.down = asCounter(f.crcDown);
    r.crc.up = asCounter(f.crcUp);
    // A "Fast" or "Interleave" word wins; otherwise a downstream delay above 0 means interleaved
    // and 0 means fast.
    if (f.downInterleaved) {
        r.interleaved = f.downInterleaved;
    } else if (r.delayMs.down) {
        r.interleaved = *r.delayMs.down > 0.0;
    }
    // finish drops the trained-line figures when the state says the line is down, then merges what
    // is left into `into`.
    finish(std::move(r), into);
}

} // namespace lumaret
