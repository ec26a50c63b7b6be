// The menu bar's buttons, font, the maximised child's icon and caption
// buttons, its layout and drawing, and its window messages. The input
// machine is in COXMenuBarInput.cpp, the stored menus in COXMenuBarState.cpp.
#include "framework/menus/COXMenuBar.h"

#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/sysparams.h"

#include <vector>

IMPLEMENT_DYNAMIC(COXMenuBar, COXCoolToolBar)

CRect COXMenuBar::m_rectDropDown(0, 0, 0, 0);
int COXMenuBar::m_nDropDownFlag = 0;
HWND COXMenuBar::s_hWndOldFocus = nullptr;

namespace {

constexpr UINT_PTR kDragTimer = 412;
// How long, in milliseconds, a button must be held in customise mode before OnCustomizeTimer
// reports a drag.
constexpr UINT kDragDelay = 500;

} // namespace

// The range takes in the command ids of the bar's buttons, which are their indices plus one. With
// the _EX reflect entries the handler's return value decides whether the parent also sees the
// notification; both handlers return TRUE, so it ends here.
BEGIN_MESSAGE_MAP(COXMenuBar, COXCoolToolBar)
    ON_NOTIFY_REFLECT_EX(TBN_DROPDOWN, OnReflectDropDown)
    ON_NOTIFY_REFLECT_EX(TBN_BEGINDRAG, OnReflectBeginDrag)
    ON_UPDATE_COMMAND_UI_RANGE(0, 0xFFFF, OnUpdateMenuButton)
END_MESSAGE_MAP()

COXMenuBar::COXMenuBar()
    : m_rectCloseBtn(0, 0, 0, 0), m_rectRestoreBtn(0, 0, 0, 0), m_rectMinimizeBtn(0, 0, 0, 0)
{
}

COXMenuBar::~COXMenuBar()
{
    // The popups read from stored menus are the bar's; the menus it shows
    // are not.
    for (INT_PTR i = m_arrCreatedPopups.GetSize() - 1; i >= 0; --i) {
        HMENU popup = m_arrCreatedPopups[i];
        // Destroying a menu also destroys its submenus, so a popup in the list may already be
        // gone; the IsMenu test skips those.
        if (::IsMenu(popup)) ::DestroyMenu(popup);
    }
    m_arrCreatedPopups.RemoveAll();
    if (m_nDragTimer && ::IsWindow(m_hWnd)) KillTimer(m_nDragTimer);
}

BOOL COXMenuBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!COXCoolToolBar::Create(pParentWnd, dwStyle, nID)) return FALSE;
    // The items are the drop-downs; no arrows beside them.
    const DWORD ex = static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE));
    SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(ex & ~TBSTYLE_EX_DRAWDDARROWS));
    m_bDropDownArrow = FALSE;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
    SetWindowText(u"Menu");
    // The bar keeps this pointer without owning it. Commands go to this window, and it is the one
    // asked for the active MDI child.
    m_pFrameWnd = pParentWnd;
    return TRUE;
}

// --- Buttons ----------------------------------------------------------------------------

