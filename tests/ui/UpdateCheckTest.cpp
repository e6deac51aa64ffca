// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a server on loopback: when the Upgrade page is
// offered, what a download writes (and what it refuses to), the Help button
// and what happens without any address set.

#include "WindowFixture.h"
#include "app/pages/UpgradePage.h"
#include "support/HttpStub.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::HttpStub;

namespace {

const QString kVersionPath = QStringLiteral("/files/VERSION");
const QString kChangelogPath = QStringLiteral("/files/CHANGELOG");
// Upper bound, in milliseconds, for every wait on the window; a check or download that never
// settles fails the test instead of hanging it.
constexpr int kWaitMs = 10000;

// A window that believes it is version 2.91, with the update server and the
// download directory of the test.
struct UpdateWindow {
    // Local HTTP server; writeIni puts its address in the settings as the update server, so every
    // request the window makes comes here and can be counted.
    HttpStub server;
    // Holds the settings file and is handed to the window as its program directory.
    QTemporaryDir dir;
    // In a folder of its own, so that what lands beside it is seen and
    // nothing else (the system's temporary folder changes all the time).
    QTemporaryDir downloadsParent;
    // QTemporaryDir fills the trailing XXXXXX of the template with random characters, so each run
    // gets a fresh, empty download directory.
    QTemporaryDir downloads{downloadsParent.filePath(QStringLiteral("downloads-XXXXXX"))};
    ManualClock clock;
    // Every text passed to the message hook in place of a dialog, in order; tests expect it to be
    // empty or to hold exactly the one message.
    QStringList messages;
    // Every address the window asked to open; the hook records it and reports success, so no
    // browser starts.
    QList<QUrl> opened;
    UpdateTimings timings;
    std::unique_ptr<MainWindow> w;

    // Shortened timings handed to the window in open(); a test may change them before calling
    // open().
    UpdateWindow() { timings = {300, 300, 20, 40}; }

    QString iniPath() const { return dir.path() + QStringLiteral("/lumaret.ini"); }
    // Must run before open(). Truncate makes a second call replace the file; misc is appended
    // after the two keys of the [misc] section, so it can only add further keys to that section,
    // such as "Web site=...".
    void writeIni(const QString& misc)
    {
        QFile f(iniPath());
        // A failed ASSERT here only returns from writeIni; the test itself carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[misc]\nUpdate server=%1\nDownloadDir=%2\n%3")
                    .arg(server.url(), downloads.path(), misc)
                    .toUtf8());
    }
    // Minimised, the window is shown only as an icon, which lets the offer test check that an
    // offer brings it back up.
    void open(bool minimised = false)
    {
        AppConfig config;
        config.programDir = dir.path() + QLatin1Char('/');
        config.versionText = QStringLiteral("2.91");
        config.updateTimings = timings;
        config.messageHook = [this](const QString& m) { messages << m; };
        // Every question is answered yes, so a tweak or download never stops on a dialog.
        config.questionHook = [](const QString&, const QString&) { return true; };
        config.openUrlHook = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // The update check starts from here; tests call checkDone() right after this without
        // starting anything else.
        w = std::make_unique<MainWindow>(config, clock);
        if (minimised) {
            w->showMinimized();
        }
    }
    // Quits through the menu action as a user would; w stays allocated, so its log and pages can
    // still be read afterwards.
    void close() { w->findChild<QAction*>(QStringLiteral("QuitItem"))->trigger(); }

    UpgradePage* page() const { return w->findChild<UpgradePage*>(); }
    template <typename T> T* find(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // Polls while processing events until the page stops checking; false means the check was still
    // running after kWaitMs.
    bool checkDone() const
    {
        return QTest::qWaitFor([this] { return !page()->checking(); }, kWaitMs);
    }
    // An offer needs both: the Upgrade tab visible and selected.
    bool offered() const
    {
        auto* tabs = find<QTabWidget>("PageControl1");
        QWidget* upgrade = find<QWidget>("UpgradeTab");
        return tabs->isTabVisible(tabs->indexOf(upgrade)) && tabs->currentWidget() == upgrade;
    }
    // Matches the end of a log line, which is why callers put a tab before the text when it must
    // match the whole message.
    bool logged(const QString& text) const
    {
        const QStringList lines = w->eventLog().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.endsWith(text); });
    }
    // Hidden files are listed too, so a downloaded dot-file would show up here.
    QStringList downloaded() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }
};

