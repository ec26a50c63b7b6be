// The modal loop that tracks an open menu (popup or bar) until a choice.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::win::menus {

// The bar of `hwnd` from the keyboard: `ch` 0 selects its first item (F10,
// Alt alone), a mnemonic opens the item it names, ' ' opens the system menu.
void TrackBarByKey(HWND hwnd, char16_t ch);
// The bar after a click at `screenPt`.
void TrackBarByMouse(HWND hwnd, POINT screenPt);
// The window showing `menu` while a loop runs, else null.
HWND PopupWindowOf(HMENU menu);

} // namespace vesk::win::menus
