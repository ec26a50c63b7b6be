// A bar floating as an MDI window of the main frame ("Float as MDI Window").
#pragma once

#include "framework/docking/COXMDIChildWndSizeDock.h"

#include "platform/mfc/CDockBar.h"

class COXSizeControlBar;

class COXMDIFloatWnd : public COXMDIChildWndSizeDock {
    DECLARE_DYNCREATE(COXMDIFloatWnd)
public:
    COXMDIFloatWnd();
    ~COXMDIFloatWnd() override;

    // Creates the window as an MDI child of the main frame, then its
    // floating dock bar (left-aligned for a bar aligned left or right).
    virtual BOOL CreateFloat(CWnd* pParent, DWORD dwBarStyle);
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CDockBar m_wndDockBar{TRUE};
    BOOL m_bCreating = FALSE;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The one bar of a window that holds a single bar (NULL otherwise).
    CControlBar* GetSingleBar() const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnClose();
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    DECLARE_MESSAGE_MAP()
};
