// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindow.h"
#include "WindowFixture.h"
#include "app/widgets/EventLogView.h"
#include "app/widgets/LineChartWidget.h"
#include "sampling/Exchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

// The shared fixture: a window on a settings directory of its own.
using Window = lumaret::test::SettingsWindow;

TEST(MainWindow, ControlsCarryTheirDesignNames)
{
    Window win;
    for (const char* name :
         {"StartButton",    "Pausebutton",  "Stopbutton",       "StartDateTime",   "FailedLabel",
          "Activitylight",  "IPedit",       "Nameedit",         "Passwordedit",    "Portedit",
          "Secondstage",    "Shellcommand", "Commandbox",       "ThomBox",         "Annexm",
          "SIPEdit",        "SPortEdit",    "SCommandBox",      "SpecialLogin",    "InsertDelayBox",
          "DelayTimeEdit",  "MaxResponse",  "SampleRateEdit",   "TimeperpageEdit", "PauseBox",
          "DiagnosticsBox", "DoMargin",     "DoSpeed",          "DoCRC",           "DoFEC",
          "DoSwapspermin",  "DoBitloading", "DoSNRpertone",     "DoQLN",           "DoHlog",
          "DoStatsperband", "Eventlist",    "StatsText",        "Marginchart",     "Speedchart1",
          "CRCchart",       "FECchart",     "Swapsperminchart", "Bitchart1",       "Bitswapchart",
          "SNRchart",       "QLNchart",     "HLogchart",        "Downspeed",       "Upspeed",
          "DownSNRMargin",  "UpSNRMargin",  "Interleave",       "Uptime",          "SysUptime"}) {
        EXPECT_NE(win.find<QWidget>(name), nullptr) << name;
    }
    EXPECT_TRUE(win.w->windowTitle().startsWith(QStringLiteral("lumaret v")));
    EXPECT_EQ(win.find<QLabel>("StartDateTime")->text(), QStringLiteral("Not recording"));
}

TEST(MainWindow, ReadsLoginSettingsIgnoringLetterCase)
{
    Window win(
        QStringLiteral("[LOGIN]\nipaddress=192.168.1.1\nTELNETNAME=root\nTelnetPort=2323\nUsesecondstage=1\n"
                       "[Stats]\nCommandindex=6\nSCommandindex=99\n[graphs]\nSamplerate=45000\nShowQLN=1\n"));
    EXPECT_EQ(win.find<QLineEdit>("IPedit")->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(win.find<QLineEdit>("Nameedit")->text(), QStringLiteral("root"));
    EXPECT_EQ(win.find<QLineEdit>("Portedit")->text(), QStringLiteral("2323"));
    EXPECT_TRUE(win.find<QLineEdit>("Shellcommand")->isEnabled());
    EXPECT_EQ(win.find<QComboBox>("Commandbox")->currentText(), QStringLiteral("xdslctl"));
    // An index outside the list reads as "Not configured".
    EXPECT_EQ(win.find<QComboBox>("SCommandBox")->currentIndex(), 8);
    EXPECT_EQ(win.find<QSpinBox>("SampleRateEdit")->value(), 45);
    EXPECT_TRUE(win.tabVisible("QLNTab"));
    EXPECT_EQ(win.w->cycle().exchange().loginPort, QStringLiteral("2323"));
    // With an address set the SNR margin page is shown first.
    EXPECT_EQ(win.find<QTabWidget>("PageControl1")->currentWidget()->objectName(),
              QStringLiteral("SNRmarginTab"));
}

TEST(MainWindow, StartWithoutPrefixAsksForDetails)
{
    Window win(QStringLiteral("[login]\nIPaddress=192.168.1.1\n"));
    win.w->startButtonClick();
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_EQ(win.messages.first(),
              QStringLiteral("Please enter the router IP address and other login details as needed"));
    EXPECT_FALSE(win.w->cycle().recording());
    // Without an address the Configuration page opens on the Login page.
    Window empty;
    EXPECT_EQ(empty.find<QTabWidget>("PageControl1")->currentWidget()->objectName(),
              QStringLiteral("ConfigurationTab"));
}

TEST(MainWindow, PagesFollowTheMonitoredItems)
{
    Window win;
    auto* snr = win.find<QCheckBox>("DoSNRpertone");
    auto* withBits = win.find<QCheckBox>("SNRwithbitloading");
    snr->setChecked(true);
    EXPECT_TRUE(win.tabVisible("SNRTab"));
    withBits->setChecked(true);
    EXPECT_FALSE(win.tabVisible("SNRTab"));
    win.find<QCheckBox>("DoBitloading")->setChecked(false);
    EXPECT_FALSE(win.tabVisible("TonesTab"));

    win.find<QCheckBox>("DoQLN")->setChecked(true);
    EXPECT_TRUE(win.tabVisible("QLNTab"));
    win.find<QCheckBox>("ThomBox")->setChecked(true);
    win.w->setTabs();
    EXPECT_FALSE(win.tabVisible("QLNTab"));

    auto* errors = win.find<QTabWidget>("PageControl5");
    win.find<QCheckBox>("DoAverages")->setChecked(true);
    EXPECT_TRUE(win.tabVisible("ErrorTab"));
    EXPECT_EQ(errors->currentWidget()->objectName(), QStringLiteral("AveragesTab"));
}

// The icon reads its files only when first drawn: a wrong resource name
// would show nowhere at start, so every drawn size is asked for here, as the
// window, the tray and the desktop do.
TEST(MainWindow, ProgramIconDrawsEverySize)
{
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    QList<QSize> drawn;
    for (int side : {16, 32, 48, 64, 128, 256}) {
        drawn << QSize(side, side);
    }
    EXPECT_EQ(icon.availableSizes(), drawn);
    // The tray's copy shares what the first reader loaded; a size between
    // two drawn ones is scaled from the larger, a greyed one exists too.
    const QIcon tray = icon;
    for (const auto& [asked, mode] :
         {std::pair{QSize(16, 16), QIcon::Normal}, std::pair{QSize(256, 256), QIcon::Normal},
          std::pair{QSize(24, 24), QIcon::Normal}, std::pair{QSize(48, 48), QIcon::Disabled}}) {
        const QImage image = tray.pixmap(asked, mode).toImage();
        EXPECT_EQ(image.size(), asked) << asked.width();
        EXPECT_EQ(tray.actualSize(asked, mode), asked) << asked.width();
        EXPECT_GT(qAlpha(image.pixel(asked.width() / 2, asked.height() / 2)), 0) << asked.width();
    }
}

} // namespace

