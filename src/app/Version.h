/*
 * Supplies the version text from the LUMARET_VERSION macro and a window caption of "lumaret v"
 * followed by it.
 */
#pragma once
#include <QString>

namespace lumaret {
inline QString versionText() { return QStringLiteral(LUMARET_VERSION); }
inline QString windowCaption() { return QStringLiteral("lumaret v") + versionText(); }
} // namespace lumaret
