// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address and port boxes take only the characters such a value is made
// of, as they are typed. Pasted text and text set from code are not
// filtered: a host name pasted into the address box still reaches the login.

#include <QObject>

class QLineEdit;

namespace lumaret {

enum class KeyFilterKind { Address, Port };

// Digits always; the full stop in an address; backspace (8) and delete (127)
// as the editing keys they are. Other control characters (Enter, Tab, the
// clipboard shortcuts) insert nothing and are let through, as are keys held
// with Ctrl: the box's shortcuts keep working.
bool typedCharacterAllowed(QChar c, KeyFilterKind kind);

void installKeyFilter(QLineEdit* edit, KeyFilterKind kind);

} // namespace lumaret
