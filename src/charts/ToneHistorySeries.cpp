// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ToneHistorySeries.h"

#include "charts/ChartTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace lumaret {

namespace {

// Stops of the scale, evenly spaced from the lowest level to the top: the
// viridis map, whose lightness climbs steadily, so a lower value always
// reads darker, in print and for the colour blind alike.
constexpr std::array<QRgb, 9> kStops = {0xff440154, 0xff482878, 0xff3e4989, 0xff31688e, 0xff26828e,
                                        0xff1f9e89, 0xff35b779, 0xff6ece58, 0xfffde725};

QRgb blend(QRgb a, QRgb b, double f)
{
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

std::array<QRgb, 256> colourTable(ToneHistoryKind kind, QRgb none)
{
    std::array<QRgb, 256> table{};
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] = levelColour(kind, i, none);
    }
    return table;
}

} // namespace

int topLevel(ToneHistoryKind kind)
{
    return kind == ToneHistoryKind::Bits ? kBitsTopLevel : kSnrTopLevel;
}

double levelValue(ToneHistoryKind kind, int level)
{
    return kind == ToneHistoryKind::Bits ? level : static_cast<double>(level) / kSnrLevelsPerDb;
}

QRgb levelColour(ToneHistoryKind kind, int level, QRgb none)
{
    if (level == kNoLevel) {
        return none;
    }
    const double f = std::clamp(static_cast<double>(level) / topLevel(kind), 0.0, 1.0);
    const double pos = f * (kStops.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(pos), kStops.size() - 2);
    return blend(kStops[i], kStops[i + 1], pos - static_cast<double>(i));
}

int ToneSeries::pictureAt(DateTime t) const
{
    return static_cast<int>(std::upper_bound(times_.begin(), times_.end(), t) - times_.begin()) - 1;
}

int ToneSeries::pictureBefore(DateTime t) const
{
    return static_cast<int>(std::lower_bound(times_.begin(), times_.end(), t) - times_.begin()) - 1;
}

std::uint8_t ToneSeries::level(int row, int tone) const
{
    if (row < 0 || row >= pictureCount() || tone < 0 || tone >= tones_) {
        return kNoLevel;
    }
    return levels(row)[tone];
}

std::optional<float> ToneSeries::value(int row, int tone) const
{
    const std::uint8_t l = level(row, tone);
    if (l == kNoLevel) {
        return std::nullopt;
    }
    if (kind_ == ToneHistoryKind::Bits) {
        return static_cast<float>(l);
    }
    const std::int16_t c = centiDb_[static_cast<std::size_t>(row) * static_cast<std::size_t>(tones_) +
                                    static_cast<std::size_t>(tone)];
    return static_cast<float>(c) / 100.0F;
}

bool ToneSeries::changedAt(int row, int tone) const
{
    if (kind_ == ToneHistoryKind::Bits) {
        return levels(row)[tone] != levels(row - 1)[tone];
    }
    const std::size_t at =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(tones_) + static_cast<std::size_t>(tone);
    const int now = centiDb_[at];
    const int before = centiDb_[at - static_cast<std::size_t>(tones_)];
    if (now == kNoSnr || before == kNoSnr) {
        return now != before;
    }
    return std::abs(now - before) >= kSnrChangeCentiDb;
}

std::vector<int> ToneSeries::changes(int firstRow, int lastRow, int tones) const
{
    std::vector<int> out(static_cast<std::size_t>(std::max(0, tones)), 0);
    const int n = std::min(std::max(0, tones), tones_);
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, pictureCount() - 1);
    if (n == 0 || firstRow > lastRow) {
        return out;
    }
    // Changes at rows 1..end-1 of every tone: the mark of end's block plus
    // the rows of that block before end.
    std::vector<std::uint32_t> upper(static_cast<std::size_t>(n));
    std::vector<std::uint32_t> lower(static_cast<std::size_t>(n));
    auto countBefore = [this, n](int end, std::vector<std::uint32_t>& into) {
        const int block = end / kChangeBlock;
        const std::uint32_t* mark = changeMarks_.data() + static_cast<std::size_t>(block) * tones_;
        std::copy(mark, mark + n, into.begin());
        for (int r = std::max(1, block * kChangeBlock); r < end; ++r) {
            for (int t = 0; t < n; ++t) {
                into[static_cast<std::size_t>(t)] += changedAt(r, t) ? 1 : 0;
            }
        }
    };
    countBefore(lastRow + 1, upper);
    countBefore(firstRow, lower);
    for (int t = 0; t < n; ++t) {
        const auto i = static_cast<std::size_t>(t);
        out[i] = static_cast<int>(upper[i] - lower[i]);
    }
    return out;
}

