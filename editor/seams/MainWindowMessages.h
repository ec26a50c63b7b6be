// The main window's private messages that the editor documents, views and
// the status bar send; the main window's own header includes this one, so
// each number is defined here only.
#pragma once

#include "app/shared/MainWndMessagingIds.h" // UM_SET_CARET_POSITION_TEXT among the shared ones
#include "platform/base/windef.h"

// The main window takes the document in wParam; an editor view passes
// lParam on as the force flag of its document's outside-change check.
constexpr UINT UM_RELOAD_DOCUMENT = 35058;
// The window that find and replace act on (the active editor view), or 0.
constexpr UINT UM_GET_FIND_TARGET = 35071;
// wParam nonzero when the line ends cannot be changed, lParam the status
// text (LPCTSTR): the line-end pane.
constexpr UINT UM_SET_DOCUMENT_STATUS_TEXT = 35273;
// wParam the read-only flag, lParam the document.
constexpr UINT UM_SET_READONLY_STATE = 35287;
// wParam the code page, -1 to clear the pane; lParam a text to show first
// (LPCTSTR) or 0.
constexpr UINT UM_SET_ENCODING_PANE = 35418;
// wParam x, lParam y of a click on the status bar, in screen coordinates:
// the line-end menu when the click is on that pane's button.
constexpr UINT UM_LINE_END_MENU = 35419;
// wParam the filter extension (LPCTSTR), lParam the folder (LPCTSTR): the
// open prompt in that folder.
constexpr UINT UM_OPEN_FILE_IN = 35269;
