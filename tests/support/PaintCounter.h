// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts the paints a shown widget receives, so a test can tell whether a
// change asked for a repaint.

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace lumaret::test {

class PaintCounter : public QObject {
public:
    // Shows the widget (a hidden one ignores update()) and lets its first
    // paints pass before counting.
    explicit PaintCounter(QWidget& widget) : widget_(widget)
    {
        widget_.show();
        (void)QTest::qWaitForWindowExposed(&widget_);
        settle();
        widget_.installEventFilter(this);
    }
    ~PaintCounter() override { widget_.removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    // Paints that arrived while change ran and the event loop caught up.
    template <typename Change> int paintsAfter(Change&& change)
    {
        settle();
        paints_ = 0;
        change();
        settle();
        return paints_;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints_;
        }
        return false;
    }

private:
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QWidget& widget_;
    int paints_ = 0;
};

} // namespace lumaret::test
