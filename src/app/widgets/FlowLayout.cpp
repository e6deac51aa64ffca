// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace lumaret {

// The one spacing value is used both between items in a row and between rows.
FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once items_ is empty, which ends the loop; each item taken is deleted
    // here.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Out-of-range indexes give null, which ends QLayout's own walks over the items.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    // Only measures: the rect starts at height zero, and arrange returns the full height for that
    // width, margins included.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize s = item->sizeHint();
        // Spacing goes only before an item that follows another, so widths 40 and 60 with spacing
        // 6 give 106.
        width += (width > 0 ? spacing_ : 0) + s.width();
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else can go on another row.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->sizeHint());
        }
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize s = item->sizeHint();
        // An item wraps only if it is not first in its row, so an item wider than the area sits
        // alone on a row and overflows. With the area spanning x 0 to 99, an item 50 wide at x 60
        // would end at 110 > 100, so it starts a new row.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
        if (place) {
            // Every item gets exactly its size hint; nothing is stretched.
            item->setGeometry(QRect(QPoint(x, y), s));
        }
        x += s.width() + spacing_;
        rowHeight = std::max(rowHeight, s.height());
    }
    const QMargins m = contentsMargins();
    // The height is counted from the rect's top: the top margin is included through area.y(), then
    // the last row and the bottom margin. With no visible items it is just the two margins.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace lumaret
