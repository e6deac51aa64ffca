// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFile>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace lumaret::test {

// Builds the path under LUMARET_FIXTURES_DIR, which the build must define; name is relative to it,
// such as a file under "router-replies".
inline QString fixturePath(const QString& name)
{
    return QStringLiteral(LUMARET_FIXTURES_DIR "/") + name;
}

inline QString readFixture(const QString& name)
{
    QFile f(fixturePath(name));
    // A fixture that cannot be opened gives an empty string, which callers catch by asserting on
    // its contents.
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The routersim program's path, also defined by the build.
inline QString routersimPath() { return QStringLiteral(LUMARET_ROUTERSIM_PATH); }

} // namespace lumaret::test
