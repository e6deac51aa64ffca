// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>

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

namespace {

// The device pixels one segment leaves, as vertical runs relative to its
// start in device pixels. On a raster device whose chart pixels are whole
// device pixels, a segment moved by whole pixels leaves the same pixels moved
// the same way, so one drawing of each shape stands for all its copies.
struct ShapeKey {
    int dx;
    int dy;
    int width;
    int scale;
    bool dotted;
    bool operator==(const ShapeKey&) const = default;
};

struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const
    {
        std::uint64_t h = static_cast<std::uint32_t>(k.dx);
        h = h * 1000003U + static_cast<std::uint32_t>(k.dy);
        h = h * 1000003U + static_cast<std::uint32_t>(k.width * 8 + k.scale * 2 + (k.dotted ? 1 : 0));
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

struct Span {
    int column;
    int row;
    int length;
};

// Longest segments whose shapes are kept; a page holding more samples than
// columns makes mostly steps of a column or two.
constexpr int kMaxShapeDx = 16;
constexpr int kMaxShapeDy = 2048;
constexpr std::size_t kMaxShapes = 8192;

std::vector<Span> drawShape(const ShapeKey& k)
{
    // The segment drawn alone, well inside a scratch picture, with the pen
    // and scale the chart uses.
    const int marginChart = k.width + 4;
    const QPoint start(marginChart + std::max(0, -k.dx), marginChart + std::max(0, -k.dy));
    const QPoint end = start + QPoint(k.dx, k.dy);
    QImage scratch((std::abs(k.dx) + 2 * marginChart + 1) * k.scale,
                   (std::abs(k.dy) + 2 * marginChart + 1) * k.scale, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(0);
    {
        QPainter p(&scratch);
        p.scale(k.scale, k.scale);
        QPen pen(Qt::black);
        pen.setWidth(k.width);
        pen.setStyle(k.dotted ? Qt::DotLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(start, end);
    }
    std::vector<Span> spans;
    const int ox = start.x() * k.scale;
    const int oy = start.y() * k.scale;
    for (int x = 0; x < scratch.width(); ++x) {
        int runStart = -1;
        for (int y = 0; y <= scratch.height(); ++y) {
            const bool set = y < scratch.height() && scratch.pixel(x, y) != 0;
            if (set && runStart < 0) {
                runStart = y;
            } else if (!set && runStart >= 0) {
                spans.push_back(Span{x - ox, runStart - oy, y - runStart});
                runStart = -1;
            }
        }
    }
    return spans;
}

// Steps of a column or two and a few rows make most of a line: those are
// found by index, the rest by hash.
constexpr int kNearDx = 2;
constexpr int kNearDy = 64;

struct PenShapes {
    std::vector<std::vector<Span>> near;
    std::vector<bool> nearDrawn;
};

const std::vector<Span>& segmentShape(const ShapeKey& k)
{
    if (std::abs(k.dx) <= kNearDx && std::abs(k.dy) <= kNearDy && k.width <= 8 && k.scale <= 4) {
        thread_local std::vector<PenShapes> pens(static_cast<std::size_t>(9 * 5 * 2));
        PenShapes& pen = pens[static_cast<std::size_t>((k.width * 5 + k.scale) * 2 + (k.dotted ? 1 : 0))];
        if (pen.near.empty()) {
            const std::size_t n = (2 * kNearDx + 1) * (2 * kNearDy + 1);
            pen.near.resize(n);
            pen.nearDrawn.assign(n, false);
        }
        const auto i = static_cast<std::size_t>((k.dx + kNearDx) * (2 * kNearDy + 1) + (k.dy + kNearDy));
        if (!pen.nearDrawn[i]) {
            pen.near[i] = drawShape(k);
            pen.nearDrawn[i] = true;
        }
        return pen.near[i];
    }
    thread_local std::unordered_map<ShapeKey, std::vector<Span>, ShapeKeyHash> shapes;
    const auto found = shapes.find(k);
    if (found != shapes.end()) {
        return found->second;
    }
    if (shapes.size() >= kMaxShapes) {
        shapes.clear();
    }
    return shapes.emplace(k, drawShape(k)).first->second;
}

} // namespace

// One byte per device pixel, column by column, with the rows each column
// has set: filling it costs a store per pixel and the runs come out of the
// columns in one pass. Kept between paints, as clearing a fresh one would
// cost more than the line.
struct PainterCanvas::Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> cells;
    std::vector<int> low;
    std::vector<int> high;
    int minX = 0;
    int maxX = -1;
    int minY = 0;
    int maxY = -1;

    // The cells are all clear between flushes, so a picture of another size
    // only needs more of them, never a wipe.
    void resize(QSize size)
    {
        if (size.width() != width || size.height() != height) {
            width = size.width();
            height = size.height();
            const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            if (cells.size() < needed) {
                cells.resize(needed, 0);
            }
            low.assign(static_cast<std::size_t>(width), height);
            high.assign(static_cast<std::size_t>(width), -1);
            minX = width;
            maxX = -1;
            minY = height;
            maxY = -1;
        }
    }

    void mark(int x, int y, int length)
    {
        if (x < 0 || x >= width) {
            return;
        }
        const int top = std::max(0, y);
        const int bottom = std::min(height, y + length);
        if (top >= bottom) {
            return;
        }
        std::uint8_t* column = cells.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height);
        std::fill(column + top, column + bottom, std::uint8_t{1});
        const auto i = static_cast<std::size_t>(x);
        low[i] = std::min(low[i], top);
        high[i] = std::max(high[i], bottom - 1);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, top);
        maxY = std::max(maxY, bottom - 1);
    }
};

