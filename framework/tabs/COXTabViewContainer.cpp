/*
 * Keeps several child windows as pages of one window and shows one of them at a time, with tabs,
 * scroll buttons, a splitter and a horizontal bar below it and a vertical bar to its right.
 * Inserting and deleting change m_pages, then rebuild the tab rectangles and shift m_nActivePage
 * so that it still names the same page. Activation hides the old page, takes over the scroll state
 * of the new one and fits it into m_rectPage. Painting, hit testing and bar placement read the
 * rectangles that CalcLayout fills, so a change of size has to go through it first. Messages sent
 * to a page can run code that alters the page list, which is why pages are looked up again by
 * window handle afterwards.
 */
#include "framework/tabs/COXTabViewContainer.h"

#include "framework/FrameworkMessageIds.h"
#include "framework/tabs/TabPageInfo.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CSplitterWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

#include <algorithm>
#include <cwchar>

IMPLEMENT_DYNAMIC(COXTabViewContainer, CWnd)

BEGIN_MESSAGE_MAP(COXTabViewContainer, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETTINGCHANGE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr TCHAR kClassName[] = u"TabViewContainer";
// A drag in OnMouseMove rebuilds the splitter as x - 3 to x + 3, which is this same width, so the
// two have to change together.
constexpr int kSplitterWidth = 6;
// Each tab starts this far left of its neighbour's right edge. DrawTab slants the sides by 5
// pixels as well, so the slants of two neighbours cross.
constexpr int kTabOverlap = 5;
constexpr int kTabPadding = 16;
// Pixels the tab row moves for one press of an arrow button and for each timer tick while it is
// held.
constexpr int kScrollStep = 15;
// The framework's horizontal split-bar cursor.
constexpr UINT kSplitBarCursor = 30980;

// Each of the two scroll-state operations does nothing while either runs:
// showing and hiding a page's bars sends messages that may lead back here.
bool g_bSyncingScrollInfo = false;
// Both flags are shared by all containers in the process, so a sync running in one container also
// turns away a call made on another.
bool g_bReadingScrollBars = false;

// Registers the window class on first use. Later calls find it through GetClassInfo and succeed
// without registering again, since a second RegisterClass of the same name would fail.
bool RegisterContainerClass()
{
    WNDCLASS existing{};
    if (::GetClassInfo(AfxGetInstanceHandle(), kClassName, &existing)) return true;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Win32 takes a system colour as a class brush when it is given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
}

// Reads the full state of one standard bar of a window. When the window has no such state the
// result is all zeros apart from cbSize and fMask, so a caller can test it or pass it on without
// checking for failure.
SCROLLINFO ReadScrollInfo(HWND wnd, int bar)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(wnd, bar, &si)) {
        si = SCROLLINFO{};
        si.cbSize = sizeof si;
    }
    // The failure path above has wiped the mask, so it is set again for both outcomes.
    si.fMask = SIF_ALL;
    return si;
}

// Worth copying onto the container's bar: there is something to scroll and
// the position is inside it.
bool ShowsScrolling(const SCROLLINFO& si) { return si.nMax > 0 && si.nPage != 0 && si.nPos > 0 && si.nPos <= si.nMax; }

// Writes the style word directly. Clearing WS_VISIBLE this way does not hide the window as
// ShowWindow would, which lets the scroll code change bars without visible flicker and put the bit
// back.
void SetStyleQuietly(HWND wnd, DWORD style) { ::SetWindowLong(wnd, GWL_STYLE, static_cast<LONG>(style)); }

} // namespace

COXTabViewContainer::COXTabViewContainer()
{
    // CreatePointFont counts in tenths of a point, so 80 is an 8-point font.
    m_font.CreatePointFont(80, u"MS Sans Serif");
    LOGFONT lf{};
    m_font.GetLogFont(&lf);
    // The active font has to differ from the normal one whatever weight that has: a weight of 400
    // becomes 700, while one that is already 700 becomes 300.
    lf.lfWeight = lf.lfWeight < FW_BOLD ? FW_BOLD : FW_LIGHT;
    m_fontActive.CreateFontIndirect(&lf);
}

// The window is destroyed here, while the object is still a COXTabViewContainer, so that OnDestroy
// runs and empties m_pages. The loop then handles records only if some are still left.
COXTabViewContainer::~COXTabViewContainer()
{
    if (m_hWnd) DestroyWindow();
    for (_tagPAGEINFO& page : m_pages) DestroyTabPageInfo(page);
}

// --- Creation -----------------------------------------------------------------------

BOOL COXTabViewContainer::Create(LPCTSTR, LPCTSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                                 CCreateContext*)
{
    return CreateContainer(parent, rect.left, rect.top, rect.right, rect.bottom, style, id);
}

// Makes the window, marks it for FromPageWindow and creates its bars. Fails if the object already
// has a window, if the parent has none, or if the class cannot be registered.
BOOL COXTabViewContainer::CreateContainer(CWnd* parent, int left, int top, int right, int bottom, DWORD style,
                                          UINT id)
{
    if (m_hWnd || !parent || !::IsWindow(parent->m_hWnd)) return FALSE;
    if (!RegisterContainerClass()) return FALSE;
    // The scroll styles are removed because the bars are separate child controls; leaving them in
    // would give the window a second, standard pair.
    const DWORD own = (style & ~(WS_HSCROLL | WS_VSCROLL | WS_BORDER)) | WS_CHILD;
    if (!CreateEx(WS_EX_CLIENTEDGE, kClassName, u"", own, CRect(left, top, right, bottom), parent, id)) return FALSE;
    // The container draws its own edge.
    parent->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    ::SetWindowLongPtr(m_hWnd, GWLP_USERDATA, kMark);
    // Forced, because a stored style of 0 would otherwise make the call return before any bar
    // exists. Both bars start disabled, and the next two calls give them their place.
    UpdateScrollStyle(0, TRUE);
    CalcLayout();
    PositionScrollBars(FALSE);
    return TRUE;
}

// --- Pages --------------------------------------------------------------------------

CWnd* COXTabViewContainer::LivePage(int index) const
{
    // Gives null for an index outside the list, including the -1 that stands for no active page,
    // and for a page whose window has been destroyed. Callers can therefore pass m_nActivePage
    // unchecked.
    if (index < 0 || index >= GetPageCount()) return nullptr;
    const _tagPAGEINFO& page = m_pages[static_cast<size_t>(index)];
    if (!page.pageHandle || !::IsWindow(page.pageHandle)) return nullptr;
    // The object that made the window may be gone while the window lives on
    // under another one: only a window still attached to it is used as it.
    CWnd* permanent = CWnd::FromHandlePermanent(page.pageHandle);
    // FromHandle may return a temporary MFC object, so the result is for use at once and not for
    // keeping beyond the current message.
    return permanent == page.pageWindow ? page.pageWindow : CWnd::FromHandle(page.pageHandle);
}

// Answers from the flag stored by TakeOverPageScrollBars, so during a switch it is out of date
// until that call has run. CalcLayout runs earlier and asks the page itself.
bool COXTabViewContainer::ActivePageIsDesigner() const
{
    return m_nActivePage >= 0 && m_nActivePage < GetPageCount() && m_pages[static_cast<size_t>(m_nActivePage)].isDesigner;
}

