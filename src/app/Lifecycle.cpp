// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's housekeeping: the tray icon and its menu, minimising,
// the exit button and the ordered close.

#include "app/MainWindow.h"

#include "app/pages/UpgradePage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

namespace lumaret {

bool MainWindow::boxChecked(const char* name, bool fallback) const
{
    const auto* box = findChild<QCheckBox*>(QString::fromLatin1(name));
    return box ? box->isChecked() : fallback;
}

void MainWindow::minimiseOnCloseBoxChange()
{
    exitButton_->setToolTip(boxChecked("MinimiseoncloseBox", false) ? QStringLiteral("Minimise")
                                                                    : QStringLiteral("Exit"));
}

void MainWindow::buildTray()
{
    trayMenu_ = new QMenu(this);
    minimiseItem_ = trayMenu_->addAction(QStringLiteral("&Minimise"));
    minimiseItem_->setObjectName(QStringLiteral("MinimiseItem"));
    QAction* restore = trayMenu_->addAction(QStringLiteral("&Restore"));
    restore->setObjectName(QStringLiteral("RestoreItem"));
    trayMenu_->addSeparator();
    QAction* quit = trayMenu_->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("QuitItem"));
    connect(minimiseItem_, &QAction::triggered, this,
            [this] { setWindowState(windowState() | Qt::WindowMinimized); });
    connect(restore, &QAction::triggered, this, &MainWindow::trayIconClick);
    connect(quit, &QAction::triggered, this, [this] { exitButtonClick(true); });
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(config_.noticeGroupMs);
    connect(noticeTimer_, &QTimer::timeout, this, &MainWindow::showLineNotices);

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(windowIcon());
    tray_->setToolTip(trayHint());
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            trayIconClick();
        }
    });
    tray_->show();
}

void MainWindow::lineChanged(LineChange kind, const QString& text)
{
    if (!monitor_->settings().misc.notifyLineChanges) {
        return;
    }
    // A restarted router brings its loss, its return and the line's resync
    // within moments: one notice says it all.
    notices_ << text;
    noticeWarning_ = noticeWarning_ || kind == LineChange::LineDown || kind == LineChange::RouterLost;
    if (!noticeTimer_->isActive()) {
        noticeTimer_->start();
    }
}

void MainWindow::showLineNotices()
{
    if (notices_.isEmpty()) {
        return;
    }
    const QString title = notices_.size() == 1 ? QStringLiteral("lumaret: the line changed")
                                               : QStringLiteral("lumaret: %1 line changes").arg(notices_.size());
    const QString text = notices_.join(QLatin1Char('\n'));
    const bool warning = noticeWarning_;
    notices_.clear();
    noticeWarning_ = false;
    if (config_.notificationHook) {
        config_.notificationHook(title, text);
    } else if (tray_ && tray_->isVisible()) {
        tray_->showMessage(title, text, warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
    } else {
        // A desktop without a tray still sees it in the window.
        reportAction(QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")));
    }
}

void MainWindow::trayIconClick()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    minimiseItem_->setEnabled(true);
}

void MainWindow::timer4Timer()
{
    if (!isMinimized()) {
        minimiseItem_->setEnabled(true);
        return;
    }
    minimiseItem_->setEnabled(false);
    // Hidden, the window is reachable only through the tray icon: without a
    // tray (some desktops have none) it stays on the taskbar.
    if (tray_ && isVisible() && boxChecked("MinimisetotrayBox", false)) {
        hide();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && minimiseItem_) {
        minimiseItem_->setEnabled(!isMinimized());
    }
}

void MainWindow::exitButtonClick(bool fromQuitItem)
{
    if (fromQuitItem) {
        quitConfirmed_ = true;
        close();
        return;
    }
    if (boxChecked("MinimiseoncloseBox", false)) {
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    if (!quitConfirmed_ && boxChecked("ConfirmCloseBox", true)) {
        QString text = QStringLiteral("Do you want to close the program?");
        // A recording running or paused is left open, not ended: say so, and
        // what the next start offers.
        if (!cycle().newRecording()) {
            text += QStringLiteral("\n\nThe recording in progress stops here and is kept; the next start "
                                   "offers to continue it.");
        }
        const bool yes = askYesNo(QStringLiteral("Close program"), text);
        if (closed_) {
            // A signal closed the program while the question was open.
            event->accept();
            return;
        }
        if (!yes) {
            quitConfirmed_ = false;
            event->ignore();
            return;
        }
        quitConfirmed_ = true;
    }
    if (boxChecked("MinimiseoncloseBox", false) && !quitConfirmed_) {
        event->ignore();
        setWindowState(windowState() | Qt::WindowMinimized);
        return;
    }
    // The running sample still uses the client and the exchange area; the
    // cycle asks for the close again when it has ended.
    if (!closeWithoutSample_ && cycle().postponeClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    // Closing is the way to cancel a download: nothing of it is written.
    upgrade_->cancel();
    timer4_->stop();
    monitor_->closeDown([this] { writeSettings(); }, false);
    if (tray_) {
        tray_->hide();
    }
    event->accept();
    Q_EMIT finished(0);
}

void MainWindow::closeOnSignal(const QString& signalName)
{
    signalClose_->received(signalName);
}

} // namespace lumaret
