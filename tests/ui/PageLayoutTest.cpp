// Which pages show after the monitored items, the pages kept for automatic
// snapshots, what a Thomson router cannot deliver, and the sampling boxes.

#include "WindowFixture.h"
#include "charts/BitChartWidget.h"
#include "charts/LineChartWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

struct AutosaveCase {
    const char* snapshot;
    const char* item;
    const char* page;
    const char* graph;
};

class Autosave : public ::testing::TestWithParam<AutosaveCase> {};

// Unticking an item whose graph is saved automatically is refused with a
// message; the item stays ticked and its page visible.
TEST_P(Autosave, KeepsThePageOfASavedGraph)
{
    const AutosaveCase& c = GetParam();
    SettingsWindow win;
    win.find<QCheckBox>(c.snapshot)->setChecked(true);
    auto* item = win.find<QCheckBox>(c.item);
    ASSERT_TRUE(item->isChecked()) << "the snapshot ticks its item";
    ASSERT_TRUE(win.messages.isEmpty());

    item->setChecked(false);
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(win.tabVisible(c.page));
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_EQ(win.messages.first(),
              QStringLiteral("The %1 graph is set to autosave. The corresponding tab must "
                             "remain visible while this option is in place.")
                  .arg(QLatin1String(c.graph)));
    // Without the snapshot the item goes, and so does its page.
    win.find<QCheckBox>(c.snapshot)->setChecked(false);
    item->setChecked(false);
    EXPECT_FALSE(win.tabVisible(c.page));
    EXPECT_EQ(win.messages.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    PageLayout, Autosave,
    ::testing::Values(AutosaveCase{"SNRsnap", "DoMargin", "SNRmarginTab", "SNR margin"},
                      AutosaveCase{"Speedsnap", "DoSpeed", "SpeedTab", "Connection speed"},
                      AutosaveCase{"Bitsnap", "DoBitloading", "BitloadingTab", "Bitloading"},
                      AutosaveCase{"CRCsnap", "DoCRC", "CRCTab", "CRC"},
                      AutosaveCase{"FECsnap", "DoFEC", "FECTab", "FEC"},
                      AutosaveCase{"SNRptsnap", "DoSNRpertone", "SNRTab", "SNR"},
                      AutosaveCase{"Swapptsnap", "DoBitswaps", "BitswapTab", "Swaps per tone"},
                      AutosaveCase{"Swappmsnap", "DoSwapspermin", "Swapspermintab", "Swaps per min"}));

TEST(PageLayout, TheSNRPerTonePageIsKeptAgainstIncludingItWithBitloading)
{
    SettingsWindow win;
    win.find<QCheckBox>("SNRptsnap")->setChecked(true);
    auto* withBits = win.find<QCheckBox>("SNRwithbitloading");
    withBits->setChecked(true);
    EXPECT_FALSE(withBits->isChecked());
    EXPECT_TRUE(win.tabVisible("SNRTab"));
    EXPECT_EQ(win.messages.size(), 1);
}

TEST(PageLayout, SNRIncludedWithBitloadingLeavesItsPageAndCanEmptyTheTones)
{
    SettingsWindow win;
    auto* bits = win.find<QCheckBox>("DoBitloading");
    bits->setChecked(false);
    win.find<QCheckBox>("DoSNRpertone")->setChecked(true);
    EXPECT_TRUE(win.tabVisible("SNRTab"));
    EXPECT_TRUE(win.tabVisible("TonesTab"));
    EXPECT_FALSE(win.w->bitChart()->model().doSNRpertone());

    win.find<QCheckBox>("SNRwithbitloading")->setChecked(true);
    EXPECT_FALSE(win.tabVisible("SNRTab"));
    EXPECT_FALSE(win.tabVisible("TonesTab"));
    EXPECT_TRUE(win.w->bitChart()->model().doSNRpertone());
    EXPECT_TRUE(win.tabVisible("TelnetSNRTab")); // still fetched
}

TEST(PageLayout, TheFirstTickedItemIsTheShownSubPage)
{
    SettingsWindow win(QStringLiteral("[graphs]\nShowbitloading=0\nSwaps per min=1\n"));
    EXPECT_TRUE(win.tabVisible("TonesTab"));
    EXPECT_EQ(win.shownPage("PageControl4"), QStringLiteral("Swapspermintab"));
    win.find<QCheckBox>("DoBitloading")->setChecked(true);
    EXPECT_EQ(win.shownPage("PageControl4"), QStringLiteral("BitloadingTab"));

    win.find<QCheckBox>("DoAverages")->setChecked(true);
    EXPECT_TRUE(win.tabVisible("ErrorTab"));
    EXPECT_FALSE(win.tabVisible("CRCTab"));
    EXPECT_EQ(win.shownPage("PageControl5"), QStringLiteral("AveragesTab"));
}

TEST(PageLayout, AThomsonRouterHidesWhatItCannotDeliver)
{
    SettingsWindow win(QStringLiteral("[graphs]\nShowQLN=1\nShowHlog=1\nMax attainable up=1\n"
                                      "Max attainable down=1\n"));
    auto* speed = win.w->timeChart(TimeChart::Speed);
    ASSERT_TRUE(win.tabVisible("QLNTab"));
    ASSERT_TRUE(speed->model().showMaxUp());
    win.find<QCheckBox>("ThomBox")->setChecked(true);
    win.find<QCheckBox>("DoSpeed")->setChecked(true); // any later layout keeps them hidden
    win.find<QCheckBox>("DoCRC")->setChecked(true);
    for (const char* page : {"QLNTab", "HLogTab", "Tweakingtab", "TelnetQLNTab", "TelnetHlogTab"}) {
        EXPECT_FALSE(win.tabVisible(page)) << page;
    }
    for (const char* box : {"ShowMaxUpBox", "ShowMaxDownBox"}) {
        EXPECT_FALSE(win.find<QCheckBox>(box)->isChecked()) << box;
        EXPECT_FALSE(win.find<QCheckBox>(box)->isEnabled()) << box;
    }
    EXPECT_FALSE(speed->model().showMaxUp());
    EXPECT_FALSE(speed->model().showMaxDown());
    // Disabled, not unticked: the choice comes back with another router.
    EXPECT_TRUE(win.find<QCheckBox>("DoQLN")->isChecked());
    EXPECT_FALSE(win.find<QCheckBox>("DoQLN")->isEnabled());
    EXPECT_FALSE(win.find<QLabel>("ToneSNR")->isEnabled());

    win.find<QCheckBox>("ThomBox")->setChecked(false);
    win.find<QCheckBox>("DoCRC")->setChecked(false);
    EXPECT_TRUE(win.tabVisible("QLNTab"));
    EXPECT_TRUE(win.tabVisible("Tweakingtab"));
    EXPECT_TRUE(win.find<QCheckBox>("DoQLN")->isEnabled());
}

TEST(PageLayout, TheBitloadingSnapshotFormFollowsItsBox)
{
    SettingsWindow win(QStringLiteral("[graphs]\nShowbitloading=0\n"));
    auto* compressed = win.find<QRadioButton>("CButton");
    EXPECT_FALSE(compressed->isEnabled());
    win.find<QCheckBox>("Bitsnap")->setChecked(true);
    EXPECT_TRUE(compressed->isEnabled());
    EXPECT_TRUE(win.find<QRadioButton>("EButton")->isEnabled());
    EXPECT_TRUE(win.find<QCheckBox>("DoBitloading")->isChecked());
    EXPECT_TRUE(win.w->bitChart()->model().doBitloading());
    win.find<QCheckBox>("Bitsnap")->setChecked(false);
    EXPECT_FALSE(compressed->isEnabled());
    EXPECT_TRUE(win.find<QCheckBox>("DoBitloading")->isChecked()); // unticking a snapshot unticks nothing
}

TEST(PageLayout, SampleIntervalAndPageLengthFollowTheirBoxes)
{
    SettingsWindow win;
    win.find<QSpinBox>("SampleRateEdit")->setValue(45);
    win.find<QSpinBox>("TimeperpageEdit")->setValue(6);
    EXPECT_EQ(win.w->config().sampleInterval, 45000);
    EXPECT_EQ(win.w->config().hoursPerPage, 6);
    EXPECT_EQ(win.w->config().minutesPerPage, 360);
    for (TimeChart chart :
         {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        EXPECT_EQ(win.w->timeChart(chart)->model().hoursPerPage(), 6);
    }
    win.close();
    EXPECT_TRUE(win.iniBytes().contains("\nSamplerate=45000\nHoursperpage=6\n"));
}

TEST(PageLayout, TheStatsPageCopiesItsWholeText)
{
    SettingsWindow win;
    auto* stats = win.find<QPlainTextEdit>("StatsText");
    stats->setPlainText(QStringLiteral("DSL mode:\tVDSL2\nStatus:  \tShowtime"));
    win.find<QPushButton>("ClipButton2")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), stats->toPlainText());
    EXPECT_FALSE(stats->textCursor().hasSelection());
}

} // namespace
