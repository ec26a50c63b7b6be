// The MDI client window class and the default MDI procedures.
#include "platform/win/mdi.h"

#include "platform/base/wstring.h"
#include "platform/win/WinInternal.h"
#include "platform/win/menus/menus.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace vesk::win {
// Runs multiple-document windows: a client window that owns the children, the default procedures
// for its frame and children, and the tile and cascade layouts. Each client keeps a ClientData
// behind a pointer in its window extra bytes, made in WM_NCCREATE and deleted in WM_NCDESTROY.
// Requests reach ClientProc as WM_MDI messages, while DefMDIChildProc also reports focus and size
// changes straight into that data. Changes of the active child to another go through Activate, and
// SyncFrameBar then matches the frame's menu bar to the child's maximised state.
// EnsureMDIClientClass has to run before a client window can be created.
void RegisterSystemClassEx(const WNDCLASSEX& wc);
}

namespace {

// What a client window keeps: its children in creation order.
struct ClientData {
    HANDLE windowMenu = nullptr;
    // The child at position i has the id idFirstChild + i. DefFrameProc turns a menu command back
    // into a child by that rule.
    UINT idFirstChild = 0;
    // Positions decide the ids, so an erase must be followed by Renumber.
    std::vector<HWND> children;
    // Null when no child is active. The handle can outlive its window, hence the IsWindow tests
    // before it is used.
    HWND active = nullptr;
    // The last bar given through WM_MDISETMENU. It serves as the previous bar when the client has
    // no parent to ask.
    HMENU frameMenu = nullptr;
    // The frame's bar carrying a maximised child's system menu and buttons.
    HMENU decorated = nullptr;
    // Belongs to the child and is only lent to the bar. Null when the child has no system menu.
    HMENU decoratedSys = nullptr;
    // Together with the decorated bar this tells SyncFrameBar whether the decoration is already
    // right.
    HWND decoratedFor = nullptr;
};

// Null before WM_NCCREATE has stored the pointer and again after WM_NCDESTROY. The slot has this
// meaning only in an MDIClient window, so a handle from elsewhere must pass IsClient first.
ClientData* DataOf(HWND client)
{
    return reinterpret_cast<ClientData*>(::GetWindowLongPtr(client, 0));
}

bool IsClient(HWND hwnd)
{
    // Room for fifteen characters and a terminator. A longer class name is cut short but still
    // cannot equal the nine characters compared here, and the comparison ignores case.
    WCHAR name[16] = {};
    return hwnd && ::GetClassName(hwnd, name, 16) > 0 && ::lstrcmpi(name, u"MDIClient") == 0;
}

// Null when the parent is not an MDI client, which makes DefMDIChildProc fall back to ordinary
// window behaviour.
HWND ClientOfChild(HWND child)
{
    HWND parent = ::GetParent(child);
    return IsClient(parent) ? parent : nullptr;
}

// Closes the gap an erased child leaves in the ids. With a first id of 100 and three children,
// removing the second turns the third from 102 into 101.
void Renumber(HWND client, ClientData* d)
{
    UINT id = d->idFirstChild;
    for (HWND c : d->children) ::SetWindowLongPtr(c, GWLP_ID, static_cast<LONG_PTR>(id++));
    (void)client;
}

// Takes the decoration out of the bar; true when there was one.
bool Undecorate(HWND client, ClientData* d, bool redraw = true)
{
    HMENU bar = d->decorated;
    HMENU sys = d->decoratedSys;
    // Cleared before the bar is touched, so a nested call finds no decoration to take out a second
    // time.
    d->decorated = d->decoratedSys = nullptr;
    d->decoratedFor = nullptr;
    // The bar may have been destroyed since it was decorated; then only the record needed
    // clearing.
    if (!bar || !::IsMenu(bar)) return false;
    // The system menu is the child's: taken out of the bar, not destroyed.
    for (int i = ::GetMenuItemCount(bar) - 1; i >= 0; --i)
        if (sys && ::GetSubMenu(bar, i) == sys) ::RemoveMenu(bar, static_cast<UINT>(i), MF_BYPOSITION);
    // The child's system menu must be out of the bar by now, because its entries use the same
    // command ids and a search by command could reach them.
    for (UINT cmd : {static_cast<UINT>(SC_MINIMIZE), static_cast<UINT>(SC_RESTORE), static_cast<UINT>(SC_CLOSE)})
        ::DeleteMenu(bar, cmd, MF_BYCOMMAND);
    HWND frame = ::GetParent(client);
    // A bar that the frame no longer shows needs no redraw.
    if (redraw && frame && ::GetMenu(frame) == bar) ::DrawMenuBar(frame);
    return true;
}

// While the active child is maximised, the frame's bar carries its system
// menu (first, as the child's icon) and its minimise, restore and close
// buttons (at the right), since its own caption lies outside the client.
void SyncFrameBar(HWND client, ClientData* d)
{
    HWND frame = ::GetParent(client);
    HMENU bar = frame ? ::GetMenu(frame) : nullptr;
    // Null unless the active child exists and is maximised. Restoring, minimising or losing the
    // active child all lead to the path that strips the bar.
    HWND child = d->active && ::IsWindow(d->active) && ::IsZoomed(d->active) ? d->active : nullptr;
    // Nothing changed. This is also where a nested call ends once the new decoration has been
    // recorded.
    if (child && bar == d->decorated && child == d->decoratedFor) return;
    // Redrawing the bar resizes the frame, which may come back here.
    static thread_local bool busy = false;
    if (busy) return;
    // Shared by all clients on the thread. Every exit below must reset it, or no bar on this
    // thread would be updated again.
    busy = true;
    // Not redrawn yet, since one DrawMenuBar at the end covers both removal and insertion.
    bool had = Undecorate(client, d, false);
    if (!child || !bar) {
        // The bar is redrawn only if a decoration really came out of it.
        if (had && frame && bar) ::DrawMenuBar(frame);
        busy = false;
        return;
    }
    HMENU sys = ::GetSystemMenu(child, FALSE);
    MENUITEMINFO mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_TYPE | MIIM_SUBMENU | MIIM_DATA;
    mi.fType = MFT_BITMAP;
    mi.dwTypeData = reinterpret_cast<LPWSTR>(HBMMENU_SYSTEM);
    mi.hSubMenu = sys;
    // HBMMENU_SYSTEM takes its icon from the window named in the item data.
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(child);
    // A child without a system menu gets no icon entry but still gets its buttons.
    if (sys) ::InsertMenuItem(bar, 0, TRUE, &mi);
    // Closing can be switched off in the child's system menu or by its class style; either one
    // greys the button.
    const bool closeOff = vesk::win::SysCommandDisabled(child, SC_CLOSE) ||
                          (::GetClassLong(child, GCL_STYLE) & CS_NOCLOSE);
    ::AppendMenu(bar, MF_BITMAP | MF_RIGHTJUSTIFY, SC_MINIMIZE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_MINIMIZE));
    ::AppendMenu(bar, MF_BITMAP, SC_RESTORE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_RESTORE));
    ::AppendMenu(bar, MF_BITMAP | (closeOff ? MF_GRAYED : 0), SC_CLOSE, reinterpret_cast<LPCWSTR>(HBMMENU_MBAR_CLOSE));
    // Recorded before the redraw, so a WM_SIZE it sets off finds the bar already matching.
    d->decorated = bar;
    d->decoratedSys = sys;
    d->decoratedFor = child;
    ::DrawMenuBar(frame);
    busy = false;
}

