// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConfigPages.h"
#include "settings/SettingsRules.h"

#include "app/ControlHelpers.h"
#include "app/ListChoice.h"
#include "app/widgets/KeyFilter.h"
#include "sampling/SamplingCycle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

using namespace controls;

namespace {

// Address boxes take digits and full stops; port boxes digits only. Only
// typing is filtered: a host name pasted into the box still works.
void filterAddress(QLineEdit* e)
{
    installKeyFilter(e, KeyFilterKind::Address);
}

// Same hookup as filterAddress but with the port kind; both Telnet port boxes, on the Login and
// Special login pages, use it.
void filterPort(QLineEdit* e)
{
    installKeyFilter(e, KeyFilterKind::Port);
}

// Builds a CLI prefix box from cliPrefixes(). The Login and Special login pages both call it, so
// their two boxes list the same entries in the same order, and commandIndex and sCommandIndex both
// index that shared list.
QComboBox* prefixBox(const char* name)
{
    auto* c = named(new QComboBox, name);
    c->addItems(cliPrefixes());
    // The box opens on the kNotConfigured entry. The index fields change only when the user
    // activates an entry, so this starting choice never reaches them.
    c->setCurrentIndex(kNotConfigured);
    chooseOnlyFromOpenList(c);
    return c;
}

// Stacks the widgets top to bottom in a titled box. The layout belongs to the box, so each added
// widget is reparented to it, and the caller only has to place the returned group.
QGroupBox* group(const QString& title, std::initializer_list<QWidget*> widgets)
{
    auto* g = new QGroupBox(title);
    auto* l = new QVBoxLayout(g);
    for (QWidget* w : widgets) {
        l->addWidget(w);
    }
    return g;
}

} // namespace

// Tabs are added in the order they are built, so the tab indexes run Login, Special login, Graphs,
// Options, Misc, Tweaking. The Login and Special login pages are also kept in loginTab and
// specialTab.
ConfigPages::ConfigPages(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the tab widget fill this widget to its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    pageControl2 = named(new QTabWidget, "PageControl2");
    layout->addWidget(pageControl2);
    loginTab = buildLoginPage();
    specialTab = buildSpecialPage();
    pageControl2->addTab(loginTab, QStringLiteral("Login"));
    pageControl2->addTab(specialTab, QStringLiteral("Special login"));
    pageControl2->addTab(buildGraphsPage(), QStringLiteral("Graphs"));
    pageControl2->addTab(buildOptionsPage(), QStringLiteral("Options"));
    pageControl2->addTab(buildMiscPage(), QStringLiteral("Misc"));
    // Tweaking starts as an empty named widget with no layout; nothing in this constructor puts
    // controls on it.
    tweakingTab = named(new QWidget, "Tweakingtab");
    pageControl2->addTab(tweakingTab, QStringLiteral("Tweaking"));
    // The two holders are built last. They are parented to this widget but added to no layout and
    // left hidden, so they appear only where other code places and shows them.
    buildHolders();
}

