/*
 * Keeps page windows on the items of a tab control and shows one at a time. Three pieces of state
 * must agree: the tab items, m_pageHandles in the same order, and m_nActivePage. InsertPage and
 * DeletePage change the items and handles together and then correct the active index. Tab clicks
 * reach SetActivePage through OnSelChange, and it hides the old page, selects the tab, then places
 * and shows the new one. The window must have been created before pages can go in, and OnDestroy
 * takes the remaining pages down with it.
 */
#include "framework/tabs/COX3DTabViewContainer.h"

#include "framework/tabs/TabPageInfo.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COX3DTabViewContainer, CTabCtrl)

BEGIN_MESSAGE_MAP(COX3DTabViewContainer, CTabCtrl)
    ON_WM_CREATE()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(TCN_SELCHANGE, OnSelChange)
END_MESSAGE_MAP()

namespace {

constexpr TCHAR kTabControlClass[] = u"SysTabControl32";

// Folds only the letters A to Z. The last comparison holds only when both strings end together, so
// a mere prefix does not match, and a null name matches nothing.
bool SameClassName(LPCTSTR a, LPCTSTR b)
{
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}

} // namespace

COX3DTabViewContainer::COX3DTabViewContainer() = default;

COX3DTabViewContainer::~COX3DTabViewContainer()
{
    // Destroyed here rather than in a base destructor, while this class's message map still
    // applies and OnDestroy can still use the page list.
    if (m_hWnd) DestroyWindow();
}

BOOL COX3DTabViewContainer::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                                   UINT id, CCreateContext*)
{
    // Under any other class name the caller's style is dropped for kDefaultStyle, and only then is
    // the window name set as text.
    if (!SameClassName(className, kTabControlClass)) {
        if (!CreateTabControl(parent, rect, id, kDefaultStyle)) return FALSE;
        SetWindowText(windowName ? windowName : u"");
        return TRUE;
    }
    return CreateTabControl(parent, rect, id, style);
}

BOOL COX3DTabViewContainer::CreateTabControl(CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (m_hWnd || !parent || !::IsWindow(parent->m_hWnd)) return FALSE;
    // The tab control's class is registered with the common controls.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!CWnd::Create(kTabControlClass, u"", style, rect, parent, id)) return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // Registration needs the window, so it follows creation; OnDestroy revokes it.
    m_dropTarget.Register(this);
    return TRUE;
}

int COX3DTabViewContainer::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CTabCtrl::OnCreate(lpcs) == -1) return -1;
    // Dialog navigation goes on into the pages.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return 0;
}

// --- Pages --------------------------------------------------------------------------

CWnd* COX3DTabViewContainer::GetPageWnd(int index) const
{
    if (!m_hWnd || index < 0 || index >= GetItemCount() || index >= static_cast<int>(m_pageHandles.size()))
        return nullptr;
    const HWND handle = m_pageHandles[static_cast<size_t>(index)];
    // The handle is tested before the item's pointer is used, because the page object may have
    // been deleted along with its window.
    if (!::IsWindow(handle)) return nullptr;
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (!GetItem(index, &item)) return nullptr;
    auto* page = reinterpret_cast<CWnd*>(item.lParam);
    // The stored pointer is only compared, not followed. If the handle now belongs to another
    // object, or to none, the caller gets what FromHandle gives for the handle.
    return CWnd::FromHandlePermanent(handle) == page ? page : CWnd::FromHandle(handle);
}

BOOL COX3DTabViewContainer::FindPage(HWND page, int& index) const
{
    // A null handle finds nothing, and index keeps its old value when the search fails.
    for (size_t i = 0; page && i < m_pageHandles.size(); ++i)
        if (m_pageHandles[i] == page) {
            index = static_cast<int>(i);
            return TRUE;
        }
    return FALSE;
}

bool COX3DTabViewContainer::IdInUse(DWORD id) const
{
    return m_hWnd && ::GetDlgItem(m_hWnd, static_cast<int>(id)) != nullptr;
}

DWORD COX3DTabViewContainer::GetNextPageId()
{
    return NextPageId(m_freeIds, m_issuedIds, [this](DWORD id) { return IdInUse(id); });
}

