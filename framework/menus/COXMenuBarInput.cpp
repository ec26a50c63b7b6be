// The menu bar's input machine: menu mode, opening and closing popups,
// switching between them by keys and by the mouse, and hit testing.
#include "framework/menus/COXMenuBar.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

namespace {

// Keypad keys share codes with lowercase letters: VK_NUMPAD1 is 0x61, the value of 'a'. HandleKey
// folds such values to capitals before its hot key lookup, so it asks here first; otherwise keypad
// 1 would act as the letter A. The high bit of GetKeyState marks a key that is down.
bool IsKeypadKeyDown()
{
    static const UINT keys[] = {VK_NUMPAD0, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
                                VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_MULTIPLY, VK_ADD,
                                VK_SEPARATOR, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE};
    for (UINT vk : keys)
        if (::GetKeyState(static_cast<int>(vk)) & 0x8000) return true;
    return false;
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

// --- Menu mode --------------------------------------------------------------------------

BOOL COXMenuBar::SetMenuMode(int nHotItem, BOOL bOn)
{
    // The index equal to GetCount() stands for the icon, which has no toolbar button. It is kept
    // in m_nMenuModeItem as it is, while the toolbar gets -1: with 5 buttons, item 5 is remembered
    // but no button is lit.
    const int count = GetCount();
    const int hot = (nHotItem >= 0 && nHotItem < count) ? nHotItem : -1;
    if (bOn) m_nMenuModeItem = nHotItem;
    if (bOn && m_bMenuMode) {
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(hot));
        return TRUE;
    }
    if (!bOn && !m_bMenuMode) {
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(-1));
        return TRUE;
    }
    if (bOn) {
        // An open popup refuses menu mode, so EndDropDown has to clear m_nDroppedItem before it
        // calls here.
        if (m_nDroppedItem >= 0) return FALSE;
        HWND focus = ::GetFocus();
        if (focus != m_hWnd) s_hWndOldFocus = focus;
        m_bMenuMode = TRUE;
        SetFocus();
        // Taking the focus may have been refused or undone.
        m_bMenuMode = TRUE;
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(hot));
        // When Escape led back here from a popup, the frame is still inside the menu loop
        // announced earlier, so a second WM_ENTERMENULOOP is skipped.
        if (!m_bReturnToMenuMode && m_pFrameWnd) {
            m_pFrameWnd->SendMessage(WM_ENTERMENULOOP, 0, 0);
            m_pFrameWnd->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(m_hMenu));
            m_pFrameWnd->SendMessage(WM_MENUSELECT, MAKEWPARAM(nHotItem, MF_POPUP | MF_HILITE),
                                     reinterpret_cast<LPARAM>(m_hMenu));
        }
        return TRUE;
    }
    m_bMenuMode = FALSE;
    m_nMenuModeItem = -1;
    HWND old = s_hWndOldFocus;
    s_hWndOldFocus = nullptr;
    // Focus is returned only while the bar still holds it, so a window that has taken it meanwhile
    // keeps it. The old window may have been destroyed since, hence IsWindow.
    if (::GetFocus() == m_hWnd) ::SetFocus(old && ::IsWindow(old) ? old : nullptr);
    SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(-1));
    return TRUE;
}

// --- Neighbours -------------------------------------------------------------------------

int COXMenuBar::GetPrevItem(int nItem) const
{
    // The items form a ring in which the icon, if there is one, sits at index count between the
    // last button and the first. With 5 buttons and an icon, going back from 0 gives 5 and then 4;
    // without an icon, 0 leads to 4.
    const int count = GetCount();
    const int icon = m_hIcon ? count : -1;
    if (count <= 0) return m_hIcon ? count : -1;
    if (nItem < 0) nItem = m_hIcon ? count : 0;
    int prev;
    if (nItem == count) prev = count - 1;
    else if (nItem == 0) prev = m_hIcon ? icon : count - 1;
    else prev = nItem - 1;
    if (prev >= 0 && prev < count) {
        CRect item, client;
        GetItemRect(prev, &item);
        GetClientRect(&client);
        if (item.left > client.right) prev = m_hIcon ? icon : 0;
    }
    return prev;
}