// Maximised, a child's client area is the MDI client's: its frame lies outside.
void Maximize(HWND client, HWND child)
{
    // The state changes only if needed, but the placement below always runs, because WM_SIZE calls
    // this again for a child that is already maximised.
    if (!::IsZoomed(child)) ::ShowWindow(child, SW_SHOWMAXIMIZED);
    // The client area is grown by the child's borders and caption. For an 800 by 600 client, a
    // border of 4 and a caption of 20, the child goes to -4, -24 with size 808 by 628, so its own
    // client area covers the MDI client exactly.
    RECT rc;
    ::GetClientRect(client, &rc);
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLong(child, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLong(child, GWL_EXSTYLE)));
    ::SetWindowPos(child, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (ClientData* d = DataOf(client)) SyncFrameBar(client, d);
}

// Makes a child the active one: the old child is told first, then the new one is raised, shown,
// told and given the focus. A null child only deactivates the old one. Callers pass a child from
// the client's list.
void Activate(HWND client, ClientData* d, HWND child)
{
    if (child == d->active) {
        // Focus moves only if the client lies inside the active window, so a frame in the
        // background does not take the keyboard.
        if (child && ::GetFocus() != child && ::IsChild(::GetActiveWindow(), client)) ::SetFocus(child);
        return;
    }
    HWND old = d->active;
    // A maximised child hands its maximised state to the one taking over.
    const bool wasMax = old && ::IsWindow(old) && ::IsZoomed(old);
    // Set before any message goes out. SetFocus below leads back here through DefMDIChildProc, and
    // that nested call must find the child already active or it would start over.
    d->active = child;
    if (old && ::IsWindow(old)) {
        ::SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        ::SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    if (child) {
        ::SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Done before the visibility test, so a hidden child appears maximised at once instead of
        // showing first at its normal size.
        if (wasMax) Maximize(client, child);
        if (!::IsWindowVisible(child)) ::ShowWindow(child, SW_SHOWNORMAL);
        ::SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        ::SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        HWND frame = ::GetParent(client);
        // As above, the keyboard moves only while the frame is the active window.
        if (frame && ::GetActiveWindow() == frame) ::SetFocus(child);
    }
    // Needed even when Maximize has run, because the new child may not be maximised or there may
    // be none. It returns early if the bar already fits.
    SyncFrameBar(client, d);
}

// Picks the children that tiling and cascading may move, in creation order. Hidden and minimised
// ones are left out, while maximised ones stay in and are restored by the layout functions.
std::vector<HWND> Arrangeable(ClientData* d, bool skipDisabled)
{
    std::vector<HWND> out;
    for (HWND c : d->children)
        if (::IsWindowVisible(c) && !::IsIconic(c) && (!skipDisabled || ::IsWindowEnabled(c))) out.push_back(c);
    return out;
}

// The windows among the client's children, topmost first.
std::vector<HWND> InStackingOrder(HWND client, const std::vector<HWND>& windows)
{
    std::vector<HWND> out;
    // GetWindow walks from the topmost child down, so the result takes its order from the screen
    // and not from the list passed in.
    for (HWND c = ::GetWindow(client, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (std::find(windows.begin(), windows.end(), c) != windows.end()) out.push_back(c);
    return out;
}

// Steps through the visible, enabled children in creation order and wraps at the ends. Returns
// null when there are none, and returns the starting child itself when it is the only candidate,
// so callers must compare.
HWND NextChild(ClientData* d, HWND from, bool prev)
{
    std::vector<HWND> v;
    for (HWND c : d->children)
        if (::IsWindowVisible(c) && ::IsWindowEnabled(c)) v.push_back(c);
    if (v.empty()) return nullptr;
    auto it = std::find(v.begin(), v.end(), from);
    // A start that is null, hidden, disabled or already removed falls back to the first candidate.
    if (it == v.end()) return v.front();
    size_t i = static_cast<size_t>(it - v.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero: going
    // back from 0 among three gives (0 + 3 - 1) % 3 = 2.
    i = prev ? (i + v.size() - 1) % v.size() : (i + 1) % v.size();
    return v[i];
}

// Handles the client's messages in two stages. The first switch covers the creation and deletion
// of the data, when the pointer may be null; the second can rely on it.
LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ClientData* d = DataOf(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* data = new ClientData;
        // The creation parameters are optional. Without them the ids start at 0.
        if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
            data->windowMenu = ccs->hWindowMenu;
            data->idFirstChild = ccs->idFirstChild;
        }
        ::SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(data));
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        // The slot is cleared right after the delete, so any later message finds null and takes
        // the default path.
        delete d;
        ::SetWindowLongPtr(hwnd, 0, 0);
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        break;
    }
    // Messages can arrive before WM_NCCREATE has stored the data.
    if (!d) return ::DefWindowProc(hwnd, msg, wParam, lParam);

    switch (msg) {
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<MDICREATESTRUCT*>(lParam);
        if (!mcs) return 0;
        const DWORD want = mcs->style;
        // Created hidden and placed, then shown and activated, so it never
        // flashes at a provisional place.
        DWORD style = (want | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU) & ~(WS_VISIBLE | WS_MAXIMIZE |
                                                                                     WS_POPUP);
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
        const int step = vesk::win::DrawnFrameMetric(SM_CYCAPTION) + vesk::win::DrawnFrameMetric(SM_CYFRAME);
        const int n = static_cast<int>(d->children.size());
        // A default x sets y as well, whatever y was given. The diagonal starts again after eight
        // children: with ten present and a step of 24, the next goes to 2 * 24 = 48 in both
        // directions.
        if (x == CW_USEDEFAULT) {
            x = (n % 8) * step;
            y = (n % 8) * step;
        }
        // A default width decides the height too. An 800 by 600 client gives 600 by 450, and a
        // tiny client still gives at least 100 by 60.
        if (cx == CW_USEDEFAULT) {
            cx = std::max(100, (rc.right - rc.left) * 3 / 4);
            cy = std::max(60, (rc.bottom - rc.top) * 3 / 4);
        }
        // The id for the position the child will take at the end of the list.
        const UINT id = d->idFirstChild + static_cast<UINT>(d->children.size());
        // The MDICREATESTRUCT is the creation parameter, so the child finds it in lpCreateParams.
        // The child's own handlers run inside this call, which is why its handle and the client's
        // data are checked again afterwards.
        HWND child = ::CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                      static_cast<HINSTANCE>(mcs->hOwner), mcs);
        if (!child) return 0;
        if (!::IsWindow(child)) return 0;
        d = DataOf(hwnd);
        if (std::find(d->children.begin(), d->children.end(), child) == d->children.end())
            d->children.push_back(child);
        // A child created without WS_VISIBLE is listed but neither shown nor activated.
        if (want & WS_VISIBLE) {
            ::ShowWindow(child, SW_SHOWNORMAL);
            if (want & WS_MAXIMIZE) Maximize(hwnd, child);
            Activate(hwnd, d, child);
        }
        return reinterpret_cast<LRESULT>(child);
    }
    // The order matters: activation is handed on, the child leaves the list and the bar, and only
    // then is its window destroyed. The WM_PARENTNOTIFY that follows finds it unlisted and does
    // nothing more.
    case WM_MDIDESTROY: {
        HWND child = reinterpret_cast<HWND>(wParam);
        auto it = std::find(d->children.begin(), d->children.end(), child);
        if (it == d->children.end()) return 0;
        if (d->active == child) {
            HWND next = NextChild(d, child, false);
            // The child being closed was the only candidate, so there is no successor.
            if (next == child) next = nullptr;
            if (next) Activate(hwnd, d, next);
            else {
                // Cleared before the child is told. The message carries 0 as the child taking
                // over.
                d->active = nullptr;
                ::SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
            }
        }
        // Searched for again because Activate sends messages whose handlers can change the list,
        // after which the earlier iterator may no longer be valid.
        d->children.erase(std::find(d->children.begin(), d->children.end(), child));
        Renumber(hwnd, d);
        // Done while the child and its system menu still exist, so the menu can be found in the
        // bar and taken out.
        SyncFrameBar(hwnd, d);
        ::DestroyWindow(child);
        return 0;
    }
    case WM_MDIACTIVATE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        // Handles that are not in the list are ignored, which keeps the active child a member of
        // it.
        if (std::find(d->children.begin(), d->children.end(), child) != d->children.end())
            Activate(hwnd, d, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        // The maximised flag is optional output; callers that want only the handle pass 0.
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = d->active && ::IsZoomed(d->active);
        return reinterpret_cast<LRESULT>(d->active);
    case WM_MDINEXT: {
        // Without a starting child the step begins at the active one.
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : d->active;
        HWND next = NextChild(d, from, lParam != 0);
        // With a single candidate NextChild returns the active child, and the stacking order must
        // then stay as it is.
        if (next && next != d->active) {
            Activate(hwnd, d, next);
            // The child left behind goes to the bottom, so repeated Next cycles.
            if (from && lParam == 0)
                ::SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_MDIMAXIMIZE:
        if (std::find(d->children.begin(), d->children.end(), reinterpret_cast<HWND>(wParam)) != d->children.end())
            Maximize(hwnd, reinterpret_cast<HWND>(wParam));
        return 0;
    // The bar is not touched here, because the child's WM_SIZE reaches SyncFrameBar through
    // DefMDIChildProc.
    case WM_MDIRESTORE:
        ::ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    case WM_MDITILE: {
        // Tiling fills its cells in creation order, so the stacking order has no influence on it.
        auto v = Arrangeable(d, (wParam & MDITILE_SKIPDISABLED) != 0);
        return TileWindows(hwnd, static_cast<UINT>(wParam), nullptr, static_cast<UINT>(v.size()), v.data()) != 0;
    }
    case WM_MDICASCADE: {
        // In stacking order, the top one (the active child) first: it ends
        // in front, at the farthest offset, and the others keep their order
        // behind it.
        auto v = InStackingOrder(hwnd, Arrangeable(d, (wParam & MDITILE_SKIPDISABLED) != 0));
        return CascadeWindows(hwnd, static_cast<UINT>(wParam), nullptr, static_cast<UINT>(v.size()), v.data()) != 0;
    }
    case WM_MDIICONARRANGE:
        vesk::win::ArrangeIconicInOrder(hwnd, d->children);
        return 0;
    case WM_MDISETMENU: {
        // The frame's menu bar is replaced (the caller redraws it); the
        // answer is the bar it had.
        HWND frame = ::GetParent(hwnd);
        // Read before the switch below, since the answer must be the earlier bar.
        HMENU old = frame ? ::GetMenu(frame) : d->frameMenu;
        // A zero wParam keeps the current bar and merely reports it.
        if (wParam) {
            HMENU next = reinterpret_cast<HMENU>(wParam);
            if (frame && next != old) {
                // A maximised child's icon and buttons move to the new bar.
                Undecorate(hwnd, d, false);
                ::SetMenu(frame, next);
            }
            d->frameMenu = next;
        }
        if (lParam) d->windowMenu = reinterpret_cast<HANDLE>(lParam);
        // Puts the decoration on the bar now in place, if the active child is maximised.
        SyncFrameBar(hwnd, d);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
        return reinterpret_cast<LRESULT>(d->frameMenu);
    case WM_SIZE: {
        // A maximised child follows the client's size.
        if (d->active && ::IsZoomed(d->active)) Maximize(hwnd, d->active);
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFOCUS:
        // The client passes the keyboard on and keeps it only when there is no active child or
        // that child is minimised.
        if (d->active && ::IsWindow(d->active) && !::IsIconic(d->active)) ::SetFocus(d->active);
        return 0;
    case WM_DESTROY:
        // The bar belongs to the frame and can outlive the client, so the borrowed menu and
        // buttons come out while the children still exist.
        Undecorate(hwnd, d);
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PARENTNOTIFY:
        // Catches a child destroyed without WM_MDIDESTROY, which would otherwise stay in the list.
        if (LOWORD(wParam) == WM_DESTROY) {
            HWND gone = reinterpret_cast<HWND>(lParam);
            auto it = std::find(d->children.begin(), d->children.end(), gone);
            if (it != d->children.end()) {
                d->children.erase(it);
                Renumber(hwnd, d);
                if (d->active == gone) {
                    // A child destroyed directly still hands activation on.
                    d->active = nullptr;
                    // With active already null, Activate sends nothing to the dying window. The
                    // null start makes NextChild choose the first candidate.
                    if (HWND next = NextChild(d, nullptr, false)) Activate(hwnd, d, next);
                }
                // Still true if no other child took over, because Activate did not run and the
                // buttons are still in the bar.
                if (d->decoratedFor == gone) SyncFrameBar(hwnd, d);
            }
        }
        return 0;
    default:
        return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

namespace vesk::win {

// May be called repeatedly and from several threads; the registration runs once.
void EnsureMDIClientClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = ClientProc;
        // Room for the ClientData pointer that DataOf reads at offset 0.
        wc.cbWndExtra = sizeof(void*);
        // A system colour used as a class brush is given as its index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1));
        wc.lpszClassName = u"MDIClient";
        RegisterSystemClassEx(wc);
    });
}

} // namespace vesk::win

// Takes the messages a frame does not handle itself. With a window that is not an MDIClient the
// data stays null, so the command and caption handling is skipped, while sizing and focus still
// work.
LRESULT DefFrameProc(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ClientData* d = IsClient(hWndMDIClient) ? DataOf(hWndMDIClient) : nullptr;
    switch (uMsg) {
    case WM_COMMAND:
        // A zero lParam means a menu or accelerator; notifications from controls carry a window
        // handle.
        if (d && lParam == 0) {
            const UINT id = LOWORD(wParam);
            // With a first id of 100 and three children, commands 100 to 102 select positions 0 to
            // 2.
            if (id >= d->idFirstChild && id < d->idFirstChild + d->children.size()) {
                // The Window menu's entry brings a minimised child back too.
                HWND child = d->children[id - d->idFirstChild];
                ::SendMessage(hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
                if (::IsWindow(child) && ::IsIconic(child)) ::SendMessage(child, WM_SYSCOMMAND, SC_RESTORE, 0);
                return 0;
            }
            // System commands of a maximised child's menu go to the child.
            if (id >= 0xF000 && d->active && ::IsZoomed(d->active))
                return ::SendMessage(d->active, WM_SYSCOMMAND, wParam, lParam);
        }
        break;
    case WM_SIZE:
        // The client fills the frame's whole client area. A frame that needs room for a toolbar
        // has to handle WM_SIZE itself.
        if (hWndMDIClient && ::IsWindowVisible(hWndMDIClient))
            ::MoveWindow(hWndMDIClient, 0, 0, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                         TRUE);
        return 0;
    case WM_SETFOCUS:
        if (hWndMDIClient && ::IsWindowVisible(hWndMDIClient)) ::SetFocus(hWndMDIClient);
        return 0;
    case WM_NCACTIVATE:
        // The active child's caption follows the frame's.
        if (d && d->active && ::IsWindow(d->active)) ::SendMessage(d->active, WM_NCACTIVATE, wParam, lParam);
        // Goes on to DefWindowProc, which still has to handle the frame's own caption.
        break;
    default:
        break;
    }
    return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// Stands in for DefWindowProc in a child window. Each special case needs a real MDI client as
// parent; without one the message gets the default treatment.
LRESULT DefMDIChildProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND client = ClientOfChild(hWnd);
    switch (uMsg) {
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
        if (client) {
            ClientData* d = DataOf(client);
            // Lets a click or a focus change activate the child. The first test stops the
            // recursion when Activate itself sets the focus, and the list test leaves out a child
            // that is still being created.
            if (d && d->active != hWnd && std::find(d->children.begin(), d->children.end(), hWnd) != d->children.end())
                Activate(client, d, hWnd);
        }
        return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing, as the system
        // uses them itself.
        if (client && ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW)) {
            ::SendMessage(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), (wParam & 0xFFF0) == SC_PREVWINDOW);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (client) {
            ::SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        }
        break;
    case WM_SIZE:
        // The keyboard leaves the hidden contents of a minimised child for the client.
        if (client && wParam == SIZE_MINIMIZED) {
            HWND focus = ::GetFocus();
            if (focus && (focus == hWnd || ::IsChild(hWnd, focus))) ::SetFocus(client);
        }
        if (client)
            if (ClientData* d = DataOf(client)) SyncFrameBar(client, d);
        break;
    case WM_GETMINMAXINFO:
        if (client) {
            // Maximised, a child fills the client with its frame outside it.
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            RECT rc;
            ::GetClientRect(client, &rc);
            ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE)), FALSE,
                                 static_cast<DWORD>(::GetWindowLong(hWnd, GWL_EXSTYLE)));
            // The same geometry as in Maximize, so ShowWindow already puts the child where
            // Maximize would.
            mmi->ptMaxSize.x = rc.right - rc.left;
            mmi->ptMaxSize.y = rc.bottom - rc.top;
            mmi->ptMaxPosition.x = rc.left;
            mmi->ptMaxPosition.y = rc.top;
            return 0;
        }
        break;
    default:
        break;
    }
    return ::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

// Turns Ctrl+F4, Ctrl+F6 and Ctrl+Tab into system commands for the active child. Call it from the
// message loop before translating and dispatching; TRUE means the key has been used up.
BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg)
{
    if (!lpMsg || !::IsWindow(hWndClient)) return FALSE;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN) return FALSE;
    // A negative key state means down, so this requires Ctrl without Alt.
    if (::GetKeyState(VK_CONTROL) >= 0 || ::GetKeyState(VK_MENU) < 0) return FALSE;
    // Asked by message, so a client of any class that keeps MDI children works.
    HWND active = reinterpret_cast<HWND>(::SendMessage(hWndClient, WM_MDIGETACTIVE, 0, 0));
    if (!active || !::IsWindow(active) || !::IsWindowEnabled(active)) return FALSE;
    // Shift reverses the direction. The child's DefMDIChildProc turns the command into WM_MDINEXT
    // for its client.
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    WPARAM cmd = 0;
    switch (lpMsg->wParam) {
    case VK_F4: cmd = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: cmd = shift ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
    }
    ::SendMessage(active, WM_SYSCOMMAND, cmd, 0);
    return TRUE;
}