bool COXTabViewContainer::IdInUse(DWORD id) const
{
    // GetDlgItem sees direct children only. The loop below also covers a page whose window has
    // been moved to another parent.
    if (m_hWnd && ::GetDlgItem(m_hWnd, static_cast<int>(id))) return true;
    for (const _tagPAGEINFO& page : m_pages)
        if (::IsWindow(page.pageHandle) && static_cast<DWORD>(::GetDlgCtrlID(page.pageHandle)) == id) return true;
    return false;
}

DWORD COXTabViewContainer::GetNextPageId()
{
    return NextPageId(m_freeIds, m_issuedIds, [this](DWORD id) { return IdInUse(id); });
}

BOOL COXTabViewContainer::InsertPage(int index, CWnd* page, LPCTSTR title)
{
    return InsertPageAt(index, page, title, TRUE);
}

BOOL COXTabViewContainer::InsertPageInactive(int index, CWnd* page, LPCTSTR title)
{
    return InsertPageAt(index, page, title, FALSE);
}

// Shared by the active and inactive variants. The index may equal the page count, which appends. A
// window that is already a page is refused, so a handle occurs once in m_pages and FindPage has a
// single answer.
BOOL COXTabViewContainer::InsertPageAt(int index, CWnd* page, LPCTSTR title, BOOL activate)
{
    if (!m_hWnd || index < 0 || index > GetPageCount() || !page || !::IsWindow(page->m_hWnd)) return FALSE;
    int existing = 0;
    if (FindPage(page->m_hWnd, existing)) return FALSE;
    _tagPAGEINFO info;
    info.pageWindow = page;
    info.pageHandle = page->m_hWnd;
    if (title) {
        info.pageTitle = title;
    } else {
        // With a null title the window text is used, and if that is empty the index: a nameless
        // window inserted at 2 is titled "2". An empty string passed as the title is kept as it
        // is.
        page->GetWindowText(info.pageTitle);
        if (info.pageTitle.IsEmpty()) info.pageTitle.Format(u"%d", index);
    }
    info.horzScrollInfo.cbSize = info.vertScrollInfo.cbSize = sizeof(SCROLLINFO);
    if (::GetParent(page->m_hWnd) != m_hWnd) page->SetParent(this);
    m_pages.insert(m_pages.begin() + index, info);
    // Must come before the activation below. With page 1 active and a new page inserted at 1, the
    // active index becomes 2; left at 1, Activate(1) would take the new page for the one already
    // shown and return at once.
    if (m_nActivePage >= index) ++m_nActivePage;
    // EnsureTabVisible ignores an index that has no rectangle, so the row is measured before
    // anything tries to scroll to the new tab.
    CalcTabButtonRects();
    if (activate) {
        SetActivePageIndex(index);
    } else {
        page->ShowWindow(SW_HIDE);
        // Its tab may have moved: keep the active one in view.
        if (m_nActivePage >= 0) EnsureTabVisible(m_nActivePage);
    }
    RedrawControls();
    return TRUE;
}

BOOL COXTabViewContainer::InsertViewPage(int index, CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title)
{
    return InsertViewPageAt(index, viewClass, context, title, TRUE);
}

BOOL COXTabViewContainer::InsertViewPageInactive(int index, CRuntimeClass* viewClass, CCreateContext* context,
                                                 LPCTSTR title)
{
    return InsertViewPageAt(index, viewClass, context, title, FALSE);
}

BOOL COXTabViewContainer::InsertViewPageAt(int index, CRuntimeClass* viewClass, CCreateContext* context,
                                           LPCTSTR title, BOOL activate)
{
    // The index is checked before the view is created, so no window is made for a position that
    // InsertPageAt would refuse.
    if (!m_hWnd || index < 0 || index > GetPageCount() || !viewClass) return FALSE;
    return CreateViewPage(this, GetActivePageWnd(), viewClass, context, m_rectPage, GetNextPageId(),
                          [&](CWnd* page) { return InsertPageAt(index, page, title, activate); });
}

// Removes a page, first moving the activation elsewhere if it is the one shown. It returns TRUE
// also when the page has disappeared by itself along the way, since the caller's aim is then met.
BOOL COXTabViewContainer::DeletePage(int index, BOOL destroy)
{
    if (index < 0 || index >= GetPageCount()) return FALSE;
    const HWND handle = m_pages[static_cast<size_t>(index)].pageHandle;
    // The next page takes over, or the first if the last one goes. Of three pages with 1 active,
    // page 2 is shown and becomes 1 after the erase. A single page stays active here, as index 0
    // is already current, and the decrement below then yields -1.
    if (index == m_nActivePage) SetActivePageIndex(index + 1 < GetPageCount() ? index + 1 : 0);
    // Activation may have run code that took pages out: find it again.
    if (!FindPage(handle, index)) return TRUE;
    if (::IsWindow(handle)) {
        ReleasePageWindow(handle, destroy, m_freeIds, m_issuedIds);
    }
    // Destroying the window may have run code that took pages out as well.
    if (!FindPage(handle, index)) return TRUE;
    DestroyTabPageInfo(m_pages[static_cast<size_t>(index)]);
    m_pages.erase(m_pages.begin() + index);
    // Keeps the index on the same page when one before it goes: with page 2 active, removing page
    // 1 leaves it at 1.
    if (m_nActivePage >= index) --m_nActivePage;
    CalcTabButtonRects();
    // A row that got shorter does not stay scrolled past its end.
    if (!m_arrTabRects.empty()) {
        // The offset at which the last tab ends exactly at the right edge. With an area 200 wide
        // and a row ending at 260 it is -60, so an offset of -100 is pulled back to -60. A row
        // ending at 150 gives 50, which is cut to 0.
        const int room = m_rectTabArea.Width() - m_arrTabRects.back().right;
        if (m_nTabOffset < 0 && room > m_nTabOffset) m_nTabOffset = std::min(0, room);
    } else {
        m_nTabOffset = 0;
    }
    RedrawControls();
    return TRUE;
}

// Compares handles, so any CWnd object attached to the page's window will do.
BOOL COXTabViewContainer::DeletePageByWindow(CWnd* page, BOOL destroy)
{
    if (!page || !page->m_hWnd) return FALSE;
    int index = 0;
    if (!FindPage(page->m_hWnd, index)) return FALSE;
    return DeletePage(index, destroy);
}

// Looks a page up by handle, which stays valid as a key while indices shift. On failure the index
// is set to the page count, one past the last page. A null handle matches nothing, not even a
// record whose own handle is null.
BOOL COXTabViewContainer::FindPage(HWND page, int& index) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (page && m_pages[i].pageHandle == page) {
            index = static_cast<int>(i);
            return TRUE;
        }
    index = GetPageCount();
    return FALSE;
}

CWnd* COXTabViewContainer::GetPageWnd(int index) const
{
    // A negative index is treated as a caller's error and throws, whereas one past the end just
    // gives null.
    if (index < 0) AfxThrowInvalidArgException();
    return LivePage(index);
}

CString COXTabViewContainer::GetPageTitle(int index) const
{
    if (index < 0 || index >= GetPageCount()) return CString();
    return m_pages[static_cast<size_t>(index)].pageTitle;
}

CWnd* COXTabViewContainer::GetActivePageWnd() const { return LivePage(m_nActivePage); }

