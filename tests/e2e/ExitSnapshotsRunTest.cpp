// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, run headless with the exit snapshots on: the snapshot
// directory gets the pictures of the monitored charts and the event log, the
// configuration directory a whole errors.dat.

#include "app/widgets/ChartWidget.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumaret::test::RouterSim;

namespace {

// VDSL2 is chosen so that every chart turned on in the ini below has data. The test stops at once
// if the simulator did not come up, because every later step talks to its port.
TEST(ExitSnapshotsRun, PicturesTheLogAndTheErrorFileAreLeftBehind)
{
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("vdsl2")});
    ASSERT_TRUE(sim.ok());
    // Two separate temporary folders keep the program's output apart. errors.dat is looked for
    // only in the configuration folder, and the png and txt listings see nothing but what the run
    // wrote into the snapshot folder.
    QTemporaryDir config;
    QTemporaryDir snaps;
    {
        // The ini turns on every chart item, points Snapshotdir at the snapshot folder and sets
        // SnapOnExit and SaveEventLog. The file is closed when this block ends, so the program
        // never reads a half-written ini.
        QFile ini(config.filePath(QStringLiteral("lumaret.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                 "TelnetPort=%1\n[stats]\nCommandindex=6\n"
                                 "[graphs]\nShowSNRmargin=1\nShowSpeed=1\nShowCRC=1\nShowFEC=1\n"
                                 "Showbitloading=1\nShowQLN=1\nShowHlog=1\nShowSNRpertone=1\n"
                                 "Bitswaps=1\nSwaps per min=1\n"
                                 "[snapshots]\nSnapshotdir=%2\nSnapOnExit=1\n[misc]\nSaveEventLog=1\n")
                      .arg(sim.port(), snaps.path())
                      .toUtf8());
    }
    QProcess p;
    // The program is found in the same folder as the routersim binary. One sample and a short
    // silence let the run end by itself, and only then are its files inspected.
    p.start(QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret"),
            {QStringLiteral("--headless"), QStringLiteral("--samples"), QStringLiteral("1"),
             QStringLiteral("--config-dir"), config.path(), QStringLiteral("--test-silence-ms"),
             QStringLiteral("150")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Each picture name is one word of letters, then a date-and-time stamp, then .png. Capture 1
    // keeps only the word, so the chart set can be compared whatever time the run happened.
    const QRegularExpression name(QStringLiteral("^([A-Za-z]+)-\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.png$"));
    QStringList words;
    for (const QString& png : QDir(snaps.path()).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const auto m = name.match(png);
        ASSERT_TRUE(m.hasMatch()) << png.toStdString();
        words << m.captured(1);
        const QImage image(snaps.filePath(png));
        EXPECT_FALSE(image.isNull()) << png.toStdString();
        // Without a screen no chart is laid out like another: every picture
        // takes the one designed size.
        EXPECT_EQ(image.size(), lumaret::ChartWidget::kDefaultSize) << png.toStdString();
    }
    // Sorting makes the comparison independent of the folder's listing order. A chart saved twice
    // would add a second equal word and fail the comparison, so each chart must leave exactly one
    // picture.
    words.sort();
    EXPECT_EQ(words, (QStringList{QStringLiteral("Bitloading"), QStringLiteral("Bitswap"), QStringLiteral("CRC"),
                                  QStringLiteral("FEC"), QStringLiteral("HLog"), QStringLiteral("QLN"),
                                  QStringLiteral("SNR"), QStringLiteral("SNRMargin"), QStringLiteral("Speed"),
                                  QStringLiteral("Swapspermin")}));

    // Exactly one event log must be left, and it must hold the time-stamped start line.
    const QStringList logs = QDir(snaps.path()).entryList({QStringLiteral("Eventlog-*.txt")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(snaps.filePath(logs.first()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("\tRecording started"));
    // A first run has no averages yet: no errors.txt of a heading alone.
    EXPECT_FALSE(QFileInfo::exists(snaps.filePath(QStringLiteral("errors.txt"))));

    // A whole errors.dat is checked by its exact byte count.
    EXPECT_EQ(QFileInfo(config.filePath(QStringLiteral("errors.dat"))).size(), 528);
}

} // namespace
