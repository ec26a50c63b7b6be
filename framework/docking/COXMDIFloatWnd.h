// A bar floating as an MDI window of the main frame ("Float as MDI Window").
#pragma once

#include "framework/docking/COXMDIChildWndSizeDock.h"

#include "platform/mfc/CDockBar.h"

class COXMDIFloatWnd : public COXMDIChildWndSizeDock {
    DECLARE_DYNCREATE(COXMDIFloatWnd)
public:
    COXMDIFloatWnd();
    ~COXMDIFloatWnd() override;

    virtual BOOL CreateFloat(CWnd* pParent, DWORD dwBarStyle);

    CDockBar m_wndDockBar{TRUE};
    BOOL m_bCreating = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};
