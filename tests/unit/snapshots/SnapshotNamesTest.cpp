// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot file names and which charts a pass or the exit saves.

#include "snapshots/SnapshotNames.h"

#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// Builds the fixed time 2013-03-03 14:07 with a chosen second, converted with toDateTime.
DateTime march3At1407(int second = 0)
{
    return toDateTime(QDateTime(QDate(2013, 3, 3), QTime(14, 7, second)));
}

// The stamp reads yyyy-MM-dd-hh.mm.ss, and the order decides whether the word comes before or
// after it. The directory is joined exactly as given, with its trailing slash. The word is not
// always the enum name: Margin gives "SNRMargin" and EventLog gives "Eventlog" with a .txt file.
// snapshotDate pads every part, so May 7 at 9:05:08 becomes "2013-05-07-09.05.08".
TEST(SnapshotNames, BothOrdersWithTheSeconds)
{
    const QString dir = QStringLiteral("/snaps/");
    EXPECT_EQ(snapshotFileName(dir, SnapshotSource::Speed, NameOrder::DateFirst, march3At1407()),
              QStringLiteral("/snaps/2013-03-03-14.07.00-Speed.png"));
    EXPECT_EQ(snapshotFileName(dir, SnapshotSource::Speed, NameOrder::WordFirst, march3At1407()),
              QStringLiteral("/snaps/Speed-2013-03-03-14.07.00.png"));
    // A second snapshot within the same minute has a name of its own.
    EXPECT_EQ(snapshotFileName(dir, SnapshotSource::Margin, NameOrder::WordFirst, march3At1407(59)),
              QStringLiteral("/snaps/SNRMargin-2013-03-03-14.07.59.png"));
    EXPECT_EQ(snapshotFileName(dir, SnapshotSource::EventLog, NameOrder::WordFirst, march3At1407()),
              QStringLiteral("/snaps/Eventlog-2013-03-03-14.07.00.txt"));
    EXPECT_EQ(snapshotDate(toDateTime(QDateTime(QDate(2013, 5, 7), QTime(9, 5, 8)))),
              QStringLiteral("2013-05-07-09.05.08"));
}

using Sources = std::vector<SnapshotSource>;

// The exit list follows a fixed chart order, not the order in which the flags are set.
TEST(ExitSnapshots, OnlyTheMonitoredChartsInTheirOrder)
{
    MonitoredCharts two;
    two.margin = true;
    two.bitloading = true;
    EXPECT_EQ(exitSnapshotSources(two), (Sources{SnapshotSource::Margin, SnapshotSource::Bitloading}));

    MonitoredCharts all;
    all.margin = all.speed = all.crc = all.fec = all.swapsPerMin = true;
    all.bitloading = all.bitswaps = all.qln = all.hlog = all.snrPerTone = true;
    EXPECT_EQ(
        exitSnapshotSources(all),
        (Sources{SnapshotSource::Margin, SnapshotSource::Speed, SnapshotSource::CRC, SnapshotSource::FEC,
                 SnapshotSource::Swapspermin, SnapshotSource::Bitloading, SnapshotSource::Bitswap,
                 SnapshotSource::QLN, SnapshotSource::HLog, SnapshotSource::SNR}));
    // SNR per tone drawn over the bitloading has no chart of its own to save.
    all.snrWithBitloading = true;
    // With snrWithBitloading set, SNR drops out and HLog becomes the last entry.
    EXPECT_EQ(exitSnapshotSources(all).back(), SnapshotSource::HLog);
}

// The automatic order differs from the exit order: Bitloading comes right after Speed, and the
// event log comes last. swapsPerTone maps to Bitswap and snrPerTone to SNR.
TEST(AutoSnapshots, TheTickOrder)
{
    AutoSnapshotChoice c;
    c.eventLog = c.fec = c.crc = c.snrPerTone = c.swapsPerMin = c.swapsPerTone = c.bitloading = c.speed =
        c.margin = true;
    EXPECT_EQ(autoSnapshotSources(c),
              (Sources{SnapshotSource::Margin, SnapshotSource::Speed, SnapshotSource::Bitloading,
                       SnapshotSource::Bitswap, SnapshotSource::Swapspermin, SnapshotSource::SNR,
                       SnapshotSource::CRC, SnapshotSource::FEC, SnapshotSource::EventLog}));
    // A default-constructed choice has every flag off, so the list is empty.
    EXPECT_TRUE(autoSnapshotSources({}).empty());
}

} // namespace
