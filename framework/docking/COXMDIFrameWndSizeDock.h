// The MDI main frame that hosts sizeable docking bars: an MDI child docked as
// a bar can be its active child, it remembers which bar shows an active
// caption, floats bars in small frames or MDI windows, and keeps the bars'
// sizes with the docking layout in the profile.
#pragma once

#include "platform/mfc/CMDIFrameWnd.h"

class COXSizeControlBar;
class COXMDIChildWndSizeDock;

class COXMDIFrameWndSizeDock : public CMDIFrameWnd {
    DECLARE_DYNCREATE(COXMDIFrameWndSizeDock)
public:
    COXMDIFrameWndSizeDock();
    ~COXMDIFrameWndSizeDock() override;

    // The effective active child: a docked child when one is active, else
    // the MDI client's; a dead window counts as none.
    CMDIChildWnd* MDIGetActiveChild(BOOL* pbMaximized = nullptr);
    void MDIActivateChild(CMDIChildWnd* pChild);
    void RefreshChildActivation();
    BOOL IsActiveChildMaximized();

    // Sizeable dock bars on the asked sides; bars float in sizeable frames.
    void EnableDocking(DWORD dwDockStyle);
    void FloatControlBar(CControlBar* pBar, CPoint point);
    void FloatBarAsMDIChild(CControlBar* pBar, CPoint point, BOOL bShow);
    void FloatBarFromMDIChild(CControlBar* pBar);
    void SaveSizeBarState(LPCTSTR lpszProfileName);
    // FALSE when the section was refused (nothing applied).
    BOOL LoadSizeBarState(LPCTSTR lpszProfileName);
    void ArrangeFloatingBars(DWORD dwAlignment);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    COXSizeControlBar* m_pActiveSizeBar = nullptr;
    COXMDIChildWndSizeDock* m_pActiveDockChild = nullptr;
    BOOL m_bClosing = FALSE;

protected:
    // m_pActiveDockChild while its window (the one MDIActivateChild saw)
    // still exists; a child that went without saying so counts as none.
    COXMDIChildWndSizeDock* LiveDockChild();
    HWND m_hWndActiveDockChild = nullptr;

    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnWindowNew();
    // New Window stays enabled: without a document it says why it failed.
    afx_msg void OnUpdateWindowNew(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
