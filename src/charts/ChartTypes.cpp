// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartTypes.h"

#include <QGuiApplication>
#include <QPalette>

namespace lumaret {

// Edits and lookups on the four-band tone tables, plus the colour behind texts. setEntry stores
// one of a table's eight entries and says whether it changed. contains checks each (first, last)
// pair inclusively, so a pair whose first entry exceeds its last matches no tone.
bool ToneBands::setEntry(std::array<int, 8>& table, int index, int tone)
{
    if (index < 0 || index >= static_cast<int>(table.size())) {
        return false;
    }
    const auto i = static_cast<std::size_t>(index);
    if (table[i] == tone) {
        return false;
    }
    table[i] = tone;
    return true;
}

bool ToneBands::contains(const std::array<int, 8>& table, int tone)
{
    for (std::size_t b = 0; b + 1 < table.size(); b += 2) {
        if (table[b] <= tone && tone <= table[b + 1]) {
            return true;
        }
    }
    return false;
}

Colour systemWindowColour()
{
    // Without a GUI application there is no palette to read.
    if (qGuiApp == nullptr) {
        return kWhite;
    }
    return fromQColor(QGuiApplication::palette().color(QPalette::Base));
}

} // namespace lumaret