BOOL COXMenuBar::RebuildButtons()
{
    // Kept across the rebuild and put back below if the button still exists.
    const int customized = m_nCustomizedButton;
    const int derived = m_nDerivedItem;
    // RefreshCaptionButtons returns at once while this is set, so no frame change is requested for
    // a half-emptied bar.
    m_bLayoutLock = TRUE;
    while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
    m_bLayoutLock = FALSE;
    m_mapHotKeys.RemoveAll();
    RefreshMDIIcon(FALSE);

    LRESULT result = 1;
    if (m_hMenu) {
        // A menu handle that has been destroyed leaves the bar empty and hidden, and the result is
        // FALSE. No menu at all also hides the bar but counts as success.
        if (!::IsMenu(m_hMenu)) {
            ShowBar(FALSE);
            return 0;
        }
        const int count = ::GetMenuItemCount(m_hMenu);
        std::vector<TBBUTTON> buttons;
        for (int i = 0; i < count; ++i) {
            WCHAR text[256] = {};
            ::GetMenuString(m_hMenu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
            const CString item(text);
            const int amp = item.Find(u'&');
            // The letter after the first ampersand becomes the item's hot key, stored in upper
            // case with the item's index: "&File" at position 0 gives F -> 0. An ampersand at the
            // very end marks nothing, and when two items share a letter the later one replaces the
            // earlier.
            if (amp >= 0 && amp + 1 < item.GetLength()) {
                CString key = item.Mid(amp + 1, 1);
                key.MakeUpper();
                m_mapHotKeys.SetAt(key[0], i);
            }
            // A list of one string: the text and two terminating zeros.
            std::vector<WCHAR> pool(item.GetString(), item.GetString() + item.GetLength());
            pool.push_back(0);
            pool.push_back(0);
            const LRESULT string = SendMessage(TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(pool.data()));
            TBBUTTON b{};
            b.iBitmap = -1;
            // The command id is the index plus one, so button 0 has id 1. TB_PRESSBUTTON, the drag
            // notification and DeleteButton all rely on this numbering.
            b.idCommand = i + 1;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;
            b.dwData = static_cast<DWORD_PTR>(i);
            b.iString = string;
            buttons.push_back(b);
        }
        result = buttons.empty()
                     ? 1
                     : SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    }
    const int now = GetCount();
    // Saved indices are restored only if they still fit: with three buttons now, a saved 2 comes
    // back and a saved 5 does not.
    if (customized < now) m_nCustomizedButton = customized;
    if (derived < now) m_nDerivedItem = derived;
    // The font is made once, on the first build, when there may already be buttons to measure. It
    // asks for no redraw because the code below does that.
    if (!m_bFontMade) {
        m_bFontMade = TRUE;
        UpdateMenuFont(FALSE);
    }
    if (m_hMenu) {
        RedrawToolBar(TRUE, TRUE);
        ShowBar(TRUE);
    } else {
        ShowBar(FALSE);
    }
    return static_cast<BOOL>(result != 0);
}

void COXMenuBar::ShowBar(BOOL bShow)
{
    if (!::IsWindow(m_hWnd)) return;
    CWnd* owner = m_pFrameWnd;
    // A frame window shows and hides the bar itself, at once and with a new layout. For another
    // kind of owner the bar is placed by hand along the top of the client area, with the height
    // from its own layout.
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        static_cast<CFrameWnd*>(owner)->ShowControlBar(this, bShow, FALSE);
        return;
    }
    if (!bShow) {
        ShowWindow(SW_HIDE);
        return;
    }
    if (owner && ::IsWindow(owner->m_hWnd)) {
        CRect client;
        owner->GetClientRect(&client);
        const CSize size = CalcFixedLayout(FALSE, TRUE);
        SetWindowPos(nullptr, client.left, client.top - 2, client.Width(), size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(SW_SHOWNA);
}

void COXMenuBar::RefreshIfCreated(COXMenuBar* pBar)
{
    if (pBar && ::IsWindow(pBar->m_hWnd)) pBar->RebuildButtons();
}

COXMenuBar* COXMenuBar::FindMenuBar(CWnd* pWnd)
{
    if (!pWnd) pWnd = AfxGetMainWnd();
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return nullptr;
    // Only a permanent C++ object may be cast to COXMenuBar. The recursion passes temporary
    // wrappers from FromHandle for plain windows, and this lookup returns NULL for them, so they
    // are just searched for children.
    CWnd* self = CWnd::FromHandlePermanent(pWnd->m_hWnd);
    if (self && self->IsKindOf(RUNTIME_CLASS(COXMenuBar))) return static_cast<COXMenuBar*>(self);
    for (HWND child = ::GetWindow(pWnd->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (COXMenuBar* found = FindMenuBar(CWnd::FromHandle(child))) return found;
    }
    return nullptr;
}

BOOL COXMenuBar::IsItemDroppedDown(const COXMenuBar* pBar)
{
    // The upper bound includes the button count itself, because that number stands for the child's
    // icon, which has no button.
    return pBar && pBar->m_nDroppedItem >= 0 && pBar->m_nDroppedItem <= pBar->GetCount();
}

void COXMenuBar::RegisterCurrentMenu(COXMenuBar* pBar)
{
    if (!pBar || !pBar->m_hMenu) return;
    int value = 0;
    // Each changed menu gets a number in the order of its first change: the first gets 0, the next
    // 1. Registering a menu again keeps its number.
    if (!pBar->m_mapChangedMenus.Lookup(pBar->m_hMenu, value))
        pBar->m_mapChangedMenus.SetAt(pBar->m_hMenu, static_cast<int>(pBar->m_mapChangedMenus.GetCount()));
}

// --- Font -------------------------------------------------------------------------------

void COXMenuBar::UpdateMenuFont(BOOL bRedraw)
{
    // The old font must go first, because CreateFontIndirect attaches its handle to an object that
    // has to be empty. This also lets the function run again after each settings change.
    m_fontMenu.DeleteObject();
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof(ncm);
    if (::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        m_fontMenu.CreateFontIndirect(&ncm.lfMenuFont);
    if (m_fontMenu.m_hObject) SetFont(&m_fontMenu, FALSE);
    // The control first sizes itself to the new font; then the first button's measured size is set
    // as the button size.
    if (GetCount() > 0) {
        SendMessage(TB_AUTOSIZE);
        CRect r;
        GetItemRect(0, &r);
        SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(r.Width(), r.Height()));
    }
    SetDefaultTextColor(::GetSysColor(COLOR_MENUTEXT));
    if (bRedraw) RedrawToolBar(TRUE, TRUE);
}

// --- The maximised child ----------------------------------------------------------------

BOOL COXMenuBar::IsMDIMaximized(CWnd** ppChild) const
{
    // Cleared first, so a caller that ignores a FALSE result finds NULL and not an old pointer.
    if (ppChild) *ppChild = nullptr;
    if (!m_pFrameWnd || !::IsWindow(m_pFrameWnd->m_hWnd) || !m_pFrameWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
        return FALSE;
    BOOL maximized = FALSE;
    CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(m_pFrameWnd)->MDIGetActive(&maximized);
    // A hidden child does not count even when it is maximised, so the bar shows no icon or caption
    // buttons for it.
    if (!child || !maximized || !::IsWindow(child->m_hWnd) || !child->IsWindowVisible()) return FALSE;
    if (ppChild) *ppChild = child;
    return TRUE;
}

void COXMenuBar::RefreshMDIIcon(BOOL bRedraw)
{
    // Stays NULL without a maximised child. The rest of the class therefore reads a non-null
    // m_hIcon as the sign that the icon and caption buttons may be in use.
    HICON icon = nullptr;
    CWnd* child = nullptr;
    if (IsMDIMaximized(&child)) {
        HWND h = child->m_hWnd;
        HICON logo = ::LoadIcon(nullptr, IDI_WINLOGO);
        // The search goes from the window's small icon to the class's small icon and then its
        // large one. The plain Windows logo counts as no answer, so two more queries follow, small
        // then big, each limited to one second and given up if the window hangs. The logo is used
        // only when all of them fail.
        icon = reinterpret_cast<HICON>(::SendMessage(h, WM_GETICON, ICON_SMALL, 0));
        if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtr(h, GCLP_HICONSM));
        if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtr(h, GCLP_HICON));
        if (icon == logo) icon = nullptr;
        if (!icon) {
            DWORD_PTR answer = 0;
            if (::SendMessageTimeout(h, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 1000, &answer))
                icon = reinterpret_cast<HICON>(answer);
        }
        if (!icon) {
            DWORD_PTR answer = 0;
            if (::SendMessageTimeout(h, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, 1000, &answer))
                icon = reinterpret_cast<HICON>(answer);
        }
        if (!icon) icon = logo;
    }
    // This runs on each idle update, so an unchanged icon must end it here; otherwise the bar
    // would be redrawn again and again.
    if (icon == m_hIcon) return;
    m_rectIcon.SetRectEmpty();
    // The old handle is simply overwritten. Icons obtained this way belong to the child, its class
    // or the system and must not be destroyed here.
    m_hIcon = icon;
    if (bRedraw && ::IsWindow(m_hWnd)) RedrawToolBar(TRUE, TRUE);
}

// Places the buttons in window coordinates, counted from the bar's far end, and returns the length
// they need, or 0 when there are none. The rectangles are emptied first, so an early return leaves
// nothing to draw or hit.
int COXMenuBar::CalcMDIButtonRects()
{
    m_rectCloseBtn.SetRectEmpty();
    m_rectRestoreBtn.SetRectEmpty();
    m_rectMinimizeBtn.SetRectEmpty();
    CWnd* child = nullptr;
    if (!m_hIcon || !IsMDIMaximized(&child) || !::IsWindow(m_hWnd)) return 0;
    int cx = ::GetSystemMetrics(SM_CXSIZE);
    int cy = ::GetSystemMetrics(SM_CYSIZE);
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width(), h = window.Height();
    int offset = 0;
    const BOOL horz = IsHorizontal();
    if (horz) {
        // A bar thinner than a caption button shrinks the button to fit. Otherwise the button is
        // centred, with an odd pixel going before it: height 23 and button 18 give an offset of 2
        // + 1 = 3.
        if (h < cy) cx = cy = h;
        else offset = (h - cy) / 2 + (h - cy) % 2;
        // For a bar 800 wide and 22 high with 18 by 18 buttons the offset is 2 and the rectangle
        // is (780, 4, 796, 18).
        m_rectCloseBtn = CRect(w - cx - 2, offset + 2, w - 4, offset + cy - 2);
    } else {
        if (w < cx) cx = cy = w;
        else offset = (w - cx) / 2 + (w - cx) % 2;
        m_rectCloseBtn = CRect(offset + 2, h - cx - 2, offset + cx - 2, h - 4);
    }
    int length = horz ? cx + 2 : cy + 2;
    // Either style brings both buttons; DrawMDIButtons shows the one whose style is missing as
    // inactive. With neither style only the close button remains.
    if (child->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        m_rectRestoreBtn = m_rectCloseBtn;
        m_rectMinimizeBtn = m_rectCloseBtn;
        if (horz) {
            m_rectRestoreBtn.OffsetRect(-cx, 0);
            // The minimise button touches the restore button, while a gap of two pixels separates
            // restore from close. In the 800 wide example restore starts at 762 and minimise at
            // 746, and the returned length is 20 + 36 + 6 = 62.
            m_rectMinimizeBtn.OffsetRect(-cx - (cx - 2), 0);
            length += 2 * cx;
        } else {
            m_rectRestoreBtn.OffsetRect(0, -cy);
            m_rectMinimizeBtn.OffsetRect(0, -cy - (cy - 2));
            length += 2 * cy;
        }
    }
    return length + 6;
}

void COXMenuBar::GetExtraBorders(CRect& rect, DWORD dwOrientation) const
{
    COXCoolToolBar::GetExtraBorders(rect, dwOrientation);
    // Computing the length also refreshes the stored button rectangles, which is why the const is
    // cast away. A length of 0 leaves the base class's borders as they are.
    const int length = const_cast<COXMenuBar*>(this)->CalcMDIButtonRects();
    if (dwOrientation & 2) rect.right += length;
    else rect.bottom += length;
}

void COXMenuBar::DrawExtraNonClient(CDC* pDC, const CRect& rect)
{
    if (!m_hIcon || !m_pFrameWnd || !m_pFrameWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return;
    // The rectangles are worked out again before drawing, since the bar may have changed size or
    // direction since the last time.
    CalcMDIButtonRects();
    DrawMDIButtons(pDC);
    const CRect& first = !m_rectMinimizeBtn.IsRectEmpty() ? m_rectMinimizeBtn
                         : !m_rectRestoreBtn.IsRectEmpty() ? m_rectRestoreBtn
                                                           : m_rectCloseBtn;
    // The caller's rectangle is shortened through the const reference to end six pixels before the
    // first button, so the object passed in must be modifiable. With the minimise button at 746
    // the right edge becomes 740.
    CRect& far = const_cast<CRect&>(rect);
    if (IsHorizontal()) far.right = first.left - 6;
    else far.bottom = first.top - 6;
}

// Works from the rectangles CalcMDIButtonRects stored, so that must run first. They are relative
// to the window's corner and need a window DC, not a client one.
void COXMenuBar::DrawMDIButtons(CDC* pDC)
{
    CWnd* child = nullptr;
    if (!IsMDIMaximized(&child) || m_rectCloseBtn.IsRectEmpty()) return;
    const DWORD style = child->GetStyle();
    HDC dc = pDC->GetSafeHdc();
    CRect r = m_rectCloseBtn;
    ::DrawFrameControl(dc, &r, DFC_CAPTION,
                       DFCS_CAPTIONCLOSE | (m_nPressedCaptionButton == OXMB_HT_CLOSE ? DFCS_PUSHED : 0));
    if (!m_rectRestoreBtn.IsRectEmpty()) {
        r = m_rectRestoreBtn;
        ::DrawFrameControl(dc, &r, DFC_CAPTION,
                           DFCS_CAPTIONRESTORE | ((style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE) |
                               (m_nPressedCaptionButton == OXMB_HT_RESTORE ? DFCS_PUSHED : 0));
    }
    if (!m_rectMinimizeBtn.IsRectEmpty()) {
        r = m_rectMinimizeBtn;
        ::DrawFrameControl(dc, &r, DFC_CAPTION,
                           DFCS_CAPTIONMIN | ((style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE) |
                               (m_nPressedCaptionButton == OXMB_HT_MINIMIZE ? DFCS_PUSHED : 0));
    }
}

// --- Layout -----------------------------------------------------------------------------

CSize COXMenuBar::CalcLayout(DWORD dwMode, int nLength)
{
    CSize size = COXCoolToolBar::CalcLayout(dwMode, nLength);
    // The base class's size stands for a floating bar and for one that need not fill its row. The
    // stretch pass asks for full length even without a docking flag.
    if (!m_bFullLength || !((dwMode & (LM_HORZDOCK | LM_VERTDOCK)) || m_bStretchPass)) return size;
    const int bx = 2 * ::GetSystemMetrics(SM_CXBORDER);
    const int by = 2 * ::GetSystemMetrics(SM_CYBORDER);
    CWnd* frame = m_pDockSite;
    if (!frame) frame = GetParentFrame();
    if (!frame) frame = GetOwner();
    if (!frame) frame = GetParent();
    if (!frame) return size;
    CRect client;
    frame->GetClientRect(&client);
    CFrameWnd* dockFrame = frame->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(frame) : nullptr;
    // An explicit docking flag decides the direction; LM_HORZ counts only when neither docking
    // flag is given, as can happen in the stretch pass.
    const bool horz = (dwMode & LM_HORZDOCK) || (!(dwMode & LM_VERTDOCK) && (dwMode & LM_HORZ));
    if (horz) {
        size.cx = client.Width() + 2 * bx;
        if (dockFrame) {
            CWnd* top = dockFrame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
            CWnd* bottom = dockFrame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM);
            // With both dock bars present the bottom one's real width is used in place of the
            // client width. A width of 1000 and one-pixel borders give 1000 + 2 + 2 = 1004.
            if (top && bottom) {
                CRect r;
                bottom->GetWindowRect(&r);
                size.cx = r.Width() + bx + by;
            }
        }
    } else {
        size.cy = client.Height() + 2 * by;
        if (dockFrame) {
            CWnd* left = dockFrame->GetControlBar(AFX_IDW_DOCKBAR_LEFT);
            CWnd* right = dockFrame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT);
            if (left && right) {
                CRect r;
                right->GetWindowRect(&r);
                size.cy = r.Height() + bx + by;
            }
        }
    }
    return size;
}

void COXMenuBar::RefreshCustomButtons(int nFloating)
{
    if (GetCustomButtonCount() > 0) RedrawToolBar(TRUE, TRUE);
    if (!nFloating) return;
    CFrameWnd* parent = GetParentFrame();
    if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) return;
    // GetSystemMenu with FALSE returns this window's own copy, so emptying it affects only the
    // floating frame, which then offers no commands such as Close.
    if (HMENU system = ::GetSystemMenu(parent->m_hWnd, FALSE)) {
        while (::GetMenuItemCount(system) > 0) ::DeleteMenu(system, 0, MF_BYPOSITION);
    }
}

void COXMenuBar::MarkForRelayout(DWORD)
{
    // The side passed in is not used: a docked bar has its frame lay out everything at once, and a
    // floating bar needs nothing.
    if (m_dwStyle & CBRS_FLOATING) return;
    if (CFrameWnd* parent = GetParentFrame()) parent->RecalcLayout();
}

// --- Customise mode ---------------------------------------------------------------------

BOOL COXMenuBar::IsCustomizable(BOOL bAdvanced) const { return bAdvanced != FALSE; }

BOOL COXMenuBar::BuildContextMenu(int, int x, int y)
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return FALSE;
    menu.AppendMenu(MF_STRING, ID_OXCUSTTB_DELETE, u"Delete");
    menu.AppendMenu(MF_SEPARATOR, 0, static_cast<LPCTSTR>(nullptr));
    menu.AppendMenu(MF_STRING, ID_OXCUSTTB_APPEARANCE, u"Button Appearance...");
    // The bar is the owner window of the popup, so a chosen command arrives in its own WindowProc,
    // where Delete is handled. TRUE means the menu was shown, not that something was chosen.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);
    return TRUE;
}

// Commands are never dropped on the menu bar, customising or not.
LRESULT COXMenuBar::OnDragOver(WPARAM, LPARAM lParam)
{
    if (auto* event = reinterpret_cast<SHBDropTargetEvent*>(lParam)) event->nResult = DROPEFFECT_NONE;
    return 1;
}

LRESULT COXMenuBar::OnDrop(WPARAM wParam, LPARAM lParam)
{
    OnDragOver(wParam, lParam);
    m_bDragging = FALSE;
    return 1;
}

void COXMenuBar::DeleteButton(int nIndex)
{
    const int count = GetCount();
    if (nIndex < 0 || nIndex >= count) return;
    // Later buttons take the id one lower before the button goes, which keeps id = index + 1.
    // Deleting index 1 of four turns ids 3 and 4 into 2 and 3, leaving 1, 2, 3.
    for (int i = nIndex + 1; i < count; ++i) SendMessage(TB_SETCMDID, static_cast<WPARAM>(i), i);
    SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(nIndex));
    // The item is removed from the menu as well, so button and item positions still match.
    // RegisterCurrentMenu then records the menu as changed.
    if (m_hMenu) ::DeleteMenu(m_hMenu, static_cast<UINT>(nIndex), MF_BYPOSITION);
    RegisterCurrentMenu(this);
}

