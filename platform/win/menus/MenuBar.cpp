// Menu bars of frames, system menus, and the window-side menu calls.
#include "platform/win/menus/MenuBar.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/menus/MenuLoop.h"

#include <unordered_map>

namespace vesk::win {

namespace {
// Ties menus to windows: it finds, measures and paints a frame's bar, keeps one system menu per
// window and destroys both when the window goes. The bar's handle is stored in the window's id
// field, and BarOf filters out child windows and destroyed menus before the drawing and
// hit-testing code uses it. System menus live in the map below, guarded by the user lock and
// filled by GetSystemMenu on request. State is read or changed under the lock, which is released
// before the calls that repaint or reframe the window.
std::unordered_map<HWND, HMENU>& SystemMenus()
{
    static auto* m = new std::unordered_map<HWND, HMENU>;
    return *m;
}
} // namespace

bool HasMenuBar(HWND hwnd) { return menus::BarOf(hwnd) != nullptr; }

int MenuBarHeight(HWND hwnd, int barWidth)
{
    HMENU bar = menus::BarOf(hwnd);
    return bar ? menus::LayoutBar(bar, hwnd, barWidth) : 0;
}

void PaintMenuBar(HDC dc, HWND hwnd, const RECT& r)
{
    HMENU bar = menus::BarOf(hwnd);
    if (!bar) return;
    menus::LayoutBar(bar, hwnd, Width(r));
    RECT all = r;
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    POINT old;
    // Item rectangles are relative to the bar's corner, so the origin moves there while drawing:
    // an item at 10,0 in a bar at 4,24 appears at 14,24. The caller's origin is put back
    // afterwards.
    SetViewportOrgEx(dc, r.left, r.top, &old);
    int n = GetMenuItemCount(bar);
    for (int i = 0; i < n; ++i) menus::DrawItem(dc, bar, i, hwnd, true, false);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

void MenuWindowGone(HWND hwnd)
{
    // A frame's menus go with it, as the menu of a window that is destroyed does.
    HMENU bar = menus::BarOf(hwnd);
    HMENU sys = nullptr;
    {
        UserLock g(UserMutex());
        auto it = SystemMenus().find(hwnd);
        if (it != SystemMenus().end()) {
            sys = it->second;
            SystemMenus().erase(it);
        }
        if (bar)
            if (auto w = GetWndQuiet(hwnd)) w->id = 0;
    }
    if (bar) DestroyMenu(bar);
    // The bar may have held this system menu as a sub-menu, and destroying the bar has then
    // destroyed it too; IsMenu avoids a second try.
    if (sys && IsMenu(sys)) DestroyMenu(sys);
}

void MenuSysCommand(HWND hwnd, WPARAM cmd, LPARAM lParam)
{
    // The low four bits are not part of the command, so 0xF103 still counts as SC_KEYMENU
    // (0xF100).
    if ((cmd & 0xFFF0) == SC_KEYMENU)
        menus::TrackBarByKey(hwnd, static_cast<char16_t>(lParam));
    else if ((cmd & 0xFFF0) == SC_MOUSEMENU)
        menus::TrackBarByMouse(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

} // namespace vesk::win

namespace vesk::win::menus {

HMENU BarOf(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    // In a child window the id field is a control id, and reading it as a menu handle could hit an
    // unrelated menu.
    if (w->style & WS_CHILD) return nullptr;
    HMENU m = reinterpret_cast<HMENU>(w->id);
    Menu* menu = m ? FindMenu(m) : nullptr;
    return menu ? m : nullptr;
}

RECT BarRectOnScreen(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    HMENU bar = BarOf(hwnd);
    if (!w || !bar) return RECT{};
    RECT win;
    DWORD style, ex;
    {
        UserLock g(UserMutex());
        POINT o = WindowOriginOnScreen(w.get());
        win = RECT{o.x, o.y, o.x + Width(w->rcWindow), o.y + Height(w->rcWindow)};
        style = w->style;
        ex = w->exStyle;
    }
    int fx, fy;
    FrameSize(style, ex & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), &fx, &fy);
    int top = win.top + fy + CaptionHeight(style, ex);
    int width = Width(win) - 2 * fx;
    int h;
    {
        UserLock g(UserMutex());
        Menu* m = FindMenu(bar);
        h = m ? m->barHeight : 0;
    }
    // Height 0 marks a bar not measured since its items or its window changed, so it is laid out
    // now.
    if (!h) h = LayoutBar(bar, hwnd, width);
    // For a window at 100,50 that is 400 wide, with a frame of 4, a caption of 20 and a bar of 18,
    // this gives 104,74 to 496,92.
    return RECT{win.left + fx, top, win.left + fx + width, top + h};
}

void RedrawBar(HWND hwnd)
{
    RECT r = BarRectOnScreen(hwnd);
    if (IsRectEmpty(&r)) return;
    RECT win;
    GetWindowRect(hwnd, &win);
    HDC dc = GetWindowDC(hwnd);
    OffsetRect(&r, -win.left, -win.top);
    PaintMenuBar(dc, hwnd, r);
    ReleaseDC(hwnd, dc);
}

} // namespace vesk::win::menus

using namespace vesk::win;
using namespace vesk::win::menus;

// Stores the handle and has the frame recomputed. A bar that was there before is not destroyed;
// the caller has to deal with it.
BOOL SetMenu(HWND hwnd, HMENU menu)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    {
        UserLock g(UserMutex());
        if (w->style & WS_CHILD) {
            SetLastError(ERROR_CHILD_WINDOW_MENU);
            return FALSE;
        }
        if (menu) {
            Menu* m = FindMenu(menu);
            if (!m) return FALSE;
            m->owner = hwnd;
            m->barHeight = 0;
        }
        w->id = reinterpret_cast<LONG_PTR>(menu);
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    if (w->style & WS_CHILD) return nullptr;
    return reinterpret_cast<HMENU>(w->id);
}

BOOL DrawMenuBar(HWND hwnd)
{
    if (!GetWnd(hwnd)) return FALSE;
    HMENU bar = BarOf(hwnd);
    // A window without a bar has none to draw (its frame stays as it is).
    if (!bar) return TRUE;
    {
        UserLock g(UserMutex());
        if (Menu* m = FindMenu(bar)) m->barHeight = 0;
    }
    // The bar's height may change with its items: recompute the frame.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

// Builds the menu on first request and returns the same one later, so changes made to it last.
// With revert the stored menu is destroyed and null returned; the next plain call builds a fresh
// one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (!GetWnd(hwnd)) return nullptr;
    auto& all = SystemMenus();
    HMENU existing = nullptr;
    {
        UserLock g(UserMutex());
        auto it = all.find(hwnd);
        if (it != all.end()) {
            // The stored menu may have been destroyed through its handle; the dead entry is then
            // dropped and a new menu can be built.
            if (IsMenu(it->second))
                existing = it->second;
            else
                all.erase(it);
        }
    }
    if (revert) {
        if (existing) {
            DestroyMenu(existing);
            UserLock g(UserMutex());
            all.erase(hwnd);
        }
        return nullptr;
    }
    if (existing) return existing;
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, u"&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, u"&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
    SetMenuDefaultItem(m, SC_CLOSE, FALSE);
    // What the window cannot do is greyed, as it would be when opened now.
    bool zoomed = IsZoomed(hwnd), iconic = IsIconic(hwnd);
    // A window in its normal state, with both box styles but no WS_THICKFRAME, gets Restore and
    // Size greyed by these tests.
    if (!zoomed && !iconic) EnableMenuItem(m, SC_RESTORE, MF_GRAYED);
    if (zoomed || iconic) EnableMenuItem(m, SC_MOVE, MF_GRAYED);
    if (!(style & WS_THICKFRAME) || zoomed || iconic) EnableMenuItem(m, SC_SIZE, MF_GRAYED);
    if (!(style & WS_MINIMIZEBOX) || iconic) EnableMenuItem(m, SC_MINIMIZE, MF_GRAYED);
    if (!(style & WS_MAXIMIZEBOX) || zoomed) EnableMenuItem(m, SC_MAXIMIZE, MF_GRAYED);
    {
        UserLock g(UserMutex());
        if (Menu* mm = FindMenu(m)) {
            // The tracking loop reads this mark: it reports the menu with MF_SYSMENU and, when the
            // owner matches, posts its choice as WM_SYSCOMMAND.
            mm->system = true;
            mm->owner = hwnd;
        }
        all[hwnd] = m;
    }
    return m;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r;
    {
        UserLock g(UserMutex());
        Menu* m = FindMenu(menu);
        if (!m) return FALSE;
        if (item >= m->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        r = m->items[item].rect;
    }
    POINT origin{};
    // Popup items are stored in client coordinates of their window, bar items relative to the bar.
    // A menu that is neither open on this thread nor the bar of this window has no place on
    // screen, so the call fails.
    if (HWND popup = PopupWindowOf(menu)) {
        ClientToScreen(popup, &origin);
    } else if (hwnd && BarOf(hwnd) == menu) {
        RECT bar = BarRectOnScreen(hwnd);
        origin = POINT{bar.left, bar.top};
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OffsetRect(&r, origin.x, origin.y);
    *rect = r;
    return TRUE;
}

int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt)
{
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && PtInRect(&r, pt)) return i;
    }
    return -1;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite)
{
    {
        UserLock g(UserMutex());
        Menu* m = FindMenu(menu);
        if (!m) return FALSE;
        Menu* where = nullptr;
        int i = ItemIndex(m, item, hilite & MF_BYPOSITION, &where);
        // A search by command can descend into a sub-menu. Such a match is refused, because the
        // highlight is set on an item of `menu` itself.
        if (i < 0 || where != m) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        auto& it = m->items[static_cast<size_t>(i)];
        it.state = (hilite & MF_HILITE) ? (it.state | MFS_HILITE) : (it.state & ~MFS_HILITE);
    }
    if (hwnd && BarOf(hwnd) == menu) RedrawBar(hwnd);
    return TRUE;
}

bool vesk::win::SysCommandDisabled(HWND hwnd, UINT cmd)
{
    HMENU sys = nullptr;
    {
        UserLock g(UserMutex());
        auto it = SystemMenus().find(hwnd);
        if (it != SystemMenus().end()) sys = it->second;
    }
    // A window whose system menu was never requested, or was destroyed, has no disabled commands.
    if (!sys || !IsMenu(sys)) return false;
    UINT state = GetMenuState(sys, cmd, MF_BYCOMMAND);
    // An item removed from the system menu disables its command just as a greyed one does.
    return state == 0xFFFFFFFFu || (state & (MF_GRAYED | MF_DISABLED)) != 0;
}
