// SPDX-License-Identifier: GPL-3.0-or-later
// The Special login page: a scripted login of prompts and responses.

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

// Builds the Special login page: a numbered grid of prompt and response edits, with a form of the
// router, port, prefix and timing settings to its right.
QWidget* ConfigPages::buildSpecialPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addWidget(heading(QStringLiteral("This page is for routers which require more steps\n"
                                        "to reach the BusyBox shell, or for other specialised purposes"
                                        "    *** EXPERIMENTAL ***")));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Logging in")), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Prompt")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Response")), 1, 2);
    // The ten rows fill the promptEdits and responseEdits arrays at indexes 0 to 9, labelled 1 to
    // 10 from grid row 2, below the two header rows. For example, n = 0 gives label "1" at row 2
    // and the names PromptEdit1 and ResponseEdit1. LoginPresets walks both arrays with one index
    // up to promptEdits.size() and always masks index 1.
    for (int n = 0; n < 10; ++n) {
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
    // Both spin box bounds come from kDelayTimeRange and are shown in milliseconds.
    delayTimeEdit = spinBox("DelayTimeEdit", kDelayTimeRange.min, kDelayTimeRange.max, 100, 100);
    delayTimeEdit->setSuffix(QStringLiteral(" milliseconds"));
    // Its bounds come from kMaxResponseRange and pair with the numbered responses in the grid.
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
    // The grid and the form sit side by side in one row rather than stacked.
    auto* h = new QHBoxLayout;
    h->addLayout(grid);
    h->addLayout(form);
    v->addLayout(h);
    v->addStretch();
    // As on the Login page, activated fires only on user picks, so sCommandIndex changes only with
    // a user choice or with a preset that sets it.
    connect(sCommandBox, &QComboBox::activated, this, [this](int i) { sCommandIndex = i; });
    connect(sPortEdit, &QLineEdit::textChanged, this,
            [this](const QString& t) { Q_EMIT specialPortChanged(t.isEmpty() ? QStringLiteral("23") : t); });
    return scrollPage("SpecialTab", content);
}

} // namespace lumaret
