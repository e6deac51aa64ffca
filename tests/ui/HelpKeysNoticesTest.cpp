// SPDX-License-Identifier: GPL-3.0-or-later
// Help and the About box, the keys every desktop program has, the desktop
// notices of line changes, and where the keyboard focus goes after Start and
// Reconnect.

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "sampling/Exchange.h"
#include "update/Version.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// A shown, active window on a settings folder of its own; what it would show
// on the desktop (messages, notices, browsers) lands here.
struct HelpWindow {
    QTemporaryDir dir;
    ManualClock clock;
    QStringList messages;
    QStringList questions;
    QList<QUrl> opened;
    bool browserStarts = true;
    std::vector<std::pair<QString, QString>> notices;
    std::unique_ptr<MainWindow> w;

    explicit HelpWindow(const QString& ini)
    {
        QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(ini.toUtf8());
        }
        f.close();
        AppConfig config;
        config.programDir = dir.path() + QLatin1Char('/');
        config.messageHook = [this](const QString& m) { messages << m; };
        config.questionHook = [this](const QString& title, const QString&) {
            questions << title;
            return true;
        };
        config.openUrlHook = [this](const QUrl& url) {
            opened << url;
            return browserStarts;
        };
        config.notificationHook = [this](const QString& title, const QString& text) {
            notices.emplace_back(title, text);
        };
        config.noticeGroupMs = 20;
        w = std::make_unique<MainWindow>(config, clock);
    }
    ~HelpWindow()
    {
        if (w) {
            w->findChild<QAction*>(QStringLiteral("QuitItem"))->trigger();
        }
    }
    bool showActive()
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    template <typename T> T* find(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QString shownPage() const { return find<QTabWidget>("PageControl1")->currentWidget()->objectName(); }
};

const QString kRouter = QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetPort=1\n[stats]\nCommandindex=6\n");

