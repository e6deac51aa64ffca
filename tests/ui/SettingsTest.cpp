// SPDX-License-Identifier: GPL-3.0-or-later
// lumaret.ini read into the window at start and written back by the close:
// defaults, the round trip of every key, the flag rule, values outside their
// controls, window bounds and where the telnet password goes.

#include "WindowFixture.h"
#include "app/widgets/LineChartWidget.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "support/FullDisk.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>
#include <tuple>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace lumaret;
using lumaret::test::FakeKeyring;
using lumaret::test::SettingsWindow;

namespace {

// Readable and writable by its owner, by nobody else.
bool ownerOnly(const QString& path)
{
    // Qt reports both the owner's bits and the bits of the user running the test, so every User
    // flag, execute included, is masked off first; what remains must be exactly owner read and
    // write. A file with mode 0644 also keeps ReadGroup and ReadOther and fails, and so does one
    // with the owner execute bit.
    const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return (QFile::permissions(path) & ~userBits) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What a close writes when nothing was read and nothing changed; %1 is the
// program directory.
const char* const kDefaults = R"([login]
IPaddress=
Telnetname=
Telnetpassword=
Usesecondstage=0
Shelltext=sh
TelnetPort=23
Annex M=0
Thomson=0

[special login]
Prompt1=
Response1=
Prompt2=
Response2=
Prompt3=
Response3=
Prompt4=
Response4=
Prompt5=
Response5=
Prompt6=
Response6=
Prompt7=
Response7=
Prompt8=
Response8=
Prompt9=
Response9=
Prompt10=
Response10=
IPAddress=
TelnetPort=23
AnnexM=0
Use special=0
Max response=10
Insert delay=0
Delay time=100

[stats]
Commandindex=8
SCommandindex=8
Fast replies=1

[graphs]
Samplerate=30000
Hoursperpage=2
Thickness=1
ShowSNRmargin=1
Showbitloading=1
ShowSNRpertone=0
SNRwithbitloading=0
Bitswaps=0
Swaps per min=0
ShowSpeed=1
ShowCRC=0
ShowFEC=0
ShowAverages=0
ShowStatsPerBand=0
ShowQLN=0
ShowHlog=0
ExpandedView=1
QLNExpanded=1
HLogExpanded=1
SNRExpanded=1
MarginClipValue=20
CRCClipValue=20
FECClipValue=200
PMClipValue=100
FEC Log Y=0
UseFECClipping=1
CRC Log Y=0
UseCRCClipping=1
PM Log Y=0
UsePMClipping=1
UseMarginClipping=1
MHideLegend=0
SHideLegend=0
PMHideLegend=0
CHideLegend=0
FHideLegend=0
Max attainable up=0
Max attainable down=0

[colours]
Graphcolour=14221311
Upcolour=32768
Downcolour=255
Othercolour=16711680
SNRColour=8388736

[snapshots]
Snapshotdir=%1
Dateorder=0
SNRsnapshot=0
Speedsnapshot=0
Bitsnapshot=0
CRCsnapshot=0
FECsnapshot=0
SNRptsnapshot=0
ExpBitsnapshot=0
Swapsptsnapshot=0
Swapspmsnapshot=0
EventlogSnapshot=0
SnapOnExit=0

[positions]
Left=200
Top=200
Width=776
Height=538

[misc]
ShowEventlog=0
SaveEventLog=0
Confirm close=1
Minimise to tray=0
Minimise on close=0
Check updates=1
DownloadDir=%1
Update server=)" LUMARET_UPDATE_URL R"(
Web site=)" LUMARET_WEBSITE_URL R"(
Diagnostics=1
Pause on error=0
Averagedays=1
Notify line changes=1

)";

// One key to replace: the section is the header's text without brackets, the key is spelled as in
// kDefaults, and the value is the whole text after the equals sign.
struct Change {
    const char* section;
    const char* key;
    const char* value;
};

// The defaults with some values replaced in place (every key must exist).
QString defaultsWith(const QString& programDir, const std::vector<Change>& changes)
{
    // The arg call fills both directory keys with the program directory. Splitting on newlines
    // also keeps the two empty entries left by the closing "\n\n", so the join below gives back
    // the same layout.
    QStringList lines = QString::fromLatin1(kDefaults).arg(programDir).split(QLatin1Char('\n'));
    for (const Change& c : changes) {
        const QString prefix = QString::fromLatin1(c.key) + QLatin1Char('=');
        // indexOf gives -1 when the header is absent, which skips the walk and goes straight to
        // the failure below.
        qsizetype i = lines.indexOf(QStringLiteral("[%1]").arg(QLatin1String(c.section)));
        // The walk runs from the header line down to the first blank line, which ends each section
        // in kDefaults. The header itself never matches because it starts with a bracket. For
        // {"positions", "Width"} it steps past Left and Top and stops on Width=776.
        while (i >= 0 && i < lines.size() && !lines[i].startsWith(prefix)) {
            // A blank line means the key is not in this section; i becomes -1 so the test below
            // reports it.
            i = lines[i].isEmpty() ? -1 : i + 1;
        }
        // The upper bound matters only for a section that runs to the end of the list without a
        // blank line after it.
        if (i < 0 || i >= lines.size()) {
            // ADD_FAILURE marks the test as failed but keeps going, so the other changes are still
            // applied and checked.
            ADD_FAILURE() << "no key " << c.key << " in " << c.section;
            continue;
        }
        // The whole line is replaced, so the key keeps the spelling from kDefaults and only the
        // value changes.
        lines[i] = prefix + QString::fromUtf8(c.value);
    }
    return lines.join(QLatin1Char('\n'));
}

// The design's names, captions and ranges of the controls that hold
// settings (a caption with a typo is a control the user cannot find).
TEST(Settings, EveryControlCarriesItsDesignNameCaptionAndRange)
{
    // No stored text is passed, so the window starts with no settings to read.
    SettingsWindow win;
    // Each pair is an object name and the exact caption expected on that button, checked letter
    // for letter.
    const std::pair<const char*, const char*> buttons[] = {
        {"ThomBox", "Router is Thomson/Technicolor model"},
        {"Secondstage", "Requires command to enter shell"},
        {"Annexm", "Connection is Annex M"},
        {"SAnnexM", "Connection is Annex M"},
        {"SpecialLogin", "Enable special login"},
        {"InsertDelayBox", "Insert delay before login commands"},
        {"DoMargin", "SNR margin"},
        {"DoSpeed", "Connection speed"},
        {"DoCRC", "CRC errors"},
        {"DoFEC", "FEC errors"},
        {"DoAverages", "Error averages"},
        {"DoSwapspermin", "Bitswaps per minute"},
        {"DoStatsperband", "Stats per band"},
        {"DoBitloading", "Bitloading"},
        {"DoBitswaps", "Bitswaps per tone"},
        {"DoSNRpertone", "SNR per tone"},
        {"SNRwithbitloading", "Include with bitloading"},
        {"DoQLN", "QLN"},
        {"DoHlog", "HLog"},
        {"EventlogBox", "Display event log"},
        {"SaveonexitBox", "Save event log on exit"},
        {"ConfirmCloseBox", "Confirm close of program"},
        {"MinimiseoncloseBox", "Exit button minimises program"},
        {"MinimisetotrayBox", "Minimise to system tray"},
        {"CheckUpdateBox", "Automatically check for updates"},
        {"DiagnosticsBox", "Save login diagnostic information"},
        {"PauseBox", "Pause after login error"},
        {"DontAskButton", "Don't ask again"},
        {"LogYBox", "Log scale"},
        {"EnableClippingBox", "Clipping"},
        {"MHideLegend", "Hide legend"},
        {"SHideLegend", "Hide legend"},
        {"PMHideLegend", "Hide legend"},
        {"CHideLegend", "Hide legend"},
        {"FHideLegend", "Hide legend"},
        {"ShowMaxUpBox", "Max attainable up"},
        {"ShowMaxDownBox", "Max attainable down"},
        {"Expandbutton", "Expanded view"},
        {"QLNExpandBox", "Expanded view"},
        {"HLogExpandBox", "Expanded view"},
        {"SNRExpandbox", "Expanded view"},
        {"SNRsnap", "Snapshot each SNR margin page"},
        {"Speedsnap", "Snapshot each Connection speed page"},
        {"CRCsnap", "Snapshot each CRC page"},
        {"FECsnap", "Snapshot each FEC page"},
        {"Bitsnap", "Snapshot bitloading graph"},
        {"Swapptsnap", "Snapshot bitswaps per tone graph"},
        {"Swappmsnap", "Snapshot bitswaps per min graph"},
        {"SNRptsnap", "Snapshot SNR per tone graph"},
        {"Eventlogsnap", "Snapshot event log"},
        {"SnapallBox", "Snapshot all active graphs on exit"},
        {"CButton", "Compressed"},
        {"EButton", "Expanded"},
        {"Nameorder", "Name order"},
    };
    // ASSERT_NE stops the test at the first missing name, because the next line dereferences the
    // pointer.
    for (const auto& [name, caption] : buttons) {
        const auto* b = win.find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
    }
    // min, max and step are in the box's own unit. SampleRateEdit counts seconds while the file
    // stores milliseconds: the default Samplerate=30000 shows as 30.
    struct Range {
        const char* name;
        int min, max, step;
    };
    for (const Range& r :
         {Range{"SampleRateEdit", 15, 600, 5}, Range{"TimeperpageEdit", 1, 24, 1},
          Range{"ThicknessEdit", 1, 3, 1}, Range{"MarginClip", 10, 100, 10}, Range{"CRCClip", 10, 1000, 10},
          Range{"FECClip", 200, 5000, 200}, Range{"PMClip", 10, 200, 10}, Range{"DaysEdit", 1, 10, 1},
          Range{"DelayTimeEdit", 100, 2000, 100}, Range{"MaxResponse", 1, 10, 1}}) {
        const auto* box = win.find<QSpinBox>(r.name);
        ASSERT_NE(box, nullptr) << r.name;
        // Comparing tuples puts all three values of a box in a single failure message.
        EXPECT_EQ(std::make_tuple(box->minimum(), box->maximum(), box->singleStep()),
                  std::make_tuple(r.min, r.max, r.step))
            << r.name;
    }
    // For the colour controls and the directory edits and buttons, only their presence under the
    // design name is checked.
    for (const char* name : {"Graphcolour", "Upcolour", "Downcolour", "Othercolour", "SNRColour",
                             "SnapDirEdit", "SnapDirButton", "DownloadDirEdit", "DownloadDirButton"}) {
        EXPECT_NE(win.find<QWidget>(name), nullptr) << name;
    }
    // The tooltip is compared in full, so its embedded newlines, and the blank before one of them,
    // are part of what must match.
    EXPECT_EQ(
        win.find<QWidget>("SnapDirEdit")->toolTip(),
        QStringLiteral("The directory where\nsnapshots will be saved.\nYou must have write \npermission to "
                       "this\ndirectory."));
    EXPECT_EQ(win.find<QWidget>("Dateorder")->toolTip(),
              QStringLiteral("This affects the order in which\nsnapshots are shown in\ndirectory listings."));
}

TEST(Settings, WithoutAFileTheWindowOpensAsDesignedAndTheCloseWritesEveryDefault)
{
    SettingsWindow win;
    // The position and size match the [positions] defaults in kDefaults: Left=200, Top=200,
    // Width=776, Height=538.
    EXPECT_EQ(win.w->pos(), QPoint(200, 200));
    EXPECT_EQ(win.w->size(), QSize(776, 538));
    for (const char* on :
         {"DoMargin", "DoSpeed", "DoBitloading", "ConfirmCloseBox", "CheckUpdateBox", "FastRepliesBox",
          "NotifyLineChangesBox"}) {
        EXPECT_TRUE(win.find<QCheckBox>(on)->isChecked()) << on;
    }
    for (const char* off :
         {"DoCRC", "DoFEC", "DoSNRpertone", "DoQLN", "DoHlog", "DoSwapspermin", "DontAskButton"}) {
        EXPECT_FALSE(win.find<QCheckBox>(off)->isChecked()) << off;
    }
    // 30 in the box is the default Samplerate=30000 in milliseconds.
    EXPECT_EQ(win.find<QSpinBox>("SampleRateEdit")->value(), 30);
    EXPECT_EQ(win.find<QSpinBox>("TimeperpageEdit")->value(), 2);
    // shownPage gives the object name of the page currently shown by the named tab control.
    EXPECT_EQ(win.shownPage("PageControl1"), QStringLiteral("ConfigurationTab"));
    EXPECT_EQ(win.shownPage("PageControl2"), QStringLiteral("LoginTab"));

    win.close();
    // The whole file is compared as one string, so any change to key order, key spelling, values
    // or the blank line after each section fails here.
    EXPECT_EQ(QString::fromUtf8(win.iniBytes()), QString::fromLatin1(kDefaults).arg(win.programDir()));
    // The settings file the close writes must carry no group or other permissions.
    EXPECT_TRUE(ownerOnly(win.iniPath()));
}

// Every key away from its default, in two sets because some settings pull
// others along (a ticked snapshot ticks its item; a Thomson router has no max
// attainable lines). Each file is written back byte for byte.
class RoundTrip : public ::testing::TestWithParam<std::vector<Change>> {};

TEST_P(RoundTrip, EveryKeyIsWrittenBackAsRead)
{
    SettingsWindow win;
    // A section of another program survives as it was, before ours.
    const QString stored = QStringLiteral("[Other program]\nColour = blue\n; its own comment\n\n") +
                           defaultsWith(win.programDir(), GetParam());
    win.restart(stored);
    win.close();
    // Equality means reading and writing together are an identity for every value in the set.
    EXPECT_EQ(QString::fromUtf8(win.iniBytes()), stored);
}

// Every value here is inside its control's range and on its step, so nothing is fitted on the way
// through. Samplerate 45000 is 45 s with step 5, FECClipValue 1000 is a multiple of 200, and
// MarginClipValue 50 is a multiple of 10. The router-model flag stays 0, which lets both max
// attainable keys be 1. Most per-chart snapshot flags are left to the second set.
const std::vector<Change> kLoginItemsAndDisplay = {
    {"login", "IPaddress", "192.168.1.254"},
    {"login", "Telnetname", "admin"},
    {"login", "Telnetpassword", "pass word "}, // blanks are part of it
    {"login", "Usesecondstage", "1"},
    {"login", "Shelltext", "busybox sh"},
    {"login", "TelnetPort", "2323"},
    {"login", "Annex M", "1"},
    {"special login", "Prompt1", "Login: "},
    {"special login", "Response1", "root"},
    {"special login", "Prompt2", "Password:"},
    {"special login", "Response2", "qzx"},
    {"special login", "Prompt3", "p3"},
    {"special login", "Response3", "r3"},
    {"special login", "Prompt4", "p4"},
    {"special login", "Response4", "r4"},
    {"special login", "Prompt5", "p5"},
    {"special login", "Response5", "r5"},
    {"special login", "Prompt6", "p6"},
    {"special login", "Response6", "r6"},
    {"special login", "Prompt7", "p7"},
    {"special login", "Response7", "r7"},
    {"special login", "Prompt8", "p8"},
    {"special login", "Response8", "r8"},
    {"special login", "Prompt9", "p9"},
    {"special login", "Response9", "r9"},
    {"special login", "Prompt10", "CLI#"},
    {"special login", "Response10", "shell"},
    {"special login", "IPAddress", "10.0.0.138"},
    {"special login", "TelnetPort", "2424"},
    {"special login", "AnnexM", "1"},
    {"special login", "Use special", "1"},
    {"special login", "Max response", "4"},
    {"special login", "Insert delay", "1"},
    {"special login", "Delay time", "500"},
    {"stats", "Commandindex", "6"},
    {"stats", "SCommandindex", "2"},
    {"stats", "Fast replies", "0"},
    {"graphs", "Samplerate", "45000"},
    {"graphs", "Hoursperpage", "6"},
    {"graphs", "Thickness", "3"},
    {"graphs", "ShowSNRmargin", "0"},
    {"graphs", "Showbitloading", "0"},
    {"graphs", "ShowSNRpertone", "1"},
    {"graphs", "SNRwithbitloading", "1"},
    {"graphs", "Bitswaps", "1"},
    {"graphs", "Swaps per min", "1"},
    {"graphs", "ShowSpeed", "0"},
    {"graphs", "ShowCRC", "1"},
    {"graphs", "ShowFEC", "1"},
    {"graphs", "ShowAverages", "1"},
    {"graphs", "ShowStatsPerBand", "1"},
    {"graphs", "ShowQLN", "1"},
    {"graphs", "ShowHlog", "1"},
    {"graphs", "ExpandedView", "0"},
    {"graphs", "QLNExpanded", "0"},
    {"graphs", "HLogExpanded", "0"},
    {"graphs", "SNRExpanded", "0"},
    {"graphs", "MarginClipValue", "50"},
    {"graphs", "CRCClipValue", "500"},
    {"graphs", "FECClipValue", "1000"},
    {"graphs", "PMClipValue", "150"},
    {"graphs", "FEC Log Y", "1"},
    {"graphs", "UseFECClipping", "0"},
    {"graphs", "CRC Log Y", "1"},
    {"graphs", "UseCRCClipping", "0"},
    {"graphs", "PM Log Y", "1"},
    {"graphs", "UsePMClipping", "0"},
    {"graphs", "UseMarginClipping", "0"},
    {"graphs", "MHideLegend", "1"},
    {"graphs", "SHideLegend", "1"},
    {"graphs", "PMHideLegend", "1"},
    {"graphs", "CHideLegend", "1"},
    {"graphs", "FHideLegend", "1"},
    {"graphs", "Max attainable up", "1"},
    {"graphs", "Max attainable down", "1"},
    {"colours", "Graphcolour", "16777215"},
    {"colours", "Upcolour", "65280"},
    {"colours", "Downcolour", "128"},
    {"colours", "Othercolour", "8421504"},
    {"colours", "SNRColour", "4227327"},
    {"snapshots", "Snapshotdir", "/srv/snapshots/"},
    {"snapshots", "Dateorder", "1"},
    {"snapshots", "ExpBitsnapshot", "1"},
    {"snapshots", "EventlogSnapshot", "1"},
    {"snapshots", "SnapOnExit", "1"},
    {"positions", "Left", "300"},
    {"positions", "Top", "150"},
    {"positions", "Width", "900"},
    {"positions", "Height", "600"},
    {"misc", "ShowEventlog", "1"},
    {"misc", "SaveEventLog", "1"},
    {"misc", "Confirm close", "0"},
    {"misc", "Minimise to tray", "1"},
    {"misc", "Minimise on close", "1"},
    {"misc", "Check updates", "0"},
    {"misc", "DownloadDir", "/srv/downloads/"},
    {"misc", "Update server", "https://updates.example.org/lumaret/"},
    {"misc", "Web site", "http://example.org/"},
    {"misc", "Diagnostics", "0"},
    {"misc", "Pause on error", "1"},
    {"misc", "Averagedays", "3"},
    {"misc", "Notify line changes", "0"},
};

// Each snapshot flag is on here together with the chart it needs, so the tick that reading adds
// changes no Show key. Margin, speed and bitloading are already on by default. The router-model
// flag is on, and both max attainable keys keep their default 0.
const std::vector<Change> kThomsonAndSnapshots = {
    {"login", "Thomson", "1"},
    {"graphs", "ShowSNRpertone", "1"},
    {"graphs", "Bitswaps", "1"},
    {"graphs", "Swaps per min", "1"},
    {"graphs", "ShowCRC", "1"},
    {"graphs", "ShowFEC", "1"},
    {"snapshots", "SNRsnapshot", "1"},
    {"snapshots", "Speedsnapshot", "1"},
    {"snapshots", "Bitsnapshot", "1"},
    {"snapshots", "CRCsnapshot", "1"},
    {"snapshots", "FECsnapshot", "1"},
    {"snapshots", "SNRptsnapshot", "1"},
    {"snapshots", "Swapsptsnapshot", "1"},
    {"snapshots", "Swapspmsnapshot", "1"},
};

// Each vector becomes one test instance, and its stored file is the defaults with those changes
// applied.
INSTANTIATE_TEST_SUITE_P(Settings, RoundTrip, ::testing::Values(kLoginItemsAndDisplay, kThomsonAndSnapshots));

// A flag is true exactly when its first character is the digit 1; an empty
// value keeps the key's default, whichever it is.
struct FlagCase {
    // The text after the equals sign, exactly as it is stored in the file.
    const char* stored;
    // The value expected from readBool when the default passed to it is false.
    bool whenDefaultFalse;
    // The value expected from readBool when the default passed to it is true.
    bool whenDefaultTrue;
};

class FlagRule : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagRule, OnlyTheFirstCharacterCounts)
{
    IniFile ini;
    // The file spells the section and key in lower case, and the reads below spell them
    // differently. The lookup has to ignore letter case for either read to find the key.
    ini.parse(QStringLiteral("[misc]\nflag=%1\n").arg(QString::fromLatin1(GetParam().stored)));
    // The same stored value is read against both defaults. Only an empty value lets the default
    // show through.
    EXPECT_EQ(ini.readBool(QStringLiteral("Misc"), QStringLiteral("FLAG"), false),
              GetParam().whenDefaultFalse);
    EXPECT_EQ(ini.readBool(QStringLiteral("Misc"), QStringLiteral("FLAG"), true), GetParam().whenDefaultTrue);
}

