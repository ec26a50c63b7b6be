#include "framework/docking/COXSizeControlBar.h"

IMPLEMENT_DYNAMIC(COXSizeControlBar, CControlBar)

BEGIN_MESSAGE_MAP(COXSizeControlBar, CControlBar)
END_MESSAGE_MAP()

CPtrArray* COXSizeControlBar::s_pAutoDeleteBars = nullptr;

COXSizeControlBar::COXSizeControlBar(DWORD dwSizeBarStyle) : m_dwSizeBarStyle(dwSizeBarStyle) {}
COXSizeControlBar::~COXSizeControlBar() = default;

BOOL COXSizeControlBar::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                               CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void COXSizeControlBar::EnableDocking(DWORD dwDockStyle) { CControlBar::EnableDocking(dwDockStyle); }
void COXSizeControlBar::SetSizeBarStyle(DWORD dwStyle) { m_dwSizeBarStyle = dwStyle; }
void COXSizeControlBar::SetActive(BOOL bActive, BOOL) { m_bActive = bActive; }

CSize COXSizeControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    if (IsFloating()) return m_sizeFloat;
    return bHorz ? m_sizeHorz : m_sizeVert;
}

void COXSizeControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
BOOL COXSizeControlBar::CanExpand() { return FALSE; }
void COXSizeControlBar::NcPaint() {}
void COXSizeControlBar::CreateCaptionFont() {}
void COXSizeControlBar::OnLayoutChanged(int, int, BOOL, UINT) {}
void COXSizeControlBar::DrawCaption(CDC*) {}
void COXSizeControlBar::DrawCloseButton(CDC*) {}
void COXSizeControlBar::DrawExpandButton(CDC*) {}
void COXSizeControlBar::SetExpanded(BOOL bExpanded) { m_bExpanded = bExpanded; }
void COXSizeControlBar::DeleteAutoDeleteBars() {}

LRESULT COXSizeControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CControlBar::WindowProc(message, wParam, lParam);
}
