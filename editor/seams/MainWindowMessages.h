// The main window's private messages that the editor documents send. The
// main window's own header takes these over when it is built; the numbers
// are the main window's.
#pragma once

#include "platform/base/windef.h"

// wParam 0, lParam the status text (LPCTSTR): the line-end pane.
constexpr UINT UM_SET_DOCUMENT_STATUS_TEXT = 35273;
// wParam the read-only flag, lParam the document.
constexpr UINT UM_SET_READONLY_STATE = 35287;
// wParam the code page, -1 to clear the pane.
constexpr UINT UM_SET_ENCODING_PANE = 35418;
