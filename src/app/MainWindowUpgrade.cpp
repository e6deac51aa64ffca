// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the update check: the Upgrade page built with what it
// needs of the window, and the check started once the settings are known.

#include "app/MainWindow.h"
#include "app/AboutBox.h"
#include "app/pages/UpgradePage.h"
#include "app/widgets/PageControl.h"
#include "update/UpdateFile.h"
#include "update/Version.h"

#include <QDesktopServices>
#include <QDir>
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
    hooks.openUrl = [this](const QUrl& url) { openWebAddress(url); };
    // Compared in a form no locale changes; the caption shows the locale's.
    const QString own = config_.versionText.isEmpty() ? plainVersionText() : config_.versionText;
    upgrade_ = new UpgradePage(*pages_, eventLog(), clock_, own, config_.updateTimings, std::move(hooks));
    return upgrade_;
}

void MainWindow::startUpdateCheck()
{
    upgrade_->settingsRead();
    // Never greyed: without a web site Help shows the About box, and says so.
    helpButton_->setToolTip(
        webAddress(pages_->webSite)
            ? QStringLiteral("Help")
            : QStringLiteral("About lumaret: its version, licence and settings folder. No help web site is "
                             "set: its address goes into lumaret.ini as \"Web site\" in the [misc] section."));
    upgrade_->checkVersion();
}

void MainWindow::helpButtonClick()
{
    if (const auto site = webAddress(pages_->webSite)) {
        openWebAddress(*site);
        return;
    }
    showAbout();
}

void MainWindow::showAbout()
{
    if (!about_) {
        AboutFacts facts;
        facts.version = versionText();
        facts.webSite = webAddress(pages_->webSite) ? pages_->webSite : QString();
        facts.updateServer = webAddress(pages_->updateServer) ? pages_->updateServer : QString();
        facts.settingsFolder = QDir::cleanPath(config_.programDir);
        about_ = new AboutBox(facts, [this](const QUrl& url) { openWebAddress(url); }, this);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Not modal: the window goes on recording and can be read beside it.
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MainWindow::openWebAddress(const QUrl& url)
{
    const bool opened = config_.openUrlHook ? config_.openUrlHook(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        showMessage(QStringLiteral("No web browser could be started to open %1. Open the address in a "
                                   "browser by hand.")
                        .arg(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString()));
    }
}

} // namespace lumaret
