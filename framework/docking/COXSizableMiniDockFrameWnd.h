// The floating frame of the size-dock frames: resizable for a sizeable bar,
// whose floating size it keeps, with a system menu reduced to what suits a bar.
#pragma once

#include "platform/mfc/CMiniDockFrameWnd.h"

class COXSizeControlBar;
class COXSizeViewBar;

class COXSizableMiniDockFrameWnd : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(COXSizableMiniDockFrameWnd)
public:
    COXSizableMiniDockFrameWnd();
    ~COXSizableMiniDockFrameWnd() override;

    // Prepares the system menu once; 0 not yet, 1 for a plain bar, 2 for a
    // sizeable bar.
    int PrepareSystemMenu();

    BOOL m_bClosing = FALSE;
    int m_nMenuState = 0;
    // Set while a view bar inside is told of this frame's activation.
    BOOL m_bActivatingView = FALSE;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The one bar of a frame that holds a single bar (NULL otherwise).
    CControlBar* GetSingleBar() const;
    COXSizeControlBar* GetSizeBar() const;
    // The bar of a docked MDI child's view, when that is the one bar here.
    COXSizeViewBar* GetViewBar() const;

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    DECLARE_MESSAGE_MAP()
};
