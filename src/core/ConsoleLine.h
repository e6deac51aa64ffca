// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of text to stdout or stderr, in the locale's encoding, written at
// once: a run without a window is read line by line by scripts and services.

#include <QString>
#include <cstdio>

namespace lumaret {

inline void printLine(FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace lumaret