// Walks the ring of GetPrevItem the other way: with 5 buttons and an icon, 4 leads to 5 and 5 to
// 0; without an icon, 4 leads straight to 0.
int COXMenuBar::GetNextItem(int nItem) const
{
    const int count = GetCount();
    if (count <= 0) return m_hIcon ? count : -1;
    if (nItem < 0) nItem = m_hIcon ? count : 0;
    int next;
    if (nItem == count) next = 0;
    else if (nItem == count - 1) next = m_hIcon ? count : 0;
    else next = nItem + 1;
    if (next >= 0 && next < count) {
        CRect item, client;
        GetItemRect(next, &item);
        GetClientRect(&client);
        if (item.left > client.right) next = m_hIcon ? count : 0;
    }
    return next;
}

// --- Hit test ---------------------------------------------------------------------------

int COXMenuBar::HitTestBar(CPoint point, int nMode) const
{
    if (!::IsWindow(m_hWnd)) return OXMB_HT_NOTHING;
    CRect window;
    GetWindowRect(&window);
    CPoint pt = point;
    // The icon, close, restore and minimize rectangles are in window coordinates, so the point is
    // brought there first. With the window's left edge at 100, a screen x of 130 becomes 30; an
    // OXMB_HT_WINDOW point already has that form.
    if (nMode == OXMB_HT_CLIENT) ClientToScreen(&pt);
    if (nMode != OXMB_HT_WINDOW) pt.Offset(-window.left, -window.top);
    if (m_hIcon && m_rectIcon.PtInRect(pt)) return OXMB_HT_ICON;
    if (m_rectCloseBtn.PtInRect(pt)) return OXMB_HT_CLOSE;
    if (m_rectRestoreBtn.PtInRect(pt)) return OXMB_HT_RESTORE;
    if (m_rectMinimizeBtn.PtInRect(pt)) return OXMB_HT_MINIMIZE;
    CPoint client(pt.x + window.left, pt.y + window.top);
    ScreenToClient(&client);
    CRect clientRect;
    GetClientRect(&clientRect);
    if (!clientRect.PtInRect(client)) return OXMB_HT_NOTHING;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(client)) return i;
    }
    return OXMB_HT_NOTHING;
}

// --- Popups -----------------------------------------------------------------------------