QWidget* ConfigPages::buildLoginPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addWidget(heading(QStringLiteral("Select a router model and edit the details as necessary,\n"
                                        "or fill in the details manually.\n"
                                        "* Netgear routers need to be put in debug mode *")));
    auto* form = new QFormLayout;
    routerBox = named(new QComboBox, "RouterBox");
    thomBox = checkBox("ThomBox", QStringLiteral("Router is Thomson/Technicolor model"));
    ipEdit = lineEdit("IPedit");
    ipEdit->setToolTip(QStringLiteral("The IP address of the router"));
    filterAddress(ipEdit);
    nameEdit = lineEdit("Nameedit");
    nameEdit->setToolTip(QStringLiteral("The router login name"));
    passwordEdit = lineEdit("Passwordedit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setToolTip(QStringLiteral("The password for logging in\nvia telnet"));
    // Starts at 23, and the textChanged handler below also reports an emptied box as 23.
    portEdit = lineEdit("Portedit", QStringLiteral("23"));
    portEdit->setToolTip(QStringLiteral("Leave this set to port 23, \nunless the router has been\n"
                                        "configured to use a different\nnon-standard port."));
    filterPort(portEdit);
    secondStage = checkBox("Secondstage", QStringLiteral("Requires command to enter shell"));
    secondStage->setToolTip(QStringLiteral("Uncheck this option for most\nrouters, but it's required by\n"
                                           "a few, such as the HG612."));
    shellLabel = new QLabel(QStringLiteral("Shell command"));
    shellCommand = lineEdit("Shellcommand", QStringLiteral("sh"));
    shellCommand->setToolTip(QStringLiteral("The command to enter the\nBusyBox shell"));
    // Starts disabled. The toggled connection below enables it whenever secondStage is ticked,
    // including by code, because toggled also fires on setChecked.
    shellCommand->setEnabled(false);
    commandBox = prefixBox("Commandbox");
    commandBox->setToolTip(
        QStringLiteral("Select the style of this\ncommand which is used\nby your router."));
    annexM = checkBox("Annexm", QStringLiteral("Connection is Annex M"));
    form->addRow(QStringLiteral("Router model"), routerBox);
    form->addRow(QString(), thomBox);
    form->addRow(QStringLiteral("IP address"), ipEdit);
    form->addRow(QStringLiteral("Telnet login name"), nameEdit);
    form->addRow(QStringLiteral("Telnet password"), passwordEdit);
    form->addRow(QStringLiteral("Telnet port"), portEdit);
    form->addRow(QString(), secondStage);
    form->addRow(shellLabel, shellCommand);
    form->addRow(QStringLiteral("CLI command prefix"), commandBox);
    form->addRow(QString(), annexM);
    v->addLayout(form);
    v->addStretch();

    // Keeps the shell command editable only while the second stage is required.
    connect(secondStage, &QCheckBox::toggled, shellCommand, &QWidget::setEnabled);
    // activated fires only when the user picks an entry, not on setCurrentIndex, so loading a
    // preset into the box leaves commandIndex as it was.
    connect(commandBox, &QComboBox::activated, this, [this](int i) { commandIndex = i; });
    // An empty box is sent as the default port: clearing it emits "23", while typing 2323 emits
    // "2323".
    connect(portEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Q_EMIT loginPortChanged(t.isEmpty() ? QStringLiteral("23") : t); });
    return scrollPage("LoginTab", content);
}

QWidget* ConfigPages::buildSpecialPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addWidget(heading(QStringLiteral("This page is for routers which require more steps\n"
                                        "to reach the BusyBox shell, or for other specialised purposes"
                                        "    *** EXPERIMENTAL ***")));
    auto* grid = new QGridLayout;
    // Row 0 holds the section title across three columns and row 1 holds the column headings, so
    // the numbered rows start at grid row 2.
    grid->addWidget(new QLabel(QStringLiteral("Logging in")), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Prompt")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Response")), 1, 2);
    // Ten prompt and response pairs fill the two fixed-size arrays. For n = 0 the row is labelled
    // 1, its edits are named PromptEdit1 and ResponseEdit1, and it sits on grid row 2; the last, n
    // = 9, sits on row 11.
    for (int n = 0; n < 10; ++n) {
        // std::array is indexed by size_t, while the loop counter stays int for the label and name
        // arithmetic.
        const auto i = static_cast<size_t>(n);
        grid->addWidget(new QLabel(QString::number(n + 1)), n + 2, 0);
        promptEdits[i] = new QLineEdit;
        promptEdits[i]->setObjectName(QStringLiteral("PromptEdit%1").arg(n + 1));
        responseEdits[i] = new QLineEdit;
        responseEdits[i]->setObjectName(QStringLiteral("ResponseEdit%1").arg(n + 1));
        grid->addWidget(promptEdits[i], n + 2, 1);
        grid->addWidget(responseEdits[i], n + 2, 2);
    }
    auto* form = new QFormLayout;
    sRouterBox = named(new QComboBox, "SRouterBox");
    sIpEdit = lineEdit("SIPEdit");
    filterAddress(sIpEdit);
    sPortEdit = lineEdit("SPortEdit", QStringLiteral("23"));
    filterPort(sPortEdit);
    sCommandBox = prefixBox("SCommandBox");
    specialLogin = checkBox("SpecialLogin", QStringLiteral("Enable special login"));
    insertDelayBox = checkBox("InsertDelayBox", QStringLiteral("Insert delay before login commands"));
    // The bounds come from the shared kDelayTimeRange constants rather than literals; maxResponse
    // below does the same with kMaxResponseRange.
    delayTimeEdit = spinBox("DelayTimeEdit", kDelayTimeRange.min, kDelayTimeRange.max, 100, 100);
    delayTimeEdit->setSuffix(QStringLiteral(" milliseconds"));
    maxResponse = spinBox("MaxResponse", kMaxResponseRange.min, kMaxResponseRange.max, 1, 10);
    sAnnexM = checkBox("SAnnexM", QStringLiteral("Connection is Annex M"));
    form->addRow(QStringLiteral("Router model:"), sRouterBox);
    form->addRow(QStringLiteral("IP address:"), sIpEdit);
    form->addRow(QStringLiteral("Telnet port:"), sPortEdit);
    form->addRow(QStringLiteral("CLI command prefix:"), sCommandBox);
    form->addRow(QString(), specialLogin);
    form->addRow(QString(), insertDelayBox);
    form->addRow(QStringLiteral("Delay time:"), delayTimeEdit);
    form->addRow(QStringLiteral("After first login of recording\nsession, issue responses only\n"
                                "up to response number:"),
                 maxResponse);
    form->addRow(QString(), sAnnexM);
    // The prompt grid goes on the left and the form on the right, side by side in one row.
    auto* h = new QHBoxLayout;
    h->addLayout(grid);
    h->addLayout(form);
    v->addLayout(h);
    v->addStretch();
    // As on the Login page, only a user choice updates sCommandIndex.
    connect(sCommandBox, &QComboBox::activated, this, [this](int i) { sCommandIndex = i; });
    // Mirrors loginPortChanged: an empty special port box is reported as "23".
    connect(sPortEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Q_EMIT specialPortChanged(t.isEmpty() ? QStringLiteral("23") : t); });
    return scrollPage("SpecialTab", content);
}

