#include "framework/docking/COXMDIChildWndSizeDock.h"

#include "framework/docking/COXMDIFrameWndSizeDock.h"

IMPLEMENT_DYNCREATE(COXMDIChildWndSizeDock, CMDIChildWnd)

BEGIN_MESSAGE_MAP(COXMDIChildWndSizeDock, CMDIChildWnd)
END_MESSAGE_MAP()

COXMDIChildWndSizeDock::COXMDIChildWndSizeDock() : m_strDockMenuText(u"Dock window") {}
COXMDIChildWndSizeDock::~COXMDIChildWndSizeDock() = default;
void COXMDIChildWndSizeDock::AddContextMenuItems(CMenu*) {}
void COXMDIChildWndSizeDock::AddSystemMenuItems(CMenu*) {}
BOOL COXMDIChildWndSizeDock::IsInSizeDockFrame() { return DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, GetMDIFrame()) != nullptr; }
CMDIChildWnd* COXMDIChildWndSizeDock::GetActiveChildOfFrame(BOOL* pbMaximized)
{
    auto* frame = DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, GetMDIFrame());
    return frame ? frame->MDIGetActiveChild(pbMaximized) : nullptr;
}
