// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/ToneParsers.h"

#include "core/Numeric.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumaret {

// The header is looked for from the second line and only where at least two lines follow it: the
// data line it points to, and the prompt.
std::optional<std::size_t> toneDataStart(const Lines& view)
{
    const std::size_t count = view.size();
    if (count < 3) {
        return std::nullopt;
    }
    for (std::size_t h = 1; h < count - 2; ++h) {
        if (view[h].contains(u"Tone")) {
            return h + 1;
        }
    }
    return std::nullopt;
}

// For "12\t\t9" the last three characters are two tabs and "9", so 9 is read; in "139 1" the "9"
// continues "13" and is passed over, so the final "1" is read. A line with no digit in its last
// three characters gives 0.
int broadcomBits(QStringView line)
{
    // The router right-aligns the count after tabs ("12\t\t9"). Taking the last
    // run of digits that starts among the last three characters also reads
    // single-blank layouts ("139 1") without picking up the tone number's tail.
    const qsizetype n = line.size();
    qsizetype start = -1;
    for (qsizetype p = std::max<qsizetype>(n - 3, 0); p < n; ++p) {
        if (isDigit(line[p]) && (p == 0 || !isDigit(line[p - 1]))) {
            start = p;
        }
    }
    if (start < 0) {
        return 0;
    }
    return digitsToInt(line.mid(start));
}

std::vector<int> thomsonBits(const Lines& view)
{
    std::vector<int> bits;
    const std::size_t count = view.size();
    for (std::size_t i = 2; i + 1 < count; ++i) {
        const QStringView line = view[i];
        // The digits before the first ":" are the line's own tone number.
        qsizetype p = line.indexOf(u':');
        // Without a colon the scan starts at the line's first character.
        p = p < 0 ? 0 : p + 1;
        while (p < line.size()) {
            if (!isDigit(line[p])) {
                ++p;
                continue;
            }
            int v = line[p].unicode() - u'0';
            ++p;
            if (p < line.size() && isDigit(line[p])) {
                v = v * 10 + (line[p].unicode() - u'0');
                ++p;
            }
            // Checked before the push, so at most kToneCount values come back.
            if (bits.size() >= static_cast<std::size_t>(kToneCount)) {
                return bits;
            }
            bits.push_back(v);
        }
    }
    return bits;
}

void parseBits(const Lines& view, const ParseOptions& o, ParserState& s, SampleParse& out)
{
    if (!(o.doBitloading || o.doBitswaps) || view.size() <= 10) {
        return;
    }
    // Marked as soon as the reply is long enough and a bits option is on, even when no tone data
    // is found below.
    out.bitsStepRan = true;
    std::vector<int> loading;
    bool dataFound = true;
    if (o.thomson) {
        loading = thomsonBits(view);
    } else if (auto start = toneDataStart(view)) {
        // The last line is the prompt, never a tone.
        for (std::size_t i = *start; i + 1 < view.size() && loading.size() < static_cast<std::size_t>(kToneCount);
             ++i) {
            loading.push_back(broadcomBits(view[i]));
        }
    } else {
        dataFound = false;
    }

    ToneValues<int> bits;
    for (std::size_t j = 0; j < loading.size(); ++j) {
        int b = loading[j];
        // Annex M lines carry no data on the three guard tones between the bands.
        if (o.annexM && j >= 57 && j <= 59) {
            b = 0;
        }
        if (o.doBitloading) {
            bits.set(static_cast<int>(j), b);
        }
        if (o.doBitswaps) {
            // Each sample adds the absolute change per tone, saturating at int's maximum: a tone
            // going from 6 to 9 bits adds 3.
            if (s.bitsKnown && j < s.previousBits.size()) {
                const long long change = std::llabs(static_cast<long long>(b) - s.previousBits[j]);
                const long long sum = static_cast<long long>(s.bitswapCounts[j]) + change;
                s.bitswapCounts[j] = sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                           : static_cast<int>(sum);
                s.previousBits[j] = b;
            } else {
                // A tone the reference loading did not have becomes its reference now.
                s.previousBits.push_back(b);
            }
        }
    }
    // Without a header nothing is published and bitsKnown keeps its value; the Thomson path always
    // counts as found, even when empty.
    if (!dataFound) {
        return;
    }
    if (o.doBitloading) {
        bits.lastTone = s.lastToneIndex;
        out.bits = std::move(bits);
    }
    if (o.doBitswaps) {
        // The first sample with data only sets the reference; swap counts are published from the
        // next one on, with every tone marked present.
        if (s.bitsKnown) {
            ToneValues<int> swaps;
            swaps.values = s.bitswapCounts;
            swaps.present.assign(kToneCount, true);
            swaps.lastTone = s.lastToneIndex;
            out.bitswaps = std::move(swaps);
        }
        s.bitsKnown = true;
    }
}

