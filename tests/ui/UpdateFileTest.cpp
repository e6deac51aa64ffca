// SPDX-License-Identifier: GPL-3.0-or-later
// The update server's version file and the rules that keep a downloaded name
// inside the chosen directory.

#include "update/UpdateFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

TEST(VersionFile, FourLinesAndTheOptionalDigest)
{
    const QByteArray digest = QByteArray(32, '\xab');
    const VersionFile f = parseVersionFile("\xef\xbb\xbf 2.92 \r\n" + digest.toHex().toUpper() +
                                           "\r\nnotes\r\n lumaret-2.92.exe \r\n");
    EXPECT_EQ(f.lines.size(), 4);
    EXPECT_EQ(f.newest, QStringLiteral("2.92"));
    EXPECT_EQ(f.sha256, digest);
    EXPECT_EQ(f.fileName, QStringLiteral("lumaret-2.92.exe"));

    // Line 2 is free text unless it is exactly a digest.
    for (const QByteArray& line2 : {QByteArray("released today"), QByteArray(63, 'a'), QByteArray(64, 'g')}) {
        EXPECT_TRUE(parseVersionFile("3\n" + line2 + "\n\nf.exe\n").sha256.isEmpty()) << line2.constData();
    }
    // Fewer than four lines: no name to fetch.
    EXPECT_TRUE(parseVersionFile("3\n\n\n").fileName.isEmpty());
    EXPECT_TRUE(parseVersionFile("").newest.isEmpty());
}

struct NumberCase {
    const char* text;
    char point;
    std::optional<float> value;
};

TEST(VersionFile, NumbersWithAFullStopOrTheLocalesSeparator)
{
    const NumberCase cases[] = {
        {"3", '.', 3.0f},
        {"2.92", '.', 2.92f},
        {" 2.91 ", '.', 2.91f},
        {"2,92", ',', 2.92f},
        // One version file serves every locale: a full stop is a point in all.
        {"2.92", ',', 2.92f},
        {"9.5", ',', 9.5f},
        {"2.9,2", ',', {}},
        {"2,92", '.', {}},
        {"", '.', {}},
        {"abc", '.', {}},
        {"-3", '.', {}},
        {"+3", '.', {}},
        {"1e3", '.', {}},
        {"inf", '.', {}},
        {"nan", '.', {}},
        {"2.9.1", '.', {}},
        {".", '.', {}},
        {"1 000", '.', {}},
        {"3.0beta", '.', {}},
        // More digits than a version has: a float would turn them into infinity.
        {"99999999999999999999999999999999999999999999", '.', {}},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(versionNumber(QString::fromLatin1(c.text), QLatin1Char(c.point)), c.value) << c.text;
    }
}

TEST(VersionFile, OnlyAGreaterNumberIsNewer)
{
    const QChar point = QLatin1Char('.');
    EXPECT_TRUE(isNewer(QStringLiteral("3"), QStringLiteral("2.91"), point));
    EXPECT_TRUE(isNewer(QStringLiteral("2.92"), QStringLiteral("2.91"), point));
    // Compared in 32-bit floating point: the same number written longer is not newer.
    EXPECT_FALSE(isNewer(QStringLiteral("2.910"), QStringLiteral("2.91"), point));
    EXPECT_FALSE(isNewer(QStringLiteral("2.91"), QStringLiteral("2.91"), point));
    EXPECT_FALSE(isNewer(QStringLiteral("2.9"), QStringLiteral("2.91"), point));
    EXPECT_FALSE(isNewer(QStringLiteral("3"), QStringLiteral("x"), point));
    // Under a decimal comma, the program's own version as it compares it
    // (always with a full stop) and the server's in either form.
    const QChar comma = QLatin1Char(',');
    EXPECT_TRUE(isNewer(QStringLiteral("9.5"), QStringLiteral("9.4"), comma));
    EXPECT_TRUE(isNewer(QStringLiteral("9,5"), QStringLiteral("9.4"), comma));
    EXPECT_FALSE(isNewer(QStringLiteral("9.4"), QStringLiteral("9,4"), comma));
}

