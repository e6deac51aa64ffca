#pragma once
#include <QString>

namespace lumaret {

// The directory that holds lumaret.ini, errors.dat and routers.dat, with a
// trailing separator: the one given, else the program's own directory when it
// can be written, else the per-user configuration directory (an installed
// program cannot write beside itself).
QString programDir(const QString& configured);

} // namespace lumaret
