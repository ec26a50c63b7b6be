// The window procedure of the "SysTreeView32" class.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::cc {
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
}
