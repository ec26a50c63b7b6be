/*
 * Shows a menu's items in an ordinary window, leaving measuring, drawing and editing to the menu
 * itself. ShowMenu links menu and window both ways, moves the drop target here and calls
 * CalcLayout, which fills m_arrItemRects and m_rectWindow. OnPaint and RedrawItem rely on those
 * rectangles, so a changed menu needs UpdateMenuMetrics. Drag messages and editing commands reach
 * the menu only while InCustomizeMode holds. A left press selects at once and starts a timer, and
 * OnTimer turns it into a drag if the button is still down. HideMenu undoes the link unless a drag
 * is running.
 */
#include "framework/menus/COXBitmapMenuPopupWnd.h"

#include "controlpack/COXSHBDropTarget.h"
#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/MenuMessageIds.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/sysparams.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXBitmapMenuPopupWnd, CWnd)

namespace {

// The messages the menu's drop target sends the window it is registered for.
constexpr UINT kDragEnter = UM_SHB_DRAGENTER;
constexpr UINT kDragLeave = UM_SHB_DRAGLEAVE;
constexpr UINT kDragOver = UM_SHB_DRAGOVER;
constexpr UINT kDrop = UM_SHB_DROP;

// RDW_UPDATENOW makes RedrawWindow paint before it returns; RDW_ERASE has an effect only together
// with RDW_INVALIDATE.
constexpr UINT kRedrawNow = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;

} // namespace