// Without a web site, Help is no dead button: it says why and shows the
// About box, whose text names what a user asks for and can be copied.
TEST(Help, WithoutAWebSiteItExplainsItselfAndShowsTheAboutBox)
{
    HelpWindow win(QStringLiteral("[misc]\nWeb site=\nUpdate server=\n"));
    auto* help = win.find<QPushButton>("Helpbutton");
    ASSERT_TRUE(help->isEnabled());
    EXPECT_TRUE(help->toolTip().contains(QStringLiteral("About")));
    EXPECT_TRUE(help->toolTip().contains(QStringLiteral("\"Web site\""))) << help->toolTip().toStdString();
    help->click();
    auto* about = win.w->findChild<AboutBox*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    const QString text = about->text();
    for (const QString& part : {QStringLiteral("lumaret ") + versionText(), QStringLiteral("GPL-3.0-or-later"),
                                QStringLiteral("Settings folder: ") + QDir::toNativeSeparators(win.dir.path()),
                                QStringLiteral("No help web site is set")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
    auto* body = about->findChild<QLabel*>(QStringLiteral("AboutText"));
    EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(win.opened.isEmpty());
    // A second press brings the same box forward.
    help->click();
    EXPECT_EQ(win.w->findChildren<AboutBox*>().size(), 1);
}

// With a web site, Help opens it; a browser that cannot be started is told
// in the window rather than nothing happening. The About box's links take
// the same way.
TEST(Help, ABrowserThatCannotStartIsReported)
{
    HelpWindow win(QStringLiteral("[misc]\nWeb site=https://lumaret.example.org/\nUpdate server=\n"));
    auto* help = win.find<QPushButton>("Helpbutton");
    EXPECT_EQ(help->toolTip(), QStringLiteral("Help"));
    help->click();
    EXPECT_EQ(win.opened, QList<QUrl>{QUrl(QStringLiteral("https://lumaret.example.org/"))});
    EXPECT_TRUE(win.messages.isEmpty());

    win.browserStarts = false;
    help->click();
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_TRUE(win.messages[0].contains(QStringLiteral("No web browser could be started")));
    EXPECT_TRUE(win.messages[0].contains(QStringLiteral("https://lumaret.example.org/")));

    AboutBox about({QStringLiteral("2.91"), QStringLiteral("https://lumaret.example.org/"), QString(),
                    win.dir.path()},
                   [&win](const QUrl& url) { win.opened << url; });
    EXPECT_TRUE(about.text().contains(QStringLiteral("Web site: https://lumaret.example.org/")));
    EXPECT_FALSE(about.text().contains(QStringLiteral("No help web site")));
    Q_EMIT about.findChild<QLabel*>(QStringLiteral("AboutText"))->linkActivated(
        QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html"));
    EXPECT_EQ(win.opened.last(), QUrl(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html")));
}

// Ctrl+Tab and Ctrl+Shift+Tab walk the visible pages round; Ctrl+1..9 pick
// one as the header lists them; F1 is Help; Ctrl+Q quits as the tray's Quit
// does, even when the Exit button only minimises.
TEST(Keys, PagesHelpAndQuit)
{
    HelpWindow win(kRouter + QStringLiteral("[misc]\nWeb site=\nMinimise on close=1\n"));
    ASSERT_TRUE(win.showActive());
    QWidget* target = win.w.get();
    ASSERT_EQ(win.shownPage(), QStringLiteral("SNRmarginTab"));
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(win.shownPage(), QStringLiteral("SpeedTab"));
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    // Round to the last visible page: hidden ones (Upgrade) are passed over.
    EXPECT_EQ(win.shownPage(), QStringLiteral("ConfigurationTab"));
    QTest::keyClick(target, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(win.shownPage(), QStringLiteral("SNRmarginTab"));
    QTest::keyClick(target, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(win.shownPage(), QStringLiteral("TonesTab"));
    // Fewer visible pages than the key: nothing moves.
    QTest::keyClick(target, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(win.shownPage(), QStringLiteral("TonesTab"));

    QTest::keyClick(target, Qt::Key_F1);
    EXPECT_NE(win.w->findChild<AboutBox*>(), nullptr);

    QSignalSpy finished(win.w.get(), &MainWindow::finished);
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(win.questions.isEmpty());
    win.w.reset();
}

// The focus stays where the user put it: Start hands it to Stop (not to
// Exit), Stop back to Start, and a failed Reconnect to Reconnect (not to a
// page button, which would then look chosen).
TEST(Focus, StaysOnTheStripAndOnReconnect)
{
    HelpWindow win(kRouter);
    ASSERT_TRUE(win.showActive());
    auto* start = win.find<QPushButton>("StartButton");
    auto* stop = win.find<QPushButton>("Stopbutton");
    start->setFocus();
    start->click();
    ASSERT_FALSE(start->isEnabled());
    EXPECT_EQ(win.w->focusWidget(), stop);
    stop->click();
    ASSERT_TRUE(start->isEnabled());
    EXPECT_EQ(win.w->focusWidget(), start);

    win.find<QTabWidget>("PageControl1")->setCurrentWidget(&win.w->config());
    win.w->config().pageControl2->setCurrentWidget(win.w->config().tweakingTab);
    auto* reconnect = win.find<QPushButton>("Tweakbutton");
    reconnect->setFocus();
    reconnect->click();
    ASSERT_FALSE(win.find<QWidget>("Timeoutlabel")->isHidden());
    EXPECT_EQ(win.w->focusWidget(), reconnect);
}

// A lost router and a line down reported by one sample come as one notice;
// the next change is a notice of its own; with the option off, none.
TEST(Notices, LineChangesReachTheDesktopGrouped)
{
    HelpWindow win(kRouter);
    auto* box = win.find<QCheckBox>("NotifyLineChangesBox");
    ASSERT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("Notify me when the line resyncs or the router is lost"));
    Monitor& m = win.w->monitor();
    m.sampleFinished(rcOk);
    m.sampleFinished(rcNoResponse);
    m.sampleFinished(rcNoShowtime); // the router back, its line down
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win.notices.empty(); }, 5000));
    ASSERT_EQ(win.notices.size(), 1u);
    EXPECT_EQ(win.notices[0].first, QStringLiteral("lumaret: 3 line changes"));
    EXPECT_EQ(win.notices[0].second.count(QLatin1Char('\n')), 2) << win.notices[0].second.toStdString();
    EXPECT_TRUE(win.notices[0].second.contains(QStringLiteral("stopped answering")));
    EXPECT_TRUE(win.notices[0].second.contains(QStringLiteral("DSL line is down")));

    box->setChecked(false);
    m.sampleFinished(rcOk); // the line back: not told
    box->setChecked(true);
    m.sampleFinished(rcNoResponse);
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.notices.size() == 2; }, 5000));
    EXPECT_EQ(win.notices[1].first, QStringLiteral("lumaret: the line changed"));
    EXPECT_TRUE(win.notices[1].second.contains(QStringLiteral("stopped answering")));
    EXPECT_FALSE(win.notices[1].second.contains(QStringLiteral("back up")));
}

} // namespace
