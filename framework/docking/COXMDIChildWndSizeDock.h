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

    virtual void AddContextMenuItems(CMenu* pMenu);
    virtual void AddSystemMenuItems(CMenu* pSysMenu);
    BOOL IsDocked() const { return m_bDocked; }
    BOOL IsInSizeDockFrame();
    CMDIChildWnd* GetActiveChildOfFrame(BOOL* pbMaximized = nullptr);

    COXSizeViewBar m_wndViewBar;
    BOOL m_bDocked = FALSE;
    CString m_strDockMenuText;
    DWORD m_dwDockSide = 0xF000;
    BOOL m_bClosing = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};
