#include "app/ConfigPages.h"

#include "sampling/SamplingCycle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

namespace {

template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox* checkBox(const char* name, const QString& caption, bool checked = false)
{
    auto* b = named(new QCheckBox(caption), name);
    b->setChecked(checked);
    return b;
}

QLineEdit* lineEdit(const char* name, const QString& text = {})
{
    return named(new QLineEdit(text), name);
}

QSpinBox* spinBox(const char* name, int min, int max, int step, int value)
{
    auto* s = named(new QSpinBox, name);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Address boxes take digits and full stops; port boxes digits only. Pasted
// text is not filtered: a host name typed that way still works.
void filterAddress(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
}

void filterPort(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

QComboBox* prefixBox(const char* name)
{
    auto* c = named(new QComboBox, name);
    c->addItems(cliPrefixes());
    c->setCurrentIndex(kNotConfigured);
    return c;
}

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

ConfigPages::ConfigPages(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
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
    tweakingTab = named(new QWidget, "Tweakingtab");
    pageControl2->addTab(tweakingTab, QStringLiteral("Tweaking"));
}

QWidget* ConfigPages::buildLoginPage()
{
    auto* page = named(new QWidget, "LoginTab");
    auto* v = new QVBoxLayout(page);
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
    portEdit = lineEdit("Portedit", QStringLiteral("23"));
    portEdit->setToolTip(QStringLiteral("Leave this set to port 23, \nunless the router has been\n"
                                        "configured to use a different\nnon-standard port."));
    filterPort(portEdit);
    secondStage = checkBox("Secondstage", QStringLiteral("Requires command to enter shell"));
    secondStage->setToolTip(QStringLiteral("Uncheck this option for most\nrouters, but it's required by\n"
                                           "a few, such as the HG612."));
    shellCommand = lineEdit("Shellcommand", QStringLiteral("sh"));
    shellCommand->setToolTip(QStringLiteral("The command to enter the\nBusyBox shell"));
    shellCommand->setEnabled(false);
    commandBox = prefixBox("Commandbox");
    commandBox->setToolTip(QStringLiteral("Select the style of this\ncommand which is used\nby your router."));
    annexM = checkBox("Annexm", QStringLiteral("Connection is Annex M"));
    form->addRow(QStringLiteral("Router model"), routerBox);
    form->addRow(QString(), thomBox);
    form->addRow(QStringLiteral("IP address"), ipEdit);
    form->addRow(QStringLiteral("Telnet login name"), nameEdit);
    form->addRow(QStringLiteral("Telnet password"), passwordEdit);
    form->addRow(QStringLiteral("Telnet port"), portEdit);
    form->addRow(QString(), secondStage);
    form->addRow(QStringLiteral("Shell command"), shellCommand);
    form->addRow(QStringLiteral("CLI command prefix"), commandBox);
    form->addRow(QString(), annexM);
    v->addLayout(form);
    v->addStretch();

    connect(secondStage, &QCheckBox::toggled, shellCommand, &QWidget::setEnabled);
    connect(commandBox, &QComboBox::activated, this, [this](int i) { commandIndex = i; });
    connect(portEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        Q_EMIT loginPortChanged(t.isEmpty() ? QStringLiteral("23") : t);
    });
    return page;
}

QWidget* ConfigPages::buildSpecialPage()
{
    auto* page = named(new QWidget, "SpecialTab");
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("This page is for routers which require more steps\n"
                                        "to reach the BusyBox shell, or for other specialised purposes"
                                        "    *** EXPERIMENTAL ***")));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Logging in")), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Prompt")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Response")), 1, 2);
    for (int n = 0; n < 10; ++n) {
        grid->addWidget(new QLabel(QString::number(n + 1)), n + 2, 0);
        promptEdits[static_cast<size_t>(n)] = new QLineEdit;
        promptEdits[static_cast<size_t>(n)]->setObjectName(QStringLiteral("PromptEdit%1").arg(n + 1));
        responseEdits[static_cast<size_t>(n)] = new QLineEdit;
        responseEdits[static_cast<size_t>(n)]->setObjectName(QStringLiteral("ResponseEdit%1").arg(n + 1));
        grid->addWidget(promptEdits[static_cast<size_t>(n)], n + 2, 1);
        grid->addWidget(responseEdits[static_cast<size_t>(n)], n + 2, 2);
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
    delayTimeEdit = spinBox("DelayTimeEdit", 100, 2000, 100, 100);
    delayTimeEdit->setSuffix(QStringLiteral(" milliseconds"));
    maxResponse = spinBox("MaxResponse", 1, 10, 1, 10);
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
    auto* h = new QHBoxLayout;
    h->addLayout(grid);
    h->addLayout(form);
    v->addLayout(h);
    v->addStretch();
    connect(sCommandBox, &QComboBox::activated, this, [this](int i) { sCommandIndex = i; });
    connect(sPortEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
        Q_EMIT specialPortChanged(t.isEmpty() ? QStringLiteral("23") : t);
    });
    return page;
}

