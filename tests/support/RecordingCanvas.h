// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A canvas that records every drawing call with the state in force, so chart
// tests check coordinates without fonts or pixel comparisons.

#include "charts/Canvas.h"

#include <QPoint>
#include <QString>
#include <vector>

namespace lumaret::test {

// Text width is a fixed 6 pixels per character and a line 12 pixels high at
// any size so expectations do not depend on fonts.
class RecordingCanvas final : public Canvas {
public:
    enum class Op { FillRect, Rectangle, Line, Text };
    struct Record {
        Op op;
        int x1, y1, x2, y2; // rectangle corners, line ends, or text point in x1/y1
        QString text;
        Colour penColour;
        int penWidth;
        PenStyle penStyle;
        Colour brush;
        int fontSize;
        int orientation;
    };

    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 12;

    void setPen(Colour colour, int width, PenStyle style) override;
    void setPenStyle(PenStyle style) override { state_.penStyle = style; }
    void setPenColour(Colour colour) override { state_.penColour = colour; }
    void setPenWidth(int width) override { state_.penWidth = width; }
    void setBrush(Colour colour) override { state_.brush = colour; }
    void setFont(int size, int orientation) override;
    void setFontSize(int size) override { state_.fontSize = size; }
    void setFontOrientation(int orientation) override { state_.orientation = orientation; }
    void fillRect(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const QString& text) override;
    int textWidth(const QString& text) override;
    int textHeight() override { return kLineHeight; }

    const std::vector<Record>& records() const { return records_; }
    std::vector<Record> texts() const;
    std::vector<Record> lines() const;
    // The first text record equal to text, or nullptr.
    const Record* findText(const QString& text) const;
    void clear() { records_.clear(); }

private:
    Record make(Op op, int x1, int y1, int x2, int y2, const QString& text = {}) const;
    std::vector<Record> records_;
    CanvasState state_;
};

} // namespace lumaret::test
