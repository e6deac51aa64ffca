// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ColourButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace lumaret {

ColourButton::ColourButton(Colour colour, QWidget* parent) : QPushButton(parent), colour_(colour & 0xFFFFFFu)
{
    connect(this, &QPushButton::clicked, this, &ColourButton::choose);
    paintSwatch();
}

void ColourButton::setColour(Colour colour)
{
    colour &= 0xFFFFFFu;
    if (colour == colour_) {
        return;
    }
    colour_ = colour;
    paintSwatch();
    Q_EMIT colourChanged(colour_);
}

void ColourButton::choose()
{
    const QColor chosen = QColorDialog::getColor(toQColor(colour_), this, toolTip());
    if (chosen.isValid()) {
        setColour(fromQColor(chosen));
    }
}

void ColourButton::paintSwatch()
{
    // As tall as a line of text and three times as wide, at the screen's
    // pixel ratio so it stays sharp when scaled.
    const int h = fontMetrics().height();
    const QSize size(3 * h, h);
    const qreal ratio = devicePixelRatioF();
    QPixmap swatch(size * ratio);
    swatch.setDevicePixelRatio(ratio);
    swatch.fill(toQColor(colour_));
    QPainter p(&swatch);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(swatch));
    setIconSize(size);
}

} // namespace lumaret