struct OfferCase {
    const char* name;
    int status;
    const char* versionFile;
    bool offered;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class Offer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(Offer, OnlyANewerVersionShowsThePageAndRestoresTheWindow)
{
    const OfferCase& c = GetParam();
    UpdateWindow win;
    // The version file is four lines: version, optional digest, notes and file name; the status is
    // served with it, so a 404 page with a newer number must not count.
    win.server.set(kVersionPath, {c.status, c.versionFile});
    // The changelog is asked for only when an offer is made, checked below.
    win.server.set(kChangelogPath, {200, "3: faster\n2.92: fixes\n"});
    win.writeIni({});
    win.open(true);
    ASSERT_TRUE(win.checkDone());
    EXPECT_EQ(win.server.requests(kVersionPath), 1);
    EXPECT_TRUE(win.server.lastUserAgent().startsWith("lumaret/")) << win.server.lastUserAgent().constData();
    EXPECT_EQ(win.offered(), c.offered);
    // The window comes up from the taskbar for an offer, and only then.
    EXPECT_EQ(win.w->isMinimized(), !c.offered);
    EXPECT_EQ(win.server.requests(kChangelogPath), c.offered ? 1 : 0);
    if (c.offered) {
        EXPECT_EQ(win.find<QPlainTextEdit>("Changelog")->toPlainText(),
                  QStringLiteral("3: faster\n2.92: fixes\n"));
    }
    // Nothing is reported either way.
    EXPECT_TRUE(win.messages.isEmpty());
    EXPECT_FALSE(win.logged(QStringLiteral("File download failed")));
}

// newerWithoutFileName has a single line and is still offered: the offer depends only on the
// number being greater than 2.91.
INSTANTIATE_TEST_SUITE_P(UpdateCheck, Offer,
                         ::testing::Values(OfferCase{"newer", 200, "3\n\n\nlumaret-3.bin\n", true},
                                           OfferCase{"newerWithoutFileName", 200, "2.92", true},
                                           OfferCase{"equal", 200, "2.91\n\n\nlumaret.bin\n", false},
                                           OfferCase{"lower", 200, "2.9\n\n\nlumaret.bin\n", false},
                                           OfferCase{"notANumber", 200, "three\n\n\nlumaret.bin\n", false},
                                           OfferCase{"empty", 200, "", false},
                                           OfferCase{"errorPage", 404, "3\n\n\nlumaret.bin\n", false}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) {
                             // The case name becomes the test name, so a failure names the version
                             // file that caused it.
                             return std::string(info.param.name);
                         });

// An offer on the page, ready for "Download the new version".
struct OfferedWindow : UpdateWindow {
    // Only EXPECT is used here, as gtest's fatal ASSERT macros cannot be used in a constructor.
    explicit OfferedWindow(const QByteArray& versionFile, const QString& misc = {})
    {
        server.set(kVersionPath, {200, versionFile});
        writeIni(misc);
        open();
        EXPECT_TRUE(checkDone());
        EXPECT_TRUE(offered());
    }
    // Returns once the downloading label is no longer visible within the window, that is when the
    // transfer has ended one way or the other.
    void download()
    {
        find<QPushButton>("DownloadButton")->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !find<QLabel>("DownloadingLabel")->isVisibleTo(w.get()); }, kWaitMs));
    }
};