// "10" and "1x" are true because they start with 1, while "true" and "2" are false. The empty
// value gives back whichever default was passed.
INSTANTIATE_TEST_SUITE_P(Settings, FlagRule,
                         ::testing::Values(FlagCase{"1", true, true}, FlagCase{"10", true, true},
                                           FlagCase{"1x", true, true}, FlagCase{"0", false, false},
                                           FlagCase{"true", false, false}, FlagCase{"2", false, false},
                                           FlagCase{"", false, true}));

TEST(Settings, FlagsReachTheirBoxesByTheFirstCharacter)
{
    // Each key tries one case of the rule through a real check box. Confirm close defaults to on,
    // so its empty value must leave it ticked.
    SettingsWindow win(QStringLiteral("[misc]\nConfirm close=\nDiagnostics=true\nPause on error=1x\n"
                                      "SaveEventLog=2\nShowEventlog=10\n"));
    EXPECT_TRUE(win.find<QCheckBox>("ConfirmCloseBox")->isChecked()); // empty: the default
    EXPECT_FALSE(win.find<QCheckBox>("DiagnosticsBox")->isChecked());
    EXPECT_TRUE(win.find<QCheckBox>("PauseBox")->isChecked());
    EXPECT_FALSE(win.find<QCheckBox>("SaveonexitBox")->isChecked());
    EXPECT_TRUE(win.find<QCheckBox>("EventlogBox")->isChecked());
}

