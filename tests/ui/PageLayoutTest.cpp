// SPDX-License-Identifier: GPL-3.0-or-later
// Which pages show after the monitored items, the pages kept for automatic
// snapshots, what a Thomson router cannot deliver, and the sampling boxes.

#include "WindowFixture.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

// Each case names the snapshot box, the monitored item box that the snapshot forces on, the page
// that must stay visible, and the graph name that the refusal message quotes.
struct AutosaveCase {
    const char* snapshot;
    const char* item;
    const char* page;
    const char* graph;
};

// Runs once for each of the eight snapshot and item pairs listed in the instantiation below.
class Autosave : public ::testing::TestWithParam<AutosaveCase> {};

// Unticking an item whose graph is saved automatically is refused with a
// message; the item stays ticked and its page visible.
TEST_P(Autosave, KeepsThePageOfASavedGraph)
{
    const AutosaveCase& c = GetParam();
    SettingsWindow win;
    // The snapshot goes on first: ticking it must tick its item, as the next assertion checks.
    // Without that, the refusal path further down would never be reached.
    win.find<QCheckBox>(c.snapshot)->setChecked(true);
    auto* item = win.find<QCheckBox>(c.item);
    ASSERT_TRUE(item->isChecked()) << "the snapshot ticks its item";
    ASSERT_TRUE(win.messages.isEmpty());

    // The window undoes this untick, so the item reads as ticked afterwards. The one recorded
    // message is what tells this refusal apart from a plain no-op.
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
    // With the snapshot off, the same untick goes through and hides the page. The message count is
    // still one, so no second refusal was shown.
    item->setChecked(false);
    EXPECT_FALSE(win.tabVisible(c.page));
    EXPECT_EQ(win.messages.size(), 1);
}

// For example, "Swappmsnap" guards "DoSwapspermin". That item's page is "Swapspermintab", and the
// message quotes "Swaps per min".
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
    // With the SNR per tone snapshot on, ticking "include with bitloading" would take SNR off its
    // own page. So the tick is undone, SNRTab stays, and one message is left.
    win.find<QCheckBox>("SNRptsnap")->setChecked(true);
    auto* withBits = win.find<QCheckBox>("SNRwithbitloading");
    withBits->setChecked(true);
    EXPECT_FALSE(withBits->isChecked());
    EXPECT_TRUE(win.tabVisible("SNRTab"));
    EXPECT_EQ(win.messages.size(), 1);
}

// Bitloading is unticked first, so the Tones page is held only by what SNR contributes. Once SNR
// is folded into bitloading, both SNRTab and TonesTab hide, and the bit chart model takes over SNR
// per tone.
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
    // The settings turn bitloading off and swaps per minute on. So the Tones page shows
    // Swapspermintab first, until ticking bitloading puts BitloadingTab ahead of it.
    SettingsWindow win(QStringLiteral("[graphs]\nShowbitloading=0\nSwaps per min=1\n"));
    EXPECT_TRUE(win.tabVisible("TonesTab"));
    EXPECT_EQ(win.shownPage("PageControl4"), QStringLiteral("Swapspermintab"));
    win.find<QCheckBox>("DoBitloading")->setChecked(true);
    EXPECT_EQ(win.shownPage("PageControl4"), QStringLiteral("BitloadingTab"));

    // Averages lives in PageControl5 beside CRC. Ticking it shows ErrorTab with AveragesTab
    // selected, and with default settings CRCTab is expected hidden.
    win.find<QCheckBox>("DoAverages")->setChecked(true);
    EXPECT_TRUE(win.tabVisible("ErrorTab"));
    EXPECT_FALSE(win.tabVisible("CRCTab"));
    EXPECT_EQ(win.shownPage("PageControl5"), QStringLiteral("AveragesTab"));
}

TEST(PageLayout, AThomsonRouterHidesWhatItCannotDeliver)
{
    // QLN, Hlog and both maximum attainable speeds start on, so the Thomson box has something to
    // hide. The next two assertions confirm that starting state.
    SettingsWindow win(QStringLiteral("[graphs]\nShowQLN=1\nShowHlog=1\nMax attainable up=1\n"
                                      "Max attainable down=1\n"));
    auto* speed = win.w->timeChart(TimeChart::Speed);
    ASSERT_TRUE(win.tabVisible("QLNTab"));
    ASSERT_TRUE(speed->model().showMaxUp());
    win.find<QCheckBox>("ThomBox")->setChecked(true);
    win.find<QCheckBox>("DoSpeed")->setChecked(true); // any later layout keeps them hidden
    // Ticking an item runs the layout again, which must not bring back what the Thomson box hid.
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

    // Unticking Thomson and then toggling DoCRC lays the pages out again. QLN returns because
    // DoQLN kept its tick while it was disabled.
    win.find<QCheckBox>("ThomBox")->setChecked(false);
    win.find<QCheckBox>("DoCRC")->setChecked(false);
    EXPECT_TRUE(win.tabVisible("QLNTab"));
    EXPECT_TRUE(win.tabVisible("Tweakingtab"));
    EXPECT_TRUE(win.find<QCheckBox>("DoQLN")->isEnabled());
}

