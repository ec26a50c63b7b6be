// Reading text of any length from a control (framework-internal).
#pragma once

#include "platform/base/CString.h"

namespace vesk::afx {
// The text of item `index` through a length message and a text message
// (LB_GETTEXTLEN/LB_GETTEXT, CB_GETLBTEXTLEN/CB_GETLBTEXT); empty when the
// control has no such item.
CString ItemText(HWND hWnd, UINT lenMsg, UINT textMsg, WPARAM index);
// A window's whole text.
CString WindowText(HWND hWnd);
} // namespace vesk::afx
