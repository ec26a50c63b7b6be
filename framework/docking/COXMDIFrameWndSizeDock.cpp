#include "framework/docking/COXMDIFrameWndSizeDock.h"

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXSizeControlBar.h"

IMPLEMENT_DYNCREATE(COXMDIFrameWndSizeDock, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(COXMDIFrameWndSizeDock, CMDIFrameWnd)
END_MESSAGE_MAP()

COXMDIFrameWndSizeDock::COXMDIFrameWndSizeDock() = default;
COXMDIFrameWndSizeDock::~COXMDIFrameWndSizeDock() = default;

CMDIChildWnd* COXMDIFrameWndSizeDock::MDIGetActiveChild(BOOL* pbMaximized) { return MDIGetActive(pbMaximized); }
void COXMDIFrameWndSizeDock::MDIActivateChild(CMDIChildWnd* pChild) { MDIActivate(pChild); }
void COXMDIFrameWndSizeDock::RefreshChildActivation() {}
BOOL COXMDIFrameWndSizeDock::IsActiveChildMaximized() { return FALSE; }
void COXMDIFrameWndSizeDock::FloatControlBar(CControlBar* pBar, CPoint point) { CFrameWnd::FloatControlBar(pBar, point); }
void COXMDIFrameWndSizeDock::FloatBarAsMDIChild(CControlBar*, CPoint, BOOL) {}
void COXMDIFrameWndSizeDock::FloatBarFromMDIChild(CControlBar*) {}
void COXMDIFrameWndSizeDock::SaveSizeBarState(LPCTSTR) {}
void COXMDIFrameWndSizeDock::LoadSizeBarState(LPCTSTR) {}
void COXMDIFrameWndSizeDock::ArrangeFloatingBars(DWORD) {}