void COXMenuBar::DropDownItem(int nItem)
{
    const int count = GetCount();
    const int items = m_hMenu ? ::GetMenuItemCount(m_hMenu) : 0;
    const bool isIcon = nItem == count;
    if (!m_hMenu || nItem < 0 || nItem > items || (isIcon && !m_hIcon) ||
        (!isIcon && !::GetSubMenu(m_hMenu, nItem))) {
        if (m_bMenuMode && nItem >= 0 && nItem < items) {
            const UINT id = ::GetMenuItemID(m_hMenu, nItem);
            // Menu mode ends before the command goes out, so that the focus is handed back first.
            // The loop exit is sent here because EndDropDown sends it only when an item was
            // dropped.
            SetMenuMode(0, FALSE);
            if (m_pFrameWnd) m_pFrameWnd->SendMessage(WM_EXITMENULOOP, 0, 0);
            if (HWND main = MainWindow()) ::SendMessage(main, WM_COMMAND, id, 0);
            if (!::IsWindow(m_hWnd)) return;
        }
        EndDropDown();
        return;
    }
    // Both states are read before SetMenuMode clears one and EndDropDown the other. They decide
    // whether the frame still has to be told that a menu loop begins.
    const BOOL wasOpen = m_nDroppedItem >= 0;
    const BOOL wasMenuMode = m_bMenuMode;
    SetMenuMode(0, FALSE);

    HMENU popup = nullptr;
    if (isIcon) {
        CWnd* child = nullptr;
        if (m_bCustomizeMode || !IsMDIMaximized(&child)) return;
        popup = ::GetSystemMenu(child->m_hWnd, FALSE);
    } else if (!(::GetMenuState(m_hMenu, static_cast<UINT>(nItem), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED))) {
        popup = ::GetSubMenu(m_hMenu, nItem);
    }
    if (!popup) {
        if (!m_bCustomizeMode) EndDropDown();
        return;
    }

    if (!wasMenuMode && m_pFrameWnd) {
        if (!wasOpen) {
            m_pFrameWnd->SendMessage(WM_ENTERMENULOOP, 0, 0);
            m_pFrameWnd->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(m_hMenu));
        }
        const WPARAM select = isIcon ? MAKEWPARAM(0, MF_SYSMENU) : MAKEWPARAM(nItem, MF_POPUP | MF_HILITE);
        m_pFrameWnd->SendMessage(WM_MENUSELECT, select, reinterpret_cast<LPARAM>(m_hMenu));
        if (!::IsWindow(m_hWnd)) return;
    }

    // Where the popup opens: below the item, or beside it when the screen
    // leaves too little room.
    CRect rect;
    if (isIcon) {
        CRect window;
        GetWindowRect(&window);
        rect = m_rectIcon;
        rect.OffsetRect(window.left, window.top);
    } else {
        GetItemRect(nItem, &rect);
        ClientToScreen(&rect);
    }
    UINT flags = TPM_RIGHTBUTTON;
    CPoint at;
    CRect drop = rect;
    if (IsHorizontal()) {
        // The popup needs at least 200 pixels. On a screen 1080 high, an item ending at 50 opens
        // its popup below, at y 51; one ending at 900 leaves 180, so the popup opens to its right.
        if (::GetSystemMetrics(SM_CYSCREEN) - rect.bottom >= 200) {
            at = CPoint(rect.left, rect.bottom + 1);
            drop = CRect(rect.left, rect.bottom + 1, rect.right, rect.bottom);
        } else {
            at = CPoint(rect.right + 1, rect.top);
            drop.left = rect.right + 1;
        }
    } else if (::GetSystemMetrics(SM_CXSCREEN) - rect.right >= 200) {
        at = CPoint(rect.right + 1, rect.top);
        drop.left = rect.right + 1;
    } else {
        at = CPoint(rect.left - 1, rect.top);
        drop.left = rect.left - 1;
        flags |= TPM_RIGHTALIGN;
    }

    // Order matters when one popup follows another: m_nNextDropItem is still set while EndDropDown
    // runs, which keeps it from sending WM_EXITMENULOOP between the two. Only then is it reset for
    // the new popup.
    EndDropDown();
    m_nDroppedItem = nItem;
    m_nNextDropItem = -1;
    // TB_PRESSBUTTON takes a command id, which here is the index plus one (item 0 is button 1),
    // whereas TB_SETHOTITEM takes the index itself.
    if (!m_bCustomizeMode && !isIcon) SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(nItem + 1), TRUE);

    if (m_bCustomizeMode) {
        OXMENUBAR_POPUPDATA data{popup, flags, at.x, at.y};
        SendCustomizeNotify(OXCTBN_MENUBAR_POPUP, reinterpret_cast<LPARAM>(&data));
        m_nClosedByClickItem = -1;
        EndDropDown();
        return;
    }

    m_rectDropDown = drop;
    m_nDropDownFlag = -1;
    // TrackPopupMenu runs its own message loop, in which the bar can be destroyed. The handle is
    // kept in a local so that the test afterwards does not touch members.
    const HWND self = m_hWnd;
    ::TrackPopupMenu(popup, flags, at.x, at.y, 0, MainWindow(), nullptr);
    if (!::IsWindow(self)) return;

    if (m_nNextDropItem != -1) {
        // The pressed look passes to the next item when it opens.
        PostMessage(UM_MENUBAR_DEFERRED_COMMAND, static_cast<WPARAM>(m_nNextDropItem));
        return;
    }
    // The press that closed the popup waits in the queue for the bar; over
    // this item's button it must not open the popup again. (Closed any other
    // way, with the pointer merely resting on the button, the next click
    // opens it as usual.)
    MSG press;
    // (A quick second click arrives as a double click.)
    if ((::PeekMessage(&press, m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE) &&
         press.message != WM_LBUTTONUP) ||
        ::PeekMessage(&press, m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_NOREMOVE)) {
        // The message stays queued and only its position is used; press.pt is in screen
        // coordinates. The icon reports its own code, not index count, and is compared separately.
        const int hit = HitTestBar(press.pt, OXMB_HT_SCREEN);
        if ((hit >= 0 && hit == nItem) || (hit == OXMB_HT_ICON && isIcon)) m_nClosedByClickItem = nItem;
    }
    EndDropDown();
}

