// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing surface every chart paints through. It keeps pen, brush and font
// as state, so chart code reads like the pixel recipe it follows; one
// implementation paints a QPainter (screen and PNG), and the tests bring a
// recording one to check coordinates without fonts or pixel comparisons.

#include "core/Colour.h"

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QPainter;

namespace lumaret {

enum class PenStyle { Solid, Dotted, Invisible };

// One vertical line of a bar chart, drawn as moveTo(x, from) and lineTo(x, to)
// in the pen's width and style with the pen colour set to colour.
struct BarLine {
    int x;
    int from;
    int to;
    Colour colour;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPen(Colour colour, int width, PenStyle style) = 0;
    virtual void setPenStyle(PenStyle style) = 0;
    virtual void setPenColour(Colour colour) = 0;
    virtual void setPenWidth(int width) = 0;
    // Fill colour for fillRect, rectangle and the background behind text.
    virtual void setBrush(Colour colour) = 0;
    // Point size, and 0 (left to right) or 90 (rotated anticlockwise, reading
    // bottom to top).
    virtual void setFont(int size, int orientation) = 0;
    virtual void setFontSize(int size) = 0;
    virtual void setFontOrientation(int orientation) = 0;

    // Fill the rectangle whose corners are (left, top) and (right, bottom),
    // both inclusive, with the brush; no border.
    virtual void fillRect(int left, int top, int right, int bottom) = 0;
    // Brush-filled rectangle with a one-pixel border in the pen colour; the
    // right and bottom coordinates lie just outside it.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    // Text whose top-left corner (before rotation) is at (x, y), on the brush
    // colour.
    virtual void textOut(int x, int y, const QString& text) = 0;
    virtual int textWidth(const QString& text) = 0;
    // Height of a line of text in the current font: the breadth of a rotated
    // title, with the background textOut fills behind it.
    virtual int textHeight() = 0;

    // A bar chart's lines in one call: each as moveTo and lineTo with the pen
    // colour switched to its own, the pen keeping the last colour afterwards.
    // Lines in the same column must not overlap (a bar hidden behind a later
    // one is left out or cut to what still shows), so a device that draws
    // runs of equal columns as one rectangle paints the same pixels.
    virtual void barLines(const std::vector<BarLine>& lines);
    // Everything drawn from here on follows the data: what came before is
    // the chart's frame (background, axes, labels, titles). A picture kept
    // across paints reuses its frame while that is drawn the same, and then
    // only draws the rest.
    virtual void beginDataLayer() {}
};

// The text cut short with an ellipsis so that it is at most `room` pixels
// wide in the canvas's current font; whole when it fits. A title on a chart
// squeezed by a small window then ends visibly instead of mid-letter.
QString fittedText(Canvas& c, const QString& text, int room);

// What the calls so far leave for the next one: the pen, brush, font and
// current point, with the defaults a fresh canvas starts from.
struct CanvasState {
    Colour penColour = kBlack;
    int penWidth = 1;
    PenStyle penStyle = PenStyle::Solid;
    Colour brush = kWhite;
    int fontSize = 8;
    int orientation = 0;
    QPoint pos;
};

// Paints onto a QPainter-backed device.
class PainterCanvas final : public Canvas {
public:
    // How calls reach the painter. Batched gathers a line's segments, each
    // as the pixels it leaves when drawn alone, and fills them column by
    // column (or hands them to the painter in one call) where the result is
    // the same pixels, and fills runs of equal bar lines as one rectangle;
    // OneByOne hands every call to the painter as it comes (the reference
    // the batched picture is held to).
    enum class Drawing { Batched, OneByOne };
    explicit PainterCanvas(QPainter& painter, Drawing drawing = Drawing::Batched);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;
    void setPen(Colour colour, int width, PenStyle style) override;
    void setPenStyle(PenStyle style) override;
    void setPenColour(Colour colour) override;
    void setPenWidth(int width) override;
    void setBrush(Colour colour) override;
    void setFont(int size, int orientation) override;
    void setFontSize(int size) override;
    void setFontOrientation(int orientation) override;
    void fillRect(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    int textHeight() override;
    void barLines(const std::vector<BarLine>& lines) override;

    // Where the drawing may have changed pixels since the last call, in the
    // chart's pixels with room for the pen; empty when nothing was drawn.
    QRect takeTouched();
    // Hands the segments gathered for one call to the painter.
    void flush();

private:
    void applyPen();
    void applyFont();
    void touch(QRect r);
    // The pixels a one-pixel axis-aligned line covers.
    void fillLinePixels(QRect r, bool vertical);
    void flushRun();
    void touchLine(QPoint a, QPoint b);
    // True when the segment's pixels may be taken from its shape (see
    // lineTo) and gathered with the rest of the line's.
    bool gathersShape(QPoint a, QPoint b) const;
    void gatherShape(QPoint a, QPoint b);
    void flushCoverage();
    QPainter& p_;
    Drawing drawing_;
    QRect touched_;
    // Diagonal segments of the current pen waiting for one drawLines call.
    std::vector<QLine> pending_;
    // Axis-aligned segments joined end to end in one column or row, waiting
    // to be filled as one rectangle.
    QRect run_;
    bool runVertical_ = false;
    QPoint runEnd_;
    // The pixels of the current pen's segments, gathered per device column
    // and filled as runs: drawn from a kept pool, null until first needed.
    struct Coverage;
    Coverage* coverage_ = nullptr;
    static std::vector<std::unique_ptr<Coverage>>& coveragePool();
    // Device pixels per chart pixel when segment shapes may be used, else 0.
    int shapeScale_ = 0;
    QSize deviceSize_;
    CanvasState state_;
    // How the device maps the chart's pixels (see the constructor).
    enum class Grid { Exact, Scaled, Other };
    Grid grid_ = Grid::Exact;
};

} // namespace lumaret
