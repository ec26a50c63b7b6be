// The bar that holds a docked MDI child's view, and the wrapper window that
// holds the view inside it.
#pragma once

#include "framework/docking/COXSizeControlBar.h"

class COXMDIChildWndSizeDock;
class CView;
class COXSizeViewBar;

class COXSizeBarWrapper : public CWnd {
    DECLARE_DYNAMIC(COXSizeBarWrapper)
public:
    COXSizeBarWrapper();
    ~COXSizeBarWrapper() override;

    // The registered class "MDIChildWndDockWrapper" (registered on first use).
    static LPCTSTR GetWrapperClass();
    BOOL Create(COXSizeViewBar* pViewBar);

    COXSizeViewBar* m_pViewBar = nullptr;
    CView* m_pView = nullptr;
    BOOL m_bDestroying = FALSE;

protected:
    afx_msg LRESULT OnNcHitTestMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLButtonMsg(WPARAM wParam, LPARAM lParam);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg BOOL OnNcActivate(BOOL bActive);
    DECLARE_MESSAGE_MAP()
};

class COXSizeViewBar : public COXSizeControlBar {
    DECLARE_DYNAMIC(COXSizeViewBar)
public:
    COXSizeViewBar();
    ~COXSizeViewBar() override;

    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // While the child is docked: a floating bar holds the view itself, a
    // docked one holds it in the wrapper; the view fills its holder.
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override;

    // Whether the bar's child is the main frame's effective active child.
    BOOL IsChildActive() const;

    COXMDIChildWndSizeDock* m_pChildFrame = nullptr;
    CView* m_pView = nullptr;
    COXSizeBarWrapper m_wndWrapper;
    BOOL m_bChildWasMaximized = FALSE;
    BOOL m_bDestroying = FALSE;

protected:
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg LRESULT OnSetTextMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAppendMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnViewBarActivate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