// Stored values outside a control's range take the nearest value the control
// allows and are written back that way; a CLI prefix index outside the list
// names no prefix at all.
struct FittedCase {
    // The single key written into the file before the window opens, with a value outside its
    // control.
    Change stored;
    // The value the close must write back for that key after the control has fitted it.
    const char* written;
};

class OutOfRange : public ::testing::TestWithParam<FittedCase> {};

TEST_P(OutOfRange, IsFittedToItsControl)
{
    const FittedCase& c = GetParam();
    // The file holds only this one key, so every other setting starts from its default.
    SettingsWindow win(QStringLiteral("[%1]\n%2=%3\n")
                           .arg(QLatin1String(c.stored.section), QLatin1String(c.stored.key),
                                QLatin1String(c.stored.value)));
    win.close();
    IniFile written;
    written.parse(QString::fromUtf8(win.iniBytes()));
    // The written file is parsed again and only the one key is compared. The empty default makes a
    // key that went missing show up as a mismatch.
    EXPECT_EQ(
        written.readString(QString::fromLatin1(c.stored.section), QString::fromLatin1(c.stored.key), {}),
        QString::fromLatin1(c.written));
}

// Samplerate 1000 is 1 s, below the box minimum of 15 s, so 15000 is written; 9000000 ms is above
// 600 s and becomes 600000. Command indexes outside the list come back as 8, the value kDefaults
// writes. Upcolour -1 becomes 16777215, not its default 32768, while the non-number "red" for
// Downcolour falls back to its default 255.
INSTANTIATE_TEST_SUITE_P(Settings, OutOfRange,
                         ::testing::Values(FittedCase{{"graphs", "Samplerate", "1000"}, "15000"},
                                           FittedCase{{"graphs", "Samplerate", "9000000"}, "600000"},
                                           FittedCase{{"graphs", "Hoursperpage", "0"}, "1"},
                                           FittedCase{{"graphs", "Hoursperpage", "48"}, "24"},
                                           FittedCase{{"graphs", "Thickness", "7"}, "3"},
                                           FittedCase{{"graphs", "FECClipValue", "100"}, "200"},
                                           FittedCase{{"graphs", "MarginClipValue", "5000"}, "100"},
                                           FittedCase{{"special login", "Max response", "0"}, "1"},
                                           FittedCase{{"special login", "Delay time", "99999"}, "2000"},
                                           FittedCase{{"misc", "Averagedays", "11"}, "10"},
                                           FittedCase{{"stats", "Commandindex", "99"}, "8"},
                                           FittedCase{{"stats", "SCommandindex", "-1"}, "8"},
                                           FittedCase{{"colours", "Upcolour", "-1"}, "16777215"},
                                           FittedCase{{"colours", "Downcolour", "red"}, "255"}));

