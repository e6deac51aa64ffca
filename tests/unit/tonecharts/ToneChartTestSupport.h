// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the per-tone chart tests: reading axis labels and plot
// lines back out of a RecordingCanvas.

#include "support/RecordingCanvas.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumaret::test {

using Record = RecordingCanvas::Record;

// Size, plot bottom and band colours both per-tone chart tests draw with.
constexpr int kW = 768;
constexpr int kH = 300;
constexpr int kBottom = kH - 40;
constexpr Colour kBandUp = 0x00AA00;
constexpr Colour kBandDown = 0x0000AA;
constexpr Colour kBandOther = 0xAA0000;

inline int sixPerChar(const QString& s) { return RecordingCanvas::kCharWidth * static_cast<int>(s.size()); }

// Texts drawn with their top edge at y, in drawing order.
inline std::vector<Record> textsAtY(const RecordingCanvas& c, int y)
{
    std::vector<Record> out;
    for (const auto& r : c.texts()) {
        if (r.y1 == y && r.orientation == 0) {
            out.push_back(r);
        }
    }
    return out;
}

inline QStringList labelTexts(const std::vector<Record>& records)
{
    QStringList out;
    for (const auto& r : records) {
        out << r.text;
    }
    return out;
}

inline QStringList numbers(int from, int step, int to)
{
    QStringList out;
    for (int v = from; v <= to; v += step) {
        out << QString::number(v);
    }
    return out;
}

// Everything drawn after the last text: bars and curves come last.
inline std::vector<Record> plotLines(const RecordingCanvas& c)
{
    const auto& all = c.records();
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].op == RecordingCanvas::Op::Text) {
            start = i + 1;
        }
    }
    std::vector<Record> out;
    for (std::size_t i = start; i < all.size(); ++i) {
        if (all[i].op == RecordingCanvas::Op::Line) {
            out.push_back(all[i]);
        }
    }
    return out;
}

} // namespace lumaret::test
