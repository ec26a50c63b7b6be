// The window procedure of the "SysHeader32" class.
#pragma once

#include "platform/win/winuser.h"

namespace vesk::cc {
LRESULT CALLBACK HeaderProc(HWND, UINT, WPARAM, LPARAM);
}