// A Broadcom line's file has no family key and gets none; another family
// is read into the Login page's list and written back after the Thomson
// key; an unknown word is Broadcom.
TEST(Settings, TheRouterFamilyComesFromItsKeyAndOnlyAnotherFamilyWritesIt)
{
    SettingsWindow win;
    // A file with no changes at all, and so with no family key.
    const QString plain = defaultsWith(win.programDir(), {});
    QString lantiq = plain;
    // The family key goes on the line after the router-model flag, which is where the writer puts
    // it.
    lantiq.replace(QStringLiteral("Thomson=0\n"), QStringLiteral("Thomson=0\nRouter family=lantiq\n"));
    // Guards that the replacement actually matched, so the second case really does carry a family
    // key.
    ASSERT_NE(lantiq, plain);
    const std::pair<QString, int> cases[] = {{plain, 0}, {lantiq, 2}};
    // Each stored file must select its combo index and then be written back byte for byte. This
    // shows that the default family adds no key and that another family's key returns in the same
    // place.
    for (const auto& [stored, index] : cases) {
        win.restart(stored);
        EXPECT_EQ(win.find<QComboBox>("RouterFamily")->currentIndex(), index);
        win.close();
        EXPECT_EQ(QString::fromUtf8(win.iniBytes()), stored);
    }
    QString typo = plain;
    typo.replace(QStringLiteral("Thomson=0\n"), QStringLiteral("Thomson=0\nRouter family=lantq\n"));
    // An unknown family word selects index 0, the same as no key at all.
    win.restart(typo);
    EXPECT_EQ(win.find<QComboBox>("RouterFamily")->currentIndex(), 0);
    // Choosing index 1 by hand makes the close write that family's key after the router-model flag
    // line.
    win.find<QComboBox>("RouterFamily")->setCurrentIndex(1);
    win.close();
    EXPECT_TRUE(
        QString::fromUtf8(win.iniBytes()).contains(QStringLiteral("Thomson=0\nRouter family=trendchip\n")));
}