// Ends the dropped state of an item and releases its button; the popup window itself is closed
// elsewhere. The frame is told that the menu loop is over unless another item is about to drop or
// Escape asked for menu mode.
void COXMenuBar::EndDropDown()
{
    if (m_nDroppedItem >= 0) {
        const int item = m_nDroppedItem;
        if (item < GetCount()) SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(item + 1), FALSE);
        m_nDroppedItem = -1;
        if (m_nNextDropItem == -1 && !m_bReturnToMenuMode) {
            if (m_pFrameWnd) m_pFrameWnd->SendMessage(WM_EXITMENULOOP, 0, 0);
        } else if (m_bReturnToMenuMode && ::IsWindow(m_hWnd)) {
            SetMenuMode(item, TRUE);
            m_nClosedByClickItem = -1;
        }
    }
    m_bReturnToMenuMode = FALSE;
}

// EndMenu makes the TrackPopupMenu call in DropDownItem return, and the code after it reads
// m_nNextDropItem, so the target has to be stored first.
void COXMenuBar::SwitchToItem(int nItem)
{
    // The open popup closes at once; the next item opens after it. (A click
    // posted to close it would land wherever the pointer rests, which may
    // be on an item of the popup itself.)
    m_nNextDropItem = nItem;
    ::EndMenu();
}

// Lets the pointer pull the open popup along the bar. Over another item it stores that item as the
// next one and posts a click meant to close the current popup, after which DropDownItem posts the
// request for the next.
BOOL COXMenuBar::OnHookMouseMove(CPoint ptScreen, HWND hWndTarget)
{
    if (!IsItemDroppedDown(this) || m_bCustomizeMode) return FALSE;
    const int count = GetCount();
    const int hit = HitTestBar(ptScreen, OXMB_HT_SCREEN);
    if (hit < 0 && hit != OXMB_HT_ICON) return FALSE;
    const int item = hit == OXMB_HT_ICON ? count : hit;
    if (item == m_nDroppedItem) return FALSE;
    m_nNextDropItem = item;
    HWND target = hWndTarget ? hWndTarget : m_hWnd;
    CPoint pt = ptScreen;
    ::ScreenToClient(m_hWnd, &pt);
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    ::PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessage(target, WM_LBUTTONUP, 0, at);
    return TRUE;
}

// Only notes which item was pressed while a popup is open, and returns FALSE on every path. The
// icon is stored as index count, the form DropDownItem uses.
BOOL COXMenuBar::OnHookLButtonDown(CPoint ptScreen)
{
    if (!IsItemDroppedDown(this) || m_bCustomizeMode) return FALSE;
    const int hit = HitTestBar(ptScreen, OXMB_HT_SCREEN);
    if (hit >= 0) m_nClosedByClickItem = hit;
    else if (hit == OXMB_HT_ICON) m_nClosedByClickItem = GetCount();
    return FALSE;
}

// --- Keyboard ---------------------------------------------------------------------------