TEST(UpdateDownload, LandsInsideADirectoryTypedWithoutSeparatorAndIsNotOfferedAgain)
{
    const QByteArray program("new program bytes");
    const QByteArray digest = QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    OfferedWindow win("3\n" + digest + "\n\nlumaret-3.bin\n");
    win.server.set(QStringLiteral("/files/lumaret-3.bin"), {200, program});
    // Without a trailing separator, the file must still land inside the directory, not beside it
    // under a joined name.
    ASSERT_FALSE(win.downloads.path().endsWith(QLatin1Char('/')));
    win.download();

    const QString path = win.downloads.path() + QDir::separator() + QStringLiteral("lumaret-3.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), program);
    EXPECT_EQ(win.downloaded(), QStringList{QStringLiteral("lumaret-3.bin")});
    const QString text = QStringLiteral("Download succeeded. File saved to ") + path;
    EXPECT_EQ(win.messages, QStringList{text});
    EXPECT_TRUE(win.logged(QLatin1Char('\t') + text));
    EXPECT_TRUE(win.logged(QStringLiteral("\tUpdated version downloaded")));
    // After a download the page takes the new number as its version, so the offer is withdrawn.
    EXPECT_FALSE(win.offered());
    EXPECT_EQ(win.page()->versionText(), QStringLiteral("3"));
    // The caption keeps the running version.
    EXPECT_FALSE(win.w->windowTitle().endsWith(QStringLiteral("v3")));

    // The server still says 3, but the page now compares against the 3 it downloaded, so asking
    // again offers nothing.
    win.page()->checkVersion();
    ASSERT_TRUE(win.checkDone());
    EXPECT_EQ(win.server.requests(kVersionPath), 2);
    EXPECT_FALSE(win.offered());
}

TEST(UpdateDownload, NeverReplacesAFileAndIsNeverExecutable)
{
    const QByteArray program("new program bytes");
    OfferedWindow win("3\n\n\nlumaret-3.bin\n");
    win.server.set(QStringLiteral("/files/lumaret-3.bin"), {200, program});
    // An earlier download the user made runnable, and a link the user keeps
    // under the next name (leading nowhere, so only its name is there).
    const QString dir = win.downloads.path() + QLatin1Char('/');
    {
        QFile earlier(dir + QStringLiteral("lumaret-3.bin"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's copy");
        earlier.close();
        ASSERT_TRUE(earlier.setPermissions(earlier.permissions() | QFileDevice::ExeOwner));
    }
    // A dangling link; its target never exists, yet its name must still count as taken.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("nowhere"), dir + QStringLiteral("lumaret-3 (1).bin")));
    win.download();

    // Both the plain name and "(1)" are taken, so the next free number is 2.
    const QString saved = dir + QStringLiteral("lumaret-3 (2).bin");
    EXPECT_EQ(win.messages, QStringList{QStringLiteral("Download succeeded. File saved to ") + saved});
    QFile earlier(dir + QStringLiteral("lumaret-3.bin"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("the user's copy"));
    // The link still points where it did, so the download did not write through it.
    EXPECT_EQ(QFileInfo(dir + QStringLiteral("lumaret-3 (1).bin")).symLinkTarget(), dir + QStringLiteral("nowhere"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("nowhere")));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), program);
    const auto exec = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The earlier copy had its owner execute bit set, but the new file gets no execute bit at all.
    EXPECT_FALSE(f.permissions() & exec);
    EXPECT_TRUE(f.permissions() & QFileDevice::ReadOwner);
    // Nothing of the transfer is left behind.
    EXPECT_EQ(win.downloaded().filter(QStringLiteral("lumaret-download")), QStringList());
}

struct FailedDownloadCase {
    const char* name;
    const char* versionFile;
    int status;
    const char* body;
    // Whether the file was asked for at all.
    int requests;
};

void PrintTo(const FailedDownloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedDownload : public ::testing::TestWithParam<FailedDownloadCase> {};

TEST_P(FailedDownload, WritesNothingAndLogsTheFailure)
{
    const FailedDownloadCase& c = GetParam();
    OfferedWindow win(c.versionFile);
    // A body is served at every address the bad names could resolve to, so a fetch would always
    // find something to write.
    for (const char* path : {"/files/lumaret-3.bin", "/files/evil.bin", "/evil.bin"}) {
        win.server.set(QString::fromLatin1(path), {c.status, c.body});
    }
    // A traversal would land beside the download directory.
    const QString parent = QFileInfo(win.downloads.path()).absolutePath();
    const QStringList beside = QDir(parent).entryList(QDir::Files);
    // Counts all requests, over every path, so a fetch of any name shows in the difference.
    const int before = win.server.requests();
    win.download();

    EXPECT_TRUE(win.downloaded().isEmpty()) << win.downloaded().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QDir(parent).entryList(QDir::Files), beside);
    EXPECT_EQ(win.server.requests() - before, c.requests);
    EXPECT_TRUE(win.logged(QStringLiteral("\tFile download failed")));
    EXPECT_FALSE(win.logged(QStringLiteral("\tUpdated version downloaded")));
    EXPECT_TRUE(win.messages.isEmpty());
    // A failed download withdraws the offer and leaves the version at 2.91, so the page does not
    // claim an update.
    EXPECT_FALSE(win.offered());
    EXPECT_EQ(win.page()->versionText(), QStringLiteral("2.91"));
}

INSTANTIATE_TEST_SUITE_P(
    UpdateDownload, FailedDownload,
    ::testing::Values(
        FailedDownloadCase{"notFound", "3\n\n\nlumaret-3.bin\n", 404, "no such file", 1},
        FailedDownloadCase{"redirect", "3\n\n\nlumaret-3.bin\n", 302, "", 1},
        FailedDownloadCase{"traversal", "3\n\n\n../evil.bin\n", 200, "evil", 0},
        FailedDownloadCase{"absolutePath", "3\n\n\n/tmp/evil.bin\n", 200, "evil", 0},
        FailedDownloadCase{"dotFile", "3\n\n\n.bashrc\n", 200, "evil", 0},
        FailedDownloadCase{
            "digestMismatch",
            "3\n0000000000000000000000000000000000000000000000000000000000000000\n\nlumaret-3.bin\n", 200,
            "program", 1},
        FailedDownloadCase{"fewerThanFourLines", "3\n\n\n", 200, "program", 0}),
    [](const ::testing::TestParamInfo<FailedDownloadCase>& info) { return std::string(info.param.name); });

TEST(UpdateDownload, ASilentServerGetsThreeAttemptsAndAClosedWindowWritesNothing)
{
    OfferedWindow win("3\n\n\nlumaret-3.bin\n");
    // With this response the file is requested three times before the failure is logged, as
    // checked just below.
    win.server.set(QStringLiteral("/files/lumaret-3.bin"), {200, {}, true});
    win.download();
    EXPECT_EQ(win.server.requests(QStringLiteral("/files/lumaret-3.bin")), 3);
    EXPECT_TRUE(win.logged(QStringLiteral("\tFile download failed")));

    // Again, and the window is closed while the server keeps quiet.
    win.page()->checkVersion();
    ASSERT_TRUE(win.checkDone());
    ASSERT_TRUE(win.offered());
    win.find<QPushButton>("DownloadButton")->click();
    // The click is not waited on: the label being visible shows the transfer is still under way
    // when the window closes.
    EXPECT_TRUE(win.find<QLabel>("DownloadingLabel")->isVisibleTo(win.w.get()));
    win.close();
    QTest::qWait(500);
    EXPECT_TRUE(win.downloaded().isEmpty());
    // Only the failure from the first attempt is in the log; closing during the second one neither
    // logs a failure nor writes a file.
    EXPECT_EQ(win.w->eventLog().lines().filter(QStringLiteral("File download failed")).size(), 1);
}

TEST(UpdateCheck, DontAskAgainMeansNoRequestAtTheNextStart)
{
    OfferedWindow win("3\n\n\nlumaret-3.bin\n");
    win.find<QCheckBox>("DontAskButton")->setChecked(true);
    // Ticking the don't-ask box also clears the check-for-updates setting.
    EXPECT_FALSE(win.find<QCheckBox>("CheckUpdateBox")->isChecked());
    win.find<QPushButton>("DonothingButton")->click();
    EXPECT_FALSE(win.offered());
    win.close();
    // Destroys the window; the settings in dir stay, and the next open() reads them.
    win.w.reset();

    const int before = win.server.requests();
    win.open();
    // Gives a check that would start with the window time to reach the server.
    QTest::qWait(300);
    EXPECT_EQ(win.server.requests(), before);
    EXPECT_FALSE(win.offered());
}

TEST(UpdateCheck, ASilentServerHoldsNothingBack)
{
    UpdateWindow win;
    win.server.set(kVersionPath, {200, {}, true});
    win.writeIni({});
    QElapsedTimer t;
    t.start();
    win.open();
    win.w->show();
    QCoreApplication::processEvents();
    // Well under the time-out the request is given up after (shortened here).
    EXPECT_LT(t.elapsed(), 3000);
    // The window is up and showing while the version request is still outstanding, so the check
    // does not hold start-up back.
    EXPECT_TRUE(win.page()->checking());
    ASSERT_TRUE(win.checkDone());
    EXPECT_EQ(win.server.requests(kVersionPath), 1);
    EXPECT_FALSE(win.offered());
}

TEST(UpdateCheck, WithoutAddressesNothingIsCheckedOrOpened)
{
    // Both addresses are empty, so there is neither a server to ask nor a site to open.
    lumaret::test::SettingsWindow win(QStringLiteral("[misc]\nUpdate server=\nWeb site=\n"));
    auto* check = win.find<QCheckBox>("CheckUpdateBox");
    // The setting keeps its value; the box says why it cannot act.
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(check->toolTip().contains(QStringLiteral("Update server"))) << check->toolTip().toStdString();
    // With no server address, no check is running after start-up.
    EXPECT_FALSE(win.w->findChild<UpgradePage*>()->checking());
    // Help stays usable (it shows the About box) and says why no site opens.
    auto* help = win.find<QPushButton>("Helpbutton");
    EXPECT_TRUE(help->isEnabled());
    EXPECT_TRUE(help->toolTip().contains(QStringLiteral("Web site")));
}

TEST(UpdateCheck, HelpAndTheWebsiteButtonOpenTheSite)
{
    UpdateWindow win;
    win.server.set(kVersionPath, {200, "3\n\n\nlumaret-3.bin\n"});
    win.writeIni(QStringLiteral("Web site=https://lumaret.example.org/\n"));
    win.open();
    ASSERT_TRUE(win.checkDone());
    EXPECT_TRUE(win.find<QCheckBox>("CheckUpdateBox")->isEnabled());
    auto* help = win.find<QPushButton>("Helpbutton");
    // With a site set, the tooltip carries no explanation, only its plain caption.
    EXPECT_EQ(help->toolTip(), QStringLiteral("Help"));
    help->click();
    win.find<QPushButton>("WebsiteButton")->click();
    const QUrl site(QStringLiteral("https://lumaret.example.org/"));
    // Help and the website button open the same address, once each, through the hook.
    EXPECT_EQ(win.opened, (QList<QUrl>{site, site}));
    // The offer stays: visiting the site is not an answer.
    EXPECT_TRUE(win.offered());
}

} // namespace
