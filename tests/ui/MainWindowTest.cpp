#include "app/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

struct Window {
    QTemporaryDir dir;
    ManualClock clock;
    QStringList messages;
    std::unique_ptr<MainWindow> w;

    explicit Window(const QString& ini = {})
    {
        if (!ini.isEmpty()) {
            QFile f(dir.path() + QStringLiteral("/lumaret.ini"));
            f.open(QIODevice::WriteOnly);
            f.write(ini.toUtf8());
        }
        AppConfig config;
        config.programDir = dir.path() + QLatin1Char('/');
        config.messageHook = [this](const QString& m) { messages << m; };
        w = std::make_unique<MainWindow>(config, clock);
    }
    template <typename T>
    T* find(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    bool tabVisible(const char* name) const
    {
        QWidget* page = find<QWidget>(name);
        for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
                return tabs->isTabVisible(tabs->indexOf(page));
            }
        }
        return false;
    }
};

TEST(MainWindow, ControlsCarryTheirDesignNames)
{
    Window win;
    for (const char* name :
         {"StartButton", "Pausebutton", "Stopbutton", "StartDateTime", "FailedLabel", "Activitylight", "IPedit",
          "Nameedit", "Passwordedit", "Portedit", "Secondstage", "Shellcommand", "Commandbox", "ThomBox", "Annexm",
          "SIPEdit", "SPortEdit", "SCommandBox", "SpecialLogin", "InsertDelayBox", "DelayTimeEdit", "MaxResponse",
          "SampleRateEdit", "TimeperpageEdit", "PauseBox", "DiagnosticsBox", "DoMargin", "DoSpeed", "DoCRC", "DoFEC",
          "DoSwapspermin", "DoBitloading", "DoSNRpertone", "DoQLN", "DoHlog", "DoStatsperband", "Eventlist",
          "StatsText", "Marginchart", "Speedchart1", "CRCchart", "FECchart", "Swapsperminchart", "Bitchart1",
          "Bitswapchart", "SNRchart", "QLNchart", "HLogchart", "Downspeed", "Upspeed", "DownSNRMargin",
          "UpSNRMargin", "Interleave", "Uptime", "SysUptime"}) {
        EXPECT_NE(win.find<QWidget>(name), nullptr) << name;
    }
    EXPECT_TRUE(win.w->windowTitle().startsWith(QStringLiteral("lumaret v")));
    EXPECT_EQ(win.find<QLabel>("StartDateTime")->text(), QStringLiteral("Not recording"));
}

TEST(MainWindow, ReadsLoginSettingsIgnoringLetterCase)
{
    Window win(QStringLiteral("[LOGIN]\nipaddress=192.168.1.1\nTELNETNAME=root\nTelnetPort=2323\nUsesecondstage=1\n"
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
    EXPECT_EQ(win.find<QTabWidget>("PageControl1")->currentWidget()->objectName(), QStringLiteral("SNRmarginTab"));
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

} // namespace