// Arranges the windows in a grid over the given rectangle, or over the parent's client area if
// none is given. Returns how many were arranged, 0 for an empty list.
WORD TileWindows(HWND hwndParent, UINT wHow, const RECT* lpRect, UINT cKids, const HWND* lpKids)
{
    if (!cKids || !lpKids) return 0;
    RECT rc;
    if (lpRect) rc = *lpRect;
    else ::GetClientRect(hwndParent, &rc);
    const int n = static_cast<int>(cKids);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Columns side by side (vertical) or rows one above the other (horizontal),
    // a grid when there are many.
    int cols, rows;
    // The horizontal flag counts only up to three windows; beyond that the grid is chosen by
    // number alone.
    if (n <= 3) {
        cols = (wHow & MDITILE_HORIZONTAL) ? 1 : n;
        rows = (wHow & MDITILE_HORIZONTAL) ? n : 1;
    } else {
        // Five windows give a root of about 2.24, so 3 columns and (5 + 2) / 3 = 2 rows. The last
        // row then has one empty cell.
        cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        rows = (n + cols - 1) / cols;
    }
    for (int i = 0; i < n; ++i) {
        const int c = i % cols, r = i / cols;
        // Both edges are computed from the full width, so neighbours share an edge and rounding
        // leaves no gap: a width of 100 in three columns splits at 33 and 66.
        const int x0 = rc.left + w * c / cols, x1 = rc.left + w * (c + 1) / cols;
        const int y0 = rc.top + h * r / rows, y1 = rc.top + h * (r + 1) / rows;
        // Must come before the placement, as a maximised window would otherwise keep that state in
        // its cell.
        if (::IsZoomed(lpKids[i])) ::ShowWindow(lpKids[i], SW_RESTORE);
        ::SetWindowPos(lpKids[i], nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return static_cast<WORD>(n);
}

// Overlaps the windows along a diagonal, one caption step apart. The flags are ignored here;
// WM_MDICASCADE filters out disabled children before calling.
WORD CascadeWindows(HWND hwndParent, UINT, const RECT* lpRect, UINT cKids, const HWND* lpKids)
{
    if (!cKids || !lpKids) return 0;
    RECT rc;
    if (lpRect) rc = *lpRect;
    else ::GetClientRect(hwndParent, &rc);
    const int step = vesk::win::DrawnFrameMetric(SM_CYCAPTION) + vesk::win::DrawnFrameMetric(SM_CYFRAME);
    const int n = static_cast<int>(cKids);
    // Shrunk by the total offset so that the last window still ends at the edge. With 800 across,
    // a step of 24 and four windows, each is 728 wide and the last starts at 72. The minimum size
    // can push windows past the edge.
    const int w = std::max(100, (rc.right - rc.left) - step * (n - 1));
    const int h = std::max(60, (rc.bottom - rc.top) - step * (n - 1));
    // The first in the list ends on top, at the farthest offset.
    for (int i = 0; i < n; ++i) {
        // Walks the list backwards, raising each window in turn: three windows are placed in the
        // order 2, 1, 0 at offsets of 0, 1 and 2 steps.
        HWND c = lpKids[n - 1 - i];
        if (::IsZoomed(c)) ::ShowWindow(c, SW_RESTORE);
        ::SetWindowPos(c, HWND_TOP, rc.left + step * i, rc.top + step * i, w, h, SWP_NOACTIVATE);
    }
    return static_cast<WORD>(n);
}