QWidget* ConfigPages::buildOptionsPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addWidget(heading(QStringLiteral("Items to monitor")));
    v->addWidget(
        heading(QStringLiteral("These items are grouped according to the CLI command which is used\n"
                               "to obtain them. Note that each additional CLI command will increase\n"
                               "the time taken to obtain the samples.")));
    doMargin = checkBox("DoMargin", QStringLiteral("SNR margin"), true);
    doSpeed = checkBox("DoSpeed", QStringLiteral("Connection speed"), true);
    doCRC = checkBox("DoCRC", QStringLiteral("CRC errors"));
    doFEC = checkBox("DoFEC", QStringLiteral("FEC errors"));
    doFEC->setToolTip(QStringLiteral("Will be zero if the connection is Fastpath"));
    doAverages = checkBox("DoAverages", QStringLiteral("Error averages"));
    doSwapspermin = checkBox("DoSwapspermin", QStringLiteral("Bitswaps per minute"));
    // This box is local only. It stays ticked and disabled and no member keeps it, so it only
    // shows that band plans are detected automatically.
    auto* autoBands = new QCheckBox(QStringLiteral("Auto detect band plans"));
    autoBands->setChecked(true);
    autoBands->setEnabled(false);
    doStatsperband = checkBox("DoStatsperband", QStringLiteral("Stats per band"));
    doBitloading = checkBox("DoBitloading", QStringLiteral("Bitloading"), true);
    doBitswaps = checkBox("DoBitswaps", QStringLiteral("Bitswaps per tone"));
    doSNRpertone = checkBox("DoSNRpertone", QStringLiteral("SNR per tone"));
    snrWithBitloading = checkBox("SNRwithbitloading", QStringLiteral("Include with bitloading"));
    // Disabled from the start, and nothing in this file turns it back on.
    snrWithBitloading->setEnabled(false);
    doQLN = checkBox("DoQLN", QStringLiteral("QLN"));
    doQLN->setToolTip(QStringLiteral("Quiet Line Noise"));
    doHlog = checkBox("DoHlog", QStringLiteral("Hlog"));
    doHlog->setToolTip(QStringLiteral("Logarithmic channel characteristic function"));

    // Wraps snrWithBitloading with a 20-pixel left margin so it reads as a sub-option of SNR per
    // tone in the Others group.
    auto* indent = new QWidget;
    auto* il = new QHBoxLayout(indent);
    il->setContentsMargins(20, 0, 0, 0);
    il->addWidget(snrWithBitloading);
    // Two columns keep the page within the designed window height.
    auto* columns = new QGridLayout;
    // Column 0 holds stats over pbParams, and column 1 holds Bits over Others. Qt::AlignTop stops
    // a short group from being centred in a row made taller by its neighbour.
    columns->addWidget(
        group(QStringLiteral("stats"), {doMargin, doSpeed, doCRC, doFEC, doAverages, doSwapspermin}), 0, 0,
        Qt::AlignTop);
    columns->addWidget(
        group(QStringLiteral("pbParams (VDSL2 only)"),
              {autoBands, doStatsperband, new QLabel(QStringLiteral("(See pbParams page in Telnet data)"))}),
        1, 0, Qt::AlignTop);
    columns->addWidget(group(QStringLiteral("Bits"), {doBitloading, doBitswaps}), 0, 1, Qt::AlignTop);
    columns->addWidget(group(QStringLiteral("Others"), {doSNRpertone, indent, doQLN, doHlog}), 1, 1,
                       Qt::AlignTop);
    v->addLayout(columns);
    fastRepliesBox =
        checkBox("FastRepliesBox", QStringLiteral("Finish replies at the router's prompt (faster)"), true);
    fastRepliesBox->setToolTip(
        QStringLiteral("Without a prompt a reply still ends after one second of silence"));
    v->addWidget(fastRepliesBox);
    v->addStretch();
    return scrollPage("OptionsTab", content);
}

