// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the update check: the Upgrade page built with what it
// needs of the window, and the check started once the settings are known.

#include "app/MainWindow.h"
#include "app/pages/UpgradePage.h"
#include "app/widgets/PageControl.h"
#include "update/Version.h"

#include <QDesktopServices>
#include <QPushButton>

namespace lumaret {

QWidget* MainWindow::buildUpgradePage()
{
    UpgradeHooks hooks;
    hooks.offer = [this] {
        showPage("UpgradeTab", true);
        pageControl1_->setCurrentWidget(findChild<QWidget*>(QStringLiteral("UpgradeTab")));
        // Also from the tray, where "Minimise to system tray" hid it.
        if (isMinimized()) {
            trayIconClick();
        }
    };
    hooks.dismiss = [this] {
        checkConfig();
        showPage("UpgradeTab", false);
    };
    hooks.message = [this](const QString& text) { showMessage(text); };
    hooks.openUrl =
        config_.openUrlHook ? config_.openUrlHook : [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Compared in a form no locale changes; the caption shows the locale's.
    const QString own = config_.versionText.isEmpty() ? plainVersionText() : config_.versionText;
    upgrade_ = new UpgradePage(*pages_, eventLog(), clock_, own, config_.updateTimings, std::move(hooks));
    return upgrade_;
}

void MainWindow::startUpdateCheck()
{
    upgrade_->settingsRead(findChild<QPushButton*>(QStringLiteral("Helpbutton")));
    upgrade_->checkVersion();
}

} // namespace lumaret
