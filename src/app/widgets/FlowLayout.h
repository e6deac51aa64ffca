// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lays its items out left to right and starts a new row when the next one
// would not fit, so every item keeps the width its text needs. The page tabs
// and the status strip use it: at the designed window size their texts do not
// fit on one row, and a cut caption or value is worse than a second row.

#include <QLayout>
#include <QList>

namespace lumaret {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (or only measures when place is false) and
    // returns the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int spacing_;
};

} // namespace lumaret
