// SPDX-License-Identifier: GPL-3.0-or-later
// errors.dat: the exact record layout, and files that are not what this
// program wrote.

#include "errors/ErrorTable.h"
#include "snapshots/SnapshotFiles.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// Each counter gets a distinct value, so the test below can tell which offset holds which field;
// fecDown lies past 2^31.
ErrorRecord sampleRecord(DateTime t, bool checkpoint)
{
    ErrorRecord r;
    r.crcUp = 1;
    r.crcDown = 2;
    r.fecUp = 3;
    r.fecDown = 2'300'000'000U;
    r.hecUp = 5;
    r.hecDown = 6;
    r.esUp = 7;
    r.esDown = 8;
    r.time = t;
    r.checkpoint = checkpoint;
    return r;
}

TEST(ErrorRecordLayout, FortyEightLittleEndianBytes)
{
    // Eight 32-bit counters in the order crcUp, crcDown, fecUp, fecDown, hecUp, hecDown, esUp,
    // esDown fill bytes 0-31, the time double fills 32-39, the mark is byte 40 and 41-47 are
    // reserved.
    const QByteArray b = encodeErrorRecord(sampleRecord(41336.5, true));
    ASSERT_EQ(b.size(), 48);
    const qint32 expected[] = {1, 2, 3, 0, 5, 6, 7, 8};
    for (int i = 0; i < 8; ++i) {
        if (i == 3) {
            // Past 2^31: the same 32 bits in the signed field.
            EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 12), -1'994'967'296);
            continue;
        }
        EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 4 * i), expected[i]) << i;
    }
    double t = 0;
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + 32);
    // The double is read as its 64-bit pattern, then copied into a double.
    std::memcpy(&t, &bits, sizeof t);
    EXPECT_EQ(t, 41336.5);
    EXPECT_EQ(b[40], 1);
    EXPECT_EQ(b.mid(41), QByteArray(7, '\0'));

    // Reserved bytes another writer left are written back as they were.
    QByteArray foreign = b;
    // Byte 44 lies inside the reserved tail 41-47.
    foreign[44] = 'x';
    EXPECT_EQ(encodeErrorRecord(decodeErrorRecord(foreign)), foreign);
}

class ErrorFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("errors.dat")); }
    void writeBytes(const QByteArray& bytes) const
    {
        QFile f(path());
        // A failed ASSERT here leaves only this helper, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    std::optional<ErrorHistory> load() const
    {
        // The file may be missing or the wrong size, and its records may still be refused by
        // fromRecords; either gives no history.
        const auto records = readErrorFile(path());
        return records ? ErrorHistory::fromRecords(*records) : std::nullopt;
    }
};

ErrorRecords twoDays()
{
    // Two marked checkpoints, then the unmarked latest record at index 2; the other eight records
    // stay value-initialised and unmarked.
    ErrorRecords records{};
    records[0] = sampleRecord(41336.5, true);
    records[1] = sampleRecord(41337.6, true);
    records[2] = sampleRecord(41337.9, false);
    return records;
}

TEST_F(ErrorFile, WrittenFileReadsBackAsTheSameHistory)
{
    ASSERT_TRUE(writeErrorFile(path(), twoDays()));
    // 11 records of 48 bytes, with nothing else in the file.
    EXPECT_EQ(QFileInfo(path()).size(), 528);
    const auto h = load();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->errorDays(), 2);
    EXPECT_EQ(h->records(), twoDays());
}

