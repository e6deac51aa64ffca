// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdlib>

namespace lumaret {

QString fittedText(Canvas& c, const QString& text, int room)
{
    if (c.textWidth(text) <= room) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    for (qsizetype n = text.size() - 1; n > 0; --n) {
        const QString shorter = text.left(n).trimmed() + ellipsis;
        if (c.textWidth(shorter) <= room) {
            return shorter;
        }
    }
    return {};
}

PainterCanvas::PainterCanvas(QPainter& painter) : p_(painter)
{
    // On a screen scaled to 125-200 % the painter maps each chart pixel to
    // several device pixels, and a one-pixel pen is stroked centred on its
    // coordinate instead of filling the pixel right of and below it.
    const QTransform device = p_.deviceTransform();
    grid_ = device.isIdentity() ? Grid::Exact
                                : (device.type() <= QTransform::TxScale ? Grid::Scaled : Grid::Other);
    applyPen();
    applyFont();
}

void PainterCanvas::applyPen()
{
    if (penStyle_ == PenStyle::Invisible) {
        p_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(toQColor(penColour_));
    pen.setWidth(std::max(1, penWidth_));
    pen.setStyle(penStyle_ == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    p_.setPen(pen);
}

void PainterCanvas::applyFont()
{
    QFont f = p_.font();
    f.setPointSize(std::max(1, fontSize_));
    p_.setFont(f);
}

void PainterCanvas::setPen(Colour colour, int width, PenStyle style)
{
    penColour_ = colour;
    penWidth_ = width;
    penStyle_ = style;
    applyPen();
}

void PainterCanvas::setPenStyle(PenStyle style)
{
    penStyle_ = style;
    applyPen();
}

void PainterCanvas::setPenColour(Colour colour)
{
    penColour_ = colour;
    applyPen();
}

void PainterCanvas::setPenWidth(int width)
{
    penWidth_ = width;
    applyPen();
}

void PainterCanvas::setBrush(Colour colour) { brush_ = colour; }

void PainterCanvas::setFont(int size, int orientation)
{
    fontSize_ = size;
    orientation_ = orientation;
    applyFont();
}

void PainterCanvas::setFontSize(int size)
{
    fontSize_ = size;
    applyFont();
}

void PainterCanvas::setFontOrientation(int orientation) { orientation_ = orientation; }

void PainterCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (right < left || bottom < top) {
        return;
    }
    p_.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), toQColor(brush_));
}

void PainterCanvas::rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return;
    }
    // Like the classic toolkit rectangle, the right and bottom corner are
    // exclusive for fill and frame alike, so no stripe of fill colour shows
    // outside the border.
    p_.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), toQColor(brush_));
    p_.save();
    QPen pen(toQColor(penColour_));
    pen.setWidth(1);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    p_.restore();
}

void PainterCanvas::moveTo(int x, int y) { pos_ = QPoint(x, y); }

void PainterCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    const bool vertical = pos_.x() == x;
    const bool axisAligned = vertical != (pos_.y() == y);
    if (penStyle_ == PenStyle::Solid && penWidth_ <= 1 && axisAligned && grid_ != Grid::Other) {
        // A per-tone chart draws thousands of one-pixel bars; the raster
        // engine fills rectangles several times faster than it strokes lines.
        // The rectangle covers exactly the pixels of the stroked line: from
        // the lower coordinate up to, not including, the higher one, one
        // pixel across (scaled, centred on the line as the stroke is).
        const int left = std::min(pos_.x(), x);
        const int top = std::min(pos_.y(), y);
        const int w = vertical ? 1 : std::abs(x - pos_.x());
        const int h = vertical ? std::abs(y - pos_.y()) : 1;
        if (grid_ == Grid::Exact) {
            p_.fillRect(QRect(left, top, w, h), toQColor(penColour_));
        } else {
            p_.fillRect(QRectF(left, top, w, h).translated(vertical ? -0.5 : 0.0, vertical ? 0.0 : -0.5),
                        toQColor(penColour_));
        }
    } else if (penStyle_ != PenStyle::Invisible) {
        p_.drawLine(pos_, to);
    }
    pos_ = to;
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    const QFontMetrics fm(p_.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    p_.save();
    p_.translate(x, y);
    if (orientation_ == 90) {
        p_.rotate(-90);
    }
    p_.fillRect(QRect(0, 0, w, h), toQColor(brush_));
    p_.setPen(toQColor(penColour_));
    p_.drawText(QPoint(0, fm.ascent()), text);
    p_.restore();
}

int PainterCanvas::textWidth(const QString& text)
{
    return QFontMetrics(p_.font()).horizontalAdvance(text);
}

int PainterCanvas::textHeight()
{
    return QFontMetrics(p_.font()).height();
}

} // namespace lumaret
