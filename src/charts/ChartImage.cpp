// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ChartImage.h"
#include "core/SaveFile.h"

#include <QPainter>
#include <QSaveFile>
#include <cstring>
#include <optional>
#include <vector>

namespace lumaret {

namespace {

// Font point sizes are meant for a 96 dpi screen; a bare image would be
// 72 dpi and shrink every label.
constexpr int kDotsPerMetre96Dpi = 3780;

// Allocates an opaque 32-bit image at device size, tagged with the ratio so a painter on it works
// in chart pixels. It is filled white because a new QImage starts with undefined pixels. The
// picture's image and frame both come from here, so they match in size and format, which the
// whole-buffer memcpy in render relies on.
QImage newImage(QSize deviceSize, qreal ratio)
{
    QImage image(deviceSize, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(kDotsPerMetre96Dpi);
    image.setDotsPerMeterY(kDotsPerMetre96Dpi);
    image.fill(Qt::white);
    return image;
}

// The canvas is declared after the painter, so it is destroyed first, while the painter it refers
// to still exists.
void paintInto(QImage& image, QSize size, const ChartPainter& paint)
{
    QPainter painter(&image);
    PainterCanvas canvas(painter);
    paint(canvas, size);
}

} // namespace

// One canvas call of a chart's frame, with what it was called with.
struct FrameCall {
    // One kind for each state-setting or drawing call a frame can make; text measurements are
    // answered at once and are never recorded.
    enum class Kind { Pen, PenStyle, PenColour, PenWidth, Brush, Font, FontSize, FontOrientation,
                      FillRect, Rectangle, MoveTo, LineTo, Text };
    Kind kind;
    // Arguments in call order, with colours and pen styles cast to int. Unused ones stay 0, so the
    // defaulted comparison matches two recordings only when every call and text agrees.
    int a = 0, b = 0, c = 0, d = 0;
    QString text;
    bool operator==(const FrameCall&) const = default;
};

// Kept behind a pointer, so a null frameCalls_ means there is no frame to compare with.
struct ChartPicture::Recording {
    std::vector<FrameCall> calls;
};

namespace {

// Turns a recorded call back into the same Canvas call, casting the stored ints back to their
// enums.
void replay(const FrameCall& call, Canvas& c)
{
    using K = FrameCall::Kind;
    switch (call.kind) {
    case K::Pen: c.setPen(static_cast<Colour>(call.a), call.b, static_cast<PenStyle>(call.c)); break;
    case K::PenStyle: c.setPenStyle(static_cast<PenStyle>(call.a)); break;
    case K::PenColour: c.setPenColour(static_cast<Colour>(call.a)); break;
    case K::PenWidth: c.setPenWidth(call.a); break;
    case K::Brush: c.setBrush(static_cast<Colour>(call.a)); break;
    case K::Font: c.setFont(call.a, call.b); break;
    case K::FontSize: c.setFontSize(call.a); break;
    case K::FontOrientation: c.setFontOrientation(call.a); break;
    case K::FillRect: c.fillRect(call.a, call.b, call.c, call.d); break;
    case K::Rectangle: c.rectangle(call.a, call.b, call.c, call.d); break;
    case K::MoveTo: c.moveTo(call.a, call.b); break;
    case K::LineTo: c.lineTo(call.a, call.b); break;
    case K::Text: c.textOut(call.a, call.b, call.text); break;
    }
}

// The canvas a kept picture hands the paint routine. Until the data layer
// begins it records the calls (measuring text with the real fonts, so the
// routine lays out as it would on screen); from then on it paints straight
// into the picture, starting from the pen, brush, font and position the
// frame left.
class LayeredCanvas final : public Canvas {
public:
    using Live = std::function<PainterCanvas&()>;
    // measure_ paints nothing; it only answers textWidth and textHeight while the frame is
    // recorded. goLive is called at most once and yields the canvas painting the picture.
    LayeredCanvas(PainterCanvas& measure, std::vector<FrameCall>& calls, Live goLive)
        : measure_(measure), calls_(calls), goLive_(std::move(goLive))
    {
    }