QWidget* ConfigPages::buildMiscPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    eventlogBox = checkBox("EventlogBox", QStringLiteral("Display event log"));
    saveOnExitBox = checkBox("SaveonexitBox", QStringLiteral("Save event log on exit"));
    confirmCloseBox = checkBox("ConfirmCloseBox", QStringLiteral("Confirm close of program"), true);
    minimiseOnCloseBox = checkBox("MinimiseoncloseBox", QStringLiteral("Exit button minimises program"));
    minimiseToTrayBox = checkBox("MinimisetotrayBox", QStringLiteral("Minimise to system tray"));
    checkUpdateBox = checkBox("CheckUpdateBox", QStringLiteral("Automatically check for updates"), true);
    diagnosticsBox = checkBox("DiagnosticsBox", QStringLiteral("Save login diagnostic information"), true);
    pauseBox = checkBox("PauseBox", QStringLiteral("Pause after login error"));
    // The boxes are added one per row, top to bottom, in this list's order.
    for (QWidget* w :
         std::initializer_list<QWidget*>{eventlogBox, saveOnExitBox, confirmCloseBox, minimiseOnCloseBox,
                                         minimiseToTrayBox, checkUpdateBox, diagnosticsBox, pauseBox}) {
        v->addWidget(w);
    }
    v->addStretch();
    return scrollPage("MiscTab", content);
}

// Builds two hidden strips parented to this widget. One is the days-ago spin box for averages; the
// other is the download directory row with its don't-ask box.
void ConfigPages::buildHolders()
{
    averagesHolder = named(new QWidget(this), "AveragesDaysHolder");
    auto* days = new QHBoxLayout(averagesHolder);
    days->setContentsMargins(0, 0, 0, 0);
    // The day range comes from kAverageDaysRange, just as the other spin boxes take their bounds
    // from shared constants.
    daysEdit = spinBox("DaysEdit", kAverageDaysRange.min, kAverageDaysRange.max, 1, 1);
    days->addWidget(new QLabel(QStringLiteral("Average for 24 hours starting up to:")));
    days->addWidget(daysEdit);
    days->addWidget(new QLabel(QStringLiteral("day(s) ago")));
    days->addStretch();
    // Hidden until shown elsewhere. As a child of this widget with no layout, it would otherwise
    // draw at this widget's top-left corner once the parent is shown.
    averagesHolder->hide();

    upgradeHolder = named(new QWidget(this), "UpgradeOptionsHolder");
    auto* upgrade = new QFormLayout(upgradeHolder);
    upgrade->setContentsMargins(0, 0, 0, 0);
    downloadDirEdit = lineEdit("DownloadDirEdit");
    dontAskButton = checkBox("DontAskButton", QStringLiteral("Don't ask again"));
    upgrade->addRow(QStringLiteral("Download directory:"),
                    directoryRow(downloadDirEdit, "DownloadDirButton", QStringLiteral("Download directory")));
    upgrade->addRow(dontAskButton);
    // Hidden for the same reason as averagesHolder.
    upgradeHolder->hide();
    // "Don't ask again" switches the automatic check off from the next start;
    // the Misc page's box does not tick it back until then.
    connect(dontAskButton, &QCheckBox::toggled, this, [this](bool on) { checkUpdateBox->setChecked(!on); });
}

} // namespace lumaret
