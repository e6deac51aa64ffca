// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings that survive the program: the real program killed between
// samples and resumed, the window continuing a recording with the gap filled,
// the CSV export and the headless JSON lines, all against routersim.

#include "app/MainWindow.h"
#include "app/widgets/LineChartWidget.h"
#include "recording/RecordingStore.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;

namespace {

// The lumaret binary is looked for in the folder that holds routersim, so both programs have to be
// built into the same output directory.
QString lumaretPath()
{
    return QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret");
}

// exitCode stays -1 when the program did not start or did not finish in time, and is -2 when it
// ended by a crash or a kill. Either way a test expecting 0 fails rather than reading a
// meaningless code.
struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs lumaret to its end, allowing 5 s to start and 60 s to finish. On a timeout the process is
// killed and waited for, so none outlives the test, and the result keeps its defaults with empty
// output.
RunResult runLumaret(QStringList args)
{
    QProcess p;
    p.start(lumaretPath(), args);
    RunResult r;
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // Both streams are read only after the process has finished, so they hold everything it
    // printed.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// A configuration directory pointing at the simulated router.
struct ConfigDir {
    // Declared before dir, so the simulator is running and its port is known when the constructor
    // writes the ini. Members are destroyed in reverse order, so the directory goes before the
    // simulator stops.
    RouterSim sim{{QStringLiteral("--line"), QStringLiteral("vdsl2"), QStringLiteral("--still-line")}};
    QTemporaryDir dir;
    ConfigDir()
    {
        QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
        // If the file cannot be opened, nothing is written and the constructor does not report it;
        // only the program runs that follow show it.
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QStringLiteral("[Login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                   "TelnetPort=%1\n[STATS]\ncommandindex=6\n")
                        .arg(sim.port())
                        .toUtf8());
        }
    }
    QString path() const { return dir.path(); }
    // The prefix shared by every headless run: the config directory and a 150 ms silence wait,
    // with the test's own arguments after it. For example, headless({"--samples","2"}) gives
    // --headless --config-dir <path> --test-silence-ms 150 --samples 2.
    QStringList headless(QStringList extra) const
    {
        return QStringList{QStringLiteral("--headless"), QStringLiteral("--config-dir"), path(),
                           QStringLiteral("--test-silence-ms"), QStringLiteral("150")} +
               extra;
    }
    // Exports through a separate run of the program and returns the file's lines, the first being
    // the header, so n samples give n+1 lines. Any old out.csv is removed first, so an export that
    // writes nothing cannot pass on an earlier file. A failed export gives an empty list.
    QStringList csvLines() const
    {
        const QString out = path() + QStringLiteral("/out.csv");
        QFile::remove(out);
        if (runLumaret({QStringLiteral("--config-dir"), path(), QStringLiteral("--export"), out}).exitCode !=
            0) {
            return {};
        }
        QFile f(out);
        // The open is not checked; an unreadable file reads as empty and gives an empty list.
        f.open(QIODevice::ReadOnly);
        // Lines end in CRLF; SkipEmptyParts drops the empty piece after the final line end.
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Counts the samples of the newest recording only. openExisting returns an error text that is
    // empty on success, so any error, and a store with no recording, both count as 0.
    std::int64_t samplesStored() const
    {
        RecordingStore store;
        if (!store.openExisting(path() + QStringLiteral("/recordings.db")).isEmpty()) {
            return 0;
        }
        const auto latest = store.latest();
        return latest ? latest->sampleCount : 0;
    }
};

// Two samples, then a resumed run adding one sample to the same recording: a single recording of
// three samples, as both the export and the listing show.
TEST(RecordingRun, HeadlessRunsResumeIntoOneRecordingAndExport)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    ASSERT_EQ(runLumaret(s.headless({QStringLiteral("--samples"), QStringLiteral("2"),
                                     QStringLiteral("--test-interval-seconds"), QStringLiteral("2")}))
                  .exitCode,
              0);
    const RunResult resumed = runLumaret(
        s.headless({QStringLiteral("--resume"), QStringLiteral("--samples"), QStringLiteral("1")}));
    ASSERT_EQ(resumed.exitCode, 0);
    // Output lines carry a tab before the event text, so the tab keeps a match to a whole event
    // rather than part of another word.
    EXPECT_TRUE(resumed.out.contains(QStringLiteral("\tRecording resumed")));
    EXPECT_FALSE(resumed.out.contains(QStringLiteral("\tRecording started")));
    const QStringList csv = s.csvLines();
    // 4 lines = header + the 2 first samples + the 1 resumed sample.
    ASSERT_EQ(csv.size(), 4) << csv.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(csv[0].startsWith(QStringLiteral("time (ISO 8601),")));
    const RunResult list =
        runLumaret({QStringLiteral("--config-dir"), s.path(), QStringLiteral("--list-recordings")});
    // Two lines: the listing's header and the single recording.
    EXPECT_EQ(list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2) << list.out.toStdString();
    // The leading newline keeps the match off the header line. The row must read: id 1, one field
    // without spaces, "open", and 3 samples.
    EXPECT_TRUE(list.out.contains(QRegularExpression(QStringLiteral("\n1\t\\S+\topen\t3\n"))));

    // Without --resume a headless run begins a recording of its own.
    ASSERT_EQ(runLumaret(s.headless({QStringLiteral("--samples"), QStringLiteral("1")})).exitCode, 0);
    // The new recording is the latest, and the export holds only its one sample plus the header.
    EXPECT_EQ(s.csvLines().size(), 2);
}

// Once the default store file has been renamed, the program can reach it only through --store, for
// listing and for export alike.
TEST(RecordingRun, ASetAsideStoreCanStillBeListedAndExported)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    ASSERT_EQ(runLumaret(s.headless({QStringLiteral("--samples"), QStringLiteral("1")})).exitCode, 0);
    // This name only has to differ from recordings.db, so that the default store path holds
    // nothing afterwards.
    const QString aside = s.path() + QStringLiteral("/recordings-set-aside-20260301-120000.db");
    ASSERT_TRUE(QFile::rename(s.path() + QStringLiteral("/recordings.db"), aside));
    const RunResult list = runLumaret({QStringLiteral("--config-dir"), s.path(), QStringLiteral("--store"),
                                       aside, QStringLiteral("--list-recordings")});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    // One recording with id 1 and 1 sample; its state field may be anything without spaces.
    EXPECT_TRUE(list.out.contains(QRegularExpression(QStringLiteral("\n1\t\\S+\t\\S+\t1\n"))))
        << list.out.toStdString();
    const QString out = s.path() + QStringLiteral("/aside.csv");
    const RunResult exported =
        runLumaret({QStringLiteral("--config-dir"), s.path(), QStringLiteral("--store"), aside,
                    QStringLiteral("--export"), out});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // Export progress goes to stderr and has to reach 100%.
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Exporting: 100%"))) << exported.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counting CRLF counts lines: the header and the single sample.
    EXPECT_EQ(f.readAll().count("\r\n"), 2);
}