BOOL COX3DTabViewContainer::InsertPage(int index, CWnd* page, LPCTSTR text, int image, DWORD exStyle, BOOL activate)
{
    if (!m_hWnd || index < 0 || index > GetItemCount() || !page || !::IsWindow(page->m_hWnd)) return FALSE;
    int existing = 0;
    // A window can be the page of one tab only, since FindPage identifies pages by handle.
    if (FindPage(page->m_hWnd, existing)) return FALSE;
    CString title = text ? text : u"";
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = title.GetBuffer();
    item.iImage = image;
    item.lParam = reinterpret_cast<LPARAM>(page);
    const int at = static_cast<int>(InsertItem(index, &item));
    title.ReleaseBuffer();
    // A handle must have the same index as its item, so an item that landed elsewhere is taken out
    // again and the insertion fails.
    if (at != index) {
        if (at >= 0) DeleteItem(at);
        return FALSE;
    }
    m_pageHandles.insert(m_pageHandles.begin() + index, page->m_hWnd);
    // The active page keeps its place among the others.
    if (m_nActivePage >= index) ++m_nActivePage;
    if (exStyle) page->ModifyStyleEx(0, exStyle);
    page->ModifyStyle(0, WS_TABSTOP);
    if (activate) {
        // The active index has already moved up, so this is not mistaken for the current page.
        // With page 1 active, inserting at 1 makes the old page 2, and the call then switches from
        // 2 to 1.
        SetActivePage(index);
    } else {
        // Only the active page shows.
        page->ShowWindow(SW_HIDE);
        if (m_nActivePage >= 0) SetCurSel(m_nActivePage);
    }
    return TRUE;
}

BOOL COX3DTabViewContainer::InsertViewPage(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR text,
                                           int image, DWORD exStyle, BOOL activate)
{
    if (!m_hWnd || index < 0 || index > GetItemCount() || !viewClass) return FALSE;
    // The rectangle is empty because SetActivePage gives a page its place when it shows it.
    return CreateViewPage(this, GetActivePageWnd(), viewClass, context, CRect(0, 0, 0, 0), GetNextPageId(),
                          [&](CWnd* page) { return InsertPage(index, page, text, image, exStyle, activate); });
}

BOOL COX3DTabViewContainer::DeletePage(int index, BOOL destroy)
{
    if (!m_hWnd || index < 0 || index >= GetItemCount() || index >= static_cast<int>(m_pageHandles.size()))
        return FALSE;
    const HWND handle = m_pageHandles[static_cast<size_t>(index)];
    if (index == m_nActivePage) {
        const int count = GetItemCount();
        // The following page takes over, the last page hands over to page 0, and a sole page
        // leaves none active. Deleting active page 1 of three activates 2, which becomes 1 again
        // once the item is gone.
        SetActivePage(count == 1 ? -1 : (index + 1 < count ? index + 1 : 0));
    }
    // Switching pages runs other windows' handlers, which may themselves remove this page, so its
    // index is looked up again by handle; if it is gone, the work is done.
    if (!FindPage(handle, index)) return TRUE;
    if (::IsWindow(handle)) {
        ReleasePageWindow(handle, destroy, m_freeIds, m_issuedIds);
    }
    // Releasing the window can likewise change the list, so the index is found afresh before the
    // item and its handle are erased.
    if (!FindPage(handle, index)) return TRUE;
    DeleteItem(index);
    m_pageHandles.erase(m_pageHandles.begin() + index);
    // The page activated in its place, or any active page after it, moves
    // down by one with the items.
    if (m_nActivePage > index) --m_nActivePage;
    if (m_nActivePage >= 0) SetCurSel(m_nActivePage);
    return TRUE;
}

BOOL COX3DTabViewContainer::DeletePageByWindow(CWnd* page, BOOL destroy)
{
    if (!page || !page->m_hWnd) return FALSE;
    int index = 0;
    return FindPage(page->m_hWnd, index) ? DeletePage(index, destroy) : FALSE;
}

BOOL COX3DTabViewContainer::SetActivePage(int index)
{
    // Asking for the page already active changes nothing, and this includes -1 when no page is
    // active.
    if (index == m_nActivePage) return TRUE;
    if (!m_hWnd || index < -1 || index >= GetItemCount()) return FALSE;
    CWnd* old = GetActivePageWnd();
    // Noted before the switch, so that the frame can be told below when a view gives way to a page
    // that is not one.
    const bool oldWasView = old && dynamic_cast<CView*>(CWnd::FromHandlePermanent(old->m_hWnd));
    if (old) old->ShowWindow(SW_HIDE);
    // Set before the layout, because RepositionActivePage finds the page to move through this
    // index.
    m_nActivePage = index;
    SetCurSel(index);
    // For -1 the old page is hidden by now and the result is FALSE.
    if (index < 0) return FALSE;
    CWnd* page = GetPageWnd(index);
    if (!page) return TRUE;
    RepositionActivePage();
    page->ShowWindow(SW_SHOW);
    const HWND focus = ::GetFocus();
    // Focus moves to the new page only if it was already within the control, so switching tabs
    // does not take it from another window.
    const bool focusInside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    CFrameWnd* frame = GetParentFrame();
    if (frame) {
        // A view is made the frame's active view and skips the focus step below.
        if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(page->m_hWnd))) {
            frame->SetActiveView(view, TRUE);
            view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            return TRUE;
        }
        // Otherwise the frame would go on treating the hidden view as its active one.
        if (oldWasView) frame->SetActiveView(nullptr, FALSE);
    }
    if (focusInside) page->SetFocus();
    page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return TRUE;
}