BEGIN_MESSAGE_MAP(COXBitmapMenuPopupWnd, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_MBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SETTINGCHANGE()
    ON_WM_TIMER()
    ON_MESSAGE(kDragEnter, OnDragEnterMsg)
    ON_MESSAGE(kDragOver, OnDragOverMsg)
    ON_MESSAGE(kDragLeave, OnDragLeaveMsg)
    ON_MESSAGE(kDrop, OnDropMsg)
END_MESSAGE_MAP()

COXBitmapMenuPopupWnd::COXBitmapMenuPopupWnd() = default;

COXBitmapMenuPopupWnd::~COXBitmapMenuPopupWnd()
{
    // The menu's drop target must not outlive the window it reports to.
    if (m_pBitmapMenu && ::IsWindow(m_hWnd))
        if (COXSHBDropTarget* target = m_pBitmapMenu->GetDropTarget(); target && target->m_hWnd == m_hWnd)
            target->Revoke();
    HideMenu();
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

COXBitmapMenu* COXBitmapMenuPopupWnd::GetBitmapMenu() const
{
    return m_pBitmapMenu;
}

BOOL COXBitmapMenuPopupWnd::ShowMenu(COXBitmapMenu* pMenu, UINT nAlignment, int x, int y, CWnd* pParentWnd)
{
    if (!pMenu) return FALSE;
    m_pBitmapMenu = pMenu;
    pMenu->SetPopupWnd(this);

    if (!::IsWindow(m_hWnd)) {
        // A class background may be given as a system colour index plus one; the added one keeps
        // index 0 apart from a null brush.
        LPCTSTR windowClass =
            AfxRegisterWndClass(CS_SAVEBITS, nullptr, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        if (!CreateEx(WS_EX_DLGMODALFRAME, windowClass, u"", WS_POPUP, m_rectWindow, pParentWnd, 0)) return FALSE;
    }

    // The window the menu's drop target reports to is the one showing it.
    RegisterDropTarget(pMenu);

    pMenu->SetCustomizeMode(TRUE, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    // Font and layout are settled before the window is shown, so the first paint can use both.
    UpdateFont();
    CalcLayout(nAlignment, x, y);
    ::SetWindowPos(m_hWnd, HWND_TOP, m_rectWindow.left, m_rectWindow.top, m_rectWindow.Width(), m_rectWindow.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

void COXBitmapMenuPopupWnd::HideMenu()
{
    // A menu in the middle of a drag keeps its link: the window is only hidden, and drag messages
    // that still arrive can reach the menu through m_pBitmapMenu.
    if (m_pBitmapMenu && !m_pBitmapMenu->IsDragging()) {
        COXBitmapMenu* menu = m_pBitmapMenu;
        menu->SetCustomizeSelection(-1);
        // Another window may have taken the menu over in the meantime, and that link must stay.
        if (menu->GetPopupWnd() == this) menu->SetPopupWnd(nullptr);
        m_pBitmapMenu = nullptr;
    }
    if (::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
}

// Keeps the window's top-left corner and lets the size follow the menu. The corner is read from
// the real window where there is one, since it may have moved after the last layout, and
// TPM_LEFTALIGN then takes it unchanged.
void COXBitmapMenuPopupWnd::UpdateMenuMetrics()
{
    if (!m_pBitmapMenu) return;
    CPoint corner = m_rectWindow.TopLeft();
    if (::IsWindow(m_hWnd)) {
        CRect window;
        GetWindowRect(&window);
        corner = window.TopLeft();
    }
    m_pBitmapMenu->CalcExtents();
    CalcLayout(TPM_LEFTALIGN, corner.x, corner.y);
    if (!::IsWindow(m_hWnd) || !IsWindowVisible()) {
        HideMenu();
        return;
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, m_rectWindow.left, m_rectWindow.top, m_rectWindow.Width(), m_rectWindow.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    RedrawWindow(nullptr, nullptr, kRedrawNow);
}

// Stacks the items from top to bottom and derives the window from the sum of their heights and the
// greatest width. Heights of 20, 6 and 20 give tops at 0, 20 and 26 and a total of 46. Without a
// menu it returns FALSE and leaves both results empty.
BOOL COXBitmapMenuPopupWnd::CalcLayout(UINT nAlignment, int x, int y)
{
    m_arrItemRects.RemoveAll();
    m_rectWindow.SetRectEmpty();
    if (!m_pBitmapMenu) return FALSE;

    int width = 0;
    int height = 0;
    const int count = static_cast<int>(m_pBitmapMenu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        // TRUE looks the item up by position. Its data is passed to MeasureItem by hand, because
        // this window is no system menu and no WM_MEASUREITEM arrives for it.
        m_pBitmapMenu->GetMenuItemInfo(static_cast<UINT>(i), &info, TRUE);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = m_pBitmapMenu->GetMenuItemID(i);
        measure.itemData = info.dwItemData;
        m_pBitmapMenu->MeasureItem(&measure);
        const int itemWidth = static_cast<int>(measure.itemWidth);
        const int itemHeight = static_cast<int>(measure.itemHeight);
        CRect item(0, height, itemWidth, height + itemHeight);
        m_arrItemRects.Add(item);
        height += itemHeight;
        width = std::max(width, itemWidth);
    }
    if (width == 0 && height == 0) {
        width = EMPTY_WIDTH;
        height = EMPTY_HEIGHT;
    }

    int left = 0;
    // The alignment is compared as a whole value, so one combined with other nonzero TPM_ flags
    // can fall to the default, which puts the left edge at 0.
    switch (nAlignment) {
    case TPM_LEFTALIGN: left = x; break;
    case TPM_CENTERALIGN: left = x - width / 2; break;
    case TPM_RIGHTALIGN: left = x - width; break;
    default: left = 0; break;
    }
    m_rectWindow.SetRect(left, y, left + width, y + height);

    // Frame the client rectangle, keeping its top-left corner where it was
    // asked for, and let the items fill the width the frame's right side
    // takes from the client area.
    const CPoint corner = m_rectWindow.TopLeft();
    CalcWindowRect(&m_rectWindow, 0); // the border alone, no client edge
    // With x = 100, a width of 120 and a frame 3 wide, the framed rectangle runs from 97 to 223.
    // Moving it by 3 gives 100 to 226, and extra = 6 takes the right edge to 232. The client area
    // is then 132 - 6 = 126 wide, exactly the width + extra that the items are stretched to.
    const int border = corner.x - m_rectWindow.left;
    m_rectWindow.OffsetRect(corner.x - m_rectWindow.left, corner.y - m_rectWindow.top);
    const int extra = 2 * border;
    m_rectWindow.right += extra;
    for (INT_PTR i = 0; i < m_arrItemRects.GetSize(); ++i) {
        CRect& item = m_arrItemRects[i];
        if (item.Width() < width + extra) item.right = item.left + width + extra;
    }
    return TRUE;
}

// An entering drag is handed to the menu's OnDragOver as if it were a first move, so both events
// share one path.
LRESULT COXBitmapMenuPopupWnd::OnDragEnter(WPARAM wParam, LPARAM lParam)
{
    return InCustomizeMode() ? m_pBitmapMenu->OnDragOver(wParam, lParam) : 0;
}

LRESULT COXBitmapMenuPopupWnd::OnDragOver(WPARAM wParam, LPARAM lParam)
{
    return InCustomizeMode() ? m_pBitmapMenu->OnDragOver(wParam, lParam) : 0;
}

LRESULT COXBitmapMenuPopupWnd::OnDragLeave(WPARAM wParam, LPARAM lParam)
{
    return InCustomizeMode() ? m_pBitmapMenu->OnDragLeave(wParam, lParam) : 0;
}

LRESULT COXBitmapMenuPopupWnd::OnDrop(WPARAM wParam, LPARAM lParam)
{
    return InCustomizeMode() ? m_pBitmapMenu->OnDrop(wParam, lParam) : 0;
}

// An index with no rectangle in the last layout is ignored, so -1 for "no item" may be passed.
void COXBitmapMenuPopupWnd::RedrawItem(int nIndex)
{
    if (!::IsWindow(m_hWnd) || nIndex < 0 || nIndex >= GetItemRectCount()) return;
    CRect item = m_arrItemRects[nIndex];
    RedrawWindow(&item, nullptr, kRedrawNow);
}

void COXBitmapMenuPopupWnd::UpdateFont()
{
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    // A CFont can take a new handle only when it holds none, so the old font goes first. When the
    // metrics cannot be read, the return above keeps the font in use.
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&metrics.lfMenuFont);
}

CRect COXBitmapMenuPopupWnd::GetItemRect(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetItemRectCount()) return CRect();
    return m_arrItemRects[nIndex];
}

BOOL COXBitmapMenuPopupWnd::InCustomizeMode() const
{
    return m_pBitmapMenu && m_pBitmapMenu->IsInCustomizeMode();
}

// Ids from OXBM_CMDDELETE to OXBM_CMDRECENTLYUSED belong to this window and are answered with TRUE
// even outside customisation mode, so they do not travel on to CWnd. The default case serves
// OXBM_CMDRECENTLYUSED and would also receive a new id placed inside the range without its own
// case.
BOOL COXBitmapMenuPopupWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id >= OXBM_CMDDELETE && id <= OXBM_CMDRECENTLYUSED) {
        if (InCustomizeMode()) {
            switch (id) {
            case OXBM_CMDDELETE: m_pBitmapMenu->OnCustomizeDelete(); break;
            case OXBM_CMDAPPEARANCE: m_pBitmapMenu->OnCustomizeAppearance(); break;
            case OXBM_CMDSEPARATORBEFORE: m_pBitmapMenu->OnCustomizeSeparatorBefore(); break;
            case OXBM_CMDSEPARATORAFTER: m_pBitmapMenu->OnCustomizeSeparatorAfter(); break;
            default: m_pBitmapMenu->OnCustomizeRecentlyUsed(); break;
            }
        }
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void COXBitmapMenuPopupWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!InCustomizeMode()) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // A nonzero timer means an earlier press is still waiting; the new one is dropped without
    // changing the selection.
    if (m_nPressTimer != 0) return;
    m_pBitmapMenu->SetCustomizeSelection(m_pBitmapMenu->HitTest(&point));
    // The menu may have gone while it told its owner.
    if (::IsWindow(m_hWnd)) m_nPressTimer = SetTimer(IDT_PRESS, PRESS_DELAY_MS);
}

void COXBitmapMenuPopupWnd::OnMButtonDown(UINT nFlags, CPoint point)
{
    if (!InCustomizeMode()) {
        CWnd::OnMButtonDown(nFlags, point);
        return;
    }
    m_pBitmapMenu->SetCustomizeSelection(m_pBitmapMenu->HitTest(&point));
}

void COXBitmapMenuPopupWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (!InCustomizeMode()) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    m_pBitmapMenu->SetCustomizeSelection(m_pBitmapMenu->HitTest(&point));
}

// Uses the selection that OnRButtonDown made, not the item under the release point; the point only
// places the customisation menu, in screen coordinates. A selection of -1 opens nothing.
void COXBitmapMenuPopupWnd::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!InCustomizeMode()) {
        CWnd::OnRButtonUp(nFlags, point);
        return;
    }
    const int selection = m_pBitmapMenu->GetCustomizeSelection();
    if (selection == -1) return;
    ClientToScreen(&point);
    m_pBitmapMenu->ShowCustomizeMenu(selection, point.x, point.y);
}

// The release of the left button has no handler of its own. The first move without MK_LBUTTON ends
// the waiting press, and a release with no move after it is caught by the key test in OnTimer.
void COXBitmapMenuPopupWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_nPressTimer != 0 && !(nFlags & MK_LBUTTON)) {
        KillTimer(m_nPressTimer);
        m_nPressTimer = 0;
    }
    CWnd::OnMouseMove(nFlags, point);
}