// The rectangle is relative to the unscrolled tab row. To get client coordinates, add
// m_rectTabArea.left plus m_nTabOffset, as HitTest and DrawTab do.
CRect COXTabViewContainer::GetTabRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_arrTabRects.size())) return CRect(0, 0, 0, 0);
    return m_arrTabRects[static_cast<size_t>(index)];
}

CScrollBar* COXTabViewContainer::GetHorzScrollBar() { return ::IsWindow(m_horzBar.m_hWnd) ? &m_horzBar : nullptr; }

CScrollBar* COXTabViewContainer::GetVertScrollBar() { return ::IsWindow(m_vertBar.m_hWnd) ? &m_vertBar : nullptr; }

// Finds the container a window is a direct child of. The mark that CreateContainer left in the
// parent's user data is tested first, then the object's type, so another parent that happens to
// hold the same value is still rejected.
COXTabViewContainer* COXTabViewContainer::FromPageWindow(CWnd* window, BOOL onlyActive)
{
    if (!window || !::IsWindow(window->m_hWnd)) return nullptr;
    const HWND parent = ::GetParent(window->m_hWnd);
    if (!parent || ::GetWindowLongPtr(parent, GWLP_USERDATA) != kMark) return nullptr;
    auto* container = dynamic_cast<COXTabViewContainer*>(CWnd::FromHandlePermanent(parent));
    if (!container) return nullptr;
    if (onlyActive && !IsActiveTabView(window, container)) return nullptr;
    return container;
}

BOOL IsActiveTabView(CWnd* window, COXTabViewContainer* container)
{
    if (!window || !window->m_hWnd || !container) return FALSE;
    int index = 0;
    return container->FindPage(window->m_hWnd, index) && index == container->GetActivePageIndex();
}

// --- Activation ---------------------------------------------------------------------

BOOL COXTabViewContainer::SetActivePageIndex(int index) { return Activate(index, TRUE); }

// Makes the same switch but sends neither the save-preview message to the page left nor the
// update-preview message to the page shown.
BOOL COXTabViewContainer::ActivatePageNoPreview(int index) { return Activate(index, FALSE); }

// Switches pages in a fixed order: save the old page's scroll state, hide it, find the target
// again, then lay out, take over its bars, show it, size it and give it the focus. Returns TRUE at
// once if the page is already active.
BOOL COXTabViewContainer::Activate(int index, BOOL preview)
{
    if (index == m_nActivePage) return TRUE;
    // A bad index changes nothing: the page shown stays shown.
    if (index < 0 || index >= GetPageCount()) return FALSE;
    // Kept as a handle because the messages sent below may insert or remove pages and make the
    // index point elsewhere.
    const HWND target = m_pages[static_cast<size_t>(index)].pageHandle;
    HWND left = nullptr;
    bool leftWasView = false;
    if (CWnd* old = GetActivePageWnd()) {
        left = old->m_hWnd;
        // Has to be found out now: the page may be destroyed by the time the frame's active view
        // is settled.
        leftWasView = dynamic_cast<CView*>(CWnd::FromHandlePermanent(left)) != nullptr;
        // Must happen before the page is hidden, because the sync returns without reading anything
        // for an invisible page.
        SyncActivePageScrollInfo();
        if (preview) ::SendMessage(left, UM_EDITOR_SAVE_PREVIEW, 0, 0);
        if (::IsWindow(left)) ::ShowWindow(left, SW_HIDE);
        // While the old page is being left no page counts as active. If the target turns out to be
        // gone, the container stays in that state and the call returns FALSE.
        m_nActivePage = -1;
        int at = 0;
        if (::IsWindow(left) && FindPage(left, at)) {
            // The page gets back the bars it had of its own.
            const _tagPAGEINFO& info = m_pages[static_cast<size_t>(at)];
            if (info.hasHorzScroll && info.hasVertScroll) ::ShowScrollBar(left, SB_BOTH, TRUE);
            else if (info.hasHorzScroll) ::ShowScrollBar(left, SB_HORZ, TRUE);
            else if (info.hasVertScroll) ::ShowScrollBar(left, SB_VERT, TRUE);
        }
    }
    // The page left may have taken pages out when told it is left.
    if (!FindPage(target, index)) return FALSE;
    m_nActivePage = index;
    EnsureTabVisible(index);
    if (CWnd* page = LivePage(index)) {
        // The page rectangle depends on the new page, since a designer page also takes the column
        // of the vertical bar. It is therefore computed after m_nActivePage is set.
        CalcLayout();
        // Done while the page is still hidden, so its own bars are already off when it appears.
        TakeOverPageScrollBars();
        page->ShowWindow(SW_SHOW);
        CRect at;
        page->GetWindowRect(&at);
        ScreenToClient(&at);
        // Moving a window to the place it already has produces no WM_SIZE, so the page is sent one
        // by hand to lay itself out after losing its bars.
        if (at == m_rectPage)
            page->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(m_rectPage.Width(), m_rectPage.Height()));
        else
            MoveWindowToRect(m_rectPage, page, TRUE);
        auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
        if (frame) {
            if (auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(target))) {
                frame->SetActiveView(view, TRUE);
            } else {
                // Otherwise the frame would go on treating the view that was just hidden as its
                // active one and route commands to it.
                if (leftWasView) frame->SetActiveView(nullptr, FALSE);
                if (::IsWindow(target)) ::SetFocus(target);
            }
            // Posted, not sent, so the frame reacts after this switch has finished.
            frame->PostMessage(UM_PADFRAME_TAB_SELECTED, 0, 0);
        } else if (::IsWindow(target)) {
            ::SetFocus(target);
        }
        if (preview && ::IsWindow(target)) ::PostMessage(target, UM_EDITOR_UPDATE_PREVIEW, 0, 0);
    }
    RedrawTabArea();
    return TRUE;
}

// --- Scroll bars --------------------------------------------------------------------

void COXTabViewContainer::UpdateScrollStyle(DWORD bits, BOOL force)
{
    // Destroys the bars and creates them anew. A direction whose bit is missing still gets a bar,
    // but a disabled one: with WS_VSCROLL alone the horizontal bar is there and greyed. New bars
    // have no range or position, so callers that need these set them afterwards.
    bits &= WS_HSCROLL | WS_VSCROLL;
    // Force is for cases where the bits are the same but the bars have to be rebuilt, such as a
    // switch between two pages that both scroll.
    if (!force && bits == m_dwScrollStyle) return;
    m_dwScrollStyle = bits;
    if (!m_hWnd) return;
    // While a designer page is active the vertical bar is neither destroyed nor created here.
    const bool designer = ActivePageIsDesigner();
    if (m_horzBar.m_hWnd) m_horzBar.DestroyWindow();
    if (!designer && m_vertBar.m_hWnd) m_vertBar.DestroyWindow();
    m_horzBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ | ((bits & WS_HSCROLL) ? 0 : WS_DISABLED), m_rectHorzBar, this,
                     AFX_IDW_HSCROLL_FIRST);
    if (!designer)
        m_vertBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT | ((bits & WS_VSCROLL) ? 0 : WS_DISABLED), m_rectVertBar,
                         this, AFX_IDW_VSCROLL_FIRST);
}

