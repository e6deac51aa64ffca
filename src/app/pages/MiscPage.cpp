// SPDX-License-Identifier: GPL-3.0-or-later
// The Misc page: the event log, closing, updates and diagnostics.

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

// Builds the Misc page as a single column of check boxes, each kept in a ConfigPages member for
// other code to read.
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
    // The order of this list is the top-to-bottom order of the boxes on the page.
    for (QWidget* w :
         std::initializer_list<QWidget*>{eventlogBox, saveOnExitBox, confirmCloseBox, minimiseOnCloseBox,
                                         minimiseToTrayBox, checkUpdateBox, diagnosticsBox, pauseBox}) {
        v->addWidget(w);
    }
    // The stretch keeps the boxes packed at the top when the page is taller than they are.
    v->addStretch();
    return scrollPage("MiscTab", content);
}

} // namespace lumaret
