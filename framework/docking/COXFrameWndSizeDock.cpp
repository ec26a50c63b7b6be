#include "framework/docking/COXFrameWndSizeDock.h"

IMPLEMENT_DYNCREATE(COXFrameWndSizeDock, CFrameWnd)

BEGIN_MESSAGE_MAP(COXFrameWndSizeDock, CFrameWnd)
END_MESSAGE_MAP()

COXFrameWndSizeDock::COXFrameWndSizeDock() = default;
COXFrameWndSizeDock::~COXFrameWndSizeDock() = default;
void COXFrameWndSizeDock::EnableDocking(DWORD dwDockStyle) { CFrameWnd::EnableDocking(dwDockStyle); }
void COXFrameWndSizeDock::SaveSizeBarState(LPCTSTR) {}
void COXFrameWndSizeDock::LoadSizeBarState(LPCTSTR) {}
void COXFrameWndSizeDock::ArrangeFloatingBars(DWORD) {}
