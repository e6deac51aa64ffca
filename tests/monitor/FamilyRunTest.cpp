// SPDX-License-Identifier: GPL-3.0-or-later
// One line, three router families: the same simulated line spoken to as a
// Broadcom, a TrendChip and a Lantiq router shows the same figures wherever
// the family gives them, through the whole engine (Stats page, status strip,
// charts), and says plainly when the line is down.

#include "monitor/HeadlessRun.h"
#include "parsing/SampleParser.h"
#include "support/RouterSim.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

// What one run leaves behind, for comparing the families with each other.
struct FamilyRun {
    std::map<QString, QString> stats; // Stats page label → "down/up"
    // The monitor's figures as they stood after the last sample.
    LineFigures figures;
    int samples = 0;
    // The last tone of the bit loading model, filled because the ini turns Showbitloading on.
    int bitTones = 0;
    QString log;
    // Every command the simulator received, to check which commands a family sends.
    QStringList commands;
};

// Starts routersim with the given style and line, runs the headless engine against it for at most
// two samples, then copies out the Stats page, figures and commands; simArgs are appended after
// the fixed simulator arguments.
FamilyRun runFamily(const QString& style, const QString& line, const QString& family,
                    QStringList simArgs = {})
{
    FamilyRun out;
    // A line that holds still, the same in every run.
    RouterSim sim(QStringList{QStringLiteral("--style"), style, QStringLiteral("--line"), line,
                              QStringLiteral("--still-line"), QStringLiteral("--seed"), QStringLiteral("7")} +
                  simArgs);
    EXPECT_TRUE(sim.ok()) << style.toStdString();
    // On a failed simulator the run comes back with zero samples, which the callers' sample count
    // assertions then report.
    if (!sim.ok()) {
        return out;
    }
    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/lumaret.ini"));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    // An empty family leaves the Router family key out of the login section; Check updates=0 keeps
    // the update check from making any request.
    ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                             "TelnetPort=%1\n%2[stats]\nCommandindex=6\n[graphs]\nShowbitloading=1\n"
                             "[misc]\nCheck updates=0\n")
                  .arg(sim.port(), family.isEmpty()
                                       ? QString()
                                       : QStringLiteral("Router family=") + family + QLatin1Char('\n'))
                  .toUtf8());
    ini.close();
    SystemClock clock;
    HeadlessConfig config;
    config.monitor.programDir = dir.path() + QLatin1Char('/');
    // Short timings keep two samples well inside the twenty second wait below.
    config.monitor.timings.silenceMs = 150;
    config.maxSamples = 2;
    config.testIntervalSeconds = 1;
    HeadlessRun run(config, clock);
    Monitor& m = run.monitor();
    QObject::connect(&m.eventLog(), &EventLog::lineAdded, [&out](const QString& l) { out.log += l + u'\n'; });
    int status = -1;
    QObject::connect(&run, &HeadlessRun::finished, [&status](int s) { status = s; });
    run.start();
    // Two samples, or the line found down.
    const bool ended = QTest::qWaitFor(
        [&] {
            // The log's line down notice ends the wait too, so a run out of showtime does not sit
            // through the whole time-out.
            return status >= 0 || m.samplesTaken() >= 2 ||
                   out.log.contains(QStringLiteral("No DSL connection"));
        },
        20000);
    EXPECT_TRUE(ended) << out.log.toStdString();
    // Cells with no label are skipped, and labels are trimmed so they match keys such as "DSL
    // mode:".
    for (const StatsCells& c : statsPageCells(m.views().statsText)) {
        if (!c.label.isEmpty()) {
            out.stats[c.label.trimmed()] = c.down + u'/' + c.up;
        }
    }
    out.figures = m.figures();
    out.samples = m.samplesTaken();
    out.bitTones = m.bitModel().lastTone();
    out.commands = sim.commands();
    // Everything is copied out of the monitor before the run is closed.
    run.close();
    return out;
}

TEST(RouterFamilies, TheSameLineShowsTheSameFiguresThroughEveryFamily)
{
    // The Broadcom run names no family and gives the reference figures the other families must
    // match.
    const FamilyRun broadcom = runFamily(QStringLiteral("broadcom"), QStringLiteral("adsl2plus"), QString());
    ASSERT_EQ(broadcom.samples, 2) << broadcom.log.toStdString();
    for (const char* family : {"trendchip", "lantiq"}) {
        SCOPED_TRACE(family);
        const FamilyRun r =
            runFamily(QLatin1String(family), QStringLiteral("adsl2plus"), QLatin1String(family));
        ASSERT_EQ(r.samples, 2) << r.log.toStdString();
        // Neither family may be sent the Broadcom xdslctl command; commands are joined with spaces
        // for the search and with bars for the message.
        EXPECT_FALSE(r.commands.join(u' ').contains(QStringLiteral("xdslctl")))
            << r.commands.join(u'|').toStdString();
        for (const char* label : {"DSL mode:", "Status:", "Connection speed (kbps):", "SNR margin (dB):",
                                  "Attenuation (dB):", "Power (dBm):"}) {
            // at() throws when a family's Stats page lacks a label, so a missing row fails the
            // test as well as a different value.
            EXPECT_EQ(r.stats.at(QLatin1String(label)), broadcom.stats.at(QLatin1String(label))) << label;
        }
        EXPECT_EQ(r.figures.downspeed, broadcom.figures.downspeed);
        EXPECT_EQ(r.figures.upSnrMargin, broadcom.figures.upSnrMargin);
        // The uptime is only required to be present, not equal to the reference run's.
        EXPECT_FALSE(r.figures.uptime.isEmpty());
        // ADSL2+ has 512 tones; every family's bit table covers them.
        EXPECT_EQ(r.bitTones, broadcom.bitTones);
    }
}

TEST(RouterFamilies, ALineOutOfShowtimeIsSaidSo)
{
    for (const char* family : {"trendchip", "lantiq"}) {
        SCOPED_TRACE(family);
        // A VDSL2 line with the no-showtime fault, so the router answers but the line is never up.
        const FamilyRun r = runFamily(QLatin1String(family), QStringLiteral("vdsl2"), QLatin1String(family),
                                      {QStringLiteral("--fault"), QStringLiteral("no-showtime")});
        EXPECT_TRUE(r.figures.downspeed.isEmpty());
        // With the line down the Stats page has no labelled cells at all.
        EXPECT_TRUE(r.stats.empty());
        EXPECT_TRUE(r.log.contains(QStringLiteral("No DSL connection"))) << r.log.toStdString();
    }
}

} // namespace
