// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace lumaret {

// The directory that holds lumaret.ini, errors.dat and routers.dat, with a
// trailing separator: the one given, else the program's own directory when it
// can be written and is not an installed copy, else the per-user
// configuration directory (an installed program does not write beside itself).
QString programDir(const QString& configured);

// Where a data file shipped with the program is: the user's own copy in
// programDir first, then beside the executable (a build folder), then the
// installed data directory (<prefix>/share/lumaret) and the platform's data
// locations. Empty when there is none.
QString dataFilePath(const QString& programDir, const QString& name);

} // namespace lumaret
