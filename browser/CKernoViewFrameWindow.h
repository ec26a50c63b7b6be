// A free-floating popup frame holding one page view without document: the
// windows scripts open with Host.showHtmlPopup and Host.showHtmlWindow.
// Closing a popup that was given a notify script runs that script's
// "OnNotify" afterwards from the main window's message loop. The frame
// deletes itself when its window is destroyed.
#pragma once

#include "platform/mfc/CFrameWnd.h"

class CKernoView;

class CKernoViewFrameWindow : public CFrameWnd {
    DECLARE_DYNAMIC(CKernoViewFrameWindow)
public:
    // The child id of the view in the frame.
    static constexpr UINT kViewId = 0xE901;
    // The style of a popup: WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
    // WS_THICKFRAME | WS_MINIMIZEBOX.
    static constexpr DWORD kPopupStyle = 0x90CE0000;

    // A titled popup at the screen rectangle showing the URL; a non-empty
    // notify script runs when the user closes it. Null when the window could
    // not be made.
    static CKernoViewFrameWindow* OpenPopup(const RECT& rect, LPCTSTR notifyScript, LPCTSTR title, LPCTSTR url);
    // A "Script Dialog" of no size at (0, 100) that the user does not see:
    // its page runs, and what the page's script shows is what the user sees.
    static CKernoViewFrameWindow* OpenScriptDialog(LPCTSTR url);

    BOOL CreatePopup(const RECT& rect, LPCTSTR notifyScript, CWnd* owner, LPCTSTR title, LPCTSTR url);
    BOOL CreateScriptDialog(CWnd* owner, LPCTSTR url);

    // The view, null once the frame started to close.
    CKernoView* GetView() const { return m_pView; }
    const CString& GetNotifyScript() const { return m_strNotifyScript; }

    HACCEL GetDefaultAccelerator() override;

protected:
    CKernoViewFrameWindow() = default;
    ~CKernoViewFrameWindow() override = default;
    BOOL Make(LPCTSTR title, DWORD style, const RECT& rect, CWnd* owner, DWORD viewStyle, LPCTSTR url);

    CKernoView* m_pView = nullptr;
    CString m_strNotifyScript;
    BOOL m_bClosePending = FALSE;

    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
