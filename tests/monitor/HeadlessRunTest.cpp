// SPDX-License-Identifier: GPL-3.0-or-later
// A recording without a window, in this process against routersim: it takes
// its samples, writes what the close writes, and never builds a widget (this
// binary does not even link QtWidgets).

#include "monitor/HeadlessRun.h"
#include "monitor/RecordingFeed.h"
#include "support/RouterSim.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

struct Folder {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QLatin1Char('/'); }
    void write(const QByteArray& ini) const
    {
        QFile f(path() + QStringLiteral("lumaret.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    QByteArray ini() const
    {
        QFile f(path() + QStringLiteral("lumaret.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Runs until the run closes itself; its exit status, -1 on a time-out.
int runToEnd(HeadlessRun& run)
{
    int status = -1;
    QObject::connect(&run, &HeadlessRun::finished, [&status](int s) { status = s; });
    run.start();
    return QTest::qWaitFor([&] { return status >= 0; }, 20000) ? status : -1;
}

bool widgetsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets");
}

} // namespace

TEST(HeadlessRun, RecordsItsSamplesWithoutAnyWidget)
{
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    Folder folder;
    folder.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                "TelnetPort=%1\n[stats]\nCommandindex=6\n[graphs]\nShowCRC=1\n"
                                "[misc]\nCheck updates=0\n")
                     .arg(sim.port())
                     .toUtf8());
    SystemClock clock;
    HeadlessConfig config;
    config.monitor.programDir = folder.path();
    config.monitor.timings.silenceMs = 150;
    config.maxSamples = 2;
    config.testIntervalSeconds = 1;
    HeadlessRun run(config, clock);

    EXPECT_EQ(runToEnd(run), 0);
    Monitor& m = run.monitor();
    EXPECT_EQ(m.samplesTaken(), 2);
    EXPECT_TRUE(m.views().statsText.contains(QStringLiteral("Connection speed")));
    EXPECT_FALSE(m.figures().downSnrMargin.isEmpty());
    EXPECT_EQ(m.timeModel(TimeChart::Margin).pointCount(), 2);
    // A rate per minute needs the counts of the sample before.
    EXPECT_EQ(m.timeModel(TimeChart::CRC).pointCount(), 1);
    EXPECT_TRUE(m.recording().recorder().currentId().has_value() ||
                m.recording().recorder().store().latest());
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("errors.dat")));

    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    EXPECT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    EXPECT_FALSE(widgetsLoaded());
}

// Without a window of its own the run keeps the stored bounds as they were
// read, even those no screen could show.
TEST(HeadlessRun, LeavesTheStoredPositionsAsTheyWere)
{
    const QByteArray positions = "[positions]\nLeft=1200\nTop = 700\nWidth=9000\n\n";
    Folder folder;
    // Nothing listens at this address's port: the login fails and, paused on
    // the error, the run ends with status 1 after writing its settings.
    folder.write(QByteArray("[login]\nIPaddress=127.0.0.1\nTelnetPort=1\n[stats]\nCommandindex=6\n\n") +
                 positions + "[misc]\nAveragedays=2\nPause on error=1\nCheck updates=0\n");
    SystemClock clock;
    HeadlessConfig config;
    config.monitor.programDir = folder.path();
    HeadlessRun run(config, clock);
    EXPECT_EQ(runToEnd(run), 1);
    const QByteArray written = folder.ini();
    EXPECT_TRUE(written.contains("\n\n" + positions + "[misc]\n")) << written.toStdString();
}