// Moves the bars to the rectangles of the last CalcLayout. With FALSE their enabled state stays as
// UpdateScrollStyle set it.
void COXTabViewContainer::PositionScrollBars(BOOL enable)
{
    if (::IsWindow(m_horzBar.m_hWnd)) {
        MoveWindowToRect(m_rectHorzBar, &m_horzBar, TRUE);
        if (enable) m_horzBar.EnableWindow(TRUE);
    }
    if (!ActivePageIsDesigner() && ::IsWindow(m_vertBar.m_hWnd)) {
        MoveWindowToRect(m_rectVertBar, &m_vertBar, TRUE);
        if (enable) m_vertBar.EnableWindow(TRUE);
    }
}

// Replaces the active page's own scroll bars by the container's: records which bars the page has
// and their state, hides them and copies the state over. The recorded flags are what Activate
// later uses to give the bars back.
void COXTabViewContainer::TakeOverPageScrollBars()
{
    CWnd* page = GetActivePageWnd();
    if (!page) return;
    _tagPAGEINFO& info = m_pages[static_cast<size_t>(m_nActivePage)];
    const HWND wnd = page->m_hWnd;
    const DWORD style = page->GetStyle();
    // Read before ShowScrollBar below, which clears these style bits.
    info.hasHorzScroll = (style & WS_HSCROLL) != 0;
    info.hasVertScroll = (style & WS_VSCROLL) != 0;
    info.isDesigner = ::SendMessage(wnd, UM_QUERY_DESIGNER_VIEW, 0, 0) != 0 ? 1 : 0;
    // Answering the message may have changed the page list. FindPage writes the page's new
    // position straight into m_nActivePage, and the record is fetched again because the earlier
    // reference may no longer be valid.
    if (!FindPage(wnd, m_nActivePage) || !::IsWindow(wnd)) return;
    _tagPAGEINFO& rec = m_pages[static_cast<size_t>(m_nActivePage)];
    if (rec.hasHorzScroll) {
        rec.horzScrollInfo = ReadScrollInfo(wnd, SB_HORZ);
        // The page gets wider by its vertical bar once that is hidden, so there is less to scroll:
        // with a bar of 17 pixels a maximum of 500 becomes 483.
        if (rec.hasVertScroll) rec.horzScrollInfo.nMax -= ::GetSystemMetrics(SM_CXVSCROLL);
        // A bar with nothing to scroll counts as absent: the container's bar is created disabled,
        // and the page does not get its own back when it is left.
        if (rec.horzScrollInfo.nMax <= 0 || rec.horzScrollInfo.nPage == 0) rec.hasHorzScroll = FALSE;
    }
    if (rec.hasVertScroll) {
        rec.vertScrollInfo = ReadScrollInfo(wnd, SB_VERT);
        if (rec.hasHorzScroll) rec.vertScrollInfo.nMax -= 1;
        if (rec.vertScrollInfo.nMax <= 0 || rec.vertScrollInfo.nPage == 0) rec.hasVertScroll = FALSE;
    }
    // Copies, since the calls below send messages that may change m_pages and leave the reference
    // dangling.
    const bool horz = rec.hasHorzScroll, vert = rec.hasVertScroll;
    const SCROLLINFO horzInfo = rec.horzScrollInfo, vertInfo = rec.vertScrollInfo;
    UpdateScrollStyle((horz ? WS_HSCROLL : 0) | (vert ? WS_VSCROLL : 0), TRUE);
    ::ShowScrollBar(wnd, SB_BOTH, FALSE);
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // State saved earlier counts even if the page has no bar now: position 40 with maximum 100 and
    // page size 20 is still copied.
    if (horz || ShowsScrolling(horzInfo)) {
        SCROLLINFO si = horzInfo;
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        if (CScrollBar* bar = GetHorzScrollBar()) bar->SetScrollInfo(&si, TRUE);
    }
    if (!ActivePageIsDesigner() && (vert || ShowsScrolling(vertInfo))) {
        SCROLLINFO si = vertInfo;
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        if (CScrollBar* bar = GetVertScrollBar()) bar->SetScrollInfo(&si, TRUE);
    }
}

// Saves the active page's scroll state in its record and mirrors it on the container's bars. Does
// nothing for a hidden page or while either scroll operation is running.
void COXTabViewContainer::SyncActivePageScrollInfo()
{
    if (g_bSyncingScrollInfo || g_bReadingScrollBars) return;
    CWnd* page = GetActivePageWnd();
    if (!page || !page->IsWindowVisible()) return;
    g_bSyncingScrollInfo = true;
    const HWND wnd = page->m_hWnd;
    const int index = m_nActivePage;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!::IsWindow(wnd)) break;
        _tagPAGEINFO& info = m_pages[static_cast<size_t>(index)];
        const bool horz = bar == SB_HORZ;
        SCROLLINFO& si = horz ? info.horzScrollInfo : info.vertScrollInfo;
        // A page without its own bar in this direction can be read directly, with no need to show
        // anything.
        if (!(horz ? info.hasHorzScroll : info.hasVertScroll)) {
            si = ReadScrollInfo(wnd, bar);
            continue;
        }
        // The bar is shown for a moment, out of sight, to read its state.
        const DWORD style = static_cast<DWORD>(::GetWindowLong(wnd, GWL_STYLE));
        SetStyleQuietly(wnd, style & ~WS_VISIBLE);
        ::ShowScrollBar(wnd, bar, TRUE);
        si = ReadScrollInfo(wnd, bar);
        CScrollBar* own = horz ? GetHorzScrollBar() : (info.isDesigner ? nullptr : GetVertScrollBar());
        if (own) {
            SCROLLINFO copy = si;
            own->SetScrollInfo(&copy, TRUE);
        }
        ::ShowScrollBar(wnd, bar, FALSE);
        // The style is read again because ShowScrollBar has changed the scroll bits; just the
        // visible bit comes from the value saved before.
        SetStyleQuietly(wnd, static_cast<DWORD>(::GetWindowLong(wnd, GWL_STYLE)) | (style & WS_VISIBLE));
    }
    g_bSyncingScrollInfo = false;
}

// Finds out which bars the page needs from its ranges, not from its styles: both are shown, read
// and hidden again, and the container's bars are rebuilt to match.
void COXTabViewContainer::ReadActivePageScrollBars()
{
    if (g_bSyncingScrollInfo || g_bReadingScrollBars) return;
    CWnd* page = GetActivePageWnd();
    if (!page || !page->IsWindowVisible()) return;
    g_bReadingScrollBars = true;
    const HWND wnd = page->m_hWnd;
    _tagPAGEINFO& info = m_pages[static_cast<size_t>(m_nActivePage)];
    const DWORD style = page->GetStyle();
    info.hasHorzScroll = (style & WS_HSCROLL) != 0;
    info.hasVertScroll = (style & WS_VSCROLL) != 0;
    if (style & (WS_HSCROLL | WS_VSCROLL)) SetStyleQuietly(wnd, style & ~(WS_HSCROLL | WS_VSCROLL));
    ::ShowScrollBar(wnd, SB_BOTH, TRUE);
    info.horzScrollInfo = ReadScrollInfo(wnd, SB_HORZ);
    info.vertScrollInfo = ReadScrollInfo(wnd, SB_VERT);
    ::ShowScrollBar(wnd, SB_BOTH, FALSE);
    const auto needed = [](const SCROLLINFO& si) {
        // A range from 0 to nMax holds nMax + 1 units. With nMax 100 a page size of 101 shows
        // everything and needs no bar, while 100 falls one short and does.
        return si.nMax > 0 && si.nPage != 0 && si.nMax >= static_cast<int>(si.nPage);
    };
    const DWORD bits = (needed(info.horzScrollInfo) ? WS_HSCROLL : 0) | (needed(info.vertScrollInfo) ? WS_VSCROLL : 0);
    g_bReadingScrollBars = false;
    UpdateScrollStyle(bits, TRUE);
}

