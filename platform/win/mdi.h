// The multiple-document interface: the "MDIClient" window class and the
// default procedures of MDI frames and children.
//
// The client window (created by the frame with a CLIENTCREATESTRUCT) owns
// the children: WM_MDICREATE creates one (its CREATESTRUCT's lpCreateParams
// is the MDICREATESTRUCT), WM_MDIDESTROY destroys one and activates the
// next, WM_MDIACTIVATE/NEXT/GETACTIVE/MAXIMIZE/RESTORE/TILE/CASCADE/
// ICONARRANGE arrange them. Children get ids idFirstChild, idFirstChild + 1
// ... in creation order (renumbered when one goes); a WM_COMMAND with such
// an id given to DefFrameProc activates that child, as the Window menu's
// entries do. The active child is told with WM_MDIACTIVATE (wParam the child
// losing activation, lParam the one gaining it).
#pragma once

#include "platform/win/winuser.h"

struct CLIENTCREATESTRUCT {
    HANDLE hWindowMenu;
    UINT idFirstChild;
};
using LPCLIENTCREATESTRUCT = CLIENTCREATESTRUCT*;

struct MDICREATESTRUCT {
    LPCWSTR szClass;
    LPCWSTR szTitle;
    HANDLE hOwner;
    int x;
    int y;
    int cx;
    int cy;
    DWORD style;
    LPARAM lParam;
};
using LPMDICREATESTRUCT = MDICREATESTRUCT*;
using MDICREATESTRUCTW = MDICREATESTRUCT;

constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;
constexpr UINT MDITILE_ZORDER = 0x0004;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes the active child, Ctrl+F6 and Ctrl+Tab go to the next one
// (with Shift, the previous one): TRUE when the key was such a command.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg);
WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);
WORD CascadeWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids);

namespace vesk::win {
// Registers "MDIClient" (once); creating one by class name needs it first.
void EnsureMDIClientClass();
} // namespace vesk::win