TEST_F(ErrorFile, AnyOtherSizeIsMissing)
{
    const QByteArray whole = encodeErrorFile(twoDays());
    // Empty, one record, one byte short, one byte over, and far too long; the resize pads with
    // zeros so each file has exactly that size.
    for (const qsizetype size : {0, 48, 527, 529, 100'000}) {
        QByteArray bytes = whole.left(size);
        bytes.resize(size, '\0');
        writeBytes(bytes);
        EXPECT_FALSE(readErrorFile(path())) << size;
    }
    EXPECT_FALSE(readErrorFile(dir.filePath(QStringLiteral("none.dat"))));
}

TEST_F(ErrorFile, RecordsThisProgramCannotHaveWrittenAreRejected)
{
    struct Case {
        const char* what;
        void (*damage)(ErrorRecords&);
    };
    const Case cases[] = {
        {"all eleven marked",
         [](ErrorRecords& r) {
             for (auto& x : r)
                 x.checkpoint = true;
         }},
        {"a mark after an unmarked record", [](ErrorRecords& r) { r[5].checkpoint = true; }},
        {"a checkpoint time that is no number", [](ErrorRecords& r) { r[1].time = std::nan(""); }},
        {"an infinite latest time", [](ErrorRecords& r) { r[2].time = HUGE_VAL; }},
        {"a time past 9999", [](ErrorRecords& r) { r[0].time = 1e300; }},
        {"a time before 1899", [](ErrorRecords& r) { r[0].time = -5.0; }},
        // Not in use yet, but the next day's checkpoint brings it into use
        // and the close writes it back: accepted now, refused at the next start.
        {"a time not in use that is no number", [](ErrorRecords& r) { r[7].time = std::nan(""); }},
    };
    for (const Case& c : cases) {
        ErrorRecords records = twoDays();
        c.damage(records);
        writeBytes(encodeErrorFile(records));
        EXPECT_FALSE(load()) << c.what;
    }
}

struct FullDiskCase {
    const char* file;
    // Lambdas without captures convert to this plain function pointer.
    bool (*write)(const QString& path);
};

TEST_F(ErrorFile, AFullDiskIsAFailedWriteAndKeepsTheOldFile)
{
    const FullDiskCase cases[] = {
        {"errors.dat", [](const QString& path) { return writeErrorFile(path, twoDays()); }},
        {"errors.txt",
         [](const QString& path) {
             return writeTextLines(path, {QString::fromLatin1(kAveragesTitle), QString(), QStringLiteral("x")});
         }},
    };
    const QByteArray old("the history written yesterday\n");
    for (const FullDiskCase& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        bool written = true;
        {
            // Both writes run while a FullDisk object lives; the braces end its life before the
            // old file is read back.
            const FullDisk full;
            written = c.write(path);
        }
        EXPECT_FALSE(written) << c.file;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old) << c.file;
        // With hidden files listed too, the name occurs in exactly one entry, so no temporary file
        // carrying that name is left beside the old one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QString::fromLatin1(c.file)),
                  QStringList{QString::fromLatin1(c.file)})
            << c.file;
    }
}

// Whatever 528 bytes hold, the table and the ES label show figures, and the
// next samples go on.
TEST_F(ErrorFile, GarbageNeverGivesAFigureThatIsNoNumber)
{
    // A fixed seed gives the same 400 rounds on every run.
    QRandomGenerator random(12);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes(kErrorFileSize, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random.bounded(256));
        }
        // Any kErrorFileSize bytes decode; only fromRecords can refuse them.
        ErrorRecords records = *decodeErrorFile(bytes);
        // Half the rounds keep garbage counters under believable marks and
        // times, so that the table itself is reached.
        if (round % 2 == 0) {
            // From 0 to kMaxErrorDays leading marks, and times rising by one day per record plus a
            // fraction under one, so the times stay ordered and within range.
            const int days = static_cast<int>(random.bounded(kMaxErrorDays + 1));
            for (int i = 0; i < kErrorRecordCount; ++i) {
                auto& r = records[static_cast<std::size_t>(i)];
                r.checkpoint = i < days;
                r.time = 41000.0 + i + random.bounded(1.0);
            }
        }
        auto h = ErrorHistory::fromRecords(records);
        if (!h) {
            continue;
        }
        ++accepted;
        ErrorCounters next;
        // Later than any time forced above, whose latest is 41,010 plus a fraction, so this sample
        // goes through checkpointUpdate on garbage counters.
        next.time = 41020.0;
        next.crcDown = random.generate();
        h->checkpointUpdate(next);
        // Every page the table can show, from the current day back to the oldest.
        for (int days = 1; days <= kMaxErrorDays; ++days) {
            const AveragesView view = displayErrors(*h, days, QLocale::c());
            const QString all = view.table.value_or(QStringList()).join(QLatin1Char('\n')) +
                                view.esLabel.value_or(QString()) + view.startingLabel;
            EXPECT_FALSE(all.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << all.toStdString();
            EXPECT_FALSE(all.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << all.toStdString();
        }
    }
    // The 200 even rounds carry believable marks and times, so at least that many histories are
    // expected to be accepted.
    EXPECT_GE(accepted, 200);
}

} // namespace
