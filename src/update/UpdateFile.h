// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the update server publishes and how the program reads it, as pure
// functions: the version file's lines, the version numbers, the checks that
// keep a downloaded name from choosing where it is written or what it
// replaces, and the two addresses of the settings.
//
// The version file ("files/VERSION" below the update server's address):
//   line 1  the newest version number (2.92); one file serves every user, so
//           a full stop is always the decimal point, and the separator of
//           the user's locale is taken as well (2,92)
//   line 2  optional: the SHA-256 digest of the new program file, 64 hex digits
//   line 3  not used
//   line 4  the new program file's name, fetched from "files/" + that name

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace lumaret {

// The version file is a few short lines; anything longer is not one.
inline constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
inline constexpr qint64 kMaxChangelogBytes = 1024 * 1024;

struct VersionFile {
    QStringList lines; // as read, line ends removed
    QString newest;    // line 1, trimmed
    QByteArray sha256; // line 2's digest as 32 bytes; empty when line 2 holds none
    QString fileName;  // line 4, trimmed; empty when the file has fewer lines
};

VersionFile parseVersionFile(const QByteArray& body);

// A version number: digits with at most one decimal point, a full stop or
// the locale's decimalPoint, and nothing else (no sign, exponent, group
// separator or words such as "inf"). Read in 32-bit floating point, as
// versions are compared.
std::optional<float> versionNumber(const QString& text, QChar decimalPoint);

// True only when both texts are numbers and newest is the greater.
bool isNewer(const QString& newest, const QString& current, QChar decimalPoint);
// A version file may also write its number the way the user's locale does:
// the locale's decimal point.
QChar systemDecimalPoint();

// A name that can only mean a new, visible file inside the chosen directory:
// no path separators, no "..", no drive letter or other colon, no control
// characters, not empty, and no leading dot (a served ".bashrc" or ".profile"
// in a home folder is a start-up script, not a program file).
bool isPlainFileName(const QString& name);
// One of the files the program keeps in its own folder (any letter case).
bool isProgramFileName(const QString& name);

// Where a download goes: the directory as typed, with a separator added when
// it has none at its end. None for an empty directory or a name that is not
// plain.
std::optional<QString> downloadPath(const QString& directory, const QString& name);

// The n-th name tried for a download whose name is taken: the name itself,
// then "name (1).ext", "name (2).ext" ... with the number before the last
// extension (before ".tar.gz" and the like as a whole), after a name that
// has none.
QString numberedFileName(const QString& name, int n);

// The "Update server" and "Web site" settings: an http or https address with
// a host, else none (the features that need them stay off).
std::optional<QUrl> webAddress(const QString& setting);

// The address of a file below the update server's "files/" folder; the name
// is taken literally ("?" or "#" in it stay part of the name).
QUrl updateFileUrl(const QUrl& server, const QString& name);

} // namespace lumaret