// Hands scroll messages from the container's two bars to the active page and returns its answer.
// The parameters are unchanged, so the page sees the container's bar as the source and has to read
// the position from it. Messages with a zero lParam come from a window's standard bars and take
// the normal path.
LRESULT COXTabViewContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
        const HWND bar = reinterpret_cast<HWND>(lParam);
        if (bar && (bar == m_horzBar.m_hWnd || bar == m_vertBar.m_hWnd)) {
            CWnd* page = GetActivePageWnd();
            return page ? page->SendMessage(message, wParam, lParam) : 0;
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// --- Layout -------------------------------------------------------------------------

void COXTabViewContainer::CalcLayout()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    // An empty client area leaves the previous rectangles in place.
    if (client.IsRectEmpty()) return;
    for (CRect* r : {&m_rectFirstBtn, &m_rectPrevBtn, &m_rectNextBtn, &m_rectLastBtn, &m_rectTabArea, &m_rectHorzBar,
                     &m_rectVertBar, &m_rectSplitter, &m_rectSizeBox, &m_rectPage})
        r->SetRectEmpty();
    const int h = ::GetSystemMetrics(SM_CYHSCROLL);
    const int w = ::GetSystemMetrics(SM_CXHSCROLL);
    m_rectFirstBtn = CRect(client.left, client.bottom - h, client.left + w, client.bottom);
    m_rectPrevBtn = m_rectFirstBtn + CPoint(w, 0);
    m_rectNextBtn = m_rectPrevBtn + CPoint(w, 0);
    m_rectLastBtn = m_rectNextBtn + CPoint(w, 0);
    bool designer = false;
    // Asked directly, because during a switch the stored flag still has to be refreshed.
    if (CWnd* page = GetActivePageWnd()) designer = page->SendMessage(UM_QUERY_DESIGNER_VIEW) != 0;
    const int v = designer ? 0 : w;
    m_rectPage = CRect(client.left, client.top, client.right - v, client.bottom - h);
    const int l = m_rectLastBtn.right;
    // Keeps 60 pixels between the tab area and the page's right edge for the splitter and the
    // horizontal bar. With buttons ending at 68 and a width of 200 the area would end at 268; if
    // the page ends at 300, it stops at 240. The wished width itself is untouched, so the area
    // grows back with the window.
    int right = l + m_nTabAreaWidth;
    if (m_rectPage.right < l + m_nTabAreaWidth + 60) right = m_rectPage.right - 60;
    // In a very narrow window the tab area becomes empty instead of getting a negative width.
    right = std::max(right, l);
    m_rectTabArea = CRect(l, m_rectFirstBtn.top, right, m_rectFirstBtn.bottom);
    m_rectSplitter = CRect(right, m_rectFirstBtn.top, right + kSplitterWidth, m_rectFirstBtn.bottom);
    m_rectHorzBar = CRect(m_rectSplitter.right, m_rectFirstBtn.top, std::max(m_rectSplitter.right, m_rectPage.right),
                          m_rectFirstBtn.bottom);
    // For a designer page this and the size box have no width, and the drawing code skips the
    // empty size box.
    m_rectVertBar = CRect(m_rectPage.right, client.top, client.right, m_rectPage.bottom);
    m_rectSizeBox = CRect(m_rectPage.right, m_rectPage.bottom, client.right, client.bottom);
}

// The rectangles given here hold until the next CalcLayout replaces them, for example on a resize.
void COXTabViewContainer::SetLayoutRects(const LayoutRects& rects)
{
    m_rectFirstBtn = rects.firstBtn;
    m_rectPrevBtn = rects.prevBtn;
    m_rectNextBtn = rects.nextBtn;
    m_rectLastBtn = rects.lastBtn;
    m_rectTabArea = rects.tabArea;
    m_rectHorzBar = rects.horzBar;
    m_rectVertBar = rects.vertBar;
    m_rectSplitter = rects.splitter;
    m_rectSizeBox = rects.sizeBox;
    m_rectPage = rects.page;
}

// Measures the tabs into a row that starts at 0, without the scroll offset. Has to run after each
// change to the pages, as drawing, hit testing and scrolling use the result by page index.
void COXTabViewContainer::CalcTabButtonRects()
{
    m_arrTabRects.clear();
    if (!m_hWnd) return;
    CClientDC dc(this);
    // All tabs are measured in the active font, so the row does not shift when another tab becomes
    // active.
    const HGDIOBJ old = ::SelectObject(dc.m_hDC, m_fontActive.m_hObject);
    int previousRight = 0;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CRect r(0, 0, 65535, m_rectTabArea.Height());
        dc.DrawText(m_pages[i].pageTitle, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
        // Texts 40 and 30 pixels wide give a first tab from 0 to 56 and a second from 51 to 97.
        r.OffsetRect(i == 0 ? 0 : previousRight - kTabOverlap, 0);
        r.right += kTabPadding;
        m_arrTabRects.push_back(r);
        previousRight = r.right;
    }
    ::SelectObject(dc.m_hDC, old);
}

// Returns a tab's index or one of the Hit codes. Callers take a result of 0 or more as a tab, so
// the codes have to be negative.
int COXTabViewContainer::HitTest(CPoint point) const
{
    if (m_rectSplitter.PtInRect(point)) return HitSplitter;
    if (m_rectHorzBar.PtInRect(point)) return HitHorzBar;
    if (m_rectVertBar.PtInRect(point)) return HitVertBar;
    if (m_rectFirstBtn.PtInRect(point)) return HitFirstBtn;
    if (m_rectPrevBtn.PtInRect(point)) return HitPrevBtn;
    if (m_rectNextBtn.PtInRect(point)) return HitNextBtn;
    if (m_rectLastBtn.PtInRect(point)) return HitLastBtn;
    if (m_rectTabArea.PtInRect(point)) {
        // Where two tabs overlap, the one with the lower index gets the click.
        for (size_t i = 0; i < m_arrTabRects.size(); ++i) {
            CRect tab = m_arrTabRects[i];
            tab.OffsetRect(m_rectTabArea.left + m_nTabOffset, m_rectTabArea.top);
            // The stored bottom comes from measuring the text, while the tab is drawn down to the
            // edge of the strip.
            tab.bottom = m_rectTabArea.bottom;
            if (tab.PtInRect(point)) return static_cast<int>(i);
        }
        return HitTabArea;
    }
    if (m_rectSizeBox.PtInRect(point)) return HitSizeBox;
    return HitNowhere;
}

