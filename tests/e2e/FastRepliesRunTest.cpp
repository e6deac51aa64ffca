// SPDX-License-Identifier: GPL-3.0-or-later
// The program run headless with replies read up to the router's prompt (the
// default) and with the second of silence: the same router replies must give
// the same Stats pages. The time each run takes is printed, not asserted;
// bench_fast_replies carries the figures.

#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using lumaret::test::readFixture;
using lumaret::test::RouterSim;

namespace {

struct HeadlessRun {
    int exitCode = -1;
    QString stats; // stdout without the time-stamped event lines
    QString events;
    qint64 ms = 0;
};

HeadlessRun runHeadless(const QString& port, const QString& extraIni)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("lumaret.ini")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                             "TelnetPort=%1\n[stats]\nCommandindex=6\n%2[graphs]\nShowSNRpertone=1\n")
                  .arg(port, extraIni)
                  .toUtf8());
    ini.close();
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret"),
            {QStringLiteral("--headless"), QStringLiteral("--samples"), QStringLiteral("2"),
             QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--test-silence-ms"),
             QStringLiteral("300"), QStringLiteral("--test-interval-seconds"), QStringLiteral("1")});
    HeadlessRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ms = timer.elapsed();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    static const QRegularExpression kStamp(QStringLiteral("^\\d\\d \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d\\t"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        (kStamp.match(line).hasMatch() ? r.events : r.stats) += line + QLatin1Char('\n');
    }
    return r;
}

TEST(FastReplies, HeadlessRunGivesTheStatsPagesOfTheSilence)
{
    // Captured replies, so that both runs see the same line; the router
    // thinks 100 ms before each answer, as real ones do.
    QTemporaryDir replay;
    const struct {
        const char* file;
        const char* fixture;
    } captures[] = {
        {"stats.txt", "stats-vdsl2-hg612collectd-1.txt"},
        {"pbparams.txt", "pbparams-vdsl2-hg612collectd-1.txt"},
        {"bits.txt", "bits-vdsl2-pastebin-mxQB3k3d.txt"},
        {"snr.txt", "snr-adsl2plus-pastebin-KWaS2wbv.txt"},
    };
    for (const auto& c : captures) {
        QFile f(QDir(replay.path()).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(readFixture(QStringLiteral("router-replies/") + QString::fromLatin1(c.fixture)).toUtf8());
    }
    const QStringList simArgs{QStringLiteral("--replay"), replay.path(), QStringLiteral("--delay-ms"),
                              QStringLiteral("100")};
    RouterSim fastSim(simArgs);
    RouterSim silenceSim(simArgs);
    ASSERT_TRUE(fastSim.ok() && silenceSim.ok());

    const HeadlessRun fast = runHeadless(fastSim.port(), {});
    const HeadlessRun silence = runHeadless(silenceSim.port(), QStringLiteral("Fast replies=0\n"));
    ASSERT_EQ(fast.exitCode, 0) << fast.events.toStdString();
    ASSERT_EQ(silence.exitCode, 0) << silence.events.toStdString();
    EXPECT_TRUE(fast.stats.contains(QStringLiteral("Showtime"))) << fast.stats.toStdString();
    EXPECT_EQ(fast.stats, silence.stats);
    EXPECT_EQ(fastSim.commands(), silenceSim.commands());
    std::printf("two headless samples: fast replies %lld ms, silence %lld ms\n",
                static_cast<long long>(fast.ms), static_cast<long long>(silence.ms));
}

// A router whose stats reply holds a line like its prompt, its line end
// coming late: the samples are as whole as the silence gives them, with one
// line saying why the recording reads by silence from then on.
TEST(FastReplies, PromptLookAlikeInTheStatsStillGivesWholeSamples)
{
    RouterSim lookAlike({QStringLiteral("--fault"), QStringLiteral("prompt-in-stats"), QStringLiteral("--still-line")});
    RouterSim plain({QStringLiteral("--still-line")});
    ASSERT_TRUE(lookAlike.ok() && plain.ok());

    HeadlessRun fast = runHeadless(lookAlike.port(), {});
    const HeadlessRun silence = runHeadless(plain.port(), QStringLiteral("Fast replies=0\n"));
    ASSERT_EQ(fast.exitCode, 0) << fast.events.toStdString();
    ASSERT_EQ(silence.exitCode, 0) << silence.events.toStdString();
    EXPECT_FALSE(fast.events.contains(QStringLiteral("No stats received"))) << fast.events.toStdString();
    const QString why = QStringLiteral("A line like the router's prompt cut its stats reply short: replies end after "
                                       "a second of silence for the rest of this recording\n");
    // The line carries its time stamp like every line of the log.
    EXPECT_EQ(fast.events.count(QLatin1Char('\t') + why), 1) << fast.events.toStdString();
    EXPECT_TRUE(fast.stats.contains(QStringLiteral("Showtime")));
    EXPECT_EQ(fast.stats, silence.stats);
}

} // namespace