std::vector<std::unique_ptr<PainterCanvas::Coverage>>& PainterCanvas::coveragePool()
{
    thread_local std::vector<std::unique_ptr<Coverage>> pool;
    return pool;
}

PainterCanvas::PainterCanvas(QPainter& painter, Drawing drawing) : p_(painter), drawing_(drawing)
{
    // On a screen scaled to 125-200 % the painter maps each chart pixel to
    // several device pixels, and a one-pixel pen is stroked centred on its
    // coordinate instead of filling the pixel right of and below it.
    const QTransform device = p_.deviceTransform();
    grid_ = device.isIdentity() ? Grid::Exact
                                : (device.type() <= QTransform::TxScale ? Grid::Scaled : Grid::Other);
    // Segment shapes stand for what the painter draws only where nothing
    // but the pen decides the pixels: an aliased, opaque raster picture
    // without a clip, each chart pixel a whole square of device pixels.
    const QPaintEngine* engine = p_.paintEngine();
    if (drawing_ == Drawing::Batched && engine != nullptr && engine->type() == QPaintEngine::Raster &&
        p_.device() != nullptr && p_.device()->devType() == QInternal::Image && !p_.hasClipping() &&
        !p_.testRenderHint(QPainter::Antialiasing) && p_.opacity() == 1.0 &&
        p_.compositionMode() == QPainter::CompositionMode_SourceOver &&
        device.type() <= QTransform::TxScale && device.dx() == 0.0 && device.dy() == 0.0 &&
        device.m11() == device.m22()) {
        const double scale = device.m11();
        if (scale == 1.0 || scale == 2.0 || scale == 3.0 || scale == 4.0) {
            shapeScale_ = static_cast<int>(scale);
            deviceSize_ = static_cast<const QImage*>(p_.device())->size();
        }
    }
    applyPen();
    applyFont();
}

PainterCanvas::~PainterCanvas()
{
    flush();
    if (coverage_ != nullptr) {
        coveragePool().emplace_back(coverage_);
    }
}

