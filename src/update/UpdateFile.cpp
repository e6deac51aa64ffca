// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateFile.h"

#include <QDir>
#include <QLocale>
#include <cmath>

namespace lumaret {

namespace {

constexpr qsizetype kSha256HexDigits = 64;
// Longer than any version anyone writes; keeps the float conversion sane.
constexpr qsizetype kMaxVersionChars = 32;
// The longest name common file systems accept.
constexpr qsizetype kMaxFileNameChars = 255;

// Either letter case passes, and an empty string gives true, so a caller has to check the length
// first, as parseVersionFile does.
bool isHexDigits(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace

// An empty body returns a VersionFile with no lines, so newest, sha256 and fileName all stay
// empty.
VersionFile parseVersionFile(const QByteArray& body)
{
    VersionFile f;
    if (body.isEmpty()) {
        return f;
    }
    QString text = QString::fromUtf8(body);
    // Editors on Windows like to start UTF-8 files with a byte-order mark.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    // Splitting on '\n' and then dropping one trailing '\r' per line reads both LF and CRLF files:
    // "2.92\r\nab\r\n" becomes "2.92\r", "ab\r", "" and then "2.92", "ab", "".
    f.lines = text.split(QLatin1Char('\n'));
    for (QString& line : f.lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    // A final line end does not start a line.
    if (f.lines.size() > 1 && f.lines.last().isEmpty()) {
        f.lines.removeLast();
    }
    // value() gives an empty string past the end, so a file of one or two lines leaves fileName
    // empty instead of reading out of range.
    f.newest = f.lines.value(0).trimmed();
    const QString digest = f.lines.value(1).trimmed();
    // A digest of the wrong length or with a non-hex character leaves sha256 empty, which means
    // "no digest" to the download.
    if (digest.size() == kSha256HexDigits && isHexDigits(digest)) {
        f.sha256 = QByteArray::fromHex(digest.toLatin1());
    }
    f.fileName = f.lines.value(3).trimmed();
    return f;
}

// "2,92" with ',' as decimalPoint becomes "2.92" and 2.92f; "2.9.1" fails at its second point; "."
// fails for want of a digit; ".5" gives 0.5.
std::optional<float> versionNumber(const QString& text, QChar decimalPoint)
{
    const QString t = text.trimmed();
    // 32 digits at most stay below the largest float, so the isfinite check below is the only
    // other guard needed.
    if (t.isEmpty() || t.size() > kMaxVersionChars) {
        return std::nullopt;
    }
    QByteArray plain;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            seenDigit = true;
            plain += static_cast<char>(c.unicode());
        } else if ((c == QLatin1Char('.') || c == decimalPoint) && !seenPoint) {
            seenPoint = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    bool ok = false;
    // QByteArray::toFloat reads the C locale, which is why the loop writes the locale's separator
    // into plain as '.'.
    const float value = plain.toFloat(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Compared as decimals, not as dotted parts: "2.10" is 2.1 and is not newer than "2.9"; a side
// that does not parse makes the answer false.
bool isNewer(const QString& newest, const QString& current, QChar decimalPoint)
{
    const auto n = versionNumber(newest, decimalPoint);
    const auto c = versionNumber(current, decimalPoint);
    return n && c && *n > *c;
}

// ".." anywhere is refused, so "a..b" fails as well; the length counts UTF-16 units.
bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxFileNameChars || name.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F) {
            return false;
        }
    }
    // Checked last; a lone "." is refused here too.
    return !name.startsWith(QLatin1Char('.'));
}

// Case-insensitive, so "LUMARET.INI" counts as well; the list is built once, on the first call.
bool isProgramFileName(const QString& name)
{
    static const QStringList kOwn = {
        QStringLiteral("lumaret.ini"),        QStringLiteral("errors.dat"),
        QStringLiteral("errors.txt"),         QStringLiteral("routers.dat"),
        QStringLiteral("builtin-logins.ini"), QStringLiteral("recordings.db"),
        QStringLiteral("recordings.db-wal"),  QStringLiteral("recordings.db-shm"),
    };
    return kOwn.contains(name, Qt::CaseInsensitive);
}

std::optional<QString> downloadPath(const QString& directory, const QString& name)
{
    // The download folder starts as the program's own: a served name must not
    // replace the settings, the error history or the recordings there.
    if (directory.isEmpty() || !isPlainFileName(name) || isProgramFileName(name)) {
        return std::nullopt;
    }
    QString dir = directory;
    // Both '/' and the native separator count as an end: "C:\dl" becomes "C:\dl\" + name, while
    // "/home/u/" is kept as it is.
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QDir::separator())) {
        dir += QDir::separator();
    }
    return dir + name;
}

QString numberedFileName(const QString& name, int n)
{
    if (n <= 0) {
        return name;
    }
    // A plain name has no leading dot, so a dot found past the first
    // character starts an extension.
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        // For "x.tar.gz" dot is 5 and before is 1, and the text between them is "tar", so the
        // number goes after "x": "x (1).tar.gz". Only "tar" is joined in this way.
        const qsizetype before = name.lastIndexOf(QLatin1Char('.'), dot - 1);
        if (before > 0 &&
            name.mid(before + 1, dot - before - 1).compare(QLatin1String("tar"), Qt::CaseInsensitive) == 0) {
            dot = before;
        }
    }
    const QString number = QStringLiteral(" (%1)").arg(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

std::optional<QUrl> webAddress(const QString& setting)
{
    const QUrl url(setting.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    return url;
}

QUrl updateFileUrl(const QUrl& server, const QString& name)
{
    QUrl url = server;
    QString path = server.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    url.setPath(path + QStringLiteral("files/") + name, QUrl::DecodedMode);
    url.setFragment(QString());
    return url;
}

QChar systemDecimalPoint()
{
    // Qt 6 returns the decimal point as a string that may hold more than one character; such a
    // locale falls back to '.'.
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

} // namespace lumaret
