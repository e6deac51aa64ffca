// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot handler against a real directory and a fake window: what is
// written, what is logged, and what a failing directory or file does.

#include "snapshots/Snapshotter.h"
#include "snapshots/SnapshotFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace lumaret;

namespace {

// One save request as the fake saw it. The form field tells a picture taken as shown apart from a
// bit-loading picture forced into one form.
struct Saved {
    SnapshotSource source;
    QString path;
    int form; // -1 as shown, 0 compressed, 1 expanded
};

// Each save is recorded before chartsFail is checked, so failed attempts still show in saved. A
// successful save leaves an empty file, so the directory listing shows what was written.
class FakeTarget : public SnapshotTarget {
public:
    std::vector<Saved> saved;
    bool chartsFail = false;
    bool shownExpanded = false;
    bool warning = false;
    QStringList logLines = {QStringLiteral("first"), QStringLiteral("second")};

    bool saveChart(SnapshotSource source, const QString& path) override
    {
        saved.push_back({source, path, -1});
        // Because of && short-circuiting, a failing chart never creates its file.
        return !chartsFail && touch(path);
    }
    bool saveBitloadingAs(const QString& path, bool expanded) override
    {
        saved.push_back({SnapshotSource::Bitloading, path, expanded ? 1 : 0});
        return !chartsFail && touch(path);
    }
    bool bitloadingShownExpanded() const override { return shownExpanded; }
    QStringList eventLogLines() const override { return logLines; }
    void showAutosavingWarning(bool shown) override { warning = shown; }

private:
    // Opening WriteOnly creates the file. It fails when the folder is missing.
    static bool touch(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }
};

// The members are built in the order they are declared. The clock must come before the log, and
// both before the snapshotter built from them. The clock is fixed at 14:07:12, so every name
// carries 14.07.12.
class SnapshotterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ManualClock clock{toDateTime(QDateTime(QDate(2013, 3, 3), QTime(14, 7, 12)))};
    EventLog log{clock};
    FakeTarget target;
    Snapshotter snapshotter{target, log, clock};
    SnapshotSettings settings;

    // Each test starts from the temporary directory; some tests then point settings somewhere
    // else.
    void SetUp() override { settings.directory = dir.path(); }
    // Keeps each log line from its second tab-separated field onward, dropping the first field, so
    // tests compare only the message text.
    QStringList messages() const
    {
        QStringList out;
        for (const QString& line : log.lines()) {
            out << line.section(QLatin1Char('\t'), 1);
        }
        return out;
    }
    // Lists only files, sorted by name. The folder created by the numbering test does not appear.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

// A single button take goes through saveChart, which is why the form is -1.
TEST_F(SnapshotterTest, AButtonWritesOneFileAndLogsNothing)
{
    settings.order = NameOrder::DateFirst;
    EXPECT_TRUE(snapshotter.take(SnapshotSource::Speed, settings));
    EXPECT_EQ(files(), QStringList{QStringLiteral("2013-03-03-14.07.12-Speed.png")});
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(target.saved.back().form, -1);
}

// A missing subfolder and an empty path are both refused. Each take logs its own message, and the
// target is never asked to save. The count taken before each pass of the loop limits the check to
// that pass's lines.
TEST_F(SnapshotterTest, AnUnwritableDirectoryLogsOnceAClickAndSavesNothing)
{
    for (const QString& bad : {dir.filePath(QStringLiteral("missing")), QString()}) {
        settings.directory = bad;
        const int before = static_cast<int>(log.lines().size());
        EXPECT_FALSE(snapshotter.take(SnapshotSource::Margin, settings));
        EXPECT_FALSE(snapshotter.take(SnapshotSource::EventLog, settings));
        EXPECT_EQ(messages().mid(before), (QStringList{QStringLiteral("Snapshot directory is read-only"),
                                                       QStringLiteral("Snapshot directory is read-only")}));
        EXPECT_TRUE(target.warning);
        EXPECT_TRUE(target.saved.empty());
    }
    // The next click that works takes the warning down.
    settings.directory = dir.path();
    EXPECT_TRUE(snapshotter.take(SnapshotSource::Margin, settings));
    EXPECT_FALSE(target.warning);
}

// The chart fails inside the target. The event log is written by the snapshotter itself, so it
// fails only through the dangling link placed at its file name. Each failure is logged with the
// source's own words.
TEST_F(SnapshotterTest, FailedWritesAreLoggedByNameAndTheEventLogToo)
{
    target.chartsFail = true;
    EXPECT_FALSE(snapshotter.take(SnapshotSource::Speed, settings));
    // The log's name is a link into a folder that is not there: the atomic
    // write has nowhere to put its file.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing/log.txt")),
                            dir.filePath(QStringLiteral("Eventlog-2013-03-03-14.07.12.txt"))));
    EXPECT_FALSE(snapshotter.take(SnapshotSource::EventLog, settings));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Connection speed snapshot failed"),
                                       QStringLiteral("Event log snapshot failed")}));
}

