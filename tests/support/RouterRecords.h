// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// routers.dat records built byte by byte at their offsets, independently of
// the program's reader.

#include "sampling/RouterPresets.h"

#include <QByteArray>
#include <QFile>

namespace lumaret::test {

// One record: each text a length byte, then its slot; length() overrides
// a length byte alone.
struct Record {
    // Every byte starts at zero, so a field never set reads as a text of length 0.
    QByteArray bytes = QByteArray(kRouterRecordSize, '\0');

    Record& text(int at, int capacity, const QByteArray& value)
    {
        // The length byte is the value's full size even past capacity, while only capacity bytes
        // are copied: a 20-byte value in a 16-byte slot gives length 20 and 16 bytes.
        bytes[at] = static_cast<char>(value.size());
        for (int i = 0; i < capacity && i < value.size(); ++i) {
            bytes[at + 1 + i] = value[i];
        }
        return *this;
    }
    // Only the length byte changes, so a test can make it disagree with the text already in the
    // slot.
    Record& length(int at, int value)
    {
        bytes[at] = static_cast<char>(value);
        return *this;
    }
    // Each slot begins one length byte past the previous one's end: 0 + 1 + 16 = 17 for model, and
    // so on up to 85, the shell flag.
    Record& maker(const QByteArray& v) { return text(0, 16, v); }
    Record& model(const QByteArray& v) { return text(17, 16, v); }
    Record& address(const QByteArray& v) { return text(34, 16, v); }
    Record& name(const QByteArray& v) { return text(51, 16, v); }
    Record& password(const QByteArray& v) { return text(68, 16, v); }
    Record& shell(char flag, const QByteArray& v)
    {
        bytes[85] = flag;
        return text(86, 8, v);
    }
    Record& prefix(const QByteArray& v) { return text(95, 10, v); }
};

// Address and login are fixed; the shell field stays zero.
inline Record router(const QByteArray& maker, const QByteArray& model, const QByteArray& prefix = "xdslctl")
{
    Record r;
    r.maker(maker).model(model).address("192.168.1.1").name("admin").password("secret").prefix(prefix);
    return r;
}

inline QByteArray routersFile(std::initializer_list<Record> records)
{
    // Records are joined with no header or separator, so the file holds count × kRouterRecordSize
    // bytes.
    QByteArray bytes;
    for (const Record& r : records) {
        bytes += r.bytes;
    }
    return bytes;
}

inline bool writeRoutersFile(const QString& path, std::initializer_list<Record> records)
{
    QFile f(path);
    // Truncate replaces whatever the file held before.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(routersFile(records)) >= 0;
}

} // namespace lumaret::test
