// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns fuzzer bytes into parser inputs: the first byte picks the options, the
// rest is reply text, cut into replies at each 0x1E byte where a target wants
// more than one.

#include "parsing/ParseTypes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace lumaret::fuzz {

inline ParseOptions optionsFrom(std::uint8_t bits)
{
    ParseOptions o;
    o.thomson = bits & 0x01;
    o.annexM = bits & 0x02;
    o.doBitloading = bits & 0x04;
    o.doBitswaps = bits & 0x08;
    o.doSnrPerTone = bits & 0x10;
    o.snrWithBitloading = bits & 0x20;
    o.doQln = bits & 0x40;
    o.doHlog = bits & 0x80;
    o.displayLocale = QLocale::c();
    return o;
}

struct Input {
    ParseOptions options;
    QString text;
};

inline Input inputFrom(const std::uint8_t* data, std::size_t size)
{
    Input in;
    if (size == 0) {
        return in;
    }
    in.options = optionsFrom(data[0]);
    in.text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    return in;
}

inline QStringList parts(const QString& text, int count)
{
    QStringList p = text.split(QChar(0x1E));
    while (p.size() < count) {
        p << QString();
    }
    return p;
}

} // namespace lumaret::fuzz