TEST(Settings, ForeignSectionsSurviveAndUnknownKeysOfOurSectionsAreDropped)
{
    // The header [Login] differs in case from the program's [login], and Legacy option is a key
    // the program does not know. The colour key is also spelled in another letter case.
    SettingsWindow win(QStringLiteral("[Login]\nIPaddress=192.168.1.1\nLegacy option=1\n"
                                      "[Other program]\nColour = blue\n; its own comment\n"
                                      "[colours]\nsnrCOLOUR=4227327\n"));
    win.close();
    const QString written = QString::fromUtf8(win.iniBytes());
    // The foreign section keeps its spacing and its comment, moves ahead of the program's
    // sections, and is followed by one blank line.
    EXPECT_TRUE(
        written.startsWith(QStringLiteral("[Other program]\nColour = blue\n; its own comment\n\n[login]\n")))
        << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("Legacy")));
    EXPECT_TRUE(written.contains(QStringLiteral("\nIPaddress=192.168.1.1\n")));
    // Read in any letter case, written the program's way.
    EXPECT_TRUE(written.contains(QStringLiteral("\nSNRColour=4227327\n")));
    // Keys are written with the program's own spelling, so the mixed-case form read from the file
    // does not reappear.
    EXPECT_FALSE(written.contains(QStringLiteral("snrCOLOUR")));
}

TEST(Settings, ASnapshotFlagTicksItsItemWhenRead)
{
    // The SNR snapshot flag is on while its chart flag is off.
    SettingsWindow win(QStringLiteral("[graphs]\nShowSNRmargin=0\n[snapshots]\nSNRsnapshot=1\n"));
    // Reading the snapshot flag ticks the margin chart's box as well.
    EXPECT_TRUE(win.find<QCheckBox>("DoMargin")->isChecked());
    // The tab is shown too, and no message is raised about the conflict.
    EXPECT_TRUE(win.tabVisible("SNRmarginTab"));
    EXPECT_TRUE(win.messages.isEmpty());
}

TEST(Settings, UpdateChecksOffShowDontAskAgainTicked)
{
    // Only the update check is stored; the "Don't ask again" box shows its opposite.
    SettingsWindow win(QStringLiteral("[misc]\nCheck updates=0\n"));
    EXPECT_FALSE(win.find<QCheckBox>("CheckUpdateBox")->isChecked());
    auto* dontAsk = win.find<QCheckBox>("DontAskButton");
    EXPECT_TRUE(dontAsk->isChecked());
    // Unticking it switches the checks back on, and that is what is stored.
    dontAsk->setChecked(false);
    win.close();
    EXPECT_TRUE(win.iniBytes().contains("\nCheck updates=1\n"));
}

// What the program does not own goes back byte for byte, and its own values
// come back as they were read: each file is read, written by a close and
// compared.
struct RewriteCase {
    // Appears only when a case is printed.
    const char* name;
    // The exact bytes written to the file before it is read.
    QByteArray in;
    // The bytes expected in the rewritten file, used as the where field says.
    QByteArray out;
    // Contains looks for out anywhere in the file, StartsWith needs it at the start, and Whole
    // ignores out and requires the file to be unchanged.
    enum { Contains, StartsWith, Whole } where = Contains;
    // The login password as read, where it matters.
    QString password;
};

// Makes gtest name a case by its name instead of printing its raw bytes.
void PrintTo(const RewriteCase& c, std::ostream* os)
{
    *os << c.name;
}

// Over the 4 MB a settings file is read up to.
QByteArray tooLargeFile()
{
    // The blob alone is 4 MiB, and the foreign header and the program's section come after it, so
    // the file is over the read limit.
    return "[other program]\nblob=" + QByteArray(4 * 1024 * 1024, 'x') + "\n[login]\nIPaddress=192.168.1.1\n";
}

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, KeepsWhatIsNotOursAndOurValuesExactly)
{
    const RewriteCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lumaret.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.in);
    f.close();

    IniFile ini;
    // Works below the window: load, read, write and save are called directly on one IniFile.
    ini.load(path);
    // The settings are read from the same IniFile that is written next, so its lines that the
    // program does not own are still there to keep.
    const AppSettings s = readSettingsFile(ini, dir.path() + QLatin1Char('/'));
    writeSettingsFile(ini, s);
    ini.save(path);

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray out = f.readAll();
    switch (c.where) {
    case RewriteCase::Contains:
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        break;
    case RewriteCase::StartsWith:
        EXPECT_TRUE(out.startsWith(c.out)) << out.toStdString();
        break;
    case RewriteCase::Whole:
        // A Whole case passes only if save left the bytes exactly as they were written.
        EXPECT_TRUE(out == c.in) << "the file was changed";
        break;
    }
    // A null QString means there is no password to check; an empty literal would not be null and
    // would be compared.
    if (!c.password.isNull()) {
        EXPECT_EQ(s.login.password, c.password);
    }
}

