// The menu bar of frame windows, drawn in their non-client area.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::win::menus {

// The bar's rectangle on screen (empty when the window has no bar).
RECT BarRectOnScreen(HWND hwnd);
// Repaints the bar (after a selection change).
void RedrawBar(HWND hwnd);

} // namespace vesk::win::menus
