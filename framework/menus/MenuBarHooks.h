// What every menu-bar frame of the thread shares: the map from frame window
// to host, the one WH_MOUSE and one WH_KEYBOARD hook that feed the hosts
// (installed with the first host, removed with the last), the Alt-alone flag
// and the last mouse position the mouse hook saw; and the subclass of MDI
// clients that sends the menus an MDI client would put on its frame to the
// frame's menu bar.
#pragma once

#include "platform/mfc/afxwin.h"

namespace menubarhooks {

// How the shared hooks and the MDI client subclass reach a host (the frame
// object behind a registered window).
struct HostLink {
    CWnd* host = nullptr;
    BOOL (*mouse)(CWnd* host, int nCode, UINT nMsg, MOUSEHOOKSTRUCT* pInfo) = nullptr;
    BOOL (*key)(CWnd* host, int nCode, UINT nKey, LPARAM lFlags) = nullptr;
    // The MDI client's message for the host; it passes it on itself.
    LRESULT (*mdiClient)(CWnd* host, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) = nullptr;
};

void RegisterHost(HWND hFrame, const HostLink& link);
void UnregisterHost(HWND hFrame);
// The host registered for a frame window, or null.
const HostLink* FindHost(HWND hFrame);
int HostCount();
// Whether the keyboard hook hands the keys typed while `focus` has the
// focus to a host: those a host's bar takes never reach the windows, and
// those it leaves it has seen already.
BOOL HooksServeKeysOf(HWND focus);

// Each hook only when it is not installed yet.
void InstallHooks();
void RemoveHooks();
HHOOK MouseHook();
HHOOK KeyboardHook();

BOOL& AltAlone();
POINT& LastMousePos();

// --- MDI client subclass
// Puts the subclass procedure on an MDI client unless it is its current
// procedure already. The procedure it replaced is kept here, by client
// window, until the client's WM_NCDESTROY, so the client goes on working
// (and hears its own destruction) when its host is gone first.
// TRUE when the subclass was (re)installed.
BOOL SubclassMDIClient(HWND hClient);
// The client's procedure before the subclass; null when not subclassed.
WNDPROC PreviousMDIClientProc(HWND hClient);
// Passes a message on to that procedure.
LRESULT CallPreviousMDIClientProc(HWND hClient, UINT msg, WPARAM wParam, LPARAM lParam);
// The subclass procedure itself (for comparisons).
LRESULT CALLBACK MDIClientSubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace menubarhooks