bool PainterCanvas::gathersShape(QPoint a, QPoint b) const
{
    if (shapeScale_ == 0 || state_.penStyle == PenStyle::Invisible) {
        return false;
    }
    // A one-pixel solid line along a column or row is filled as the
    // rectangle under it (see lineTo); on a scaled picture that rectangle
    // stays with the runs.
    const bool rectangle =
        state_.penStyle == PenStyle::Solid && state_.penWidth <= 1 && ((a.x() == b.x()) != (a.y() == b.y()));
    if (rectangle && shapeScale_ != 1) {
        return false;
    }
    if (std::abs(b.x() - a.x()) > kMaxShapeDx || std::abs(b.y() - a.y()) > kMaxShapeDy) {
        return false;
    }
    // Well inside the picture: a segment that reaches its edge is cut before
    // it is drawn, which may move its pixels.
    const int m = std::max(1, state_.penWidth) + 2;
    const int s = shapeScale_;
    return (std::min(a.x(), b.x()) - m) * s >= 0 && (std::min(a.y(), b.y()) - m) * s >= 0 &&
           (std::max(a.x(), b.x()) + m + 1) * s <= deviceSize_.width() &&
           (std::max(a.y(), b.y()) + m + 1) * s <= deviceSize_.height();
}

void PainterCanvas::gatherShape(QPoint a, QPoint b)
{
    if (coverage_ == nullptr) {
        auto& pool = coveragePool();
        if (pool.empty()) {
            coverage_ = new Coverage;
        } else {
            coverage_ = pool.back().release();
            pool.pop_back();
        }
        coverage_->resize(deviceSize_);
    }
    if (state_.penStyle == PenStyle::Solid && state_.penWidth <= 1 &&
        ((a.x() == b.x()) != (a.y() == b.y()))) {
        // The pixels lineTo fills for it: from the lower coordinate up to,
        // not including, the higher one.
        if (a.x() == b.x()) {
            coverage_->mark(a.x(), std::min(a.y(), b.y()), std::abs(b.y() - a.y()));
        } else {
            for (int x = std::min(a.x(), b.x()); x < std::max(a.x(), b.x()); ++x) {
                coverage_->mark(x, a.y(), 1);
            }
        }
        return;
    }
    const ShapeKey key{b.x() - a.x(), b.y() - a.y(), std::max(1, state_.penWidth), shapeScale_,
                       state_.penStyle == PenStyle::Dotted};
    const int ox = a.x() * shapeScale_;
    const int oy = a.y() * shapeScale_;
    for (const Span& span : segmentShape(key)) {
        coverage_->mark(ox + span.column, oy + span.row, span.length);
    }
}

void PainterCanvas::flushCoverage()
{
    if (coverage_ == nullptr || coverage_->maxX < coverage_->minX) {
        return;
    }
    Coverage& c = *coverage_;
    const QColor colour = toQColor(state_.penColour);
    const qreal s = shapeScale_;
    // An opaque fill of a 32-bit picture sets each pixel to the colour, and
    // the raster painter draws straight into the picture's own pixels: a
    // column's runs are written there at once, where a fill per run would
    // cost more than the pixels. A picture in another format, or one that
    // shares its pixels and would be copied on writing, is filled through
    // the painter.
    auto* image = static_cast<QImage*>(p_.device());
    const QImage::Format format = image->format();
    const bool direct = colour.alpha() == 255 && image->isDetached() && image->size() == deviceSize_ &&
                        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                         format == QImage::Format_ARGB32_Premultiplied);
    uchar* bits = direct ? image->bits() : nullptr;
    const qsizetype stride = direct ? image->bytesPerLine() : 0;
    const QRgb value = colour.rgba();
    const auto fill = [&](int x, int top, int bottom) {
        if (direct) {
            for (int y = top; y < bottom; ++y) {
                reinterpret_cast<QRgb*>(bits + y * stride)[x] = value;
            }
        } else if (shapeScale_ == 1) {
            p_.fillRect(QRect(x, top, 1, bottom - top), colour);
        } else {
            p_.fillRect(QRectF(x / s, top / s, 1 / s, (bottom - top) / s), colour);
        }
    };
    for (int x = c.minX; x <= c.maxX; ++x) {
        const auto i = static_cast<std::size_t>(x);
        if (c.high[i] < c.low[i]) {
            continue;
        }
        std::uint8_t* column = c.cells.data() + i * static_cast<std::size_t>(c.height);
        int runStart = -1;
        for (int y = c.low[i]; y <= c.high[i] + 1; ++y) {
            const bool set = y <= c.high[i] && column[y] != 0;
            if (set && runStart < 0) {
                runStart = y;
            } else if (!set && runStart >= 0) {
                fill(x, runStart, y);
                runStart = -1;
            }
        }
        std::fill(column + c.low[i], column + c.high[i] + 1, std::uint8_t{0});
        c.low[i] = c.height;
        c.high[i] = -1;
    }
    // Room for the pen, in chart pixels, as touchLine leaves.
    const int m = std::max(1, state_.penWidth) + 2;
    touch(QRect(QPoint(c.minX / shapeScale_ - m, c.minY / shapeScale_ - m),
                QPoint(c.maxX / shapeScale_ + m, c.maxY / shapeScale_ + m)));
    c.minX = c.width;
    c.maxX = -1;
    c.minY = c.height;
    c.maxY = -1;
}

