// The window of an open popup menu (class "#32768").
#pragma once

#include "platform/win/winuser.h"

namespace vesk::win::menus {

constexpr int kPopupBorder = 3;

// Creates (hidden) the window showing `menu` for `owner`.
HWND CreatePopupWindow(HMENU menu, HWND owner);
HMENU PopupWindowMenu(HWND popup);
// The menu's font (created once).
HFONT MenuFont();
HFONT BoldMenuFont(); // for default items

} // namespace vesk::win::menus
