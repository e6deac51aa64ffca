// SPDX-License-Identifier: GPL-3.0-or-later
// lumaret.ini read into the window at start and written back at close, with
// the window's bounds; the monitor reads and writes the file.

#include "app/MainWindow.h"
#include "settings/AppSettings.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtGlobal>
#include <algorithm>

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

void MainWindow::askKeyringAgain()
{
    if (!pages_->passwordEdit->text().isEmpty()) {
        return;
    }
    if (const auto password = monitor_->askKeyringAgain()) {
        pages_->passwordEdit->setText(*password);
    }
}

void MainWindow::readSettings()
{
    const AppSettings stored = monitor_->readSettings();
    pages_->apply(stored);
    // Reactions run whether or not a value changed.
    timeperpageEditChange();
    applyDisplayOptions();
    syncSettings();
    const ConfigPages& p = *pages_;
    cycle().exchange().loginPort = p.portEdit->text().isEmpty() ? QStringLiteral("23") : p.portEdit->text();
    cycle().exchange().specialPort =
        p.sPortEdit->text().isEmpty() ? QStringLiteral("23") : p.sPortEdit->text();
    applyWindowBounds(stored.position.left, stored.position.top, stored.position.width,
                      stored.position.height);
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
    QString why;
    if (!monitor_->writeSettings(s, Positions::Write, &why)) {
        notify(why, true);
    }
}

} // namespace lumaret
