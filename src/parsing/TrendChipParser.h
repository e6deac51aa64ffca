// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replies of the TrendChip/EcoNet command line (ZyNOS-style "wan adsl ..."
// commands and ZyXEL's "dsllinestatus"), read into the family-neutral
// LineReading.

#include "parsing/LineReading.h"

#include <QString>

namespace lumaret {

// Reads any one reply of this family and fills what it says into `into`,
// leaving every figure it does not mention as it was, so that one sample's
// replies (status, opmode, chandata, perfdata, linedata near and far, diag,
// shownoise, dsllinestatus) can be read one after the other into one
// reading. Each line is read by its own key wherever it stands; a value that
// does not parse, or one no line could have (a margin beyond +-64 dB, a rate
// above 10 Gbit/s, a tone past 4095), is left out. Reading the same reply
// twice gives the same reading as reading it once.
void readTrendChip(const QString& reply, LineReading& into);

} // namespace lumaret
