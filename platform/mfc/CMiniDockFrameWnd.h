// CMiniDockFrameWnd: the small frame a floating control bar lives in.
//
// It holds one dock bar (m_wndDockBar, id AFX_IDW_DOCKBAR_FLOAT) and sizes
// itself around it. Its caption moves the bar (a drag that may dock it
// again) and a double click on the caption docks it where it was; closing
// the frame hides its bars rather than destroying them. The dock bar's
// owner stays the frame the bar belongs to, so commands and update
// handlers still reach that frame.
#pragma once

#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CMiniFrameWnd.h"

class CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
    // The window style of a floating frame (before the MFS_ styles are mapped).
    static constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

    CMiniDockFrameWnd();
    virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
    void RecalcLayout(BOOL bNotify = TRUE) override;
    // The one bar a single-bar floating frame holds (NULL when empty).
    CControlBar* GetFirstBar() const;

    CDockBar m_wndDockBar;

protected:
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);

    DECLARE_MESSAGE_MAP()
};
