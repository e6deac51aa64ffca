#pragma once
// What every chart shares: the tone range of the per-tone charts and their
// band tables, the chart's own pen, the pixel bounds that keep wild values
// drawable and the colour behind texts.

#include "core/Colour.h"

#include <array>

namespace lumaret {

inline constexpr int kChartToneCount = 4096;
inline constexpr int kChartHighestTone = kChartToneCount - 1;

// Router replies have been seen with tone numbers past the end of the band
// plan, so every tone index that reaches a chart is pinned to 0..4095.
inline int clampTone(int tone)
{
    return tone < 0 ? 0 : (tone > kChartHighestTone ? kChartHighestTone : tone);
}

// Keeps a pixel coordinate inside what the raster engine's fixed-point
// arithmetic can take, whatever value a tone carries.
inline int clampPixel(long long v)
{
    constexpr long long kLimit = 1000000;
    return static_cast<int>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

// Four upstream and four downstream bands as (first tone, last tone) pairs,
// entries 2b and 2b + 1 of each table. Shared by both per-tone charts.
struct ToneBands {
    std::array<int, 8> up{};
    std::array<int, 8> down{};

    // Index outside 0..7 is ignored: the band plan parser never sends one,
    // but a table write must not be able to go astray.
    static bool setEntry(std::array<int, 8>& table, int index, int tone);
    static bool contains(const std::array<int, 8>& table, int tone);
    bool inUp(int tone) const { return contains(up, tone); }
    bool inDown(int tone) const { return contains(down, tone); }
};

// The pen a chart owns: its colour draws borders, ticks and labels, its
// width the bars.
struct ChartPen {
    Colour colour = kBlack;
    int width = 1;
    bool operator==(const ChartPen&) const = default;
};

// Background behind axis labels and the default area colour around the plot:
// the platform's window colour, white without a GUI application.
Colour systemWindowColour();

} // namespace lumaret