void PainterCanvas::fillLinePixels(QRect r, bool vertical)
{
    if (grid_ == Grid::Exact) {
        p_.fillRect(r, toQColor(state_.penColour));
    } else {
        p_.fillRect(QRectF(r).translated(vertical ? -0.5 : 0.0, vertical ? 0.0 : -0.5),
                    toQColor(state_.penColour));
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
    flushCoverage();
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
    const int m = std::max(1, state_.penWidth) + 2;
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
    if (state_.penStyle == PenStyle::Invisible) {
        p_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(toQColor(state_.penColour));
    pen.setWidth(std::max(1, state_.penWidth));
    pen.setStyle(state_.penStyle == PenStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(Qt::FlatCap);
    p_.setPen(pen);
}

void PainterCanvas::applyFont()
{
    flush();
    QFont f = p_.font();
    f.setPointSize(std::max(1, state_.fontSize));
    p_.setFont(f);
}

void PainterCanvas::setPen(Colour colour, int width, PenStyle style)
{
    if (colour == state_.penColour && width == state_.penWidth && style == state_.penStyle) {
        return;
    }
    // What waits to be drawn keeps the pen it was drawn with.
    flush();
    state_.penColour = colour;
    state_.penWidth = width;
    state_.penStyle = style;
    applyPen();
}

void PainterCanvas::setPenStyle(PenStyle style)
{
    // A line re-asserting its pen at every point keeps what it gathered.
    if (style == state_.penStyle) {
        return;
    }
    flush();
    state_.penStyle = style;
    applyPen();
}

void PainterCanvas::setPenColour(Colour colour)
{
    // A line re-asserting its pen at every point keeps what it gathered.
    if (colour == state_.penColour) {
        return;
    }
    flush();
    state_.penColour = colour;
    applyPen();
}

void PainterCanvas::setPenWidth(int width)
{
    // A line re-asserting its pen at every point keeps what it gathered.
    if (width == state_.penWidth) {
        return;
    }
    flush();
    state_.penWidth = width;
    applyPen();
}

void PainterCanvas::setBrush(Colour colour)
{
    state_.brush = colour;
}

void PainterCanvas::setFont(int size, int orientation)
{
    state_.fontSize = size;
    state_.orientation = orientation;
    applyFont();
}

void PainterCanvas::setFontSize(int size)
{
    state_.fontSize = size;
    applyFont();
}

void PainterCanvas::setFontOrientation(int orientation)
{
    state_.orientation = orientation;
}

void PainterCanvas::fillRect(int left, int top, int right, int bottom)
{
    if (right < left || bottom < top) {
        return;
    }
    flush();
    touch(QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)));
    p_.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), toQColor(state_.brush));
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
    p_.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), toQColor(state_.brush));
    p_.save();
    QPen pen(toQColor(state_.penColour));
    pen.setWidth(1);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    p_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    p_.restore();
}

