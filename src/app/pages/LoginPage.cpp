// SPDX-License-Identifier: GPL-3.0-or-later
// The Login page: the router's address, login, CLI prefix and line options.

#include "app/pages/ConfigPages.h"
#include "app/pages/ControlHelpers.h"
#include "settings/SettingsRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

using namespace controls;

// Builds the Login page and keeps each control in a ConfigPages member, so that LoginPresets can
// later write a chosen preset into the same widgets. Every signal is connected only after all the
// controls exist.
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
    familyBox = named(new QComboBox, "RouterFamily");
    // In the order of RouterFamily.
    familyBox->addItems({QStringLiteral("Broadcom (xdslctl, adslctl)"),
                         QStringLiteral("TrendChip/EcoNet (wan adsl)"),
                         QStringLiteral("Lantiq (OpenWrt ubus, dsl_control)")});
    familyBox->setToolTip(QStringLiteral("The chipset family of the router's modem, which decides\n"
                                         "the commands a sample types (Thomson/Technicolor\n"
                                         "routers are chosen by their own box)."));
    ipEdit = lineEdit("IPedit");
    ipEdit->setToolTip(QStringLiteral("The IP address of the router"));
    filterAddress(ipEdit);
    nameEdit = lineEdit("Nameedit");
    nameEdit->setToolTip(QStringLiteral("The router login name"));
    passwordEdit = lineEdit("Passwordedit");
    // The login password is masked here, and LoginPresets masks the password responses of the
    // Special login page in the same way.
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setToolTip(QStringLiteral("The password for logging in\nvia telnet"));
    // Port 23 is the telnet default; choosing a router preset also writes 23 back here.
    portEdit = lineEdit("Portedit", QStringLiteral("23"));
    portEdit->setToolTip(QStringLiteral("Leave this set to port 23, \nunless the router has been\n"
                                        "configured to use a different\nnon-standard port."));
    filterPort(portEdit);
    connectionBox = named(new QComboBox, "ConnectionBox");
    connectionBox->addItems({QStringLiteral("Telnet"), QStringLiteral("SSH")});
    connectionBox->setToolTip(QStringLiteral("SSH keeps the router's password off the network;\n"
                                             "telnet is what most older routers offer."));
    sshPortEdit = lineEdit("SshPortedit", QStringLiteral("22"));
    filterPort(sshPortEdit);
    sshKeyFileEdit = lineEdit("SshKeyFileedit");
    sshKeyFileEdit->setToolTip(QStringLiteral("A private key file to log in with instead of the password\n"
                                              "(its passphrase, if any, is the password above)"));
    sshHostKeyEdit = lineEdit("SshHostKeyedit");
    // The user cannot type a fingerprint; until one is accepted, the field shows only its
    // placeholder.
    sshHostKeyEdit->setReadOnly(true);
    sshHostKeyEdit->setPlaceholderText(QStringLiteral("Asked at the first connection"));
    sshHostKeyEdit->setToolTip(QStringLiteral("The fingerprint of the router's SSH host key as accepted;\n"
                                              "compare it with the one the router itself shows"));
    sshOldAlgorithmsBox = checkBox("SshOldAlgorithms", QStringLiteral("Allow old SSH algorithms"));
    sshOldAlgorithmsBox->setToolTip(QStringLiteral("Only for old routers that offer nothing newer:\n"
                                                   "SHA-1 key exchange, ssh-rsa, CBC ciphers, HMAC-SHA1"));
    secondStage = checkBox("Secondstage", QStringLiteral("Requires command to enter shell"));
    secondStage->setToolTip(QStringLiteral("Uncheck this option for most\nrouters, but it's required by\n"
                                           "a few, such as the HG612."));
    shellLabel = new QLabel(QStringLiteral("Shell command:"));
    shellCommand = lineEdit("Shellcommand", QStringLiteral("sh"));
    shellCommand->setToolTip(QStringLiteral("The command to enter the\nBusyBox shell"));
    // The toggled connection below fires only on a change, so the starting state has to be set
    // here to match the unchecked Secondstage box.
    shellCommand->setEnabled(false);
    commandBox = prefixBox("Commandbox");
    commandBox->setToolTip(
        QStringLiteral("Select the style of this\ncommand which is used\nby your router."));
    annexM = checkBox("Annexm", QStringLiteral("Connection is Annex M"));
    form->addRow(QStringLiteral("Router model:"), routerBox);
    form->addRow(QStringLiteral("Router family:"), familyBox);
    form->addRow(QString(), thomBox);
    form->addRow(QStringLiteral("IP address:"), ipEdit);
    form->addRow(QStringLiteral("Telnet login name:"), nameEdit);
    form->addRow(QStringLiteral("Telnet password:"), passwordEdit);
    form->addRow(QStringLiteral("Connection:"), connectionBox);
    form->addRow(QStringLiteral("Telnet port:"), portEdit);
    form->addRow(QStringLiteral("SSH port:"), sshPortEdit);
    form->addRow(QStringLiteral("SSH key file:"), sshKeyFileEdit);
    form->addRow(QStringLiteral("SSH host key:"), sshHostKeyEdit);
    form->addRow(QString(), sshOldAlgorithmsBox);
    // showConnectionRows hides and shows rows through this pointer, so it must be set before that
    // function is first called at the end of this builder.
    loginForm = form;
    form->addRow(QString(), secondStage);
    form->addRow(shellLabel, shellCommand);
    form->addRow(QStringLiteral("CLI command prefix:"), commandBox);
    form->addRow(QString(), annexM);
    v->addLayout(form);
    v->addStretch();

    // toggled passes the checked state straight to setEnabled, so the shell command is editable
    // only while the second stage is required.
    connect(secondStage, &QCheckBox::toggled, shellCommand, &QWidget::setEnabled);
    // The CLI prefix and the Thomson command set are Broadcom-family choices.
    connect(familyBox, &QComboBox::currentIndexChanged, this, [this](int family) {
        // Any family other than the first (Broadcom) greys out the prefix box and the Thomson box.
        // The first addItems already set index 0 before this connection existed, so both start
        // enabled, which fits Broadcom.
        commandBox->setEnabled(family == 0);
        thomBox->setEnabled(family == 0);
    });
    connect(connectionBox, &QComboBox::currentIndexChanged, this, &ConfigPages::showConnectionRows);
    // The Telnet index was set before the connection above, so the signal never fired for it;
    // without this call the Telnet port and all four SSH rows would show together.
    showConnectionRows();
    // activated fires only when the user picks an entry, not on setCurrentIndex. commandIndex
    // therefore follows user picks, while LoginPresets sets it itself when a preset carries an
    // index.
    connect(commandBox, &QComboBox::activated, this, [this](int i) { commandIndex = i; });
    connect(portEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Q_EMIT loginPortChanged(t.isEmpty() ? QStringLiteral("23") : t); });
    return scrollPage("LoginTab", content);
}

// Makes the form show only the rows of the chosen connection. For example, index 1 (SSH) hides the
// Telnet port row and shows the SSH port, key file, host key and old-algorithm rows; setRowVisible
// on a widget hides its label with it.
void ConfigPages::showConnectionRows()
{
    // Any index other than 1 counts as Telnet.
    const bool ssh = connectionBox->currentIndex() == 1;
    loginForm->setRowVisible(portEdit, !ssh);
    for (QWidget* w : std::initializer_list<QWidget*>{sshPortEdit, sshKeyFileEdit, sshHostKeyEdit, sshOldAlgorithmsBox}) {
        loginForm->setRowVisible(w, ssh);
    }
}

} // namespace lumaret
