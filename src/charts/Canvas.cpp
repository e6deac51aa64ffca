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

void Canvas::barLines(const std::vector<BarLine>& lines)
{
    bool set = false;
    Colour current = 0;
    for (const BarLine& l : lines) {
        if (!set || l.colour != current) {
            setPenColour(l.colour);
            current = l.colour;
            set = true;
        }
        moveTo(l.x, l.from);
        lineTo(l.x, l.to);
    }
}

PainterCanvas::PainterCanvas(QPainter& painter, Drawing drawing) : p_(painter), drawing_(drawing)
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

PainterCanvas::~PainterCanvas()
{
    flush();
}

void PainterCanvas::fillLinePixels(QRect r, bool vertical)
{
    if (grid_ == Grid::Exact) {
        p_.fillRect(r, toQColor(penColour_));
    } else {
        p_.fillRect(QRectF(r).translated(vertical ? -0.5 : 0.0, vertical ? 0.0 : -0.5), toQColor(penColour_));
    }
}

void PainterCanvas::flushRun()
{
    if (run_.isValid()) {
        fillLinePixels(run_, runVertical_);
        run_ = QRect();
    }
}

void PainterCanvas::flush()
{
    flushRun();
    if (!pending_.empty()) {
        p_.drawLines(pending_.data(), static_cast<int>(pending_.size()));
        pending_.clear();
    }
}

void PainterCanvas::touch(QRect r)
{
    touched_ |= r;
}

void PainterCanvas::touchLine(QPoint a, QPoint b)
{
    // Room for the widest pen, its caps and the half pixel a scaled pen
    // reaches past its coordinate.
    const int m = std::max(1, penWidth_) + 2;
    touch(QRect(QPoint(std::min(a.x(), b.x()) - m, std::min(a.y(), b.y()) - m),
                QPoint(std::max(a.x(), b.x()) + m, std::max(a.y(), b.y()) + m)));
}

QRect PainterCanvas::takeTouched()
{
    flush();
    const QRect r = touched_;
    touched_ = QRect();
    return r;
}

void PainterCanvas::applyPen()
{
    flush();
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
    flush();
    QFont f = p_.font();
    f.setPointSize(std::max(1, fontSize_));
    p_.setFont(f);
}

void PainterCanvas::setPen(Colour colour, int width, PenStyle style)
{
    // What waits to be drawn keeps the pen it was drawn with.
    flush();
    penColour_ = colour;
    penWidth_ = width;
    penStyle_ = style;
    applyPen();
}

void PainterCanvas::setPenStyle(PenStyle style)
{
    flush();
    penStyle_ = style;
    applyPen();
}

void PainterCanvas::setPenColour(Colour colour)
{
    flush();
    penColour_ = colour;
    applyPen();
}

void PainterCanvas::setPenWidth(int width)
{
    flush();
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
    flush();
    touch(QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)));
    p_.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), toQColor(brush_));
}

void PainterCanvas::rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) {
        return;
    }
    flush();
    touch(QRect(QPoint(left - 2, top - 2), QPoint(right + 2, bottom + 2)));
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
    if (penStyle_ != PenStyle::Invisible) {
        touchLine(pos_, to);
    }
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
        const QRect r(left, top, w, h);
        if (drawing_ == Drawing::Batched) {
            // A curve walking up and down one pixel column (or along one
            // row) is a chain of such rectangles, each starting where the
            // last ended: together they fill one rectangle, drawn once the
            // chain ends.
            if (run_.isValid() && runVertical_ == vertical && pos_ == runEnd_
                && (vertical ? run_.left() == left : run_.top() == top)) {
                run_ |= r;
            } else {
                flushRun();
                run_ = r;
                runVertical_ = vertical;
            }
            runEnd_ = to;
        } else {
            fillLinePixels(r, vertical);
        }    } else if (penStyle_ == PenStyle::Solid && drawing_ == Drawing::Batched && (grid_ != Grid::Exact || penWidth_ > 1)) {
        // A pen wider than a device pixel is stroked as an outline, and the
        // outlines of many segments filled at once cover exactly the pixels
        // they cover one by one, at a fraction of the cost per segment. The
        // one-pixel pen of an unscaled picture is not: its line walker
        // leaves out the odd end pixel when called per segment, so those go
        // one by one below. A dotted pattern restarts with every call and
        // stays a call of its own.
        pending_.emplace_back(pos_, to);
    } else if (penStyle_ != PenStyle::Invisible) {
        flush();
        p_.drawLine(pos_, to);
    }
    pos_ = to;
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    flush();
    const QFontMetrics fm(p_.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // Antialiased glyphs may reach a pixel past their box.
    touch(orientation_ == 90 ? QRect(x - 2, y - w - 2, h + 4, w + 4) : QRect(x - 2, y - 2, w + 4, h + 4));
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

void PainterCanvas::barLines(const std::vector<BarLine>& lines)
{
    if (drawing_ == Drawing::OneByOne || penStyle_ != PenStyle::Solid || penWidth_ > 1 || grid_ == Grid::Other) {
        Canvas::barLines(lines);
        return;
    }
    flush();
    // Runs of neighbouring columns whose lines have the same ends and colour
    // become one rectangle; the pixels are those lineTo fills for each line
    // (the lower end up to, not including, the higher one). A line of no
    // length leaves its one pixel on an unscaled picture and nothing on a
    // scaled one, as a stroked point does.
    struct Run {
        int firstX, lastX, top, height;
        Colour colour;
    };
    const auto fill = [this](const Run& r) {
        const int w = r.lastX - r.firstX + 1;
        if (grid_ == Grid::Exact) {
            p_.fillRect(QRect(r.firstX, r.top, w, r.height), toQColor(r.colour));
        } else {
            p_.fillRect(QRectF(r.firstX - 0.5, r.top, w, r.height), toQColor(r.colour));
        }
        touch(QRect(r.firstX - 1, r.top - 1, w + 2, r.height + 2));
    };
    // The runs that may still grow: those that reached the previous column
    // or the current one. A column holds a handful of lines at most.
    thread_local std::vector<Run> open;
    open.clear();
    for (const BarLine& l : lines) {
        int top = std::min(l.from, l.to);
        int height = std::abs(l.to - l.from);
        if (height == 0) {
            if (grid_ != Grid::Exact) {
                continue;
            }
            height = 1;
        }
        bool extended = false;
        for (std::size_t i = 0; i < open.size();) {
            Run& r = open[i];
            if (r.lastX < l.x - 1 || r.lastX > l.x) {
                fill(r);
                r = open.back();
                open.pop_back();
                continue;
            }
            if (!extended && r.lastX == l.x - 1 && r.top == top && r.height == height && r.colour == l.colour) {
                r.lastX = l.x;
                extended = true;
            }
            ++i;
        }
        if (!extended) {
            open.push_back(Run{l.x, l.x, top, height, l.colour});
        }
    }
    for (const Run& r : open) {
        fill(r);
    }
    if (!lines.empty()) {
        flush();
        penColour_ = lines.back().colour;
        applyPen();
        pos_ = QPoint(lines.back().x, lines.back().to);
    }
}

} // namespace lumaret