// Moves the row by changing m_nTabOffset, which is 0 when unscrolled and negative when scrolled.
// The limit is where the last tab meets the right edge: with the area ending at 268 and the row at
// 368 that is -100, so a step from -90 stops there and not at -105.
void COXTabViewContainer::ScrollTabs(int code)
{
    if (m_rectTabArea.IsRectEmpty()) return;
    const int before = m_nTabOffset;
    const int lastRight = m_arrTabRects.empty() ? 0 : m_rectTabArea.left + m_arrTabRects.back().right;
    const bool canLeft = m_nTabOffset < 0;
    const bool canRight = !m_arrTabRects.empty() && lastRight + m_nTabOffset > m_rectTabArea.right;
    switch (code) {
    case HitFirstBtn:
        if (canLeft) m_nTabOffset = 0;
        break;
    case HitPrevBtn:
        if (canLeft) m_nTabOffset = std::min(0, m_nTabOffset + kScrollStep);
        break;
    case HitNextBtn:
        if (canRight) m_nTabOffset = std::max(m_nTabOffset - kScrollStep, m_rectTabArea.right - lastRight);
        break;
    case HitLastBtn:
        if (canRight) m_nTabOffset = m_rectTabArea.right - lastRight;
        break;
    default: break;
    }
    if (m_nTabOffset != before) RedrawTabArea();
}

void COXTabViewContainer::EnsureTabVisible(int index)
{
    if (m_rectTabArea.IsRectEmpty() || index < 0 || index >= static_cast<int>(m_arrTabRects.size())) return;
    CRect tab = m_arrTabRects[static_cast<size_t>(index)];
    tab.OffsetRect(m_rectTabArea.left + m_nTabOffset, m_rectTabArea.top);
    const CRect& area = m_rectTabArea;
    // A tab that starts at the left edge or spans the whole area counts as visible too, since one
    // wider than the area could never fit entirely.
    const bool visible = (tab.left >= area.left && tab.right <= area.right) || tab.left == area.left ||
                         (tab.left <= area.left && tab.right >= area.right);
    if (!visible) {
        // Some of the neighbouring tab stays in view.
        const int margin = std::min(20, area.Width() / 2);
        if (tab.left < area.left) {
            m_nTabOffset += area.left - tab.left;
            // The margin can overshoot the start of the row: a tab stored at 10 with offset -30
            // gives -10, then 10 with the margin, and the clamp below makes it 0.
            if (index > 0) m_nTabOffset += margin;
        } else {
            m_nTabOffset -= tab.right - area.right;
            if (index < GetPageCount() - 1) m_nTabOffset -= margin;
        }
        m_nTabOffset = std::min(0, m_nTabOffset);
    }
    // Redrawn even if nothing moved, because the caller may have changed which tab is active.
    RedrawTabArea();
}

void COXTabViewContainer::RedrawTabArea()
{
    if (m_hWnd && !m_rectTabArea.IsRectEmpty())
        ::RedrawWindow(m_hWnd, &m_rectTabArea, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Repaints the strip up to the splitter and the size box. The scroll bars are windows of their own
// and are left out.
void COXTabViewContainer::RedrawControls()
{
    if (!m_hWnd) return;
    CRect strip(m_rectFirstBtn.left, m_rectFirstBtn.top, m_rectSplitter.right, m_rectFirstBtn.bottom);
    ::RedrawWindow(m_hWnd, &strip, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    if (!m_rectSizeBox.IsRectEmpty())
        ::RedrawWindow(m_hWnd, &m_rectSizeBox, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// --- Width in the profile -------------------------------------------------------------

BOOL COXTabViewContainer::SetTabButtonsAreaWidth(int width)
{
    // Just stores the width. It takes effect at the next CalcLayout, which also limits it to the
    // space available.
    m_nTabAreaWidth = width;
    return TRUE;
}

BOOL COXTabViewContainer::LoadState(LPCTSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    // No section means nothing to load and counts as success, whereas SaveState returns FALSE for
    // it.
    if (!section || !*section) return TRUE;
    // A value that is no number, or no width a screen can hold, leaves the
    // width as it is.
    const CString text = app->GetProfileString(section, u"TabButtonsAreaWidth", u"");
    const std::u16string_view digits(static_cast<LPCTSTR>(text));
    // Nine digits at most keep the sum below from overflowing an int: 999999999 still fits. A sign
    // or a blank makes the text no number.
    const bool number = !digits.empty() && digits.size() <= 9 &&
                        std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (number) {
        int width = 0;
        for (char16_t c : digits) width = width * 10 + (c - u'0');
        const int widest = std::max(::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CXSCREEN));
        // A width wider than both the virtual and the primary screen is dropped, not cut down to
        // fit.
        if (width <= std::max(widest, 1)) m_nTabAreaWidth = width;
    }
    CalcLayout();
    PositionScrollBars(FALSE);
    RedrawControls();
    return TRUE;
}

BOOL COXTabViewContainer::SaveState(LPCTSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app || !section || !*section) return FALSE;
    return app->WriteProfileInt(section, u"TabButtonsAreaWidth", m_nTabAreaWidth);
}

// --- Painting -----------------------------------------------------------------------

void COXTabViewContainer::OnPaint()
{
    CPaintDC dc(this);
    CWnd* page = GetActivePageWnd();
    // Fills the part of the page area that the page does not cover, for instance while it is being
    // moved or when its window is gone. With no pages at all, OnEraseBkgnd does the filling.
    if (!m_rectPage.IsRectEmpty() && (page || !m_pages.empty())) {
        CRect covered(0, 0, 0, 0);
        HBRUSH brush = nullptr;
        if (page) {
            page->GetWindowRect(&covered);
            ScreenToClient(&covered);
            brush = reinterpret_cast<HBRUSH>(::GetClassLongPtr(page->m_hWnd, GCLP_HBRBACKGROUND));
            // A class brush may name a system colour (its index plus one).
            const auto value = reinterpret_cast<UINT_PTR>(brush);
            // COLOR_WINDOW has index 5 and is stored as 6, so 6 is turned back into the brush for
            // 5. Larger values are real brush handles.
            if (value > 0 && value <= COLOR_MENUBAR + 1) brush = ::GetSysColorBrush(static_cast<int>(value - 1));
        }
        CRect inside;
        if (!inside.IntersectRect(&covered, &m_rectPage) || inside != m_rectPage) {
            // The clip that spares the page must not apply to the controls drawn afterwards, so it
            // is undone by RestoreDC.
            const int saved = dc.SaveDC();
            if (!covered.IsRectEmpty()) dc.ExcludeClipRect(&covered);
            ::FillRect(dc.m_hDC, &m_rectPage, brush ? brush : ::GetSysColorBrush(COLOR_WINDOW));
            dc.RestoreDC(saved);
        }
    }
    DrawScrollButtons(&dc);
    DrawSplitter(&dc);
    DrawSizeGrip(&dc);
    DrawTabButtonsArea(&dc);
}

// Returns TRUE in both cases so that Windows does no erasing of its own. Once there are pages,
// OnPaint covers the area, and erasing first would flicker.
BOOL COXTabViewContainer::OnEraseBkgnd(CDC* dc)
{
    if (m_pages.empty()) {
        CRect box;
        dc->GetClipBox(&box);
        dc->FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    }
    return TRUE;
}

void COXTabViewContainer::DrawScrollButtons(CDC* dc)
{
    DrawScrollButton(dc, m_rectFirstBtn, HitFirstBtn);
    DrawScrollButton(dc, m_rectPrevBtn, HitPrevBtn);
    DrawScrollButton(dc, m_rectNextBtn, HitNextBtn);
    DrawScrollButton(dc, m_rectLastBtn, HitLastBtn);
}

void COXTabViewContainer::DrawScrollButton(CDC* dc, CRect rect, int code)
{
    if (rect.IsRectEmpty()) return;
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    if (code == m_nPressedBtn && m_bPressedLook) {
        rect.OffsetRect(1, 1);
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE));
    } else {
        dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    }
    rect.DeflateRect(2, 2);
    CRect glyph = rect;
    glyph.DeflateRect(rect.Width() / 4, rect.Height() / 6);
    int height = glyph.Height();
    // An odd height gives the arrow a middle row for its tip. A height of 9 makes it 5 wide, with
    // corners at y and y + 8 and the tip at y + 4.
    if (height % 2 == 0) --height;
    if (height < 1) return;
    const int width = height / 2 + 1;
    const bool outerBar = code == HitFirstBtn || code == HitLastBtn;
    // The first and last buttons add a bar 2 pixels wide and a gap of 1 beside the arrow, which
    // are counted in so that the whole glyph is centred.
    const int total = width + (outerBar ? 3 : 0);
    int x = glyph.left + (glyph.Width() - total) / 2;
    const int y = glyph.top + (glyph.Height() - height) / 2;
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    const bool left = code == HitFirstBtn || code == HitPrevBtn;
    if (code == HitFirstBtn) {
        dc->FillSolidRect(x, y, 2, height, ink);
        x += 3;
    }
    CPen pen(PS_SOLID, 1, ink);
    CBrush brush(ink);
    const HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen.m_hObject);
    const HGDIOBJ oldBrush = ::SelectObject(dc->m_hDC, brush.m_hObject);
    POINT points[3];
    if (left) {
        points[0] = {x + width - 1, y};
        points[1] = {x, y + height / 2};
        points[2] = {x + width - 1, y + height - 1};
    } else {
        points[0] = {x, y};
        points[1] = {x + width - 1, y + height / 2};
        points[2] = {x, y + height - 1};
    }
    dc->Polygon(points, 3);
    ::SelectObject(dc->m_hDC, oldPen);
    ::SelectObject(dc->m_hDC, oldBrush);
    if (code == HitLastBtn) dc->FillSolidRect(x + width + 1, y, 2, height, ink);
}