ToneSeriesBuilder::ToneSeriesBuilder(ToneHistoryKind kind) : kind_(kind) {}

void ToneSeriesBuilder::widen(int tones)
{
    const std::size_t rows = times_.size();
    std::vector<std::uint8_t> levels(rows * static_cast<std::size_t>(tones), kNoLevel);
    std::vector<std::int16_t> centi(kind_ == ToneHistoryKind::Snr ? levels.size() : 0, kNoSnr);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t from = r * static_cast<std::size_t>(stride_);
        const std::size_t to = r * static_cast<std::size_t>(tones);
        std::copy_n(levels_.begin() + static_cast<std::ptrdiff_t>(from), stride_,
                    levels.begin() + static_cast<std::ptrdiff_t>(to));
        if (!centi.empty()) {
            std::copy_n(centiDb_.begin() + static_cast<std::ptrdiff_t>(from), stride_,
                        centi.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    levels_ = std::move(levels);
    centiDb_ = std::move(centi);
    stride_ = tones;
}

void ToneSeriesBuilder::add(DateTime time, const float* values, int count)
{
    if (!std::isfinite(time)) {
        return;
    }
    // Tone numbers past the last a chart can show are a router's mistake.
    count = std::clamp(count, 0, kChartToneCount);
    if (!times_.empty() && time < times_.back()) {
        time = times_.back();
    }
    if (count > stride_) {
        widen(count);
    }
    times_.push_back(time);
    const std::size_t at = levels_.size();
    levels_.resize(at + static_cast<std::size_t>(stride_), kNoLevel);
    std::uint8_t* row = levels_.data() + at;
    if (kind_ == ToneHistoryKind::Bits) {
        for (int k = 0; k < count; ++k) {
            const float v = values[k];
            if (std::isfinite(v)) {
                row[k] = static_cast<std::uint8_t>(std::clamp<long>(std::lround(v), 0, kBitsTopLevel));
            }
        }
        return;
    }
    centiDb_.resize(levels_.size(), kNoSnr);
    std::int16_t* centi = centiDb_.data() + at;
    for (int k = 0; k < count; ++k) {
        const float v = values[k];
        if (std::isfinite(v)) {
            centi[k] = static_cast<std::int16_t>(std::clamp<long>(std::lround(v * 100.0), -32767, 32767));
            row[k] = static_cast<std::uint8_t>(
                std::clamp<long>(std::lround(v * kSnrLevelsPerDb), 0, kSnrTopLevel));
        }
    }
}

ToneSeries ToneSeriesBuilder::finish()
{
    ToneSeries s;
    s.kind_ = kind_;
    s.tones_ = stride_;
    const int rows = static_cast<int>(times_.size());
    s.times_ = std::move(times_);
    s.centiDb_ = std::move(centiDb_);
    if (rows == 0 || stride_ == 0) {
        s.times_.clear();
        s.tones_ = 0;
        return s;
    }
    s.raster_ = QImage(stride_, rows, QImage::Format_Indexed8);
    // The image's own colours are the scale's with no value left light
    // grey, for anyone who draws it as it is.
    const auto table = colourTable(kind_, qRgb(0xe6, 0xe6, 0xe6));
    s.raster_.setColorTable(QList<QRgb>(table.begin(), table.end()));
    for (int r = 0; r < rows; ++r) {
        std::memcpy(s.raster_.scanLine(r), levels_.data() + static_cast<std::size_t>(r) * stride_,
                    static_cast<std::size_t>(stride_));
    }
    levels_.clear();
    levels_.shrink_to_fit();

    const int blocks = rows / ToneSeries::kChangeBlock + 1;
    s.changeMarks_.assign(static_cast<std::size_t>(blocks) * stride_, 0);
    std::vector<std::uint32_t> running(static_cast<std::size_t>(stride_), 0);
    // A mark for every block start up to and including the end: a run of
    // rows may end with the last one.
    for (int r = 0; r <= rows; ++r) {
        if (r % ToneSeries::kChangeBlock == 0) {
            std::copy(running.begin(), running.end(),
                      s.changeMarks_.begin() +
                          static_cast<std::ptrdiff_t>(r / ToneSeries::kChangeBlock) * stride_);
        }
        if (r > 0 && r < rows) {
            for (int t = 0; t < stride_; ++t) {
                running[static_cast<std::size_t>(t)] += s.changedAt(r, t) ? 1 : 0;
            }
        }
    }
    stride_ = 0;
    return s;
}

ToneSeries mergeToneSeries(const ToneSeries& a, const ToneSeries& b)
{
    if (b.empty()) {
        return a;
    }
    if (a.empty() && a.kind() == b.kind()) {
        return b;
    }
    ToneSeriesBuilder merged(a.kind());
    std::vector<float> values;
    auto take = [&values, &merged](const ToneSeries& s, int row) {
        values.assign(static_cast<std::size_t>(s.toneCount()), std::nanf(""));
        for (int t = 0; t < s.toneCount(); ++t) {
            if (const auto v = s.value(row, t)) {
                values[static_cast<std::size_t>(t)] = *v;
            }
        }
        merged.add(s.time(row), values);
    };
    int i = 0;
    int j = 0;
    while (i < a.pictureCount() || j < b.pictureCount()) {
        if (j >= b.pictureCount() || (i < a.pictureCount() && a.time(i) <= b.time(j))) {
            take(a, i++);
        } else {
            take(b, j++);
        }
    }
    return merged.finish();
}

int ToneViewGrid::firstTone(int x) const
{
    return static_cast<int>(static_cast<long long>(x) * toneCount / std::max(1, width));
}

int ToneViewGrid::endTone(int x) const
{
    const int end = static_cast<int>(static_cast<long long>(x + 1) * toneCount / std::max(1, width));
    return std::max(firstTone(x) + 1, end);
}

std::optional<std::pair<int, int>> ToneViewGrid::rows(const ToneSeries& s, int y) const
{
    const DateTime span = top - bottom;
    if (!(span > 0.0) || height < 1) {
        return std::nullopt;
    }
    const DateTime high = std::min(top - span * y / height, known);
    const DateTime low = top - span * (y + 1) / height;
    if (low >= known) {
        return std::nullopt;
    }
    const int last = s.pictureBefore(high);
    if (last < 0) {
        return std::nullopt;
    }
    return std::pair(std::max(0, s.pictureAt(low)), last);
}

double ToneViewGrid::yOf(DateTime t) const
{
    const DateTime span = top - bottom;
    return span > 0.0 ? (top - t) / span * height : 0.0;
}

namespace {

// The lower level of each tone of two pictures, sixteen tones at a time: a
// loop of known length is turned into vector instructions at the usual
// optimisation, where one of unknown length is not.
void keepLower(std::uint8_t* __restrict low, const std::uint8_t* __restrict row, int n)
{
    int t = 0;
    for (; t + 16 <= n; t += 16) {
        std::uint8_t* __restrict a = low + t;
        const std::uint8_t* __restrict b = row + t;
        for (int j = 0; j < 16; ++j) {
            a[j] = b[j] < a[j] ? b[j] : a[j];
        }
    }
    for (; t < n; ++t) {
        low[t] = row[t] < low[t] ? row[t] : low[t];
    }
}

// The lower of each tone and the one after it, sixteen at a time; the last
// tone's pair is itself and the padding after it.
void pairLower(std::uint8_t* __restrict pairs, const std::uint8_t* __restrict low, int n)
{
    int t = 0;
    for (; t + 16 <= n; t += 16) {
        for (int j = 0; j < 16; ++j) {
            const std::uint8_t a = low[t + j];
            const std::uint8_t b = low[t + j + 1];
            pairs[t + j] = b < a ? b : a;
        }
    }
    for (; t < n; ++t) {
        pairs[t] = low[t + 1] < low[t] ? low[t + 1] : low[t];
    }
}

// Where each column reads its tones in a row's work buffer: the lowest
// level of each tone (and one byte with no value past the last), then the
// lower of each pair of neighbours. A column of up to four tones is two
// reads with no branch (one tone or a pair twice, three or four tones as
// two pairs); wider ones walk their tones.
struct Columns {
    std::vector<std::array<std::uint16_t, 2>> at;
    std::vector<int> first;
    std::vector<int> end;
    bool narrow = true;
};

Columns columnsOf(const ToneViewGrid& grid, int width, int tones)
{
    Columns c;
    c.at.resize(static_cast<std::size_t>(width));
    c.first.resize(c.at.size());
    c.end.resize(c.at.size());
    const int pairs = tones + 1;
    for (int x = 0; x < width; ++x) {
        const auto i = static_cast<std::size_t>(x);
        // Tones past the widest picture read the padding, which has no value.
        const int f = std::min(grid.firstTone(x), tones);
        const int e = std::min(grid.endTone(x), tones);
        c.first[i] = f;
        c.end[i] = e;
        auto two = [&c, i](int a, int b) {
            c.at[i] = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)};
        };
        switch (e - f) {
        case 1:
            two(f, f);
            break;
        case 2:
            two(pairs + f, pairs + f);
            break;
        case 3:
            two(pairs + f, pairs + f + 1);
            break;
        case 4:
            two(pairs + f, pairs + f + 2);
            break;
        default:
            // None (past the last tone) or more than four.
            two(tones, tones);
            c.narrow = c.narrow && e <= f;
        }
    }
    return c;
}

} // namespace

