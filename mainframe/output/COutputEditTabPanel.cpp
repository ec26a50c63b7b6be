#include "mainframe/output/COutputEditTabPanel.h"

#include "framework/tabs/COXTabViewContainer.h"

IMPLEMENT_DYNCREATE(COutputEditTabPanel, COutputEditPanel)

bool IsActiveTabView(HWND window, COXTabViewContainer* container)
{
    if (!window || !container || !container->m_hWnd) return false;
    int index = -1;
    return container->FindPage(window, index) && index == container->GetActivePageIndex();
}

bool COutputEditTabPanel::IsActivePage() const { return IsActiveTabView(m_hWnd, m_pContainer); }

CScrollBar* COutputEditTabPanel::SharedBar(int bar) const
{
    if (!m_pContainer || !m_pContainer->m_hWnd) return nullptr;
    return bar == SB_HORZ ? m_pContainer->GetHorzScrollBar() : m_pContainer->GetVertScrollBar();
}

int COutputEditTabPanel::SetViewScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    CScrollBar* shared = SharedBar(bar);
    if (!shared || !IsActivePage()) return 0;
    shared->SetScrollInfo(info, redraw);
    return shared->GetScrollPos();
}

BOOL COutputEditTabPanel::GetViewScrollInfo(int bar, LPSCROLLINFO info, UINT mask)
{
    CScrollBar* shared = SharedBar(bar);
    return shared ? shared->GetScrollInfo(info, mask) : FALSE;
}

int COutputEditTabPanel::SetViewScrollPos(int bar, int position, BOOL redraw)
{
    CScrollBar* shared = SharedBar(bar);
    if (!shared || !IsActivePage()) return 0;
    return shared->SetScrollPos(position, redraw);
}

int COutputEditTabPanel::GetViewScrollPos(int bar)
{
    CScrollBar* shared = SharedBar(bar);
    return shared ? shared->GetScrollPos() : -1;
}

int COutputEditTabPanel::GetViewScrollLimit(int bar)
{
    CScrollBar* shared = SharedBar(bar);
    return shared ? shared->GetScrollLimit() : -1;
}