// Draws the inactive tabs first and the active one last, so that it lies over the slanted edges of
// both neighbours. The clip keeps scrolled tabs from spilling over the buttons and the splitter.
void COXTabViewContainer::DrawTabButtonsArea(CDC* dc)
{
    if (m_rectTabArea.IsRectEmpty()) return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&m_rectTabArea);
    dc->FillSolidRect(&m_rectTabArea, ::GetSysColor(COLOR_BTNFACE));
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
    const HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen.m_hObject);
    const HGDIOBJ oldBrush = ::GetCurrentObject(dc->m_hDC, OBJ_BRUSH);
    const HGDIOBJ oldFont = ::GetCurrentObject(dc->m_hDC, OBJ_FONT);
    dc->MoveTo(m_rectTabArea.left, m_rectTabArea.top);
    dc->LineTo(m_rectTabArea.right, m_rectTabArea.top);
    {
        // The brush lives in its own block, and the old one is selected back before the block
        // ends: GDI does not delete an object that is still selected.
        CBrush face(::GetSysColor(COLOR_BTNFACE));
        ::SelectObject(dc->m_hDC, face.m_hObject);
        ::SelectObject(dc->m_hDC, m_font.m_hObject);
        for (int i = 0; i < GetPageCount(); ++i)
            if (i != m_nActivePage) DrawTab(dc, i);
        ::SelectObject(dc->m_hDC, oldBrush);
    }
    if (m_nActivePage >= 0 && m_nActivePage < GetPageCount()) {
        CBrush window(::GetSysColor(COLOR_WINDOW));
        ::SelectObject(dc->m_hDC, window.m_hObject);
        ::SelectObject(dc->m_hDC, m_fontActive.m_hObject);
        DrawTab(dc, m_nActivePage);
        ::SelectObject(dc->m_hDC, oldBrush);
    }
    ::SelectObject(dc->m_hDC, oldFont);
    ::SelectObject(dc->m_hDC, oldPen);
    dc->RestoreDC(saved);
}