// --- Layout and drawing -------------------------------------------------------------

CRect COX3DTabViewContainer::CalcPageRect()
{
    CRect r(0, 0, 0, 0);
    if (!m_hWnd) return r;
    GetWindowRect(&r);
    ScreenToClient(&r);
    // Taking the border off the window rectangle gives the client area. With a border of 5, a
    // window of 200 by 100 is (-5, -5, 195, 95) in client coordinates and becomes (0, 0, 190, 90).
    r.DeflateRect(m_nBorderWidth, m_nBorderWidth);
    if (!r.IsRectEmpty()) {
        AdjustRect(FALSE, &r);
        r.DeflateRect(m_nPageMargin, m_nPageMargin);
    }
    m_rectPage = r;
    return r;
}

void COX3DTabViewContainer::RepositionActivePage()
{
    CalcPageRect();
    MoveWindowToRect(m_rectPage, GetActivePageWnd(), TRUE);
}

void COX3DTabViewContainer::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
{
    CTabCtrl::OnNcCalcSize(calcValidRects, params);
    if (!params) return;
    RECT& r = params->rgrc[0];
    const int b = m_nBorderWidth;
    // On entry the rectangle is the proposed window and on return the client area. With a border
    // of 5, a width of 10 or less gives a client width of zero, not a negative one.
    if (r.right - r.left > 2 * b) {
        r.left += b;
        r.right -= b;
    } else {
        r.right = r.left;
    }
    if (r.bottom - r.top > 2 * b) {
        r.top += b;
        r.bottom -= b;
    } else {
        r.bottom = r.top;
    }
}

void COX3DTabViewContainer::OnNcPaint()
{
    CWindowDC dc(this);
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRect frame;
    GetWindowRect(&frame);
    // The window DC has its origin at the window's corner, so both rectangles are shifted to it.
    // Excluding the client area confines the erasing to the border.
    client.OffsetRect(-frame.left, -frame.top);
    const int saved = dc.SaveDC();
    dc.ExcludeClipRect(&client);
    // Tells OnEraseBkgnd not to cut out m_rectPage, which is in client coordinates and would be
    // misplaced in this window DC.
    m_bErasingNcArea = TRUE;
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    m_bErasingNcArea = FALSE;
    dc.Draw3dRect(&window, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.RestoreDC(saved);
}

BOOL COX3DTabViewContainer::OnEraseBkgnd(CDC* dc)
{
    if (GetItemCount() > 0 && !m_bErasingNcArea) {
        CalcPageRect();
        // The page window paints this area itself; erasing it here first would make it flicker.
        if (!m_rectPage.IsRectEmpty()) dc->ExcludeClipRect(&m_rectPage);
    }
    return CTabCtrl::OnEraseBkgnd(dc);
}

void COX3DTabViewContainer::OnSize(UINT type, int cx, int cy)
{
    CTabCtrl::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0) RepositionActivePage();
}

void COX3DTabViewContainer::OnSetFocus(CWnd* oldWnd)
{
    if (CWnd* page = GetActivePageWnd()) {
        page->SetFocus();
        return;
    }
    CTabCtrl::OnSetFocus(oldWnd);
}

void COX3DTabViewContainer::OnSelChange(NMHDR*, LRESULT* result)
{
    // The control has already moved its selection when this notification comes, while
    // m_nActivePage still names the old page.
    SetActivePage(GetCurSel());
    if (result) *result = 0;
}

void COX3DTabViewContainer::OnDestroy()
{
    if (CWnd* page = GetActivePageWnd()) page->ShowWindow(SW_HIDE);
    // Cleared before the pages go, so that messages sent during their destruction find no active
    // page.
    m_nActivePage = -1;
    // Runs from the last item down, so that deleting one does not renumber those still to come.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i < static_cast<int>(m_pageHandles.size())) {
            const HWND handle = m_pageHandles[static_cast<size_t>(i)];
            if (::IsWindow(handle)) {
                if (CWnd* wnd = CWnd::FromHandlePermanent(handle)) wnd->DestroyWindow();
                else ::DestroyWindow(handle);
            }
        }
        DeleteItem(i);
    }
    m_pageHandles.clear();
    m_dropTarget.Revoke();
    CTabCtrl::OnDestroy();
}