void COXMenuBar::OnCustomizeTimer()
{
    // The timer serves once per press, so it and the remembered item are cleared before any test
    // can return.
    KillTimer(m_nDragTimer);
    m_nDragTimer = 0;
    const int item = m_nDragItem;
    m_nDragItem = -1;
    // The button may have been released, or the bar rebuilt with fewer items, during the wait.
    if (!(::GetKeyState(VK_LBUTTON) & 0x8000) || item < 0 || item >= GetCount()) return;
    NMTOOLBARW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_BEGINDRAG;
    nm.iItem = item + 1;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// --- Messages ---------------------------------------------------------------------------

void COXMenuBar::OnUpdateMenuButton(CCmdUI* pCmdUI)
{
    const int item = static_cast<int>(pCmdUI->m_nIndex);
    BOOL enable = FALSE;
    // A button with no menu item behind it is disabled. For an item with a popup GetMenuState puts
    // the item count in the high byte, but both tested flags lie in the low byte.
    if (m_hMenu && item < ::GetMenuItemCount(m_hMenu))
        enable = !(::GetMenuState(m_hMenu, static_cast<UINT>(item), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    pCmdUI->Enable(enable);
}

BOOL COXMenuBar::OnReflectDropDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = TBDDRET_DEFAULT;
    const auto* nm = reinterpret_cast<NMTOOLBARW*>(pNMHDR);
    OnDropDownNotify(CommandToIndex(static_cast<UINT>(nm->iItem)));
    return TRUE;
}

BOOL COXMenuBar::OnReflectBeginDrag(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    return TRUE;
}

void COXMenuBar::OnDropDownNotify(int nItem)
{
    if (nItem < 0) return;
    // The click that closes an item's popup also presses its button again. This swallows that one
    // notification, so the popup does not reopen at once; the next click opens it normally.
    if (nItem == m_nClosedByClickItem) {
        m_nClosedByClickItem = -1;
        return;
    }
    if (!m_hMenu || nItem >= ::GetMenuItemCount(m_hMenu)) return;
    const UINT id = ::GetMenuItemID(m_hMenu, nItem);
    if (id == 0) return;
    // An item with a popup has no id of its own. The opening is posted, so the toolbar can finish
    // its notification before the popup is tracked.
    if (id == static_cast<UINT>(-1) || id == 0xFFFF) {
        PostMessage(UM_MENUBAR_DEFERRED_COMMAND, static_cast<WPARAM>(nItem));
        return;
    }
    if (m_bCustomizeMode) return;
    // A command standing on the bar itself.
    EndDropDown();
    m_nDroppedItem = nItem;
    // Set while the command runs, so that a second drop-down notification for the same item in
    // that time is ignored.
    m_nClosedByClickItem = nItem;
    SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(nItem + 1), TRUE);
    if (m_pFrameWnd) m_pFrameWnd->SendMessage(WM_COMMAND, id);
    // The command may have closed the frame and destroyed the bar's window with it.
    if (!::IsWindow(m_hWnd)) return;
    m_nClosedByClickItem = -1;
    EndDropDown();
}

void COXMenuBar::ReleaseFloatingPress()
{
    // A floating bar's first button can be left pressed by its frame's drag.
    if ((m_dwStyle & CBRS_FLOATING) && GetCount() > 0) SendMessage(TB_PRESSBUTTON, 1, FALSE);
}

void COXMenuBar::RefreshCaptionButtons()
{
    // The locked bar is in the middle of losing its buttons and is redrawn afterwards anyway.
    if (m_bLayoutLock) return;
    RepositionCustomButtons(0, -1);
    if (GetStyle() & WS_VISIBLE)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void COXMenuBar::OnNcLButtonDownBar(CPoint ptScreen)
{
    const int hit = HitTestBar(ptScreen, OXMB_HT_SCREEN);
    if (hit == OXMB_HT_ICON) {
        // The button count as item number means the child's icon, whose system menu then opens
        // through the same deferred path as a popup.
        PostMessage(UM_MENUBAR_DEFERRED_COMMAND, static_cast<WPARAM>(GetCount()));
        return;
    }
    // The caption buttons lie in the non-client area. With the capture, later moves and the
    // release arrive as client messages, which WindowProc hands to the two caption routines.
    SetCapture();
    m_nPressedCaptionButton = hit;
    RefreshCaptionButtons();
}

LRESULT COXMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST: {
        if (m_hIcon) {
            const int hit = HitTestBar(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), OXMB_HT_SCREEN);
            // Codes from -5 to -2 are the icon and the three buttons; -1 and button indices go on
            // to the base class. HTCAPTION makes a press on them arrive as WM_NCLBUTTONDOWN.
            if (hit <= OXMB_HT_MINIMIZE) return HTCAPTION;
        }
        break;
    }
    case WM_NCLBUTTONDOWN:
        if (m_hIcon) {
            const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            const int hit = HitTestBar(pt, OXMB_HT_SCREEN);
            if (hit <= OXMB_HT_MINIMIZE) {
                OnNcLButtonDownBar(pt);
                return 0;
            }
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (m_hIcon && HitTestBar(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), OXMB_HT_SCREEN) == OXMB_HT_ICON) {
            CWnd* child = nullptr;
            // Posted, not sent, so the child closes only after this message has been dealt with.
            if (IsMDIMaximized(&child)) child->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
        }
        break;
    case WM_LBUTTONDOWN: {
        ReleaseFloatingPress();
        if (m_bCustomizeMode && IsCustomizable(TRUE)) {
            // A second press while the hold timer is running cancels it. Otherwise a press on a
            // button starts the wait that may end in a drag.
            if (m_nDragTimer) {
                KillTimer(m_nDragTimer);
                m_nDragTimer = 0;
                m_nDragItem = -1;
            } else if (m_nDerivedItem == -1) {
                const int hit = HitTestBar(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), OXMB_HT_CLIENT);
                if (hit >= 0) {
                    m_nDragItem = hit;
                    m_nDragTimer = SetTimer(kDragTimer, kDragDelay, nullptr);
                }
            }
            break;
        }
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A press near the start of a docked bar that hits no button begins dragging the whole
        // bar, and the control never sees the press.
        if (m_pDockBar && m_pDockContext && pt.x < 100 && OnToolHitTest(pt, nullptr) < 0) {
            CPoint screen = pt;
            ClientToScreen(&screen);
            m_pDockContext->StartDrag(screen);
            return 0;
        }
        break;
    }
    case WM_LBUTTONUP:
        if (m_nPressedCaptionButton != -1 && GetCapture() == this) {
            OnCaptionLButtonUp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        ReleaseFloatingPress();
        // Default goes straight to the control's own procedure, so the base class does not act on
        // the double click.
        return Default();
    case WM_RBUTTONDOWN: ReleaseFloatingPress(); break;
    case WM_MOUSEMOVE:
        if (m_nPressedCaptionButton != -1 && GetCapture() == this) {
            OnCaptionMouseMove(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            return 0;
        }
        if (m_bCustomizeMode) {
            // A move without the left button means the release was missed, so the pending drag is
            // dropped. Customise mode swallows all other moves, which keeps buttons from being
            // highlighted.
            if (m_nDragTimer && !(wParam & MK_LBUTTON)) {
                KillTimer(m_nDragTimer);
                m_nDragTimer = 0;
                m_nDragItem = -1;
            }
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The base class runs first and still finds the bar in menu mode; after that any loss of
        // focus ends the mode.
        const LRESULT result = COXCoolToolBar::WindowProc(message, wParam, lParam);
        m_bMenuMode = FALSE;
        return result;
    }
    case WM_TIMER:
        if (wParam == kDragTimer) {
            OnCustomizeTimer();
            return 0;
        }
        ::KillTimer(m_hWnd, 0xE000);
        ::KillTimer(m_hWnd, 0xE001);
        break;
    case WM_SETTINGCHANGE:
        // The system's menu font or colours may have changed with the settings.
        UpdateMenuFont(TRUE);
        break;
    case WM_IDLEUPDATECMDUI:
        // The idle update is how the bar notices that a child was maximised, restored or given
        // another icon.
        RefreshMDIIcon(TRUE);
        break;
    case WM_COMMAND:
        // A high word of 0 marks a menu command, not an accelerator or a control's notification.
        if (LOWORD(wParam) == ID_OXCUSTTB_DELETE && HIWORD(wParam) == 0) {
            // A nonzero answer to the notification means the deletion is not to be done here.
            if (!SendCustomizeNotify(ID_OXCUSTTB_DELETE)) DeleteButton(m_nCustomizedButton);
            return 0;
        }
        break;
    case UM_MENUBAR_DEFERRED_COMMAND: {
        // Only the last request counts.
        int item = static_cast<int>(wParam);
        MSG msg;
        // Requests still in the queue are taken out and the last replaces the rest: with 1, 2 and
        // 3 waiting, only item 3 opens.
        while (::PeekMessage(&msg, m_hWnd, UM_MENUBAR_DEFERRED_COMMAND, UM_MENUBAR_DEFERRED_COMMAND, PM_REMOVE))
            item = static_cast<int>(msg.wParam);
        DropDownItem(item);
        return 0;
    }
    default: break;
    }
    return COXCoolToolBar::WindowProc(message, wParam, lParam);
}

