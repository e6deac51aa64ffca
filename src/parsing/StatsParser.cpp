// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/StatsParser.h"

#include "parsing/BandPlan.h"
#include "parsing/Numbers.h"

#include <algorithm>
#include <utility>

namespace lumaret {

namespace {

// One flag per kind of line parseStatsLines reads. A set flag stops that kind from being read
// again in this sample, and all() lets the loop end early once every kind is found.
struct FoundFlags {
    bool max = false, rate = false, snr = false, attn = false, errors = false;
    bool power = false, depth = false, uptime = false, status = false, bitswap = false;
    bool all() const { return max && rate && snr && attn && errors && power && depth && uptime && status && bitswap; }
};

// Reads the two numbers the latest extractNumbers call left in the state, so it must follow that
// call.
CounterPair counterPair(const ParserState& s)
{
    return {toCounter(s.firstNumber), toCounter(s.secondNumber)};
}

struct DetectedMode {
    QString text;
    int lineType = kLineTypeUnknown;
};

// The first ADSL goes by three names, none of which holds the "A", "V" or "g"
// the mode word is looked for by; some firmware prints them and nothing else
// ("Mode: G.DMT").
constexpr QStringView kAnsiAdslName = u"T1.413";
constexpr QStringView kAdslOneNames[] = {u"G.DMT", u"G.992.1", kAnsiAdslName};

// Matches case-insensitively but returns the name as the line spells it, so "g.dmt" stays lower
// case.
std::optional<QStringView> adslOneNameAt(QStringView line, qsizetype p)
{
    const QStringView rest = line.mid(p);
    for (QStringView name : kAdslOneNames) {
        if (rest.startsWith(name, Qt::CaseInsensitive)) {
            return rest.left(name.size());
        }
    }
    return std::nullopt;
}

// The router's mode word: "ADSL2+", "VDSL2", ... up to the first character that
// is not "+", a digit or a capital letter; or a name of the first ADSL.
std::optional<DetectedMode> broadcomMode(QStringView line)
{
    // The scan starts at 4, past "Mode", since the caller only passes lines starting with it. At
    // each position the first-ADSL names are tried before the letter test.
    for (qsizetype p = 4; p < line.size(); ++p) {
        if (const auto name = adslOneNameAt(line, p)) {
            return DetectedMode{name->toString(), kLineTypeAdsl};
        }
        const QChar c = line[p];
        // Example: "Mode:  ADSL2+" reaches 'A' and extends over "DSL2+" to "ADSL2+", giving
        // kLineTypeAdsl2Plus. Any word other than "VDSL2" or "ADSL2+", such as "ADSL2", is typed
        // as plain ADSL.
        if (c == u'A' || c == u'V' || c == u'g') {
            qsizetype e = p + 1;
            while (e < line.size() && (line[e] == u'+' || isDigit(line[e]) || isCapital(line[e]))) {
                ++e;
            }
            const QString mode = line.mid(p, e - p).toString();
            const int type = mode == u"VDSL2"    ? kLineTypeVdsl2
                             : mode == u"ADSL2+" ? kLineTypeAdsl2Plus
                                                 : kLineTypeAdsl;
            return DetectedMode{mode, type};
        }
    }
    return std::nullopt;
}

// "ITU-T G.993.2 Annex B (VDSL2)": the seven characters from "G.", and the
// annex from the next line when it names one.
std::optional<DetectedMode> thomsonMode(const Lines& stats, std::size_t i)
{
    const QStringView line = stats[i];
    QString mode;
    // Seven characters from "G." cover a number such as "G.993.2". T1.413 is looked for only when
    // no "G." appears. A line with neither gives nothing, and the caller goes on treating it as an
    // ordinary line.
    if (const qsizetype g = line.indexOf(u"G."); g >= 0) {
        mode = line.mid(g, 7).toString();
    } else if (const qsizetype t = line.indexOf(kAnsiAdslName, 0, Qt::CaseInsensitive); t >= 0) {
        mode = line.mid(t, kAnsiAdslName.size()).toString();
    } else {
        return std::nullopt;
    }
    // The annex appended below does not change the type.
    const int type = mode == u"G.992.5"   ? kLineTypeAdsl2Plus
                     : mode == u"G.993.2" ? kLineTypeVdsl2
                                          : kLineTypeAdsl;
    if (i + 1 < stats.size()) {
        const QStringView next = stats[i + 1];
        if (next.contains(u"Annex")) {
            // The annex is searched only from offset 9, and seven characters are taken, e.g.
            // "Annex B", giving "G.993.2 Annex B". If "Annex" occurs only before offset 9, nothing
            // is appended.
            const qsizetype a = next.size() > 9 ? next.indexOf(u"Annex", 9) : -1;
            if (a >= 0) {
                mode += u' ' + next.mid(a, 7).toString();
            }
        }
    }
    return DetectedMode{mode, type};
}

// The CRC line and the FEC, HEC and ES lines that follow it. Returns the index
// of the last line read, which the rest of the loop examines.
std::size_t errorBlock(const Lines& stats, std::size_t i, const ParseOptions& o, ParserState& s,
                       DateTime now, double factor, SampleParse& out)
{
    const std::size_t count = stats.size();
    ErrorCounters rec;
    rec.time = now;

    extractNumbers(stats[i], false, o.thomson, s);
    out.crc =
        applyCounterRule(s.prevCrcDown, s.prevCrcUp, s.firstNumber, s.secondNumber, factor, o.afterGap, now,
                         &out.errorCountersReset);
    // The record takes the previous-count fields as they stand after applyCounterRule has seen
    // this sample's numbers.
    rec.crcDown = s.prevCrcDown;
    rec.crcUp = s.prevCrcUp;

    if (o.thomson) {
        // For Thomson the ES line is looked for up to eight lines before the CRC line, never
        // before the reply's first line.
        for (std::size_t back = 1; back <= 8 && back <= i; ++back) {
            if (stats[i - back].contains(u"ES")) {
                extractNumbers(stats[i - back], false, o.thomson, s);
                rec.es = counterPair(s);
                break;
            }
        }
    }

    // Each search looks at most `span` lines on and leaves the position on its
    // match, or `span` lines on; a search that runs off the reply finds nothing.
    auto search = [&](std::size_t from, std::size_t span, auto matches) -> std::pair<std::size_t, bool> {
        for (std::size_t j = from + 1; j <= from + span && j < count; ++j) {
            if (matches(stats[j])) {
                return {j, true};
            }
        }
        // Example: from 5 with span 4 in a 20-line reply, a miss leaves the position at 9; in a
        // 7-line reply it leaves 6, the last line.
        return {std::min(from + span, count - 1), false};
    };

    // FEC is sought within 4 lines of the CRC line, HEC within 6 of where that search stopped, and
    // ES within 12 after that. Each window starts where the previous search ended, so a missing
    // line shifts the later windows.
    auto [fecAt, fecFound] = search(i, 4, [](QStringView l) { return l.startsWith(u"RSCorr") || l.contains(u"FEC"); });
    if (fecFound) {
        extractNumbers(stats[fecAt], false, o.thomson, s);
        out.fec = applyCounterRule(s.prevFecDown, s.prevFecUp, s.firstNumber, s.secondNumber, factor,
                                   o.afterGap, now, &out.errorCountersReset);
        rec.fec = CounterPair{s.prevFecDown, s.prevFecUp};
    }
    auto [hecAt, hecFound] = search(fecAt, 6, [](QStringView l) { return l.contains(u"HEC"); });
    if (hecFound) {
        extractNumbers(stats[hecAt], false, o.thomson, s);
        rec.hec = counterPair(s);
    }
    // Thomson ends at the HEC position, since its ES line was read earlier from above the CRC
    // line.
    std::size_t last = hecAt;
    if (!o.thomson) {
        auto [esAt, esFound] = search(hecAt, 12, [](QStringView l) { return l.startsWith(u"ES"); });
        if (esFound) {
            extractNumbers(stats[esAt], false, o.thomson, s);
            rec.es = counterPair(s);
        }
        last = esAt;
    }
    out.errors = rec;
    return last;
}

} // namespace

std::optional<QString> sinceLinkUptime(const Lines& stats)
{
    std::optional<QString> found;
    const std::size_t count = stats.size();
    // Only the last ten lines are searched, going backwards without stopping. Each accepted match
    // overwrites the last, so the earliest such line in that window wins.
    for (std::size_t back = 1; back <= 10 && back <= count; ++back) {
        const QStringView line = stats[count - back];
        if (!line.contains(u"Since Link")) {
            continue;
        }
        // The digit search leaves out the line's last character.
        const qsizetype d = findDigit(line.left(std::max<qsizetype>(line.size() - 1, 0)), 10);
        if (d < 0) {
            continue;
        }
        const QStringView text = line.mid(d);
        // "52 hours 3 min" is a total-time counter some firmware prints here,
        // not the link time in days.
        bool twoDigitOk = false;
        const int lead = text.left(2).toInt(&twoDigitOk);
        // Example: "52 hours 3 min" has '2' at index 1, and 52 is at least 49, so it is rejected.
        // "5 hours" has a blank at index 1, and "12 days 3 hours" lacks "hour" being rejected
        // because 12 is below 49, so both are kept.
        const bool reject = text.contains(u"hour") && text.size() > 1 && text[1] != u' ' && twoDigitOk && lead >= 49;
        if (!reject) {
            found = text.toString();
        }
    }
    return found;
}

SnrExtremes updateExtremes(SnrExtremes e, double up, double down, DateTime time)
{
    // The first sample after a reset sets both extremes. After that, each value is tested as a new
    // maximum first, so a minimum moves only when the value is not also a new maximum.
    if (e.maxUpTime == 0.0) {
        e.maxUp = e.minUp = up;
        e.maxDown = e.minDown = down;
        e.maxUpTime = e.minUpTime = e.maxDownTime = e.minDownTime = time;
        return e;
    }
    if (up >= e.maxUp) {
        e.maxUp = up;
        e.maxUpTime = time;
    } else if (up <= e.minUp) {
        e.minUp = up;
        e.minUpTime = time;
    }
    if (down >= e.maxDown) {
        e.maxDown = down;
        e.maxDownTime = time;
    } else if (down <= e.minDown) {
        e.minDown = down;
        e.minDownTime = time;
    }
    return e;
}

bool parseStatsLines(const Lines& stats, const Lines& params, const ParseOptions& o, ParserState& s,
                     DateTime now, bool uptimeFound, SampleParse& out)
{
    FoundFlags f;
    f.uptime = uptimeFound;
    QString status;
    const QLocale& loc = o.displayLocale;
    // Computed once from the previous sample time, before parseSample updates it, so CRC, FEC and
    // bitswap rates all share one factor.
    const double factor = rateFactor(s.lastSampleTime, now);
    auto& table = s.statsTable;
    const std::size_t count = stats.size();

    // Sets modeKnown, so later samples skip mode detection until resetForNewRecording clears it.
    // modeChange may add a band plan update.
    auto applyMode = [&](DetectedMode mode) {
        s.modeText = std::move(mode.text);
        s.lineType = mode.lineType;
        table[0][1] = s.modeText;
        s.modeKnown = true;
        out.modeDetected = true;
        if (auto u = modeChange(params, o.annexM, s)) {
            out.bandUpdates.push_back(*u);
        }
    };

    for (std::size_t i = 0; i < count; ++i) {
        QStringView line = stats[i];

        // A line that yields a mode ends this pass. A "Mode" or "Standard:" line that yields
        // nothing falls through to the other tests.
        if (!s.modeKnown) {
            if (o.thomson && line.contains(u"Standard:")) {
                if (auto mode = thomsonMode(stats, i)) {
                    applyMode(std::move(*mode));
                    continue;
                }
            } else if (!o.thomson && line.startsWith(u"Mode")) {
                if (auto mode = broadcomMode(line)) {
                    applyMode(std::move(*mode));
                    continue;
                }
            }
        }

        // Thomson has no max-rate line, so its flag is set at once. "Max:" is taken only if
        // extractNumbers succeeds, while any other "Max" line is always taken, and the two forms
        // fill MaxPoint in opposite order. Either way the line ends this pass.
        if (!f.max) {
            if (o.thomson) {
                f.max = true;
            } else if (line.startsWith(u"Max")) {
                if (line.size() > 3 && line[3] == u':') {
                    if (extractNumbers(line, true, false, s)) {
                        out.speedMax = MaxPoint{o.afterGap, now, s.firstNumber, s.secondNumber};
                        f.max = true;
                    }
                } else {
                    extractNumbers(line, false, false, s);
                    out.speedMax = MaxPoint{o.afterGap, now, s.secondNumber, s.firstNumber};
                    f.max = true;
                }
                continue;
            }
        }

        if (!f.rate && (o.thomson ? line.contains(u"Payload") : line.contains(u"Upstream rate ="))) {
            // A rate line that starts with "Max" is followed by the actual rate on the next line.
            // If the reply ends there, the loop stops.
            if (line.startsWith(u"Max")) {
                if (i + 1 >= count) {
                    break;
                }
                line = stats[++i];
            }
            // ok starts true because Thomson's extractNumbers result is not checked. Its numbers
            // are swapped, so its first number lands in the downstream column, where Broadcom's
            // second number does.
            bool ok = true;
            if (o.thomson) {
                extractNumbers(line, false, true, s);
                std::swap(s.firstNumber, s.secondNumber);
            } else {
                ok = extractNumbers(line, true, false, s);
            }
            if (ok) {
                out.speed = ChartPoint{o.afterGap, now, s.firstNumber, s.secondNumber};
                table[5][1] = generalText(s.secondNumber, loc);
                table[5][2] = generalText(s.firstNumber, loc);
                out.downspeed = QStringLiteral("Down speed: ") + table[5][1] + QStringLiteral(" kbps");
                out.upspeed = QStringLiteral("Up speed: ") + table[5][2] + QStringLiteral(" kbps");
                f.rate = true;
            }
            continue;
        }

        if (!f.snr && (o.thomson ? line.contains(u"Margins") : line.contains(u"SNR"))) {
            extractNumbers(line, false, o.thomson, s);
            const double down = s.firstNumber;
            const double up = s.secondNumber;
            // The first number is the downstream margin. Extremes are updated on every sample that
            // has an SNR line.
            out.margin = ChartPoint{o.afterGap, now, up, down};
            s.extremes = updateExtremes(s.extremes, up, down, now);
            out.extremes = s.extremes;
            table[6][1] = fixed1Text(down, loc);
            table[6][2] = fixed1Text(up, loc);
            out.downSnrMargin = QStringLiteral("Down SNRM: ") + table[6][1] + QStringLiteral(" dB");
            out.upSnrMargin = QStringLiteral("Up SNRM: ") + table[6][2] + QStringLiteral(" dB");
            f.snr = true;
            continue;
        }
        if (!f.attn && (o.thomson ? line.contains(u"Attenuation") : line.contains(u"Attn"))) {
            extractNumbers(line, false, o.thomson, s);
            table[4][1] = fixed1Text(s.firstNumber, loc);
            table[4][2] = fixed1Text(s.secondNumber, loc);
            f.attn = true;
            continue;
        }

        // Matching "iolation" finds the word whatever its first letter's case. There is no
        // continue here: the line the block ended on still goes through the power, depth and later
        // tests, which is why line is reloaded.
        if (!f.errors &&
            (line.startsWith(u"SFErr") || line.startsWith(u"OHFErr") || line.contains(u"iolation"))) {
            i = errorBlock(stats, i, o, s, now, factor, out);
            line = stats[i];
            f.errors = true;
        }

        if (!f.power && (o.thomson ? line.contains(u"Output power") : line.startsWith(u"Pwr"))) {
            extractNumbers(line, false, o.thomson, s);
            table[7][1] = fixed1Text(s.firstNumber, loc);
            table[7][2] = fixed1Text(s.secondNumber, loc);
            f.power = true;
            continue;
        }
        if (!f.depth && (o.thomson ? line.contains(u"Depth") : line.startsWith(u"D:"))) {
            extractNumbers(line, false, o.thomson, s);
            table[8][1] = generalText(s.firstNumber, loc);
            table[8][2] = generalText(s.secondNumber, loc);
            // Depth below 2 counts as interleave off, e.g. 1 gives OFF and 64 gives ON.
            out.interleave = s.firstNumber < 2 ? QStringLiteral("Interleave: OFF") : QStringLiteral("Interleave: ON");
            f.depth = true;
            continue;
        }

        if (!f.uptime) {
            if (o.thomson && line.contains(u"Up time")) {
                const qsizetype d = findDigit(line, 5);
                if (d >= 0) {
                    out.uptime = QStringLiteral("DSL uptime: ") + routerDurationText(line.mid(d).toString());
                    f.uptime = true;
                }
                continue;
            }
            // The "AS" line's first number is converted to seconds by toUptimeSeconds.
            if (!o.thomson && line.startsWith(u"AS")) {
                extractNumbers(line, false, false, s);
                out.uptime = QStringLiteral("AS uptime: ") + timeString(toUptimeSeconds(s.firstNumber));
                f.uptime = true;
                continue;
            }
        }

        if (!f.status) {
            if (o.thomson && line.contains(u"Modem state")) {
                // "up" anywhere in the lowered line counts as link up, and anything else as down.
                status = line.toString().toLower().contains(u"up") ? QStringLiteral("DSL Link Up")
                                                                   : QStringLiteral("DSL link Down");
                f.status = true;
            } else if (!o.thomson && line.startsWith(u"Status:")) {
                // The status text starts at the first letter after "Status:". A line with no
                // letter leaves the flag unset.
                for (qsizetype p = 7; p < line.size(); ++p) {
                    if (line[p].isLetter()) {
                        status = line.mid(p).toString();
                        f.status = true;
                        break;
                    }
                }
            }
            // The status cell is written on every pass until a status is found. A reply without a
            // status line leaves it empty rather than keeping the last sample's value.
            table[1][1] = status;
        }

        if (!f.bitswap) {
            // Thomson has no bitswap line. Unlike CRC and FEC, the swap count's rule reports no
            // counter reset.
            if (o.thomson) {
                f.bitswap = true;
            } else if (line.startsWith(u"Bitswap")) {
                extractNumbers(line, false, false, s);
                out.swaps = applyCounterRule(s.prevSwapsDown, s.prevSwapsUp, s.firstNumber, s.secondNumber,
                                             factor, o.afterGap, now);
                f.bitswap = true;
            }
        }

        if (f.all()) {
            break;
        }
        // Without a rate line in the first 31 lines this is not a statistics reply.
        if (i >= 31 && !f.rate) {
            break;
        }
    }
    // Only the rate decides success. Table cells whose lines were missing keep the values from
    // earlier samples.
    return f.rate;
}

} // namespace lumaret