    // Every state setter updates state_ in both modes, so goLive can hand the live canvas what the
    // recorded frame left.
    void setPen(Colour colour, int width, PenStyle style) override
    {
        state_.penColour = colour;
        state_.penWidth = width;
        state_.penStyle = style;
        live_ ? live_->setPen(colour, width, style)
              : record(FrameCall::Kind::Pen, static_cast<int>(colour), width, static_cast<int>(style));
    }
    void setPenStyle(PenStyle style) override
    {
        state_.penStyle = style;
        live_ ? live_->setPenStyle(style) : record(FrameCall::Kind::PenStyle, static_cast<int>(style));
    }
    void setPenColour(Colour colour) override
    {
        state_.penColour = colour;
        live_ ? live_->setPenColour(colour) : record(FrameCall::Kind::PenColour, static_cast<int>(colour));
    }
    void setPenWidth(int width) override
    {
        state_.penWidth = width;
        live_ ? live_->setPenWidth(width) : record(FrameCall::Kind::PenWidth, width);
    }
    void setBrush(Colour colour) override
    {
        state_.brush = colour;
        live_ ? live_->setBrush(colour) : record(FrameCall::Kind::Brush, static_cast<int>(colour));
    }
    void setFont(int size, int orientation) override
    {
        state_.fontSize = size;
        state_.orientation = orientation;
        if (live_) {
            live_->setFont(size, orientation);
        } else {
            // The measuring canvas follows the font, so layout during recording gets the widths
            // the replayed frame will have.
            measure_.setFont(size, orientation);
            record(FrameCall::Kind::Font, size, orientation);
        }
    }
    void setFontSize(int size) override
    {
        state_.fontSize = size;
        if (live_) {
            live_->setFontSize(size);
        } else {
            measure_.setFontSize(size);
            record(FrameCall::Kind::FontSize, size);
        }
    }
    void setFontOrientation(int orientation) override
    {
        state_.orientation = orientation;
        live_ ? live_->setFontOrientation(orientation)
              : record(FrameCall::Kind::FontOrientation, orientation);
    }
    // Drawing calls leave pen, brush and font alone, so state_ is not touched.
    void fillRect(int left, int top, int right, int bottom) override
    {
        live_ ? live_->fillRect(left, top, right, bottom)
              : record(FrameCall::Kind::FillRect, left, top, right, bottom);
    }
    void rectangle(int left, int top, int right, int bottom) override
    {
        live_ ? live_->rectangle(left, top, right, bottom)
              : record(FrameCall::Kind::Rectangle, left, top, right, bottom);
    }
    void moveTo(int x, int y) override
    {
        state_.pos = QPoint(x, y);
        live_ ? live_->moveTo(x, y) : record(FrameCall::Kind::MoveTo, x, y);
    }
    void lineTo(int x, int y) override
    {
        state_.pos = QPoint(x, y);
        live_ ? live_->lineTo(x, y) : record(FrameCall::Kind::LineTo, x, y);
    }
    void textOut(int x, int y, const QString& text) override
    {
        live_ ? live_->textOut(x, y, text) : record(FrameCall::Kind::Text, x, y, 0, 0, text);
    }
    int textWidth(const QString& text) override { return live_ ? live_->textWidth(text) : measure_.textWidth(text); }
    int textHeight() override { return live_ ? live_->textHeight() : measure_.textHeight(); }
    void barLines(const std::vector<BarLine>& lines) override
    {
        // Keeps state_ in step with the pen colour and current point that bar lines leave, as the
        // Canvas contract describes.
        if (live_) {
            live_->barLines(lines);
            if (!lines.empty()) {
                state_.penColour = lines.back().colour;
                state_.pos = QPoint(lines.back().x, lines.back().to);
            }
        } else {
            Canvas::barLines(lines);
        }
    }
    void beginDataLayer() override { goLive(); }

    // Ends the frame if the routine never began a data layer.
    PainterCanvas& goLive()
    {
        // The live canvas starts from CanvasState defaults (black solid pen of width 1, white
        // brush, 8 point upright font). If the frame ended with a red pen of width 2 and a 90°
        // title font, the data layer would otherwise draw black and upright, so the state is set
        // first.
        if (!live_) {
            live_ = &goLive_();
            live_->setPen(state_.penColour, state_.penWidth, state_.penStyle);
            live_->setBrush(state_.brush);
            live_->setFont(state_.fontSize, state_.orientation);
            live_->moveTo(state_.pos.x(), state_.pos.y());
        }
        return *live_;
    }

private:
    void record(FrameCall::Kind kind, int a = 0, int b = 0, int c = 0, int d = 0, const QString& text = {})
    {
        calls_.push_back(FrameCall{kind, a, b, c, d, text});
    }