TEST(DownloadName, OnlyAPlainNameInsideTheDirectory)
{
    for (const char* bad :
         {"", ".", "..", "../lumaret", "..\\lumaret", "a/b", "a\\b", "/etc/passwd", "C:lumaret.exe",
          "C:\\lumaret.exe", "lumaret.exe:stream", "x..y", "new\nline", "tab\tname",
          // A leading dot: start-up scripts and settings of a home folder.
          ".bashrc", ".profile", ".hidden", ".config"}) {
        EXPECT_FALSE(isPlainFileName(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(downloadPath(QStringLiteral("/tmp"), QString::fromLatin1(bad))) << bad;
    }
    EXPECT_FALSE(isPlainFileName(QString(256, QLatin1Char('a'))));
    // Plain, but the program's own records in the folder downloads start in.
    for (const char* own : {"lumaret.ini", "ERRORS.DAT", "recordings.db", "recordings.db-wal", "routers.dat"}) {
        EXPECT_FALSE(downloadPath(QStringLiteral("/tmp"), QString::fromLatin1(own))) << own;
    }
    for (const char* good : {"lumaret-3.exe", "lumaret_3.tar.gz", "lumaret.3", "name with spaces"}) {
        EXPECT_TRUE(isPlainFileName(QString::fromLatin1(good))) << good;
    }
    const QString sep = QDir::separator();
    EXPECT_EQ(downloadPath(QStringLiteral("/srv/dl"), QStringLiteral("f.exe")),
              QStringLiteral("/srv/dl") + sep + QStringLiteral("f.exe"));
    EXPECT_EQ(downloadPath(QStringLiteral("/srv/dl/"), QStringLiteral("f.exe")),
              QStringLiteral("/srv/dl/f.exe"));
    // An emptied directory box would otherwise mean the root of the disk.
    EXPECT_FALSE(downloadPath(QString(), QStringLiteral("f.exe")));
}

TEST(DownloadName, ATakenNameGetsANumberBeforeItsExtension)
{
    struct Case {
        const char* name;
        int n;
        const char* numbered;
    };
    const Case cases[] = {
        {"lumaret-3.bin", 0, "lumaret-3.bin"},
        {"lumaret-3.bin", 1, "lumaret-3 (1).bin"},
        {"lumaret-3.bin", 12, "lumaret-3 (12).bin"},
        {"lumaret_3.tar.gz", 2, "lumaret_3 (2).tar.gz"},
        {"lumaret-3.0.1.deb", 1, "lumaret-3.0.1 (1).deb"},
        {"lumaret", 1, "lumaret (1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberedFileName(QString::fromLatin1(c.name), c.n), QString::fromLatin1(c.numbered)) << c.name;
    }
}

TEST(UpdateAddresses, HttpOrHttpsWithAHost)
{
    for (const char* good :
         {"http://updates.example.org/", "https://example.org/lumaret", "HTTPS://h:8080"}) {
        EXPECT_TRUE(webAddress(QString::fromLatin1(good))) << good;
    }
    for (const char* bad : {"", "example.org", "ftp://example.org/", "file:///etc/", "http://", "https:///x",
                            "javascript:alert(1)"}) {
        EXPECT_FALSE(webAddress(QString::fromLatin1(bad))) << bad;
    }
    const QUrl base = *webAddress(QStringLiteral("https://example.org/lumaret"));
    EXPECT_EQ(updateFileUrl(base, QStringLiteral("VERSION")).toString(),
              QStringLiteral("https://example.org/lumaret/files/VERSION"));
    // Characters that mean something in an address stay part of the name.
    EXPECT_EQ(updateFileUrl(base, QStringLiteral("a b?#%.exe")).toEncoded(),
              QByteArray("https://example.org/lumaret/files/a%20b%3F%23%25.exe"));
}

} // namespace