namespace {

// The line at the top of the visible part of the view.
QString topVisibleLine(QPlainTextEdit* view)
{
    return view->cursorForPosition(QPoint(2, 2)).block().text();
}

// A router restart sets its error counters back: the rate counts from the
// new readings at once, and the event log says why the counts fell.
TEST(MainWindow, ErrorCountersResetByTheRouterAreLoggedAndCountedFrom)
{
    Window win;
    const QString stats =
        test::readFixture(QStringLiteral("router-replies/stats-adsl2plus-pastebin-7W2u5S0g.txt"));
    ASSERT_TRUE(stats.contains(QStringLiteral("SFErr: 47 0")));
    const QString reset = QStringLiteral("Error counters were reset by the router");
    const DateTime t0 = win.clock.now();
    const struct {
        const char* crc;
        double seconds;
        float rateDown;
        int resets;
    } samples[] = {{"SFErr: 47 0", 0, 0, 0},
                   {"SFErr: 50 0", 60, 3, 0},
                   {"SFErr: 10 0", 120, 10, 1},
                   {"SFErr: 12 0", 180, 2, 1}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.crc);
        const DateTime t = t0 + s.seconds / kSecondsPerDay;
        win.clock.set(t);
        Exchange ex;
        ex.statsOutput = QString(stats).replace(QStringLiteral("SFErr: 47 0"), QString::fromLatin1(s.crc));
        ASSERT_EQ(win.w->monitor().processSample(ex, false, t), 0);
        const auto last = win.w->timeChart(TimeChart::CRC)->model().lastPoint();
        if (s.seconds > 0) {
            ASSERT_TRUE(last);
            EXPECT_FLOAT_EQ(last->down, s.rateDown);
        }
        int logged = 0;
        for (const QString& line : win.w->eventLog().lines()) {
            logged += line.endsWith(reset) ? 1 : 0;
        }
        EXPECT_EQ(logged, s.resets);
    }
}

TEST(EventLogView, FollowsTheTailAtTheBottomAndStaysWhereTheUserScrolled)
{
    ManualClock clock;
    EventLog log(clock);
    EventLogView view(log);
    view.resize(400, 200);
    view.show();
    auto note = [&](int i) {
        log.addPlainLine(QStringLiteral("line %1").arg(i));
        log.logEvent(21);
    };
    for (int i = 0; i < 300; ++i) {
        note(i);
    }
    ASSERT_EQ(log.lines().size(), EventLog::kMaxLines);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.document()->blockCount(), EventLog::kMaxLines);
    EXPECT_EQ(view.toPlainText(), log.text());

    // Scrolled up: trimming the oldest lines keeps the user's line on top.
    bar->setValue(bar->maximum() / 2);
    const QString top = topVisibleLine(&view);
    note(300);
    EXPECT_EQ(topVisibleLine(&view), top);
    EXPECT_EQ(view.toPlainText(), log.text());

    // Back at the bottom: new lines are followed again.
    bar->setValue(bar->maximum());
    note(301);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_NE(bar->value(), 0);
}

} // namespace
