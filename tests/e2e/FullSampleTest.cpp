// SPDX-License-Identifier: GPL-3.0-or-later
// The real window against routersim on a VDSL2 line, every item monitored:
// two samples fill all ten charts, the band tables and the Stats page.

#include "app/MainWindow.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "support/RouterSim.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;

TEST(FullSample, Vdsl2SamplesFillEveryChart)
{
    // The VDSL2 line gives the simulator tone data for every per-tone chart checked below.
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("vdsl2")});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    {
        QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Every optional chart is switched on in the ini, so all ten time and tone charts must be
        // filled.
        f.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\nTelnetPort=%1\n"
                               "[stats]\nCommandindex=6\n[graphs]\nShowCRC=1\nShowFEC=1\nBitswaps=1\n"
                               "Swaps per min=1\nShowSNRpertone=1\nShowQLN=1\nShowHlog=1\n")
                    .arg(sim.port())
                    .toUtf8());
    }
    // A manual clock fixes the start time. Time in the window then moves only through
    // advanceSeconds below, and the test never waits in real time.
    ManualClock clock(toDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0))));
    AppConfig config;
    config.programDir = dir.path() + QLatin1Char('/');
    // A short reply silence and a 1 ms step wait keep the in-process exchange with the simulator
    // quick.
    config.timings.silenceMs = 150;
    config.timings.stepWaitMs = 1;
    QStringList messages;
    // Program messages are collected, so that a failed start prints why recording did not begin.
    config.messageHook = [&messages](const QString& m) { messages << m; };
    MainWindow w(config, clock);

    // The start takes the first sample. Moving the clock forward and calling timer1Timer by hand
    // then takes the second, which samplesTaken confirms as two.
    w.startButtonClick();
    ASSERT_TRUE(w.cycle().recording()) << messages.join(QLatin1Char('\n')).toStdString();
    clock.advanceSeconds(30.5);
    w.cycle().timer1Timer();
    ASSERT_EQ(w.samplesTaken(), 2);
    // "Recording started" is the only event of the samples: a first start
    // has no error averages to export or reset, and says nothing of them.
    const QStringList stamped = w.eventLog().lines().filter(QStringLiteral("\t"));
    ASSERT_EQ(stamped.size(), 1) << w.eventLog().text().toStdString();
    EXPECT_TRUE(stamped.last().endsWith(QStringLiteral("\tRecording started")));

    // Margin and speed plot one point per sample, so two samples give two points.
    EXPECT_EQ(w.timeChart(TimeChart::Margin)->model().pointCount(), 2);
    EXPECT_EQ(w.timeChart(TimeChart::Speed)->model().pointCount(), 2);
    EXPECT_EQ(w.timeChart(TimeChart::Speed)->model().lastMaxPoint().has_value(), true);
    // Rates per minute need a previous sample: one point each.
    for (TimeChart c : {TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        EXPECT_EQ(w.timeChart(c)->model().pointCount(), 1) << static_cast<int>(c);
    }
    // A downstream speed above 1000 shows the point holds a real rate read from the simulator, not
    // a zero placeholder.
    EXPECT_GT(w.timeChart(TimeChart::Speed)->model().lastPoint()->down, 1000.0F);

    int loaded = 0;
    // Tones 0 to 4095 are counted where the bit chart holds a non-zero bit count. More than 1000
    // loaded tones shows the bit table was filled from the reply.
    for (int tone = 0; tone < 4096; ++tone) {
        loaded += w.bitChart()->getBits(tone) > 0 ? 1 : 0;
    }
    EXPECT_GT(loaded, 1000);
    // The bitswap chart must have reached the last tone of the 4096.
    EXPECT_EQ(w.bitswapChart()->lastTone(), 4095);
    // The value signs at tone 100 are checked: SNR above zero, QLN and Hlog below zero.
    EXPECT_GT(w.snrChart()->value(100), 0.0F);
    EXPECT_LT(w.qlnChart()->value(100), 0.0F);
    EXPECT_LT(w.hlogChart()->value(100), 0.0F);
    // Line type and band plan come from the exchange with the simulator, not from the ini.
    EXPECT_EQ(w.cycle().exchange().lineType, 2);
    EXPECT_TRUE(w.cycle().exchange().bandPlanKnown);

    const QString stats = w.statsText();
    // The needles keep the exact tabs and spaces of the Stats page, so any change to its column
    // padding fails here.
    for (const char* needle : {"DSL mode:\t\t  VDSL2", "Status:  \t\t  Showtime", "Connection speed (kbps):",
                               "Interleave depth:"}) {
        EXPECT_TRUE(stats.contains(QString::fromLatin1(needle))) << needle << "\n" << stats.toStdString();
    }
    // Header labels are found by object name, and the tray hint text is checked as well.
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("Downspeed"))->text().startsWith(QStringLiteral("Down speed: ")));
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("SysUptime"))->text().contains(QStringLiteral("min")));
    EXPECT_TRUE(w.trayHint().startsWith(QStringLiteral("Downstream speed: ")));
}
