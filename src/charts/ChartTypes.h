// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every chart shares: the tone range of the per-tone charts and their
// band tables, the chart's own pen, the pixel bounds that keep wild values
// drawable, the colour behind texts, and how a model tells its widget that
// the picture is out of date.

#include "core/Colour.h"

#include <array>
#include <functional>
#include <utility>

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

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least `need`: the
// steps between axis labels, which then read as round figures.
inline long long niceStepAtLeast(long long need)
{
    for (long long power = 1;; power *= 10) {
        for (const long long base : {1, 2, 5}) {
            if (base * power >= need) {
                return base * power;
            }
        }
    }
}

// How many grid steps lie between two labelled lines (1, 2, 5, 10, ...), so
// that the labels of a chart squeezed by a small window stand a text height
// apart instead of overprinting each other.
inline int labelStride(int pixelsPerStep, int textHeight)
{
    const int pps = pixelsPerStep < 1 ? 1 : pixelsPerStep;
    return static_cast<int>(niceStepAtLeast((textHeight + pps - 1) / pps));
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

// Base of every chart model. Setters store and return whether anything
// changed; a change the picture shows also tells the widget, which repaints.
// So a chart repaints alike whether the window goes through the widget or
// through the model it hands out.
class ChartModelNotifier {
public:
    void setRepaintHandler(std::function<void()> handler) { repaint_ = std::move(handler); }

    // While the returned hold lives, changes ask for no repaint: a snapshot
    // borrows a setting and gives it back, and the screen never changes.
    class RepaintHold {
    public:
        explicit RepaintHold(ChartModelNotifier& n) : n_(n), was_(std::exchange(n.held_, true)) {}
        ~RepaintHold() { n_.held_ = was_; }
        RepaintHold(const RepaintHold&) = delete;
        RepaintHold& operator=(const RepaintHold&) = delete;

    private:
        ChartModelNotifier& n_;
        bool was_;
    };
    [[nodiscard]] RepaintHold holdRepaints() { return RepaintHold(*this); }

protected:
    // Stores v; true when the field changed.
    template <typename T> static bool store(T& field, const T& v)
    {
        if (field == v) {
            return false;
        }
        field = v;
        return true;
    }
    void requestRepaint() const
    {
        if (repaint_ && !held_) {
            repaint_();
        }
    }
    // Passes a setter's "changed" through, asking for a repaint when true.
    bool repaintIf(bool changed) const
    {
        if (changed) {
            requestRepaint();
        }
        return changed;
    }

private:
    std::function<void()> repaint_;
    bool held_ = false;
};

} // namespace lumaret
