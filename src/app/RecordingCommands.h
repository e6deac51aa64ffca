// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --export, --list-recordings and --report: read recordings.db of the
// configuration directory, print or write, and end; no window is made.

#include "app/CommandLine.h"

namespace lumaret {

// The exit status: 0 done, 1 when the store or the file could not be used.
int runRecordingCommand(const CommandLine& cl, const QString& programDir);
// --report and --report-dir, with progress on stderr. Needs a GUI
// application (for the fonts of the charts), on any platform.
int runReportCommand(const CommandLine& cl, const QString& programDir);

} // namespace lumaret