void composeToneView(const ToneSeries& s, const ToneViewGrid& grid, QRgb none, QImage& out)
{
    const QSize size(std::max(1, grid.width), std::max(1, grid.height));
    if (out.size() != size || out.format() != QImage::Format_RGB32) {
        out = QImage(size, QImage::Format_RGB32);
    }
    const auto table = colourTable(s.kind(), none);
    const int tones = s.toneCount();
    const Columns columns = columnsOf(grid, size.width(), tones);
    // The lowest level of each tone over the row's pictures, one more byte
    // with no value for the columns past the last tone, and the pairs.
    std::vector<std::uint8_t> lowest(2 * (static_cast<std::size_t>(tones) + 1), kNoLevel);
    // The pictures of the row above; none before the first row.
    std::pair<int, int> previous{-2, -2};
    const auto lineBytes = static_cast<std::size_t>(size.width()) * sizeof(QRgb);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto rows = grid.rows(s, y);
        // A row covered by the same pictures as the one above is the same.
        const std::pair<int, int> these = rows.value_or(std::pair(-1, -1));
        if (y > 0 && these == previous) {
            std::memcpy(line, out.constScanLine(y - 1), lineBytes);
            continue;
        }
        previous = these;
        if (!rows) {
            std::fill(line, line + size.width(), none);
            continue;
        }
        std::uint8_t* low = lowest.data();
        std::memcpy(low, s.levels(rows->first), static_cast<std::size_t>(tones));
        for (int r = rows->first + 1; r <= rows->second; ++r) {
            keepLower(low, s.levels(r), tones);
        }
        if (columns.narrow) {
            pairLower(low + tones + 1, low, tones);
            for (int x = 0; x < size.width(); ++x) {
                const std::array<std::uint16_t, 2>& at = columns.at[static_cast<std::size_t>(x)];
                line[x] = table[std::min(low[at[0]], low[at[1]])];
            }
            continue;
        }
        for (int x = 0; x < size.width(); ++x) {
            std::uint8_t m = kNoLevel;
            const auto i = static_cast<std::size_t>(x);
            for (int t = columns.first[i]; t < columns.end[i]; ++t) {
                m = low[t] < m ? low[t] : m;
            }
            line[x] = table[m];
        }
    }
}

std::optional<ShownTone> shownTone(const ToneSeries& s, const ToneViewGrid& grid, int x, int y)
{
    if (x < 0 || x >= grid.width || y < 0 || y >= grid.height) {
        return std::nullopt;
    }
    const auto rows = grid.rows(s, y);
    if (!rows) {
        return std::nullopt;
    }
    const int t0 = grid.firstTone(x);
    const int t1 = std::min(grid.endTone(x), s.toneCount());
    ShownTone best{rows->second, t0};
    int bestLevel = kNoLevel;
    for (int r = rows->second; r >= rows->first; --r) {
        for (int t = t0; t < t1; ++t) {
            const int l = s.levels(r)[t];
            if (l < bestLevel) {
                bestLevel = l;
                best = {r, t};
            }
        }
    }
    return best;
}

} // namespace lumaret
