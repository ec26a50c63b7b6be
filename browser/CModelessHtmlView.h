// A tool window owned by the main window holding one page view: the windows
// scripts open with Host.showHtmlToolWindow. It is made hidden; its view
// brings it forward when it shows its page while a document window is
// active. The frame deletes itself when its window is destroyed.
#pragma once

#include "platform/mfc/CFrameWnd.h"

class CHtmlModelessDialog;

class CModelessHtmlView : public CFrameWnd {
    DECLARE_DYNAMIC(CModelessHtmlView)
public:
    // The style of the frame: WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
    // WS_MINIMIZEBOX, neither a popup nor visible.
    static constexpr DWORD kFrameStyle = 0x00CE0000;
    // The style of its view: WS_CHILD | WS_VISIBLE | WS_BORDER.
    static constexpr DWORD kViewStyle = 0x50800000;

    // A tool window at the screen rectangle showing the URL; null when the
    // window could not be made.
    static CModelessHtmlView* Open(const RECT& rect, LPCTSTR url, LPCTSTR title);

    BOOL CreateFrame(const RECT& rect, LPCTSTR url, LPCTSTR title, CWnd* owner);
    CHtmlModelessDialog* GetDialog() const { return m_pDialog; }
    const CString& GetTitle() const { return m_strTitle; }

protected:
    CModelessHtmlView() = default;
    ~CModelessHtmlView() override = default;

    CString m_strTitle;
    CHtmlModelessDialog* m_pDialog = nullptr;

    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
