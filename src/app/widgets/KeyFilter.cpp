// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/KeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace lumaret {

namespace {

// Parented to the line edit it watches, so it is deleted along with that edit.
class KeyFilter : public QObject {
public:
    KeyFilter(KeyFilterKind kind, QObject* parent) : QObject(parent), kind_(kind) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Shortcuts (paste, select all) are commands, not characters.
            // AltGr arrives as Ctrl+Alt and types characters, so it is filtered.
            const Qt::KeyboardModifiers m = key->modifiers();
            // Ctrl or Meta without Alt passes unchecked; with Alt as well, as AltGr sends, the
            // typed text is checked like any other key.
            if ((m & (Qt::ControlModifier | Qt::MetaModifier)) && !(m & Qt::AltModifier)) {
                return QObject::eventFilter(watched, event);
            }
            const QString text = key->text();
            // One disallowed character swallows the whole key press, because returning true stops
            // its delivery; keys with empty text, such as the arrows, pass.
            for (const QChar c : text) {
                if (!typedCharacterAllowed(c, kind_)) {
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KeyFilterKind kind_;
};

} // namespace

bool typedCharacterAllowed(QChar c, KeyFilterKind kind)
{
    const char16_t u = c.unicode();
    // Characters below space, and DEL, are let through.
    if (u < 0x20 || u == 0x7F) {
        return true;
    }
    if (u >= u'0' && u <= u'9') {
        return true;
    }
    // A port takes digits only; an address also takes the full stop.
    return kind == KeyFilterKind::Address && u == u'.';
}

void installKeyFilter(QLineEdit* edit, KeyFilterKind kind)
{
    edit->installEventFilter(new KeyFilter(kind, edit));
}

} // namespace lumaret