// Draws one tab as a trapezoid, wide at the top where it meets the page. The outline and fill use
// the pen, brush and font that DrawTabButtonsArea has selected.
void COXTabViewContainer::DrawTab(CDC* dc, int index)
{
    if (index < 0 || index >= static_cast<int>(m_arrTabRects.size())) return;
    CRect tab = m_arrTabRects[static_cast<size_t>(index)];
    tab.OffsetRect(m_rectTabArea.left + m_nTabOffset, m_rectTabArea.top);
    const int b = m_rectTabArea.bottom;
    tab.bottom = b;
    if (tab.right < m_rectTabArea.left || tab.left > m_rectTabArea.right) return;
    const POINT outline[4] = {{tab.left, tab.top}, {tab.left + 5, b}, {tab.right - 5, b}, {tab.right, tab.top}};
    dc->Polygon(outline, 4);
    CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_3DHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
    const HGDIOBJ old = ::SelectObject(dc->m_hDC, shadow.m_hObject);
    dc->MoveTo(tab.left + 5, b - 1);
    dc->LineTo(tab.right - 5, b - 1);
    // The active tab gets a highlight line over the strip's dark top line, so it looks joined to
    // the page above. The others keep that line and get shaded sides.
    if (index == m_nActivePage) {
        ::SelectObject(dc->m_hDC, highlight.m_hObject);
        dc->MoveTo(tab.left + 1, tab.top);
        dc->LineTo(tab.right, tab.top);
    } else {
        dc->MoveTo(tab.right - 6, b - 1);
        dc->LineTo(tab.right - 1, tab.top);
        ::SelectObject(dc->m_hDC, highlight.m_hObject);
        dc->MoveTo(tab.left + 2, tab.top + 1);
        dc->LineTo(tab.left + 6, b - 1);
    }
    ::SelectObject(dc->m_hDC, old);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF color = dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CString title = m_pages[static_cast<size_t>(index)].pageTitle;
    dc->DrawText(title, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(color);
    dc->SetBkMode(mode);
}

void COXTabViewContainer::DrawSplitter(CDC* dc)
{
    CRect r = m_rectSplitter;
    if (r.IsRectEmpty()) return;
    dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
    // Each frame takes a pixel on every side, so a splitter 6 wide keeps a face of 2.
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    r.DeflateRect(1, 1);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

void COXTabViewContainer::DrawSizeGrip(CDC* dc)
{
    CRect r = m_rectSizeBox;
    if (r.IsRectEmpty()) return;
    auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    // The grip appears only when dragging that corner could resize something: the parent is an MDI
    // child with a sizing border and is not maximized.
    if (child && (child->GetStyle() & WS_THICKFRAME) && !child->IsZoomed())
        dc->DrawFrameControl(&r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    else
        dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

// --- Sizing -------------------------------------------------------------------------

void COXTabViewContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Minimizing reports no usable size, so the layout is kept for when the window is restored.
    if (type == SIZE_MINIMIZED || cx <= 0 || cy <= 0) return;
    CalcLayout();
    PositionScrollBars(FALSE);
    MoveWindowToRect(m_rectPage, GetActivePageWnd(), TRUE);
    RedrawControls();
}

void COXTabViewContainer::OnSettingChange(UINT flags, LPCTSTR section)
{
    CWnd::OnSettingChange(flags, section);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    // The system's scroll bar sizes may have changed while the window kept its size, in which case
    // no WM_SIZE would trigger a new layout.
    CalcLayout();
    PositionScrollBars(FALSE);
    MoveWindowToRect(m_rectPage, GetActivePageWnd(), TRUE);
    RedrawControls();
}

// --- Mouse --------------------------------------------------------------------------

void COXTabViewContainer::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    const int hit = HitTest(point);
    // A click on the tab already active ends up in BeginPress, which ignores it along with the
    // other parts that cannot be pressed.
    if (hit >= 0 && hit != m_nActivePage) SetActivePageIndex(hit);
    else BeginPress(hit);
}

void COXTabViewContainer::BeginPress(int code)
{
    if (code == HitSplitter) {
        SetCapture();
        m_bDraggingSplitter = TRUE;
        return;
    }
    // The four button codes run downwards from HitFirstBtn to HitLastBtn without gaps. HitFirstBtn
    // - code therefore gives 0 to 3, and the rectangles in the array have to stay in that order.
    if (code > HitFirstBtn || code < HitLastBtn) return;
    SetCapture();
    m_nPressedBtn = code;
    m_bPressedLook = TRUE;
    const CRect rects[] = {m_rectFirstBtn, m_rectPrevBtn, m_rectNextBtn, m_rectLastBtn};
    RedrawWindow(&rects[HitFirstBtn - code], nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Scrolls once at the press itself; the timer then repeats it while the button is held.
    ScrollTabs(code);
    m_nTimerId = static_cast<INT_PTR>(SetTimer(kRepeatTimer, kRepeatMs));
}

// Ends a button press or splitter drag, whether by release or by cancellation. Calling it with
// nothing in progress is harmless, since each part is checked or simply reset.
void COXTabViewContainer::EndPress()
{
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_nTimerId != -1) {
        KillTimer(kRepeatTimer);
        m_nTimerId = -1;
    }
    if (m_nPressedBtn != HitNowhere) {
        const int code = m_nPressedBtn;
        // Cleared before the redraw, which paints at once and would otherwise still draw the
        // button as pressed.
        m_nPressedBtn = HitNowhere;
        m_bPressedLook = FALSE;
        const CRect rects[] = {m_rectFirstBtn, m_rectPrevBtn, m_rectNextBtn, m_rectLastBtn};
        RedrawWindow(&rects[HitFirstBtn - code], nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    m_bDraggingSplitter = FALSE;
}

void COXTabViewContainer::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    EndPress();
}

void COXTabViewContainer::OnCancelMode()
{
    // Windows sends this when, for example, a dialog opens during a drag. The splitter stays where
    // it was dragged to.
    CWnd::OnCancelMode();
    EndPress();
}

void COXTabViewContainer::OnTimer(UINT_PTR id)
{
    if (id != kRepeatTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // With the mouse moved off the held button the timer keeps running but scrolls nothing, and
    // scrolling goes on when the mouse returns.
    if (m_nPressedBtn != HitNowhere && m_bPressedLook) ScrollTabs(m_nPressedBtn);
}

void COXTabViewContainer::OnMouseMove(UINT flags, CPoint point)
{
    CWnd::OnMouseMove(flags, point);
    if (m_nPressedBtn != HitNowhere) {
        const CRect rects[] = {m_rectFirstBtn, m_rectPrevBtn, m_rectNextBtn, m_rectLastBtn};
        const CRect& button = rects[HitFirstBtn - m_nPressedBtn];
        const BOOL over = button.PtInRect(point);
        if (over != m_bPressedLook) {
            m_bPressedLook = over;
            RedrawWindow(&button, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
    if (!m_bDraggingSplitter) return;
    // The splitter's left edge can go no further right than 60 pixels before the page's edge, the
    // same limit CalcLayout uses, so the next layout does not make it jump. The lower limit comes
    // second and wins if the window is too narrow for both.
    int x = std::min<int>(point.x, m_rectPage.right - 57);
    x = std::max<int>(x, m_rectLastBtn.right + 3);
    const CRect splitter(x - 3, m_rectSplitter.top, x + 3, m_rectSplitter.bottom);
    if (splitter == m_rectSplitter) return;
    const CRect before = m_rectSplitter;
    const int moved = splitter.left - before.left;
    m_rectSplitter = splitter;
    m_rectTabArea.right = splitter.left;
    // Remembered so that the next CalcLayout, and SaveState, use the dragged width.
    m_nTabAreaWidth = splitter.left - m_rectLastBtn.right;
    m_rectHorzBar.left = splitter.right;
    if (::IsWindow(m_horzBar.m_hWnd)) MoveWindowToRect(m_rectHorzBar, &m_horzBar, TRUE);
    RedrawWindow(&m_rectSplitter, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (moved > 0) {
        const CRect band(before.left, before.top, splitter.left, before.bottom);
        RedrawWindow(&band, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // The widened area now reaches past the last tab, so the row follows it to the right: an
        // offset of -30 and a move of 12 give -18, and 0 is the most it can reach.
        if (m_nTabOffset < 0 && !m_arrTabRects.empty() &&
            m_rectTabArea.left + m_arrTabRects.back().right + m_nTabOffset <= m_rectTabArea.right) {
            m_nTabOffset = std::min(0, m_nTabOffset + moved);
            RedrawTabArea();
        }
    }
}

BOOL COXTabViewContainer::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CPoint at;
    ::GetCursorPos(&at);
    ScreenToClient(&at);
    if (m_bDraggingSplitter || (hitTest == HTCLIENT && HitTest(at) == HitSplitter)) {
        // The cursor comes from the resources if it is there, otherwise the system's sizing arrow
        // is used.
        HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kSplitBarCursor));
        if (!cursor) cursor = ::LoadCursor(nullptr, IDC_SIZEWE);
        ::SetCursor(cursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void COXTabViewContainer::OnDestroy()
{
    // Resets the object so that CreateContainer can be used on it again. The page windows still
    // exist at this point, as Windows destroys children after the parent has had its WM_DESTROY.
    if (m_nTimerId != -1) {
        KillTimer(kRepeatTimer);
        m_nTimerId = -1;
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    m_nPressedBtn = HitNowhere;
    m_bDraggingSplitter = FALSE;
    // The pages go with the window: a container made again starts empty.
    for (_tagPAGEINFO& page : m_pages) DestroyTabPageInfo(page);
    m_pages.clear();
    m_arrTabRects.clear();
    m_nActivePage = -1;
    m_nTabOffset = 0;
    // Leaves a list with the single entry 1, so numbering of page ids starts over.
    m_freeIds.assign(1, 1);
    m_issuedIds.clear();
    CWnd::OnDestroy();
}

// --- Commands and notifications -----------------------------------------------------

BOOL COXTabViewContainer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands the container does not handle go to the parent frame. The result is then TRUE
    // whether or not the frame did anything with them.
    if (CWnd::OnCommand(wParam, lParam)) return TRUE;
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

BOOL COXTabViewContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CWnd::OnNotify(wParam, lParam, result)) return TRUE;
    if (CFrameWnd* frame = GetParentFrame()) {
        // Unlike a command, a notification has an answer the sender may depend on, so the frame's
        // reply is passed back.
        const LRESULT answer = frame->SendMessage(WM_NOTIFY, wParam, lParam);
        if (result) *result = answer;
        return TRUE;
    }
    return FALSE;
}