void COXMenuBar::OnCaptionMouseMove(CPoint point)
{
    int hit = HitTestBar(point, OXMB_HT_CLIENT);
    // Menu buttons do not count here; only the caption buttons and the icon have codes of their
    // own.
    if (hit >= 0) hit = -1;
    if (hit == m_nPressedCaptionButton) return;
    m_nPressedCaptionButton = hit;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

BOOL COXMenuBar::OnCaptionLButtonUp(CPoint point)
{
    ReleaseCapture();
    const int hit = HitTestBar(point, OXMB_HT_CLIENT);
    const int pressed = m_nPressedCaptionButton;
    // Cleared before the refresh below, so the button is drawn released again.
    m_nPressedCaptionButton = -1;
    // The command runs only if the mouse is released over the button shown as pressed; the icon
    // and empty space do nothing.
    if (hit == pressed && (hit == OXMB_HT_CLOSE || hit == OXMB_HT_RESTORE || hit == OXMB_HT_MINIMIZE)) {
        CWnd* child = nullptr;
        if (IsMDIMaximized(&child)) {
            const WPARAM command = hit == OXMB_HT_CLOSE ? SC_CLOSE : hit == OXMB_HT_RESTORE ? SC_RESTORE : SC_MINIMIZE;
            // The command is posted, so the bar finishes its own redraw before the child closes or
            // changes state.
            child->PostMessage(WM_SYSCOMMAND, command);
        }
    }
    RefreshCaptionButtons();
    return TRUE;
}
