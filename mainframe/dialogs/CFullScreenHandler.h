// Full-screen mode: the main window grows past the screen on every side so
// that the active editor covers the screen (the menu bar too when the
// preferences keep it), and shrinks back to where it was on leaving.
#pragma once

#include "platform/base/windef.h"

#include <vector>

class CFullScreenCtrlWindow;
class CMDIFrameWnd;

// The preferences that shape full-screen mode.
struct FullScreenOptions {
    bool menuBarAndToolbars = false; // "Show menu bar and tool bars in full screen view"
    bool menuBar = false;            // "Show menu bar in full screen view"
    bool closeWindow = false;        // "Show 'close' window in full screen view"
};

class CFullScreenHandler {
public:
    CFullScreenHandler();
    virtual ~CFullScreenHandler();
    CFullScreenHandler(const CFullScreenHandler&) = delete;
    CFullScreenHandler& operator=(const CFullScreenHandler&) = delete;

    // The options as the preferences file has them now.
    static FullScreenOptions ReadOptions();
    // Enters full screen for the main window's active child frame; false
    // (and nothing changes) without one or without a place to show.
    bool Enter(CMDIFrameWnd* mainFrame, const FullScreenOptions& options);
    // Back to the saved rectangle; nothing when not in full screen.
    void Leave(CMDIFrameWnd* mainFrame);
    // Removes the close window (the main window goes).
    void DestroyCloseWindow();
    bool IsFullScreen() const;
    // The largest size the main window may take: the screen and 500 pixels
    // more on every side.
    static SIZE GetMaxTrackSize();
    // The window rectangle that puts `content` (screen coordinates) over
    // the whole screen when the window now has `window`.
    static RECT FullScreenRect(const RECT& window, const RECT& content, SIZE screen);

    RECT m_rcSaved{0, 0, 0, 0};
    BOOL m_bRestoreWorkspacePanel = 1;
    CFullScreenCtrlWindow* m_pCloseWindow = nullptr;
    // The script toolbars hidden on entry, shown again on leaving (by
    // window, so that a bar destroyed meanwhile is simply skipped).
    std::vector<HWND> m_hiddenToolbars;

private:
    // Hides every visible script toolbar of the main window and lists it.
    void HideScriptToolbars(CMDIFrameWnd* mainFrame);
};

extern CFullScreenHandler g_fullScreenHandler;