// Two clicks within one second: the second file gets a number, and neither
// replaces a file of the user's (or a folder) of the same name.
TEST_F(SnapshotterTest, ANameTakenGetsANumberAndNothingIsReplaced)
{
    // A folder takes the "-2" name. The first click gets the plain name. The second finds the
    // plain name taken by that file and -2 taken by the folder, so it moves on to -3.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Speed-2013-03-03-14.07.12-2.png")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(snapshotter.take(SnapshotSource::Speed, settings));
    }
    EXPECT_EQ(target.saved[0].path, dir.filePath(QStringLiteral("Speed-2013-03-03-14.07.12.png")));
    EXPECT_EQ(target.saved[1].path, dir.filePath(QStringLiteral("Speed-2013-03-03-14.07.12-3.png")));
    EXPECT_EQ(snapshotter.lastPath(), target.saved[1].path);
    ASSERT_TRUE(snapshotter.take(SnapshotSource::EventLog, settings));
    ASSERT_TRUE(snapshotter.take(SnapshotSource::EventLog, settings));
    QStringList written = files();
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("Eventlog-2013-03-03-14.07.12-2.txt"),
                                    QStringLiteral("Eventlog-2013-03-03-14.07.12.txt"),
                                    QStringLiteral("Speed-2013-03-03-14.07.12-3.png"),
                                    QStringLiteral("Speed-2013-03-03-14.07.12.png")}));
    // A directory that fails its probe names no file.
    settings.directory = dir.filePath(QStringLiteral("missing"));
    // A failed probe also clears lastPath, so no path from an earlier take is reported.
    EXPECT_FALSE(snapshotter.take(SnapshotSource::Speed, settings));
    EXPECT_TRUE(snapshotter.lastPath().isEmpty());
}

TEST_F(SnapshotterTest, TheEventLogIsItsLines)
{
    ASSERT_TRUE(snapshotter.take(SnapshotSource::EventLog, settings));
    QFile f(dir.filePath(QStringLiteral("Eventlog-2013-03-03-14.07.12.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every line, the last one included, ends with "\n".
    EXPECT_EQ(f.readAll(), QByteArray("first\nsecond\n"));
}

// The settings ask for the expanded form while the screen shows compressed, so the pass calls
// saveBitloadingAs with expanded set (form 1). Margin is saved as shown. One "Auto snapshots
// taken" line covers the whole pass.
TEST_F(SnapshotterTest, TheAutomaticPassTakesTheChosenBitloadingForm)
{
    settings.expandedBitloading = true;
    target.shownExpanded = false;
    const std::vector<SnapshotSource> chosen = {SnapshotSource::Margin, SnapshotSource::Bitloading};
    EXPECT_TRUE(snapshotter.automaticPass(chosen, settings));
    ASSERT_EQ(target.saved.size(), 2U);
    EXPECT_EQ(target.saved[1].form, 1);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Auto snapshots taken")});

    // The same form as the screen, or a button: the picture as shown.
    target.shownExpanded = true;
    snapshotter.automaticPass(chosen, settings);
    // The second pass fills saved[2] and saved[3]. When the screen already matches the chosen
    // form, the picture is saved as shown.
    EXPECT_EQ(target.saved[3].form, -1);
    target.shownExpanded = false;
    snapshotter.take(SnapshotSource::Bitloading, settings);
    // A button take ignores expandedBitloading, even though the screen and the setting now differ.
    EXPECT_EQ(target.saved[4].form, -1);
}

TEST_F(SnapshotterTest, AutomaticPassOnABadDirectoryOrWithNothingChosen)
{
    settings.directory = dir.filePath(QStringLiteral("missing"));
    // One read-only message is logged for the whole pass, not one per source, and nothing is
    // attempted.
    EXPECT_FALSE(snapshotter.automaticPass({SnapshotSource::Speed, SnapshotSource::CRC}, settings));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Snapshot directory is read-only")});
    EXPECT_TRUE(target.saved.empty());

    // Nothing chosen: nothing to probe, nothing logged, and the pass is done.
    EXPECT_TRUE(snapshotter.automaticPass({}, settings));
    EXPECT_EQ(messages().size(), 1);

    // Every picture failing is not a pass that took snapshots.
    settings.directory = dir.path();
    target.chartsFail = true;
    // The pass still returns true, but the last log line is the chart's failure message.
    EXPECT_TRUE(snapshotter.automaticPass({SnapshotSource::Speed}, settings));
    EXPECT_EQ(messages().last(), QStringLiteral("Connection speed snapshot failed"));
}

TEST_F(SnapshotterTest, SnapshotsAtExitReportOnlyTheDirectory)
{
    target.chartsFail = true;
    // At exit both charts are still tried after the first one fails, and failures of single charts
    // are not logged.
    snapshotter.takeAll({SnapshotSource::Margin, SnapshotSource::Bitloading}, settings);
    EXPECT_EQ(target.saved.size(), 2U);
    EXPECT_TRUE(messages().isEmpty());
    settings.directory = dir.filePath(QStringLiteral("missing"));
    snapshotter.takeAll({SnapshotSource::Margin}, settings);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Snapshot directory is read-only")});
}

TEST(SnapshotFiles, TheProbeLeavesAUsersTestFileAlone)
{
    QTemporaryDir dir;
    const QString userFile = dir.filePath(QStringLiteral("test"));
    {
        QFile f(userFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // The probe runs on the directory with its separator added, while a file named "test" is
    // already there. It must leave that file's contents alone and leave no file of its own behind.
    EXPECT_TRUE(testWrite(snapshotDirectory(dir.path())));
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test")});
}

TEST(SnapshotFiles, DirectoryGetsOneTrailingSeparator)
{
    EXPECT_EQ(snapshotDirectory(QStringLiteral("/a/b")), QStringLiteral("/a/b") + QDir::separator());
    EXPECT_EQ(snapshotDirectory(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    // An empty directory stays empty instead of turning into a bare separator.
    EXPECT_EQ(snapshotDirectory(QString()), QString());
}

} // namespace
