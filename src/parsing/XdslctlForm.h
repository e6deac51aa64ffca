// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The statistics reader, and all that takes what it fills (the Stats page,
// the status strip, the charts, the averages, the store, the metrics), was
// built around Broadcom's xdslctl report. A family that says the same
// things in other words has its figures written in that report's form, so
// that they travel the same road and show the same way: lines only for the
// figures the router gave, so "not given" stays blank rather than 0.

#include "parsing/LineReading.h"
#include "parsing/ParseTypes.h"

namespace lumaret {

SampleReplies xdslctlForm(const LineReading& reading);

} // namespace lumaret
