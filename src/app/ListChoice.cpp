// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ListChoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

namespace lumaret {

namespace {

class ListChoiceFilter : public QObject {
public:
    explicit ListChoiceFilter(QComboBox* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != list_) {
            return QObject::eventFilter(watched, event);
        }
        if (event->type() == QEvent::Wheel) {
            // Ignored, so that it goes on to the scrolling page beneath.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress && stepsTheList(*static_cast<QKeyEvent*>(event))) {
            // The closed list would take the next entry at once; the opened
            // one only moves its highlight, and Enter chooses.
            list_->showPopup();
            if (QAbstractItemView* view = list_->view(); view && view->isVisible()) {
                QCoreApplication::sendEvent(view, event);
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool stepsTheList(const QKeyEvent& key)
    {
        const Qt::KeyboardModifiers m = key.modifiers();
        if (m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            return false; // shortcuts, and Alt+Down which opens the list itself
        }
        switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            break;
        }
        // Typed letters search the closed list and take what they find.
        const QString text = key.text();
        return !text.isEmpty() && text.at(0).isPrint() && text.at(0) != QLatin1Char(' ');
    }

    QComboBox* list_;
};

} // namespace

void chooseOnlyFromOpenList(QComboBox* list)
{
    // A wheel would otherwise give it the focus on its way past.
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(new ListChoiceFilter(list));
}

} // namespace lumaret
