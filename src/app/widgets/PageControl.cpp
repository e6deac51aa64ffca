// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/PageControl.h"

#include "app/widgets/FlowLayout.h"

#include <QButtonGroup>
#include <QTabBar>
#include <QToolButton>

namespace lumaret {

// Keeps a QTabWidget whose own tab bar is hidden in step with a row of checkable buttons in a
// wrapping header. Each button's id is its page's tab index, so idClicked can feed setCurrentIndex
// directly, and currentChanged checks the matching button back. This way clicks and code-driven
// page changes agree. syncHeader rebuilds the buttons after each insert or removal, and stepPage
// and showNthPage walk only the visible pages.
PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent), header_(new QWidget), buttons_(new QButtonGroup(this))
{
    tabBar()->hide();
    header_->setObjectName(QStringLiteral("PageHeader"));
    new FlowLayout(header_, 2);
    buttons_->setExclusive(true);
    connect(buttons_, &QButtonGroup::idClicked, this, &QTabWidget::setCurrentIndex);
    // A page left out of the header has no button with that id, so button() returns null and no
    // check changes.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (QAbstractButton* b = buttons_->button(index)) {
            b->setChecked(true);
        }
    });
}

void PageControl::syncHeader()
{
    // Rebuilt rather than shown and hidden: only visible pages take room.
    for (QAbstractButton* b : buttons_->buttons()) {
        // Each button is taken out of the group before it is deleted, so its id is free for the
        // rebuilt buttons.
        buttons_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i)) {
            continue;
        }
        auto* b = new QToolButton;
        b->setText(tabText(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setChecked(i == currentIndex());
        b->setProperty("page", widget(i)->objectName());
        buttons_->addButton(b, i);
        header_->layout()->addWidget(b);
    }
}

void PageControl::stepPage(int step)
{
    const int n = count();
    for (int i = 1; i <= n; ++i) {
        // Adding n before the second modulo keeps backward steps non-negative: with n = 5, current
        // 0 and step -1, (0 - 1) % 5 is -1 and (-1 + 5) % 5 is 4. The values of i from 1 to n try
        // every page once, ending back at the current one.
        const int index = ((currentIndex() + step * i) % n + n) % n;
        if (isTabVisible(index)) {
            setCurrentIndex(index);
            return;
        }
    }
}

bool PageControl::showNthPage(int n)
{
    for (int i = 0; i < count(); ++i) {
        // n counts down only on visible pages, so n = 1 is the first visible page. An n of 0 or
        // less never reaches zero, and the call returns false.
        if (isTabVisible(i) && --n == 0) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void PageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    syncHeader();
}

void PageControl::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    syncHeader();
}

} // namespace lumaret