void COXBitmapMenuPopupWnd::OnPaint()
{
    // Made before the test for a menu because constructing it validates the update region;
    // otherwise Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_pBitmapMenu) return;
    const int saved = dc.SaveDC();
    dc.SetTextColor(::GetSysColor(COLOR_MENUTEXT));
    if (m_font.GetSafeHandle()) dc.SelectObject(&m_font);
    // The menu may have gained or lost items since the last layout; the smaller count keeps both
    // lookups in range.
    const int count = std::min(static_cast<int>(m_pBitmapMenu->GetMenuItemCount()), GetItemRectCount());
    for (int i = 0; i < count; ++i) {
        MENUITEMINFO info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        m_pBitmapMenu->GetMenuItemInfo(static_cast<UINT>(i), &info, TRUE);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.CtlID = 0;
        draw.itemID = m_pBitmapMenu->GetMenuItemID(i);
        draw.itemAction = ODA_DRAWENTIRE;
        draw.itemState = 0;
        // For ODT_MENU this field carries the menu handle instead of a window.
        draw.hwndItem = reinterpret_cast<HWND>(m_pBitmapMenu->GetSafeHmenu());
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = m_arrItemRects[i];
        draw.itemData = info.dwItemData;
        m_pBitmapMenu->DrawItem(&draw);
    }
    dc.RestoreDC(saved);
}

int COXBitmapMenuPopupWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    // The dialog that shows the menu keeps the activation.
    return MA_NOACTIVATE;
}

void COXBitmapMenuPopupWnd::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    // The font comes first because UpdateMenuMetrics repaints a visible window before it returns.
    UpdateFont();
    UpdateMenuMetrics();
    CWnd::OnSettingChange(uFlags, lpszSection);
}

// Makes the press timer fire once: it is stopped and cleared before the drag begins, so a later
// press is accepted. A press released after 80 ms without a mouse move still gets here at about
// 200 ms; the high bit of GetKeyState is then clear and no drag starts.
void COXBitmapMenuPopupWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != IDT_PRESS) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    KillTimer(IDT_PRESS);
    m_nPressTimer = 0;
    if (::IsWindow(m_hWnd) && InCustomizeMode() && (::GetKeyState(VK_LBUTTON) & 0x8000))
        m_pBitmapMenu->OnBeginDragItem(m_pBitmapMenu->GetCustomizeSelection());
}

// The message map enters through these, and the calls they make are virtual, so a derived class
// changes the behaviour by overriding OnDragEnter and its siblings.
LRESULT COXBitmapMenuPopupWnd::OnDragEnterMsg(WPARAM wParam, LPARAM lParam) { return OnDragEnter(wParam, lParam); }
LRESULT COXBitmapMenuPopupWnd::OnDragOverMsg(WPARAM wParam, LPARAM lParam) { return OnDragOver(wParam, lParam); }
LRESULT COXBitmapMenuPopupWnd::OnDragLeaveMsg(WPARAM wParam, LPARAM lParam) { return OnDragLeave(wParam, lParam); }
LRESULT COXBitmapMenuPopupWnd::OnDropMsg(WPARAM wParam, LPARAM lParam) { return OnDrop(wParam, lParam); }

void COXBitmapMenuPopupWnd::RegisterDropTarget(COXBitmapMenu* pMenu)
{
    COXSHBDropTarget* target = pMenu->GetDropTarget();
    if (!target) return;
    // The target is released from the window it is registered for, if there is one, before it is
    // registered here.
    if (target->m_hWnd) target->Revoke();
    target->Register(this);
}