// The run is killed outright after its second sample, and a resumed run must keep both samples
// untouched and add the next one.
TEST(RecordingRun, KilledBetweenSamplesResumesWithEverySample)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    QProcess p;
    // A 5 s interval leaves a wide window between samples, so the kill lands after the second
    // sample and before a third.
    p.start(lumaretPath(), s.headless({QStringLiteral("--json"), QStringLiteral("--test-interval-seconds"),
                                       QStringLiteral("5")}));
    ASSERT_TRUE(p.waitForStarted(5000));
    // The running program has the store to itself; a sample's line is
    // printed once the sample is written.
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    // Every sample's JSON line has a "stats" key, so counting that text in the bytes read so far
    // counts the printed samples. The loop polls every 100 ms and gives up after 30 s.
    while (out.count("\"stats\"") < 2 && waited.elapsed() < 30000) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    // SIGKILL: no close, no flush, nothing of the program's own runs.
    p.kill();
    // The wait lets the process exit and release the store before samplesStored opens it.
    p.waitForFinished(5000);
    ASSERT_EQ(s.samplesStored(), 2);
    const QStringList before = s.csvLines();
    // Header + 2 samples.
    ASSERT_EQ(before.size(), 3);

    ASSERT_EQ(
        runLumaret(s.headless({QStringLiteral("--resume"), QStringLiteral("--samples"), QStringLiteral("1")}))
            .exitCode,
        0);
    const QStringList after = s.csvLines();
    ASSERT_EQ(after.size(), 4) << after.join(QLatin1Char('\n')).toStdString();
    // The rows written before the kill come back unchanged after the resume.
    EXPECT_EQ(after.mid(0, 3), before);
    // The resumed sample's last two columns are both 0.
    EXPECT_TRUE(after[3].endsWith(QStringLiteral(",0,0")));
}

