// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingCanvas.h"

#include <algorithm>
#include <iterator>

namespace lumaret::test {

// Sets all three pen fields at once; only records made after this call carry the new pen.
void RecordingCanvas::setPen(Colour colour, int width, PenStyle style)
{
    state_.penColour = colour;
    state_.penWidth = width;
    state_.penStyle = style;
}

void RecordingCanvas::setFont(int size, int orientation)
{
    state_.fontSize = size;
    state_.orientation = orientation;
}

// Each record takes a copy of the pen, brush and font in force, so later state changes leave
// earlier records as they were; the current position is not copied.
RecordingCanvas::Record RecordingCanvas::make(Op op, int x1, int y1, int x2, int y2,
                                              const QString& text) const
{
    return Record{op,
                  x1,
                  y1,
                  x2,
                  y2,
                  text,
                  state_.penColour,
                  state_.penWidth,
                  state_.penStyle,
                  state_.brush,
                  state_.fontSize,
                  state_.orientation};
}

void RecordingCanvas::fillRect(int left, int top, int right, int bottom)
{
    records_.push_back(make(Op::FillRect, left, top, right, bottom));
}

void RecordingCanvas::rectangle(int left, int top, int right, int bottom)
{
    records_.push_back(make(Op::Rectangle, left, top, right, bottom));
}

void RecordingCanvas::moveTo(int x, int y)
{
    // Draws nothing and adds no record; it only sets where the next lineTo starts.
    state_.pos = QPoint(x, y);
}

void RecordingCanvas::lineTo(int x, int y)
{
    // The line runs from the current position, which then moves to its end, so calls chain:
    // moveTo(0,0), lineTo(10,0), lineTo(10,5) records (0,0)-(10,0) and (10,0)-(10,5).
    records_.push_back(make(Op::Line, state_.pos.x(), state_.pos.y(), x, y));
    state_.pos = QPoint(x, y);
}

void RecordingCanvas::textOut(int x, int y, const QString& text)
{
    // The text point is stored in both corners.
    records_.push_back(make(Op::Text, x, y, x, y, text));
}

int RecordingCanvas::textWidth(const QString& text)
{
    // Font size and orientation play no part: "100%" is 4 × 6 = 24 at any size.
    return kCharWidth * static_cast<int>(text.size());
}

std::vector<RecordingCanvas::Record> RecordingCanvas::texts() const
{
    // Records are copied in the order they were drawn.
    std::vector<Record> out;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(out),
                 [](const Record& r) { return r.op == Op::Text; });
    return out;
}

std::vector<RecordingCanvas::Record> RecordingCanvas::lines() const
{
    std::vector<Record> out;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(out),
                 [](const Record& r) { return r.op == Op::Line; });
    return out;
}

const RecordingCanvas::Record* RecordingCanvas::findText(const QString& text) const
{
    for (const auto& r : records_) {
        if (r.op == Op::Text && r.text == text) {
            // The pointer stays valid only until the next drawing call or clear(), since push_back
            // may move the vector's storage.
            return &r;
        }
    }
    return nullptr;
}

} // namespace lumaret::test
