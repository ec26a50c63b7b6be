// A popup frame window holding one web-edit view without document: the
// program's script dialogs (".dscript" files), the dialogs scripts open with
// Host.runDialogScript and the pages the main window opens in a window of
// their own. The frame deletes itself when its window is destroyed.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/mfc/CFrameWnd.h"

class CWebEdit;

class CWebEditFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CWebEditFrameWnd)
public:
    // The window class of these frames.
    static constexpr LPCTSTR kWindowClass = u"TarvexHtmlPopup";
    // Registers that class unless it is there (the program does at start-up).
    static void RegisterWindowClass();

    // A "Script Dialog" of no size, hidden until its page has loaded; the
    // page gives it a size. Null when the window could not be made.
    static CWebEditFrameWnd* CreatePopup(LPCTSTR path);
    // A dialog script in a new "Script Dialog" popup.
    static CWebEditFrameWnd* OpenScriptDialog(LPCTSTR path) { return CreatePopup(path); }
    // A titled popup at the rectangle whose closing calls the function with
    // the page's script object.
    static CWebEditFrameWnd* CreateWithCallback(IDispatch* callback, const RECT& rect, LPCTSTR title, LPCTSTR path);
    // The same, running the handler script's notify entry instead.
    static CWebEditFrameWnd* CreateWithHandler(LPCTSTR handlerPath, const RECT& rect, LPCTSTR title, LPCTSTR path);

    // A page path as the frames open it: an "http://" address or an existing
    // file as it is, anything else completed as a script path.
    static CString ResolvePagePath(LPCTSTR path);

    CWebEdit* View() const;
    // Set when the window closes, for a caller that waits for the dialog.
    HANDLE CloseEvent() const { return m_hCloseEvent; }

    HACCEL GetDefaultAccelerator() override;

protected:
    CWebEditFrameWnd();
    ~CWebEditFrameWnd() override;
    static CWebEditFrameWnd* Make(LPCTSTR title, const RECT& rect, DWORD viewStyle, LPCTSTR path, BOOL dialog);

    CString m_strCloseHandler;
    IDispatch* m_pCloseCallback = nullptr;
    HANDLE m_hCloseEvent = nullptr;
    BOOL m_bClosePending = FALSE;

    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