QWidget* ConfigPages::buildGraphsPage()
{
    auto* page = named(new QWidget, "GraphsTab");
    auto* form = new QFormLayout(page);
    sampleRateEdit = spinBox("SampleRateEdit", 15, 600, 5, 30);
    sampleRateEdit->setSuffix(QStringLiteral(" seconds"));
    sampleRateEdit->setToolTip(QStringLiteral("The time between\nsuccessive samples"));
    timePerPageEdit = spinBox("TimeperpageEdit", 1, 24, 1, 2);
    timePerPageEdit->setSuffix(QStringLiteral(" hours"));
    timePerPageEdit->setToolTip(QStringLiteral("The time to fill a graph page"));
    form->addRow(QStringLiteral("Sample every"), sampleRateEdit);
    form->addRow(QStringLiteral("Time per page"), timePerPageEdit);
    return page;
}

QWidget* ConfigPages::buildOptionsPage()
{
    auto* page = named(new QWidget, "OptionsTab");
    auto* v = new QVBoxLayout(page);
    v->addWidget(heading(QStringLiteral("Items to monitor")));
    v->addWidget(heading(QStringLiteral("These items are grouped according to the CLI command which is used\n"
                                        "to obtain them. Note that each additional CLI command will increase\n"
                                        "the time taken to obtain the samples.")));
    doMargin = checkBox("DoMargin", QStringLiteral("SNR margin"), true);
    doSpeed = checkBox("DoSpeed", QStringLiteral("Connection speed"), true);
    doCRC = checkBox("DoCRC", QStringLiteral("CRC errors"));
    doFEC = checkBox("DoFEC", QStringLiteral("FEC errors"));
    doFEC->setToolTip(QStringLiteral("Will be zero if the connection is Fastpath"));
    doAverages = checkBox("DoAverages", QStringLiteral("Error averages"));
    doSwapspermin = checkBox("DoSwapspermin", QStringLiteral("Bitswaps per minute"));
    auto* autoBands = new QCheckBox(QStringLiteral("Auto detect band plans"));
    autoBands->setChecked(true);
    autoBands->setEnabled(false);
    doStatsperband = checkBox("DoStatsperband", QStringLiteral("Stats per band"));
    doBitloading = checkBox("DoBitloading", QStringLiteral("Bitloading"), true);
    doBitswaps = checkBox("DoBitswaps", QStringLiteral("Bitswaps per tone"));
    doSNRpertone = checkBox("DoSNRpertone", QStringLiteral("SNR per tone"));
    snrWithBitloading = checkBox("SNRwithbitloading", QStringLiteral("Include with bitloading"));
    snrWithBitloading->setEnabled(false);
    doQLN = checkBox("DoQLN", QStringLiteral("QLN"));
    doQLN->setToolTip(QStringLiteral("Quiet Line Noise"));
    doHlog = checkBox("DoHlog", QStringLiteral("Hlog"));
    doHlog->setToolTip(QStringLiteral("Logarithmic channel characteristic function"));

    auto group = [v](const QString& title, std::initializer_list<QWidget*> boxes) {
        auto* g = new QGroupBox(title);
        auto* gl = new QVBoxLayout(g);
        for (QWidget* b : boxes) {
            gl->addWidget(b);
        }
        v->addWidget(g);
    };
    group(QStringLiteral("stats"), {doMargin, doSpeed, doCRC, doFEC, doAverages, doSwapspermin});
    group(QStringLiteral("pbParams (VDSL2 only)"),
          {autoBands, doStatsperband, new QLabel(QStringLiteral("(See pbParams page in Telnet data)"))});
    group(QStringLiteral("Bits"), {doBitloading, doBitswaps});
    auto* indent = new QWidget;
    auto* il = new QHBoxLayout(indent);
    il->setContentsMargins(20, 0, 0, 0);
    il->addWidget(snrWithBitloading);
    group(QStringLiteral("Others"), {doSNRpertone, indent, doQLN, doHlog});
    v->addStretch();

    for (QCheckBox* b : {doMargin, doSpeed, doCRC, doFEC, doAverages, doSwapspermin, doStatsperband, doBitloading,
                         doBitswaps, doSNRpertone, snrWithBitloading, doQLN, doHlog}) {
        connect(b, &QCheckBox::toggled, this, &ConfigPages::itemsChanged);
    }
    connect(doSNRpertone, &QCheckBox::toggled, snrWithBitloading, &QWidget::setEnabled);
    return page;
}

QWidget* ConfigPages::buildMiscPage()
{
    auto* page = named(new QWidget, "MiscTab");
    auto* v = new QVBoxLayout(page);
    eventlogBox = checkBox("EventlogBox", QStringLiteral("Display event log"));
    diagnosticsBox = checkBox("DiagnosticsBox", QStringLiteral("Save login diagnostic information"), true);
    pauseBox = checkBox("PauseBox", QStringLiteral("Pause after login error"));
    v->addWidget(eventlogBox);
    v->addWidget(diagnosticsBox);
    v->addWidget(pauseBox);
    v->addStretch();
    connect(eventlogBox, &QCheckBox::toggled, this, &ConfigPages::itemsChanged);
    return page;
}

} // namespace lumaret
