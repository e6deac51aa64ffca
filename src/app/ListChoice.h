// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drop-down lists whose choice overwrites other settings (the router model
// lists fill in a whole login) or picks the router's command family: such a
// list changes only when the user picks an entry in its opened list, with a
// click or Enter. A mouse wheel passing over it scrolls the page instead, and
// the keys that would step the closed list open it with the keyboard in it.

class QComboBox;

namespace lumaret {

void chooseOnlyFromOpenList(QComboBox* list);

} // namespace lumaret