// A text run supplies the connection speed the simulator reports. The JSON run's single sample
// must carry the same value, and every line must be valid JSON on its own.
TEST(RecordingRun, JsonLinesParseAndCarryTheStatsPageRate)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    const RunResult text = runLumaret(s.headless({QStringLiteral("--samples"), QStringLiteral("1")}));
    // Group 1 holds the digits after the label in the text output.
    const auto m =
        QRegularExpression(QStringLiteral("Connection speed \\(kbps\\):\\s+(\\d+)")).match(text.out);
    ASSERT_TRUE(m.hasMatch()) << text.out.toStdString();

    const RunResult json =
        runLumaret(s.headless({QStringLiteral("--json"), QStringLiteral("--samples"), QStringLiteral("1")}));
    ASSERT_EQ(json.exitCode, 0);
    int samples = 0;
    int events = 0;
    for (const QString& line : json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error;
        // A failed parse leaves an empty object; the error check below catches it before the
        // object is used.
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        // Lines with an "event" key are log events; every other line counts as a sample.
        if (o.contains(QStringLiteral("event"))) {
            ++events;
            // A spacer line of the log is no event.
            EXPECT_FALSE(o[QStringLiteral("event")].toInt() == 0 &&
                         o[QStringLiteral("text")].toString().trimmed().isEmpty())
                << line.toStdString();
            continue;
        }
        ++samples;
        const QJsonObject speed =
            o[QStringLiteral("stats")].toObject()[QStringLiteral("connection_speed")].toObject();
        // Compared as numbers, so text "Connection speed (kbps): 12345" requires down == 12345.0
        // in the JSON.
        EXPECT_EQ(speed[QStringLiteral("down")].toDouble(), m.captured(1).toDouble());
        EXPECT_EQ(speed[QStringLiteral("unit")].toString(), QStringLiteral("kbps"));
        EXPECT_EQ(o[QStringLiteral("line_type")].toString(), QStringLiteral("VDSL2"));
        // Sample lines must not carry a "tones" key.
        EXPECT_FALSE(o.contains(QStringLiteral("tones")));
    }
    EXPECT_EQ(samples, 1);
    EXPECT_GE(events, 1);

    // The tool the issue names accepts every line.
    QProcess tool;
    // json.tool in --json-lines mode parses each line separately and exits non-zero on the first
    // bad one. This needs python3 on the PATH, or the start check fails.
    tool.start(QStringLiteral("python3"),
               {QStringLiteral("-m"), QStringLiteral("json.tool"), QStringLiteral("--json-lines")});
    ASSERT_TRUE(tool.waitForStarted(5000));
    tool.write(json.out.toUtf8());
    // Closing stdin gives the tool its end of input, so it can finish.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The window against routersim with a clock the test moves.
struct Window {
    // Both are references: the ConfigDir and the clock have to outlive the Window.
    ConfigDir& setup;
    ManualClock& clock;
    // Each question the window asks, recorded as "title: text".
    QStringList questions;
    // What the question hook answers; a test sets it to false to answer No.
    bool answer = true;
    std::unique_ptr<MainWindow> w;

    // Short silence and step waits keep each router exchange fast, and messages are dropped. The
    // question hook captures this, so a Window must stay at the address where it was built.
    Window(ConfigDir& s, ManualClock& c) : setup(s), clock(c)
    {
        AppConfig config;
        config.programDir = s.path() + QLatin1Char('/');
        config.timings.silenceMs = 150;
        config.timings.stepWaitMs = 1;
        config.messageHook = [](const QString&) {};
        config.questionHook = [this](const QString& title, const QString& text) {
            questions << title + QStringLiteral(": ") + text;
            return answer;
        };
        w = std::make_unique<MainWindow>(config, clock);
    }
    // Number of points currently in the model of the given time chart.
    int points(TimeChart c) const { return w->timeChart(c)->model().pointCount(); }
};

// The window's own store: it is the only user of the file while it runs.
std::vector<SampleRow> storedRows(RecordingStore& store)
{
    // Rows of the newest recording only; empty when the store has no recording.
    std::vector<SampleRow> rows;
    if (const auto latest = store.latest()) {
        store.forEachSample(latest->id, [&rows](const SampleRow& r) { rows.push_back(r); });
    }
    return rows;
}

