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

    void FloatControlBar(CControlBar* pBar, CPoint point);
    void FloatBarAsMDIChild(CControlBar* pBar, CPoint point, BOOL bShow);
    void FloatBarFromMDIChild(CControlBar* pBar);
    void SaveSizeBarState(LPCTSTR lpszProfileName);
    void LoadSizeBarState(LPCTSTR lpszProfileName);
    void ArrangeFloatingBars(DWORD dwAlignment);

    COXSizeControlBar* m_pActiveSizeBar = nullptr;
    COXMDIChildWndSizeDock* m_pActiveDockChild = nullptr;
    BOOL m_bClosing = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};
