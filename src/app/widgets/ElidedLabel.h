// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line label that may be narrower than its text: what does not fit
// ends in an ellipsis and the whole text shows as its tooltip, so a small
// window loses the end of a status text visibly instead of cutting it
// mid-word. text() stays the whole text.

#include <QLabel>

namespace lumaret {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString shownText() const;
};

} // namespace lumaret