// A recording left open by a destroyed window is offered once on the next start. Yes continues it,
// with the gap filled by marked filler points in both charts and store, and Stop ends it so
// nothing is offered again.
TEST(RecordingWindow, ContinuesAfterAnUnstoppedCloseWithTheGapFilledAndStopEndsIt)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    const DateTime start = toDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)));
    ManualClock clock(start);
    {
        Window first(s, clock);
        // Start takes the first sample at once.
        first.w->startButtonClick();
        clock.advanceSeconds(30.5);
        // With a manual clock nothing fires on its own, so the test calls the timer tick itself;
        // it takes the second sample.
        first.w->cycle().timer1Timer();
        ASSERT_EQ(first.w->samplesTaken(), 2);
        EXPECT_TRUE(first.questions.isEmpty());
        // Gone without Stop, as in a crash: the window is simply destroyed.
    }
    // 610 s pass while no window exists.
    clock.advanceSeconds(610);
    Window second(s, clock);
    // answer is still true, so the offer is accepted.
    ASSERT_TRUE(second.w->offerResume());
    ASSERT_EQ(second.questions.size(), 1);
    // Plainly titled, and No said not to delete anything.
    EXPECT_EQ(second.questions[0],
              QStringLiteral("Continue the recording?: The recording started %1 was not stopped when the "
                             "program closed.\n\nYes continues it now.\nNo starts a new recording at the next "
                             "Start; the earlier one is kept.")
                  .arg(formatDateTime(start)));
    ASSERT_TRUE(second.w->cycle().recording());
    // Two samples, ten fillers at the minutes after the last one, the new sample.
    EXPECT_EQ(second.points(TimeChart::Margin), 13);
    EXPECT_EQ(second.points(TimeChart::Speed), 13);
    const LineChartModel& margin = second.w->timeChart(TimeChart::Margin)->model();
    EXPECT_DOUBLE_EQ(margin.point(0).time, start);
    // Only the first filler is marked as following a gap; the new sample, which comes straight
    // after the fillers, is not.
    EXPECT_TRUE(margin.point(2).afterGap);
    // DateTime counts days, so seconds are divided by kSecondsPerDay: the last filler is at start
    // + 630.5 s.
    EXPECT_NEAR(margin.point(11).time, start + (30.5 + 600) / kSecondsPerDay, 1e-9);
    EXPECT_FALSE(margin.point(12).afterGap);

    // The store holds what the charts hold, the fillers marked.
    const std::vector<SampleRow> rows = storedRows(second.w->recording().recorder().store());
    ASSERT_EQ(rows.size(), 13U);
    for (int i = 0; i < 13; ++i) {
        const LineChartPoint& p = margin.point(i);
        const SampleRow& r = rows[static_cast<std::size_t>(i)];
        // ASSERT, not EXPECT, so the dereferences below never touch an empty value.
        ASSERT_TRUE(r.charts[kSeriesMargin]) << i;
        EXPECT_EQ(r.time, p.time) << i;
        EXPECT_EQ(r.charts[kSeriesMargin]->up, p.up) << i;
        // The filler flag has to be set exactly for indexes 2 to 11.
        EXPECT_EQ(r.filler, i >= 2 && i < 12) << i;
    }

    second.w->stopButtonClick(false);
    // Destroying the window closes its hold on the store before the third window opens it.
    second.w.reset();
    Window third(s, clock);
    EXPECT_FALSE(third.w->offerResume());
    EXPECT_TRUE(third.questions.isEmpty());
}

// Answering No leaves the old recording as it is, starts nothing, and is not asked again. A later
// export still writes that recording.
TEST(RecordingWindow, NoStartsAFreshRecordingAndIsNotAskedAgain)
{
    ConfigDir s;
    ASSERT_TRUE(s.sim.ok());
    ManualClock clock;
    {
        Window first(s, clock);
        first.w->startButtonClick();
        // Start takes one sample at once, and the window is then destroyed without Stop.
        ASSERT_EQ(first.w->samplesTaken(), 1);
    }
    {
        Window second(s, clock);
        // Set before offerResume so the single question is answered No.
        second.answer = false;
        EXPECT_FALSE(second.w->offerResume());
        EXPECT_EQ(second.questions.size(), 1);
        EXPECT_FALSE(second.w->cycle().recording());
        EXPECT_EQ(second.points(TimeChart::Margin), 0);
    }
    Window third(s, clock);
    EXPECT_FALSE(third.w->offerResume());
    EXPECT_TRUE(third.questions.isEmpty());
    // The export of the window writes the latest recording.
    const QString out = s.path() + QStringLiteral("/window.csv");
    // exportTo returns an error text, empty on success.
    EXPECT_EQ(third.w->recording().exportTo(out), QString());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Header plus the first window's single sample.
    EXPECT_EQ(f.readAll().count("\r\n"), 2);
}

} // namespace
