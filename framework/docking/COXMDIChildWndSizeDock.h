// The MDI child frame of the size-dock frames. It can also dock its view as
// a bar (COXSizeViewBar) while the hidden child keeps its document and view.
#pragma once

#include "framework/docking/COXSizeViewBar.h"

#include "platform/base/CString.h"
#include "platform/mfc/CMDIChildWnd.h"

class COXMDIChildWndSizeDock : public CMDIChildWnd {
    DECLARE_DYNCREATE(COXMDIChildWndSizeDock)
public:
    COXMDIChildWndSizeDock();
    ~COXMDIChildWndSizeDock() override;

    // The registered message "_DOCK_MDICHILD_", registered on first use; it
    // is also the command id of the "Dock window" item.
    static UINT GetDockCommandId();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    virtual void AddContextMenuItems(CMenu* pMenu);
    virtual void AddSystemMenuItems(CMenu* pSysMenu);

    BOOL IsDocked() const { return m_bDocked; }
    BOOL IsInSizeDockFrame();
    // The effective active child of this child's MDI frame.
    CMDIChildWnd* GetActiveChildOfFrame(BOOL* pbMaximized = nullptr);
    // The MDI client's maximise and restore; nothing while docked.
    void MDIMaximize();
    void MDIRestore();
    // Docks an undocked child's view in its view bar, or gives a docked
    // child its view back; only in a size-dock main frame.
    void ToggleDockState();
    // Gives a docked child its view back and returns it to the MDI client:
    // with bHideBar the view bar is hidden and the main frame laid out, with
    // bShowChild the child is shown. The main frame's close and the docking
    // document's close call it with the child left hidden.
    void Undock(BOOL bHideBar = TRUE, BOOL bShowChild = TRUE);

    COXSizeViewBar m_wndViewBar;
    BOOL m_bDocked = FALSE;
    CString m_strDockMenuText;
    DWORD m_dwDockSide = 0xF000;
    BOOL m_bClosing = FALSE;

protected:
    void Dock();

    afx_msg void OnClose();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg LRESULT OnNcRButtonDownMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStyleChangingMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTextMsg(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
