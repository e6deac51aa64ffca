// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours are stored the way the settings file keeps them: 0x00BBGGRR, red in
// the low byte.

#include <QColor>
#include <cstdint>

namespace lumaret {

using Colour = std::uint32_t;

inline QColor toQColor(Colour c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline Colour fromQColor(const QColor& q)
{
    return static_cast<Colour>(q.red()) | (static_cast<Colour>(q.green()) << 8) |
           (static_cast<Colour>(q.blue()) << 16);
}

inline constexpr Colour kUpColourDefault = 0x008000;    // green
inline constexpr Colour kDownColourDefault = 0x0000FF;  // red
inline constexpr Colour kOtherColourDefault = 0xFF0000; // blue
inline constexpr Colour kSnrColourDefault = 0x800080;   // purple
inline constexpr Colour kChartBackgroundDefault = 0xD8FFFF;
inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

} // namespace lumaret
