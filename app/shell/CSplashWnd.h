// The splash window: a child of the main window that shows the program's
// icon at double size and the version text while start-up finishes. Idle
// processing removes it after about three seconds, a key or a click at once.
#pragma once

#include "platform/win/winuser.h"

class CWnd;

class CSplashWnd {
public:
    static constexpr UINT kResource = 105;
    static constexpr int kIconControl = 1008;
    static constexpr int kVersionControl = 1270;

    CSplashWnd() = default;
    ~CSplashWnd();
    CSplashWnd(const CSplashWnd&) = delete;
    CSplashWnd& operator=(const CSplashWnd&) = delete;

    // Creates the modeless dialog 105 as a child of `parent` (not shown).
    BOOL Create(CWnd* parent);
    void DestroyWindow();
    HWND m_hWnd = nullptr;
};

// The owner-drawn big icon of the splash window and the about box: the
// program's icon stretched into the control with a frame and a shadow.
void DrawBigIcon(HDC dc, const RECT& client);
// The size of the big icon control: twice the system icon size plus 8.
SIZE BigIconSize();
// The dialog messages both boxes answer alike: the icon control's size and
// the version text at WM_INITDIALOG, the icon's drawing at WM_DRAWITEM.
// True when the message was handled.
bool HandleIdentityMessage(HWND dialog, UINT msg, LPARAM lParam);
// Registers the dialog templates 105 and 512 (once per process).
void RegisterShellDialogs();
