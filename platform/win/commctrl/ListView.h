// The window procedure of the "SysListView32" class.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::cc {
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
}