// Skips the first run of digits (the tone number), then everything up to the next digit or, with
// allowMinus, a "-". For "12 -95.5" that gives -95.5 with allowMinus and 95.5 without.
std::optional<float> toneValue(QStringView line, bool allowMinus)
{
    const qsizetype n = line.size();
    qsizetype p = findDigit(line, 0);
    if (p < 0) {
        return std::nullopt;
    }
    while (p < n && isDigit(line[p])) {
        ++p;
    }
    while (p < n && !isDigit(line[p]) && !(allowMinus && line[p] == u'-')) {
        ++p;
    }
    if (p >= n) {
        return std::nullopt;
    }
    // The first character is taken unconditionally so a leading "-" is not cut off by the digit
    // loop below.
    const qsizetype start = p++;
    while (p < n && (isDigit(line[p]) || line[p] == u'.')) {
        ++p;
    }
    const auto v = toRouterNumber(line.mid(start, p - start));
    // Values beyond float's range are dropped rather than cast.
    if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*v);
}

int snrOverlayScale(int k, float v)
{
    // The axis keeps its top k while v fits under 5k/2 (integer division): with k 20, anything up
    // to 50 keeps it.
    if (!std::isfinite(v) || v <= static_cast<float>((5 * k) / 2)) {
        return k;
    }
    // Beyond any real SNR the axis would only lose its bits; keep it bounded.
    const double target = std::min(2.0 * static_cast<double>(v) / 5.0 + 0.5, 1.0e6);
    int next = nearest(target);
    // An odd result is raised by one, so the top stays even.
    if (next % 2 != 0) {
        ++next;
    }
    return next;
}

void parseSnr(const Lines& view, const ParseOptions& o, const ParserState& s, SampleParse& out)
{
    // SNR per tone is not read from Thomson replies.
    if (!o.doSnrPerTone || view.size() <= 10 || o.thomson) {
        return;
    }
    const auto start = toneDataStart(view);
    if (!start) {
        return;
    }
    ToneValues<float> values;
    values.lastTone = s.lastToneIndex;
    int k = 20;
    // Only tones up to lastToneIndex are read; a line without a value leaves its tone unset
    // instead of ending the scan.
    for (int j = 0; j <= s.lastToneIndex && j < kToneCount; ++j) {
        const std::size_t i = *start + static_cast<std::size_t>(j);
        if (i >= view.size()) {
            break;
        }
        const auto v = toneValue(view[i], false);
        if (!v) {
            continue;
        }
        if (o.snrWithBitloading) {
            k = snrOverlayScale(k, *v);
        }
        values.set(j, *v);
    }
    // k starts at 20 on each call and only grows, so it ends as the top needed by this reply's
    // largest value.
    if (o.snrWithBitloading) {
        out.snrOverlayYMax = k;
        out.snrOverlay = std::move(values);
    } else {
        out.snr = std::move(values);
    }
}

// Returns values even when no tone line yields a number, as long as the reply has a header and
// more than ten lines.
std::optional<ToneValues<float>> parseLineDiag(const Lines& view, int lastToneIndex)
{
    const auto start = toneDataStart(view);
    if (view.size() <= 10 || !start) {
        return std::nullopt;
    }
    ToneValues<float> values;
    values.lastTone = lastToneIndex;
    for (int j = 0; j <= lastToneIndex && j < kToneCount; ++j) {
        const std::size_t i = *start + static_cast<std::size_t>(j);
        if (i >= view.size()) {
            break;
        }
        if (const auto v = toneValue(view[i], true)) {
            values.set(j, *v);
        }
    }
    return values;
}

} // namespace lumaret