void PainterCanvas::moveTo(int x, int y)
{
    state_.pos = QPoint(x, y);
}

void PainterCanvas::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (drawing_ == Drawing::Batched && gathersShape(state_.pos, to)) {
        // A segment leaves the pixels of its shape: what the painter draws
        // for it in a call of its own, dots included. A page with more
        // samples than columns draws mostly short steps onto pixels already
        // drawn; gathered, each pixel is filled once, in runs down each
        // column, when the pen changes.
        gatherShape(state_.pos, to);
        state_.pos = to;
        return;
    }
    if (state_.penStyle != PenStyle::Invisible) {
        touchLine(state_.pos, to);
    }
    const bool vertical = state_.pos.x() == x;
    const bool axisAligned = vertical != (state_.pos.y() == y);
    if (state_.penStyle == PenStyle::Solid && state_.penWidth <= 1 && axisAligned && grid_ != Grid::Other) {
        // A per-tone chart draws thousands of one-pixel bars; the raster
        // engine fills rectangles several times faster than it strokes lines.
        // The rectangle covers exactly the pixels of the stroked line: from
        // the lower coordinate up to, not including, the higher one, one
        // pixel across (scaled, centred on the line as the stroke is).
        const int left = std::min(state_.pos.x(), x);
        const int top = std::min(state_.pos.y(), y);
        const int w = vertical ? 1 : std::abs(x - state_.pos.x());
        const int h = vertical ? std::abs(y - state_.pos.y()) : 1;
        const QRect r(left, top, w, h);
        if (drawing_ == Drawing::Batched) {
            // A curve walking up and down one pixel column (or along one
            // row) is a chain of such rectangles, each starting where the
            // last ended: together they fill one rectangle, drawn once the
            // chain ends.
            if (run_.isValid() && runVertical_ == vertical && state_.pos == runEnd_ &&
                (vertical ? run_.left() == left : run_.top() == top)) {
                run_ |= r;
            } else {
                flushRun();
                run_ = r;
                runVertical_ = vertical;
            }
            runEnd_ = to;
        } else {
            fillLinePixels(r, vertical);
        }
    } else if (state_.penStyle == PenStyle::Solid && drawing_ == Drawing::Batched &&
               (grid_ != Grid::Exact || state_.penWidth > 1)) {
        // A pen wider than a device pixel is stroked as an outline, and the
        // outlines of many segments filled at once cover exactly the pixels
        // they cover one by one, at a fraction of the cost per segment. The
        // one-pixel pen of an unscaled picture is not: its line walker
        // leaves out the odd end pixel when called per segment, so those go
        // one by one below. A dotted pattern restarts with every call and
        // stays a call of its own.
        pending_.emplace_back(state_.pos, to);
    } else if (state_.penStyle != PenStyle::Invisible) {
        flush();
        p_.drawLine(state_.pos, to);
    }
    state_.pos = to;
}

void PainterCanvas::textOut(int x, int y, const QString& text)
{
    flush();
    const QFontMetrics fm(p_.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // Antialiased glyphs may reach a pixel past their box.
    touch(state_.orientation == 90 ? QRect(x - 2, y - w - 2, h + 4, w + 4)
                                   : QRect(x - 2, y - 2, w + 4, h + 4));
    p_.save();
    p_.translate(x, y);
    if (state_.orientation == 90) {
        p_.rotate(-90);
    }
    p_.fillRect(QRect(0, 0, w, h), toQColor(state_.brush));
    p_.setPen(toQColor(state_.penColour));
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
    if (drawing_ == Drawing::OneByOne || state_.penStyle != PenStyle::Solid || state_.penWidth > 1 ||
        grid_ == Grid::Other) {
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
        state_.penColour = lines.back().colour;
        applyPen();
        state_.pos = QPoint(lines.back().x, lines.back().to);
    }
}

} // namespace lumaret