    PainterCanvas& measure_;
    std::vector<FrameCall>& calls_;
    Live goLive_;
    PainterCanvas* live_ = nullptr;
    // The state the frame leaves, a fresh canvas's to begin with.
    CanvasState state_;
};

// Copies the device pixels under a rectangle of chart pixels.
void copyPixels(const QImage& from, QImage& to, QRect chartPixels, qreal ratio)
{
    // Scales the rectangle to device pixels and rounds outward. For example, (10, 5, 3×2) at ratio
    // 1.5 becomes (15, 7.5, 4.5×3), aligned to (15, 7, 5×4), then clipped to the image.
    const QRect r = QRectF(chartPixels.x() * ratio, chartPixels.y() * ratio, chartPixels.width() * ratio,
                           chartPixels.height() * ratio)
                        .toAlignedRect()
                        .intersected(to.rect());
    // An empty rectangle, such as a data layer that drew nothing, copies nothing.
    if (r.isEmpty()) {
        return;
    }
    // Four bytes per pixel, as both images are Format_RGB32 of the same size, so rows share
    // offsets.
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memcpy(to.scanLine(y) + static_cast<std::ptrdiff_t>(r.left()) * 4,
                    from.constScanLine(y) + static_cast<std::ptrdiff_t>(r.left()) * 4, bytes);
    }
}

} // namespace

ChartPicture::ChartPicture() = default;
ChartPicture::~ChartPicture() = default;

// With frameCalls_ null and the images empty, the next render reallocates and paints the frame
// again.
void ChartPicture::release()
{
    image_ = QImage();
    frame_ = QImage();
    frameCalls_.reset();
    dataTouched_ = QRect();
}

const QImage& ChartPicture::render(QSize size, qreal ratio, const ChartPainter& paint)
{
    // The logical size is kept at least 1×1 before scaling and the device size again after
    // rounding; 728×336 at ratio 1.25 gives 910×420.
    const QSize deviceSize = (QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize().expandedTo(QSize(1, 1));
    // A new size or ratio makes the kept frame useless, so both images are fresh and nothing is
    // compared.
    if (image_.size() != deviceSize || image_.devicePixelRatio() != ratio || frame_.size() != deviceSize) {
        image_ = newImage(deviceSize, ratio);
        frame_ = newImage(deviceSize, ratio);
        frameCalls_.reset();
        dataTouched_ = QRect();
    }
    auto calls = std::make_unique<Recording>();
    QPainter framePainter(&frame_);
    // The painter's default font is part of the comparison; a changed font repaints the frame even
    // with equal calls.
    const QFont font = framePainter.font();
    std::optional<PainterCanvas> measure;
    measure.emplace(framePainter);
    std::optional<QPainter> imagePainter;
    std::optional<PainterCanvas> live;
    reusedFrame_ = false;

    LayeredCanvas canvas(*measure, calls->calls, [&]() -> PainterCanvas& {
        // Decided once the whole frame is recorded: reused only when the list, font and (from the
        // check above) size and ratio match.
        reusedFrame_ = frameCalls_ && font == frameFont_ && calls->calls == frameCalls_->calls;
        if (reusedFrame_) {
            // Only what the last data layer drew differs from the frame.
            copyPixels(frame_, image_, dataTouched_, ratio);
        } else {
            // The measuring canvas goes first, so only one PainterCanvas works the frame painter
            // while the frame is replayed.
            measure.reset();
            {
                PainterCanvas frameCanvas(framePainter);
                for (const FrameCall& call : calls->calls) {
                    replay(call, frameCanvas);
                }
            }
            // Ends painting on frame_ before its bits are read, so the copy sees the finished
            // frame.
            framePainter.end();
            // Into the kept buffer: a picture is only reallocated for a new
            // size or ratio.
            std::memcpy(image_.bits(), frame_.constBits(), static_cast<std::size_t>(frame_.sizeInBytes()));
            // Only ownership moves; the Recording keeps its address, so the canvas's reference to
            // its list stays valid.
            frameCalls_ = std::move(calls);
            frameFont_ = font;
        }
        // Opened after the copy, so data painting lands on top of the restored frame.
        imagePainter.emplace(&image_);
        live.emplace(*imagePainter);
        return *live;
    });
    paint(canvas, size);
    // goLive ends the frame if the routine never began a data layer. The rectangle it returns is
    // what the next reuse must restore from the frame.
    dataTouched_ = canvas.goLive().takeTouched();
    return image_;
}

// Paints the whole chart in one pass, with no kept frame or comparison.
QImage renderChart(QSize size, const ChartPainter& paint, qreal ratio)
{
    const QSize logical = size.expandedTo(QSize(1, 1));
    QImage image = newImage((QSizeF(logical) * ratio).toSize().expandedTo(QSize(1, 1)), ratio);
    paintInto(image, logical, paint);
    return image;
}

bool saveChartPng(QSize size, const ChartPainter& paint, const QString& fileName)
{
    // Uses ratio 1, so the file has the chart's logical size.
    return savePng(renderChart(size, paint), fileName);
}

bool savePng(const QImage& image, const QString& fileName)
{
    // QSaveFile writes elsewhere until committed, so a failed save leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!image.save(&file, "PNG")) {
        // Discards the partly written file when PNG encoding fails.
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace lumaret