// The Latin-1 case stores a byte that is not valid UTF-8 and must keep it as that one byte. The
// next case shows that a Latin-1 line earlier in the file does not change how a later UTF-8 value
// is decoded. Duplicate keys and blank lines in a foreign section are kept. The two parts of a
// repeated foreign header are moved in order ahead of [login]. CRLF endings stay in foreign lines
// while the program's section uses plain newlines.
INSTANTIATE_TEST_SUITE_P(
    Settings, Rewrite,
    ::testing::Values(RewriteCase{"Latin1Password", "[login]\nTelnetpassword=p\xe4ss\n",
                                  "\nTelnetpassword=p\xe4ss\n", RewriteCase::Contains,
                                  QStringLiteral(u"p\u00e4ss")},
                      RewriteCase{"Utf8AfterLatin1",
                                  "[login]\nTelnetname=M\xfcller\nTelnetpassword=p\xc3\xa4ss\n",
                                  "\nTelnetname=M\xfcller\nTelnetpassword=p\xc3\xa4ss\n",
                                  RewriteCase::Contains, QStringLiteral(u"p\u00e4ss")},
                      RewriteCase{"LeadingBlanks", "[login]\nTelnetpassword=  x\n", "\nTelnetpassword=  x\n",
                                  RewriteCase::Contains, QStringLiteral("  x")},
                      RewriteCase{"ForeignDuplicatesAndBlankLines",
                                  "[tool]\nkey=1\n\nkey=2\n\n[login]\n",
                                  "[tool]\nkey=1\n\nkey=2\n\n[login]\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"ForeignHeaderRepeated",
                                  "[tool]\na=1\n[login]\n[tool]\nb=2\n",
                                  "[tool]\na=1\n[tool]\nb=2\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"ForeignLatin1AndCRLF",
                                  "[tool]\r\nname=M\xfcller\r\n\r\n",
                                  "[tool]\r\nname=M\xfcller\r\n\r\n[login]\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"LinesBeforeTheFirstSection",
                                  "; by hand\nstray=1\n[login]\nIPaddress=192.168.1.1\n",
                                  "; by hand\nstray=1\n\n[login]\nIPaddress=192.168.1.1\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"HeaderWithAComment",
                                  "[login] ; main\nIPaddress=192.168.1.1\nTelnetname=admin\n",
                                  "[login]\nIPaddress=192.168.1.1\nTelnetname=admin\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"ByteOrderMark",
                                  "\xef\xbb\xbf[login]\nIPaddress=192.168.1.1\n",
                                  "\xef\xbb\xbf[login]\nIPaddress=192.168.1.1\n",
                                  RewriteCase::StartsWith,
                                  {}},
                      RewriteCase{"TooLargeToRewrite", tooLargeFile(), {}, RewriteCase::Whole, {}}));

// The stored [positions] lines, and the size the window is expected to open with.
struct BoundsCase {
    const char* stored;
    QSize size;
};

class WindowBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(WindowBounds, SmallSizesKeepTheDesignAndTheLimitsHold)
{
    SettingsWindow win(QStringLiteral("[positions]\n%1\n").arg(QLatin1String(GetParam().stored)));
    EXPECT_EQ(win.w->size(), GetParam().size);
}

// A width and height of 100 both fall back to the design size. A width of 101 is raised to 500
// while a height of 401 stays. A height of 50 alone falls back to 538 while the width of 640 is
// kept. 9000 by 9000 is cut to 3000 by 2000.
INSTANTIATE_TEST_SUITE_P(Settings, WindowBounds,
                         ::testing::Values(BoundsCase{"Width=100\nHeight=100", {776, 538}},
                                           BoundsCase{"Width=101\nHeight=401", {500, 401}},
                                           BoundsCase{"Width=640\nHeight=50", {640, 538}},
                                           BoundsCase{"Width=9000\nHeight=9000", {3000, 2000}}));

