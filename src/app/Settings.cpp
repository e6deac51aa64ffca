// SPDX-License-Identifier: GPL-3.0-or-later
// lumaret.ini read into the window at start and written back at close; the
// telnet password kept in the system keyring where one answers.

#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "app/MainWindow.h"
#include "settings/PasswordStore.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>

namespace lumaret {

namespace {

// Below this a stored width or height means "as designed".
constexpr int kSmallestStoredSize = 100;
constexpr QPoint kDesignedPosition{200, 200};
// No desktop reaches this far; a stored coordinate beyond it (a hand edit, a
// damaged file) is cut to it before any arithmetic can overflow.
constexpr int kFarthestCoordinate = 100000;

bool onSomeScreen(const QRect& bounds)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* s : screens) {
        if (s->availableGeometry().intersects(bounds)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool MainWindow::readKeyring(const QString& key, QString* password)
{
    const auto found = config_.passwordStore->read(key);
    // Only an answer about the entry lets this run change it later: a
    // refused unlock or a keyring that did not answer in time says nothing.
    if (found.status == PasswordStore::Status::Found || found.status == PasswordStore::Status::NotFound) {
        keyringAnsweredFor_ = key;
    }
    if (found.status != PasswordStore::Status::Found) {
        return false;
    }
    *password = found.password;
    return true;
}

void MainWindow::askKeyringAgain()
{
    const ConfigPages& p = *pages_;
    if (!config_.passwordStore || !p.passwordEdit->text().isEmpty() ||
        (p.ipEdit->text().isEmpty() && p.nameEdit->text().isEmpty())) {
        return;
    }
    const QString key = telnetPasswordKey(p.ipEdit->text(), p.nameEdit->text());
    QString password;
    if (keyringAnsweredFor_ != key && readKeyring(key, &password)) {
        p.passwordEdit->setText(password);
    }
}

void MainWindow::readSettings()
{
    IniFile ini;
    ini.load(iniPath());
    AppSettings s = readSettingsFile(ini, config_.programDir);
    passwordInFile_ = s.login.password;

    // A password in the file always wins, so files written before the
    // keyring was used keep working (the next write moves it there).
    auto& login = s.login;
    if (login.password.isEmpty() && config_.passwordStore &&
        !(login.ipAddress.isEmpty() && login.name.isEmpty())) {
        readKeyring(telnetPasswordKey(login.ipAddress, login.name), &login.password);
    }

    pages_->apply(s);
    // Reactions run whether or not a value changed.
    timeperpageEditChange();
    applyDisplayOptions();
    const ConfigPages& p = *pages_;
    cycle_->exchange().loginPort = p.portEdit->text().isEmpty() ? QStringLiteral("23") : p.portEdit->text();
    cycle_->exchange().specialPort =
        p.sPortEdit->text().isEmpty() ? QStringLiteral("23") : p.sPortEdit->text();
    // A run without a window has no screen worth fitting the window to.
    if (!config_.headless) {
        applyWindowBounds(s.position.left, s.position.top, s.position.width, s.position.height);
    }
}

void MainWindow::applyWindowBounds(int left, int top, int width, int height)
{
    // The bounds are the window's inside (its frame is the desktop's), the
    // same on reading and on writing, so a window comes back where it was.
    left = std::clamp(left, -kFarthestCoordinate, kFarthestCoordinate);
    top = std::clamp(top, -kFarthestCoordinate, kFarthestCoordinate);
    // Kept to the window's minimum and maximum size.
    const QSize size = QSize(width > kSmallestStoredSize ? width : this->width(),
                             height > kSmallestStoredSize ? height : this->height())
                           .expandedTo(minimumSize())
                           .boundedTo(maximumSize());
    QRect bounds(QPoint(left, top), size);
    // A window stored on a screen that is gone would open where nobody can
    // reach it.
    if (!onSomeScreen(bounds)) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        bounds.moveTopLeft(primary ? primary->availableGeometry().topLeft() + kDesignedPosition
                                   : kDesignedPosition);
    }
    setGeometry(bounds);
}

void MainWindow::notify(const QString& text, bool warning)
{
    if (config_.messageHook) {
        config_.messageHook(text);
    } else if (config_.headless) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    } else if (warning) {
        QMessageBox::warning(this, windowTitle(), text);
    } else {
        QMessageBox::information(this, windowTitle(), text);
    }
}

void MainWindow::writeSettings()
{
    AppSettings s = pages_->settings();
    // A minimised or maximised window is stored with the bounds it returns to.
    const QRect normal = normalGeometry();
    const bool restoredBounds =
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) &&
        normal.isValid();
    const QRect bounds = restoredBounds ? normal : geometry();
    s.position = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};

    const QString path = iniPath();
    auto& login = s.login;
    bool inKeyring = false;
    if (config_.passwordStore) {
        // An entry is changed (or removed, for an empty password) only when
        // this run has seen what it holds: a keyring that did not answer at
        // start must not lose the password the box never received.
        const QString key = telnetPasswordKey(login.ipAddress, login.name);
        QString ignored;
        if (keyringAnsweredFor_ != key && !login.password.isEmpty()) {
            readKeyring(key, &ignored);
        }
        inKeyring = keyringAnsweredFor_ == key && config_.passwordStore->write(key, login.password);
    }
    if (inKeyring) {
        login.password.clear();
    } else if (config_.passwordStore && !login.password.isEmpty() && login.password != passwordInFile_) {
        // Said when the password goes into the file, not at every close.
        qInfo("lumaret: no system keyring answered; the telnet password is kept in %s, readable by its owner "
              "only",
              qUtf8Printable(path));
    }

    IniFile ini;
    ini.load(path);
    writeSettingsFile(ini, s, config_.headless ? Positions::KeepAsRead : Positions::Write);
    QString why;
    if (!ini.save(path, &why)) {
        const QString text = QStringLiteral("The settings could not be saved to %1: %2").arg(path, why);
        log_->logEvent(kEventSettingsNotSaved, text);
        notify(text, true);
    }
}

} // namespace lumaret
