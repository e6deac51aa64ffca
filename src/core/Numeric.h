// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>

namespace lumaret {

// Nearest integer, ties to even (10.5 -> 10, 11.5 -> 12), as chart pixel
// arithmetic expects. Out-of-range and non-finite input is clamped so a wild
// value can never turn into undefined behaviour in an int conversion.
inline int nearest(double x)
{
    if (!std::isfinite(x)) {
        return x > 0 ? 1000000000 : (x < 0 ? -1000000000 : 0);
    }
    if (x > 1e9) return 1000000000;
    if (x < -1e9) return -1000000000;
    return static_cast<int>(std::nearbyint(x));
}

} // namespace lumaret