struct PlaceCase {
    const char* stored;
    QPoint at;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

// A window stored off every screen comes back on one; a position on the
// screen is kept, even one partly off it.
TEST_P(Placement, AWindowStoredOffEveryScreenComesBackOnOne)
{
    SettingsWindow win(QStringLiteral("[positions]\n%1\n").arg(QLatin1String(GetParam().stored)));
    EXPECT_EQ(win.w->geometry().topLeft(), GetParam().at);
}

// -20000 on both axes is off every screen and returns to the design position 200,200. -100,30 is
// still partly on screen and is kept. Both extreme int values also land on the design position.
INSTANTIATE_TEST_SUITE_P(Settings, Placement,
                         ::testing::Values(PlaceCase{"Left=-20000\nTop=-20000", {200, 200}},
                                           PlaceCase{"Left=-100\nTop=30", {-100, 30}},
                                           PlaceCase{"Left=2147483647\nTop=2147483647", {200, 200}},
                                           PlaceCase{"Left=-2147483648\nTop=10", {200, 200}}));

// Closed maximised or minimised, the window is stored with the bounds it
// had before, and opens there again: nothing creeps from run to run.
class ClosedInState : public ::testing::TestWithParam<Qt::WindowState> {};

TEST_P(ClosedInState, TheNormalBoundsAreStoredAndComeBackUnchanged)
{
    const QString positions = QStringLiteral("[positions]\nLeft=120\nTop=90\nWidth=640\nHeight=450\n");
    SettingsWindow win(positions);
    // Two runs: each run opens with the stored bounds, so a second run would show any drift the
    // first close caused.
    for (int run = 0; run < 2; ++run) {
        win.w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win.w.get()));
        EXPECT_EQ(win.w->geometry(), QRect(120, 90, 640, 450)) << "run " << run;
        // Each state in turn: the normal one, maximised and minimised.
        win.w->setWindowState(GetParam());
        // Processing events lets the state change take effect before reopen closes the window and
        // writes the file.
        QCoreApplication::processEvents();
        win.reopen();
    }
    // The [positions] block written by the last close must be the one first stored, line for line.
    EXPECT_TRUE(win.iniBytes().contains(positions.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Settings, ClosedInState,
                         ::testing::Values(Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowMinimized));

// A full disk must not leave an empty settings file behind a save that
// looked good: the passwords and presets in it would be gone.
TEST(SettingsFile, AFullDiskIsAFailedSaveAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/lumaret.ini");
    const QByteArray old("[login]\nIPaddress=192.168.1.1\nTelnetname=admin\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    IniFile ini;
    ASSERT_TRUE(ini.load(path));
    // Reading and writing the settings gives save something to write in place of the old bytes.
    writeSettingsFile(ini, readSettingsFile(ini, dir.path() + QLatin1Char('/')));
    bool saved = true;
    QString error;
    {
        // The disk counts as full only inside this scope, which covers the save.
        const FullDisk full;
        saved = ini.save(path, &error);
    }
    // The save has to report the failure and give a reason.
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // The directory holds only the settings file, hidden files included, so the failed save leaves
    // nothing else behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("lumaret.ini")});
}

// A settings file that cannot be written is said in the window and in the
// event log, and the file stays as it was.
struct UnwritableCase {
    // Appears only when a case is printed.
    const char* name;
    // Spoils the settings file at the given path so that the close cannot write it.
    std::function<void(const QString& iniPath)> spoil;
};

void PrintTo(const UnwritableCase& c, std::ostream* os)
{
    *os << c.name;
}

class Unwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(Unwritable, TheFailureIsShownInTheWindow)
{
    SettingsWindow win;
    // The file is spoiled after the window has opened, so the reading at start is not affected.
    GetParam().spoil(win.iniPath());
    // The size is taken after the spoiling, so the check below compares against the spoiled file.
    const QFileInfo before(win.iniPath());
    win.close();
    // Exactly one message: the failure is reported once, not once per attempt.
    ASSERT_EQ(win.messages.size(), 1);
    EXPECT_TRUE(win.messages.first().startsWith(
        QStringLiteral("The settings could not be saved to %1: ").arg(win.iniPath())))
        << win.messages.first().toStdString();
    // The message in the event log has the same text as the one shown in the window.
    EXPECT_TRUE(win.w->eventLog().text().contains(win.messages.first()));
    EXPECT_EQ(QFileInfo(win.iniPath()).size(), before.size());
}

// The first case puts a directory where the file should be. In the second, the file is over the
// size limit, and the close counts that as a failed save.
INSTANTIATE_TEST_SUITE_P(Settings, Unwritable,
                         ::testing::Values(UnwritableCase{"AFolderInItsPlace",
                                                          [](const QString& path) { QDir().mkpath(path); }},
                                           UnwritableCase{"TooLarge", [](const QString& path) {
                                                              QFile f(path);
                                                              f.open(QIODevice::WriteOnly);
                                                              f.write(tooLargeFile());
                                                          }}));

// Captures Qt's log lines for one scope.
class LogCapture {
public:
    // The list is shared by every instance, so only one capture may be live at a time.
    // Construction empties it.
    LogCapture()
    {
        captured().clear();
        // The handler replaces Qt's for the whole process until the destructor puts the previous
        // one back.
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Returns a copy, so the lines stay readable after later logging.
    QStringList lines() const { return captured(); }

private:
    static QStringList& captured()
    {
        static QStringList lines;
        return lines;
    }
    // The message type and context are ignored; only the text is kept.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& line) { captured() << line; }
    QtMessageHandler previous_;
};

const QString kLoginWithPassword =
    QStringLiteral("[login]\nIPaddress=192.168.1.1\nTelnetname=admin\nTelnetpassword=s3cret\n");
// The keyring entry name is built from the user name and address given in kLoginWithPassword.
const QString kPasswordKey = QStringLiteral("telnet:admin@192.168.1.1");

TEST(Passwords, AnsweringKeyringTakesThePasswordOutOfTheFile)
{
    auto keyring = std::make_shared<FakeKeyring>();
    SettingsWindow win(kLoginWithPassword, keyring);
    // The password is read from the file first.
    EXPECT_EQ(win.find<QLineEdit>("Passwordedit")->text(), QStringLiteral("s3cret"));
    win.close();
    // The close moves the password into the keyring and writes the file's password key empty.
    EXPECT_EQ(keyring->entries[kPasswordKey], QStringLiteral("s3cret"));
    const QByteArray first = win.iniBytes();
    EXPECT_TRUE(first.contains("\nTelnetpassword=\n"));
    EXPECT_FALSE(first.contains("s3cret"));

    // The next start finds it in the keyring, and writes the same file again.
    win.reopen();
    EXPECT_EQ(win.find<QLineEdit>("Passwordedit")->text(), QStringLiteral("s3cret"));
    win.close();
    // A start that reads the password from the keyring writes exactly the same bytes as the close
    // before it.
    EXPECT_EQ(win.iniBytes(), first);

    // A cleared password does not come back from the keyring.
    win.reopen();
    win.find<QLineEdit>("Passwordedit")->clear();
    // reopen closes the window, which saves the cleared box, and starts it again. The save removes
    // the keyring entry, so the second start finds nothing.
    win.reopen();
    EXPECT_TRUE(win.find<QLineEdit>("Passwordedit")->text().isEmpty());
    EXPECT_EQ(keyring->entries.count(kPasswordKey), 0U);
}

TEST(Passwords, APasswordInTheFileWinsOverTheKeyring)
{
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->entries[kPasswordKey] = QStringLiteral("old");
    SettingsWindow win(kLoginWithPassword, keyring);
    // The keyring holds an older password, but the value in the file is the one shown.
    EXPECT_EQ(win.find<QLineEdit>("Passwordedit")->text(), QStringLiteral("s3cret"));
}

TEST(Passwords, WithoutAKeyringThePasswordStaysInTheOwnerOnlyFileAndOneLineSaysWhereOnce)
{
    auto keyring = std::make_shared<FakeKeyring>();
    // The keyring is there but does not answer, so the password has to stay in the file.
    keyring->answers = false;
    SettingsWindow win(QStringLiteral("[login]\nIPaddress=192.168.1.1\nTelnetname=admin\n"), keyring);
    win.find<QLineEdit>("Passwordedit")->setText(QStringLiteral("s3cret"));
    {
        LogCapture log;
        win.close();
        // The close writes exactly one log line. It names the settings file, so the user can find
        // it, and it does not contain the password.
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().first().contains(win.iniPath()));
        EXPECT_FALSE(log.lines().first().contains(QStringLiteral("s3cret")));
    }
    EXPECT_TRUE(win.iniBytes().contains("\nTelnetpassword=s3cret\n"));
    // Since the password stays in the file, the file must be owner-only.
    EXPECT_TRUE(ownerOnly(win.iniPath()));

    // Already said: the next close keeps it there without a word, and so
    // does a run that wants no keyring at all.
    win.reopen();
    // This capture lasts to the end of the test, so it covers both closes below.
    LogCapture log;
    win.close();
    // Without any keyring the password also stays in the file, and no line is logged.
    win.keyring = nullptr;
    win.reopen();
    win.find<QLineEdit>("Passwordedit")->setText(QStringLiteral("n3w"));
    win.close();
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(win.iniBytes().contains("\nTelnetpassword=n3w\n"));
}

// A keyring that refused its first read (a cancelled unlock prompt, a bus
// error) has said nothing about the entry: the close leaves it alone, and the
// Start button asks once more.
TEST(Passwords, AnEntryTheKeyringDidNotReadIsNeitherRemovedNorReplaced)
{
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->entries[kPasswordKey] = QStringLiteral("s3cret");
    // The first read gets no answer, which leaves the entry's state unknown.
    keyring->unansweredReads = 1;
    SettingsWindow win(QStringLiteral("[login]\nIPaddress=192.168.1.1\nTelnetname=admin\n"), keyring);
    EXPECT_TRUE(win.find<QLineEdit>("Passwordedit")->text().isEmpty());
    win.close();
    // The close neither deletes the entry nor overwrites it with the empty box.
    EXPECT_EQ(keyring->entries[kPasswordKey], QStringLiteral("s3cret"));
    // The file gets no password either, because the box was empty.
    EXPECT_FALSE(win.iniBytes().contains("s3cret"));
}

// Start and the tweak log in: a keyring too slow to answer at start is asked
// again there while the password box is empty.
class AskedAgain : public ::testing::TestWithParam<const char*> {};

TEST_P(AskedAgain, ASlowKeyringWhileThePasswordIsMissing)
{
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->entries[kPasswordKey] = QStringLiteral("s3cret");
    // The read made at start goes unanswered, so the box stays empty.
    keyring->unansweredReads = 1;
    SettingsWindow win(QStringLiteral("[login]\nIPaddress=192.168.1.1\nTelnetname=admin\n"), keyring);
    auto* password = win.find<QLineEdit>("Passwordedit");
    EXPECT_TRUE(password->text().isEmpty());
    // Clicking the button asks the keyring again because the box is empty, and fills the box from
    // the answer.
    win.find<QPushButton>(GetParam())->click();
    EXPECT_EQ(password->text(), QStringLiteral("s3cret"));

    // Once it has answered it is not asked again: a password cleared by
    // the user stays cleared.
    password->clear();
    // The entry changes, but the earlier answer already counts, so the click must not read the
    // keyring again.
    keyring->entries[kPasswordKey] = QStringLiteral("other");
    win.find<QPushButton>(GetParam())->click();
    EXPECT_TRUE(password->text().isEmpty());
}

// Each value is the object name of a button that starts a login.
INSTANTIATE_TEST_SUITE_P(Passwords, AskedAgain, ::testing::Values("StartButton", "Tweakbutton"));

#ifdef Q_OS_LINUX
// A session bus on a socket of its own: one that accepts connections and
// never says a word, or one that answers the greeting.
class FakeBus {
public:
    // The socket lives in a temporary directory owned by this object. The path must fit in
    // sun_path, and the zeroed addr supplies the terminating NUL.
    explicit FakeBus(bool answers) : path_(dir_.path() + QStringLiteral("/bus"))
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(path_);
        std::memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        // Only an answering bus gets a server thread; a silent one accepts connections at the
        // socket layer and never replies.
        if (answers) {
            // The thread serves a single client. It replies only after that client has sent
            // something, answering with an OK line in the form of a session bus greeting.
            server_ = std::thread([fd = listener_] {
                const int client = ::accept(fd, nullptr, nullptr);
                char greeting[256];
                if (client >= 0 && ::read(client, greeting, sizeof greeting) > 0) {
                    // sizeof ok - 1 below leaves out the closing NUL of the literal.
                    const char ok[] = "OK 0123456789abcdef\r\n";
                    (void)::write(client, ok, sizeof ok - 1);
                }
                ::close(client);
            });
        }
    }
    ~FakeBus()
    {
        // shutdown wakes an accept that is still waiting for a client, so join cannot block
        // forever.
        if (server_.joinable()) {
            ::shutdown(listener_, SHUT_RDWR);
            server_.join();
        }
        ::close(listener_);
    }
    // The address uses the unix:path= form of a session bus address.
    QString address() const { return QStringLiteral("unix:path=") + path_; }

private:
    QTemporaryDir dir_;
    QString path_;
    int listener_ = -1;
    std::thread server_;
};

TEST(Keyring, OnlyASessionBusThatAnswersItsGreetingIsUsed)
{
    // Each FakeBus is a temporary that lives until the end of its full expression, so it is still
    // listening during the call. The answering bus gets 5000 ms and the others 200 ms.
    EXPECT_TRUE(sessionBusAnswers(FakeBus(true).address(), 5000));
    EXPECT_FALSE(sessionBusAnswers(FakeBus(false).address(), 200));
    EXPECT_FALSE(sessionBusAnswers(QStringLiteral("unix:path=/nonexistent/bus"), 200));
    // An autolaunch address is also treated as not answering.
    EXPECT_FALSE(sessionBusAnswers(QStringLiteral("autolaunch:"), 200));
}

TEST(Keyring, ABusThatNeverAnswersMeansNoKeyringInsteadOfAHang)
{
    FakeBus silent(false);
    // The current address is saved so it can be put back; only EXPECT checks come before the
    // restore, so it always runs.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toUtf8());
    // The 200 ms limit sets how long the keyring waits for the silent bus before giving up.
    auto keyring = makeSystemKeyring(200);
    // A silent bus gives a NoKeyring status instead of blocking.
    EXPECT_EQ(keyring->read(QStringLiteral("telnet:admin@192.168.1.1")).status,
              PasswordStore::Status::NoKeyring);
    // Writing fails as well, which leaves the password to be kept in the file.
    EXPECT_FALSE(keyring->write(QStringLiteral("telnet:admin@192.168.1.1"), QStringLiteral("s3cret")));
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
#endif

} // namespace