// With a router address the window opens on the first page the monitored
// items show, and the page header lights that page's button.
struct FirstPageCase {
    // Lines added under the [graphs] section of the settings.
    const char* graphs;
    // Object name of the page expected to open first.
    const char* shown;
    bool thomson = false;
};

class FirstPage : public ::testing::TestWithParam<FirstPageCase> {};

TEST_P(FirstPage, IsTheFirstVisibleOne)
{
    // When thomson is false the %1 is replaced by nothing, which leaves only an empty line under
    // [login].
    SettingsWindow win(
        QStringLiteral("[login]\nIPaddress=192.168.1.1\n%1\n[graphs]\n%2\n")
            .arg(QLatin1String(GetParam().thomson ? "Thomson=1" : ""), QLatin1String(GetParam().graphs)));
    EXPECT_EQ(win.shownPage("PageControl1"), QLatin1String(GetParam().shown));
    EXPECT_TRUE(win.tabVisible(GetParam().shown));
    // Header buttons carry a "page" property naming their tab. The first checked button found must
    // name the shown page, and having none lit fails the test.
    const auto buttons = win.find<QWidget>("PageHeader")->findChildren<QAbstractButton*>();
    const auto lit = std::find_if(buttons.begin(), buttons.end(), [](auto* b) { return b->isChecked(); });
    ASSERT_NE(lit, buttons.end());
    EXPECT_EQ((*lit)->property("page").toString(), QLatin1String(GetParam().shown));
}

// Each case turns off one more leading page: margin gives Speed, adding speed gives Tones, adding
// bitloading gives Stats. In the last case swaps per minute would keep Tones, but the Thomson
// router removes it.
INSTANTIATE_TEST_SUITE_P(
    PageLayout, FirstPage,
    ::testing::Values(FirstPageCase{"", "SNRmarginTab"}, FirstPageCase{"ShowSNRmargin=0", "SpeedTab"},
                      FirstPageCase{"ShowSNRmargin=0\nShowSpeed=0", "TonesTab"},
                      FirstPageCase{"ShowSNRmargin=0\nShowSpeed=0\nShowbitloading=0", "StatsTab"},
                      // A Thomson router has no bitswaps per minute: no empty Tones page.
                      FirstPageCase{"ShowSNRmargin=0\nShowSpeed=0\nShowbitloading=0\nSwaps per min=1",
                                    "StatsTab", true}));

TEST(PageLayout, ASnapshotOfTheSNRPerToneGraphOverAStaleIncludeTickAsksNothing)
{
    // "Include with bitloading" keeps its tick while "SNR per tone" is off.
    SettingsWindow win(QStringLiteral("[graphs]\nShowSNRpertone=0\nSNRwithbitloading=1\n"));
    // The snapshot must not refuse over the stale include tick. No message is expected, and SNRTab
    // must be visible rather than folded into bitloading.
    win.find<QCheckBox>("SNRptsnap")->setChecked(true);
    EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(win.tabVisible("SNRTab"));
    // Read from a file the same way.
    win.restart(
        QStringLiteral("[graphs]\nShowSNRpertone=0\nSNRwithbitloading=1\n[snapshots]\nSNRptsnapshot=1\n"));
    EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(win.tabVisible("SNRTab"));
}

TEST(PageLayout, TheBitloadingSnapshotFormFollowsItsBox)
{
    SettingsWindow win(QStringLiteral("[graphs]\nShowbitloading=0\n"));
    // CButton and EButton choose the bitloading snapshot's form. They are enabled only while
    // Bitsnap is ticked.
    auto* compressed = win.find<QRadioButton>("CButton");
    EXPECT_FALSE(compressed->isEnabled());
    // Ticking Bitsnap also ticks DoBitloading and turns bitloading on in the bit chart model.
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
    // 45 seconds is stored as a sampleInterval of 45000 ms. 6 hours per page gives 6 × 60 = 360
    // minutes, and every time chart model takes the 6 hours.
    win.find<QSpinBox>("SampleRateEdit")->setValue(45);
    win.find<QSpinBox>("TimeperpageEdit")->setValue(6);
    EXPECT_EQ(win.w->config().sampleInterval, 45000);
    EXPECT_EQ(win.w->config().hoursPerPage, 6);
    EXPECT_EQ(win.w->config().minutesPerPage, 360);
    for (TimeChart chart :
         {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC, TimeChart::Swap}) {
        EXPECT_EQ(win.w->timeChart(chart)->model().hoursPerPage(), 6);
    }
    // Closing writes the settings. Samplerate=45000 must be followed directly by Hoursperpage=6 on
    // the next line.
    win.close();
    EXPECT_TRUE(win.iniBytes().contains("\nSamplerate=45000\nHoursperpage=6\n"));
}

TEST(PageLayout, TheStatsPageCopiesItsWholeText)
{
    SettingsWindow win;
    auto* stats = win.find<QPlainTextEdit>("StatsText");
    // The text includes a tab and a line break, which the copy must keep.
    stats->setPlainText(QStringLiteral("DSL mode:\tVDSL2\nStatus:  \tShowtime"));
    // The copy button takes the whole text without changing the view's cursor, so no selection is
    // left behind.
    win.find<QPushButton>("ClipButton2")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), stats->toPlainText());
    EXPECT_FALSE(stats->textCursor().hasSelection());
}

} // namespace
