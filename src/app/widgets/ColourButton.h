// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A colour picker: a button showing its colour as a swatch; a click opens the
// standard colour dialog.

#include "core/Colour.h"

#include <QPushButton>

namespace lumaret {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(Colour colour, QWidget* parent = nullptr);

    Colour colour() const { return colour_; }
    // Emits colourChanged when the colour differs.
    void setColour(Colour colour);

Q_SIGNALS:
    void colourChanged(Colour colour);

private:
    void choose();
    void paintSwatch();

    Colour colour_;
};

} // namespace lumaret
