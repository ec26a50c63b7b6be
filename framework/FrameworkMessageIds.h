// Messages that the docking, tab and status-bar framework sends to windows
// of the subsystems above it. They are defined here once; the receivers'
// message headers include this one rather than numbering them again.
#pragma once

#include "app/shared/MainWndMessagingIds.h" // UM_CLOSE_VIEW, posted by a child frame's close box

#include "platform/base/windef.h"

// Sent to a child frame: its tab caption (const CString*), valid while the
// frame lives; 0 from a window that does not answer it.
constexpr UINT UM_FRAME_GET_TAB_TEXT = 33002;
// Sent to the main window: lParam the text of the status bar's message pane.
constexpr UINT UM_SET_STATUS_TEXT = 35329;
// Sent to a tab container's active page: 1 from the HTML designer's view.
constexpr UINT UM_QUERY_DESIGNER_VIEW = 35384;
// Posted to the page a tab container has just shown.
constexpr UINT UM_EDITOR_UPDATE_PREVIEW = 35385;
// Sent to the page a tab container is about to hide.
constexpr UINT UM_EDITOR_SAVE_PREVIEW = 35386;
// Posted to a tab container's parent frame after a page became active.
constexpr UINT UM_PADFRAME_TAB_SELECTED = 35406;

// Menu bar
// Sent by the menu bar to its owner frame after a stored menu was written or
// read: wParam the menu handle, lParam the profile section name (LPCTSTR).
constexpr UINT UM_MENUBAR_STATE_SAVED = 33108;
constexpr UINT UM_MENUBAR_STATE_LOADED = 33109;
// Sent to the menu bar's host after a menu's items were changed; the host
// marks the bar's current menu as changed.
constexpr UINT UM_MENUBAR_MENU_CHANGED = 33110;