BOOL COXMenuBar::HandleKey(UINT nChar)
{
    // The main window gets the key first, and a nonzero result ends the handling. Its handler may
    // destroy the bar, in which case nothing more may be done here.
    if (HWND main = MainWindow()) {
        if (::SendMessage(main, WM_KEYDOWN, nChar, 1)) return TRUE;
        if (!::IsWindow(m_hWnd)) return TRUE;
    }
    const int count = GetCount();
    const BOOL open = m_nDroppedItem >= 0;

    if (nChar == 0) {
        const int hot = static_cast<int>(SendMessage(TB_GETHOTITEM));
        SetMenuMode(hot >= 0 ? hot : 0, !m_bMenuMode);
        if (m_bMenuMode) return TRUE;
        if (m_pFrameWnd) m_pFrameWnd->SendMessage(WM_EXITMENULOOP, 0, 0);
        return TRUE;
    }
    if (nChar == VK_ESCAPE && m_bMenuMode) {
        SetMenuMode(0, FALSE);
        if (m_pFrameWnd) m_pFrameWnd->SendMessage(WM_EXITMENULOOP, 0, 0);
        return TRUE;
    }
    if (count <= 0) return FALSE;

    const BOOL horz = IsHorizontal();
    const int current = m_bMenuMode ? m_nMenuModeItem : -1;
    auto moveHot = [&](int item, BOOL notify) {
        m_nMenuModeItem = item;
        SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(item >= 0 && item < count ? item : -1));
        if (notify && m_pFrameWnd) {
            const WPARAM select = item == count ? MAKEWPARAM(0, MF_SYSMENU) : MAKEWPARAM(item, MF_POPUP | MF_HILITE);
            m_pFrameWnd->SendMessage(WM_MENUSELECT, select, reinterpret_cast<LPARAM>(m_hMenu));
        }
    };
    auto enter = [&]() -> BOOL {
        if (!m_bMenuMode) return FALSE;
        DropDownItem(current >= 0 && current <= count ? current : count);
        return TRUE;
    };
    auto sideways = [&](BOOL forward) -> BOOL {
        if (m_bMenuMode) {
            moveHot(forward ? GetNextItem(current) : GetPrevItem(current), TRUE);
            return TRUE;
        }
        if (!open) return FALSE;
        const int to = forward ? GetNextItem(m_nDroppedItem) : GetPrevItem(m_nDroppedItem);
        // FALSE reports the key as unhandled when the ring offers no other item. A neighbour
        // without a popup consumes the key and leaves the open popup as it is.
        if (to == m_nDroppedItem || to < 0) return FALSE;
        if (to < count && !::GetSubMenu(m_hMenu, to)) return TRUE;
        SwitchToItem(to);
        return TRUE;
    };

    // Arrows along the bar move and arrows across it open the current item: on a horizontal bar
    // Left and Right move while Up and Down open; a vertical bar swaps the pairs.
    switch (nChar) {
    case VK_LEFT: return horz ? sideways(FALSE) : enter();
    case VK_RIGHT: return horz ? sideways(TRUE) : enter();
    case VK_UP:
        if (horz) return enter();
        if (!m_bMenuMode) return FALSE;
        moveHot(GetPrevItem(current), TRUE);
        return TRUE;
    case VK_DOWN:
        if (horz) return enter();
        if (!m_bMenuMode) return FALSE;
        moveHot(GetNextItem(current), FALSE);
        return TRUE;
    case VK_RETURN: return enter();
    case VK_ESCAPE:
        // The key is still reported as unhandled; the flag makes EndDropDown go back to menu mode
        // on the same item once the popup has closed.
        if (open) m_bReturnToMenuMode = TRUE;
        return FALSE;
    default: break;
    }
    if (open || (::GetKeyState(VK_CONTROL) & 0x8000) || IsKeypadKeyDown()) return FALSE;
    wchar_t ch = static_cast<wchar_t>(nChar);
    if (ch >= u'a' && ch <= u'z') ch = static_cast<wchar_t>(ch - u'a' + u'A');
    int item = -1;
    if (!m_mapHotKeys.Lookup(ch, item)) return FALSE;
    DropDownItem(item);
    return TRUE;
}
