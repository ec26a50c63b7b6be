#include "framework/tabs/COXTabViewContainer.h"

#include "platform/win/commctrl/tabctrl.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXTabViewContainer, CWnd)

BEGIN_MESSAGE_MAP(COXTabViewContainer, CWnd)
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, COXTabViewContainer::kTabsId, OnTabSelChange)
END_MESSAGE_MAP()

COXTabViewContainer::~COXTabViewContainer()
{
    if (m_hWnd) DestroyWindow();
}

BOOL COXTabViewContainer::CreateContainer(CWnd* parent, const RECT& rect, DWORD style, UINT id)
{
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    if (!CWnd::Create(cls, u"", style | WS_CLIPCHILDREN, rect, parent, id)) return FALSE;
    const CRect none(0, 0, 0, 0);
    if (!m_tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, none, this, kTabsId) ||
        !m_horzBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, none, this, kHorzBarId) ||
        !m_vertBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, none, this, kVertBarId))
        return FALSE;
    if (HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)))
        m_tabs.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    PositionScrollBars();
    return TRUE;
}

CRect COXTabViewContainer::GetPageRect() const
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd) ::GetClientRect(m_hWnd, &client);
    client.right = std::max(client.left, client.right - kBarSize);
    client.bottom = std::max(client.top, client.bottom - kTabsHeight);
    return client;
}

void COXTabViewContainer::PositionScrollBars()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const CRect page = GetPageRect();
    // The tab buttons take two thirds of the bottom row, the bar the rest.
    const int tabsWidth = client.Width() * 2 / 3;
    if (m_tabs.m_hWnd) m_tabs.MoveWindow(0, page.bottom, tabsWidth, kTabsHeight, TRUE);
    if (m_horzBar.m_hWnd)
        m_horzBar.MoveWindow(tabsWidth, page.bottom, std::max(0, page.right - tabsWidth), kBarSize, TRUE);
    if (m_vertBar.m_hWnd) m_vertBar.MoveWindow(page.right, 0, kBarSize, page.Height(), TRUE);
    for (const Page& p : m_pages)
        if (::IsWindow(p.hWnd)) ::MoveWindow(p.hWnd, page.left, page.top, page.Width(), page.Height(), TRUE);
}

void COXTabViewContainer::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    PositionScrollBars();
}

BOOL COXTabViewContainer::InsertPage(int index, CWnd* page, LPCTSTR title)
{
    if (!m_hWnd || !page || !::IsWindow(page->m_hWnd)) return FALSE;
    int existing = -1;
    if (FindPage(page->m_hWnd, existing)) return FALSE;
    index = std::clamp(index, 0, GetPageCount());
    if (::GetParent(page->m_hWnd) != m_hWnd) page->SetParent(this);
    m_pages.insert(m_pages.begin() + index, Page{page->m_hWnd, title ? title : u""});
    m_tabs.InsertItem(index, title ? title : u"");
    const CRect rect = GetPageRect();
    page->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), FALSE);
    if (m_nActive >= index) {
        ++m_nActive;
        m_tabs.SetCurSel(m_nActive);
    }
    if (m_nActive < 0) return SetActivePageIndex(index);
    page->ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL COXTabViewContainer::DeletePage(int index, BOOL destroy)
{
    if (index < 0 || index >= GetPageCount()) return FALSE;
    const HWND hWnd = m_pages[static_cast<size_t>(index)].hWnd;
    m_pages.erase(m_pages.begin() + index);
    if (m_tabs.m_hWnd) m_tabs.DeleteItem(index);
    const bool wasActive = index == m_nActive;
    if (m_nActive > index) --m_nActive;
    if (wasActive) {
        m_nActive = -1;
        if (!m_pages.empty()) SetActivePageIndex(std::min(index, GetPageCount() - 1));
    }
    if (::IsWindow(hWnd)) {
        if (destroy) {
            if (CWnd* wnd = CWnd::FromHandlePermanent(hWnd)) wnd->DestroyWindow();
            else ::DestroyWindow(hWnd);
        } else {
            ::ShowWindow(hWnd, SW_HIDE);
        }
    }
    return TRUE;
}

BOOL COXTabViewContainer::FindPage(HWND page, int& index) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (page && m_pages[i].hWnd == page) {
            index = static_cast<int>(i);
            return TRUE;
        }
    index = -1;
    return FALSE;
}

CWnd* COXTabViewContainer::GetPageWnd(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return CWnd::FromHandle(m_pages[static_cast<size_t>(index)].hWnd);
}

CString COXTabViewContainer::GetPageTitle(int index) const
{
    if (index < 0 || index >= GetPageCount()) return CString();
    return m_pages[static_cast<size_t>(index)].title;
}

BOOL COXTabViewContainer::SetActivePageIndex(int index)
{
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (index == m_nActive) return TRUE;
    const HWND before = m_nActive >= 0 ? m_pages[static_cast<size_t>(m_nActive)].hWnd : nullptr;
    m_nActive = index;
    if (m_tabs.m_hWnd && m_tabs.GetCurSel() != index) m_tabs.SetCurSel(index);
    const HWND now = m_pages[static_cast<size_t>(index)].hWnd;
    if (::IsWindow(now)) {
        const CRect rect = GetPageRect();
        ::MoveWindow(now, rect.left, rect.top, rect.Width(), rect.Height(), FALSE);
        ::ShowWindow(now, SW_SHOW);
    }
    if (before && before != now && ::IsWindow(before)) ::ShowWindow(before, SW_HIDE);
    return TRUE;
}

CScrollBar* COXTabViewContainer::GetHorzScrollBar() { return m_horzBar.m_hWnd ? &m_horzBar : nullptr; }

CScrollBar* COXTabViewContainer::GetVertScrollBar() { return m_vertBar.m_hWnd ? &m_vertBar : nullptr; }

void COXTabViewContainer::OnTabSelChange(NMHDR*, LRESULT* pResult)
{
    SetActivePageIndex(m_tabs.GetCurSel());
    *pResult = 0;
}

LRESULT COXTabViewContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam && m_nActive >= 0) {
        const HWND bar = reinterpret_cast<HWND>(lParam);
        if (bar == m_horzBar.m_hWnd || bar == m_vertBar.m_hWnd) {
            const HWND page = m_pages[static_cast<size_t>(m_nActive)].hWnd;
            return ::IsWindow(page) ? ::SendMessage(page, message, wParam, lParam) : 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
