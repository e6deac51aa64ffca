// lumaret.ini read into the window at start and written back at close; the
// telnet password kept in the system keyring where one answers.

#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "app/PasswordStore.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QtGlobal>

namespace lumaret {

namespace {

// Below this a stored width or height means "as designed".
constexpr int kSmallestStoredSize = 100;
constexpr QPoint kDesignedPosition{200, 200};

bool onSomeScreen(const QRect& frame)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* s : screens) {
        if (s->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

} // namespace

void MainWindow::readSettings()
{
    IniFile ini;
    ini.load(iniPath());
    AppSettings s = readSettingsFile(ini, config_.programDir);

    // A password in the file always wins, so files written before the
    // keyring was used keep working (the next write moves it there).
    auto& login = s.login;
    if (login.password.isEmpty() && config_.passwordStore &&
        !(login.ipAddress.isEmpty() && login.name.isEmpty())) {
        const auto found = config_.passwordStore->read(telnetPasswordKey(login.ipAddress, login.name));
        if (found.status == PasswordStore::Status::Found) {
            login.password = found.password;
        }
    }

    pages_->apply(s);
    // Reactions run whether or not a value changed.
    timeperpageEditChange();
    applyDisplayOptions();
    const ConfigPages& p = *pages_;
    cycle_->exchange().loginPort = p.portEdit->text().isEmpty() ? QStringLiteral("23") : p.portEdit->text();
    cycle_->exchange().specialPort =
        p.sPortEdit->text().isEmpty() ? QStringLiteral("23") : p.sPortEdit->text();
    applyWindowBounds(s.position.left, s.position.top, s.position.width, s.position.height);
}

void MainWindow::applyWindowBounds(int left, int top, int width, int height)
{
    move(left, top);
    // resize() keeps to the window's minimum and maximum size.
    resize(width > kSmallestStoredSize ? width : this->width(),
           height > kSmallestStoredSize ? height : this->height());
    // A window stored on a screen that is gone would open where nobody can
    // reach it.
    if (!onSomeScreen(QRect(pos(), size()))) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        move(primary ? primary->availableGeometry().topLeft() + kDesignedPosition : kDesignedPosition);
    }
}

void MainWindow::writeSettings()
{
    AppSettings s = pages_->settings();
    // A minimised or maximised window is stored with the bounds it returns to.
    const QRect normal = normalGeometry();
    const bool restoredBounds = (isMinimized() || isMaximized()) && normal.isValid();
    const QPoint at = restoredBounds ? normal.topLeft() : pos();
    const QSize size = restoredBounds ? normal.size() : this->size();
    s.position = {at.x(), at.y(), size.width(), size.height()};

    const QString path = iniPath();
    auto& login = s.login;
    const bool inKeyring =
        config_.passwordStore &&
        config_.passwordStore->write(telnetPasswordKey(login.ipAddress, login.name), login.password);
    if (inKeyring) {
        login.password.clear();
    } else if (!login.password.isEmpty()) {
        qInfo("lumaret: no system keyring answered; the telnet password is kept in %s, readable by its owner "
              "only",
              qUtf8Printable(path));
    }

    IniFile ini;
    ini.load(path);
    writeSettingsFile(ini, s);
    if (!ini.save(path)) {
        qWarning("lumaret: cannot write the settings file %s", qUtf8Printable(path));
    }
}

} // namespace lumaret
