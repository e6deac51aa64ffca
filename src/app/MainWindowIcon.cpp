// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon, for the window, the tray and the desktop.

#include "app/MainWindow.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>

namespace lumaret {

namespace {

// The program's icon in its drawn sizes, read from the resources the first
// time anything asks for it. Qt decodes every file it is given at once, and
// the six PNGs (the largest 256 px) took several milliseconds of a start
// before anything was shown; the offscreen platform never asks for them, an
// X11 window asks when it is created.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine() = default;
    DeferredIconEngine(const DeferredIconEngine&) = default;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("lumaret-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (icon_.isNull()) {
            for (int size : {16, 32, 48, 64, 128, 256}) {
                icon_.addFile(QStringLiteral(":/icons/lumaret-%1.png").arg(size), QSize(size, size));
            }
        }
        return icon_;
    }

    QIcon icon_;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new DeferredIconEngine);
}

} // namespace lumaret
