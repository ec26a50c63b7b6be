/*
 * Redirects an editor's scroll calls to the bars its tab container owns. SharedBar picks the bar,
 * and the setters then ask IsActivePage before they change it. A hidden page that reads gets
 * whatever the active page last put there. Without a container window, the setters return 0 and
 * the getters FALSE or -1.
 */
#include "mainframe/output/COutputEditTabPanel.h"

#include "framework/tabs/COXTabViewContainer.h"

IMPLEMENT_DYNCREATE(COutputEditTabPanel, COutputEditPanel)

bool COutputEditTabPanel::IsActivePage() const
{
    return m_pContainer && m_pContainer->m_hWnd &&
           IsActiveTabView(const_cast<COutputEditTabPanel*>(this), m_pContainer);
}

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
    // The container makes its bars disabled for a page without bars of its
    // own: the editor's range decides whether there is anything to scroll.
    if (info && (info->fMask & (SIF_RANGE | SIF_PAGE))) {
        // Read back from the bar, because the caller's info may carry only the range or only the
        // page.
        SCROLLINFO now{};
        now.cbSize = sizeof now;
        now.fMask = SIF_RANGE | SIF_PAGE;
        if (shared->GetScrollInfo(&now, SIF_RANGE | SIF_PAGE)) {
            // A range of 0 to 99 with a page of 20 scrolls (100 > 20); with a page of 100 it does
            // not. A page of 0 counts as nothing to scroll.
            const bool scrolls = now.nPage != 0 && now.nMax - now.nMin + 1 > static_cast<int>(now.nPage);
            // The negations reduce both sides to bool, so the bar is enabled or disabled only on a
            // real change.
            if (!shared->IsWindowEnabled() != !scrolls) shared->EnableWindow(scrolls);
        }
    }
    // The bar's own position, which Windows may have limited to the range and page.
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
