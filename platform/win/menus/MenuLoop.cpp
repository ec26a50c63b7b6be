// The menu tracking loop: opens popups, follows the mouse and keys, tells
// the owner what happens (WM_INITMENU... WM_EXITMENULOOP) and reports the choice.
#include "platform/win/menus/MenuLoop.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/menus/MenuBar.h"
#include "platform/win/menus/PopupMenu.h"
#include "platform/win/sysparams.h"

#include <vector>

namespace vesk::win::menus {

namespace {

// Runs a menu from opening to choice as a modal loop on the calling thread. RunBar and RunPopup
// create a Tracker, announce the start to the owner, open or select an item and call Run, which
// turns messages into calls such as Mouse, Key and Char. levels_ is the stack of open popups,
// outermost first, while the bar's selection sits in barSel_. Ending is a flag set by End: Run
// then returns, Finish closes the popups and PostCommand delivers the choice. Items are read as
// Snapshot copies, so no lock is held while messages go out.
constexpr DWORD kErrorPopupAlreadyActive = 1446;
// Set on the popup under the mouse; Run picks out the hover timer from other timer messages by
// this id.
constexpr UINT_PTR kHoverTimer = 0xFF01;

// One open popup. Level k + 1 was opened from the selected item of level k, and sel is -1 while
// nothing is selected.
struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    int sel = -1;
};

// A copy of an item taken under the lock. A message handler may change or destroy the menu, so a
// MenuItem pointer held across a message could be left dangling. ok stays false for a missing menu
// or index.
struct Snapshot {
    UINT type = 0, state = 0, id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    RECT rect{};
    bool ok = false;
};

Snapshot Item(HMENU menu, int i)
{
    UserLock g(UserMutex());
    Snapshot s;
    Menu* m = FindMenu(menu);
    if (!m || i < 0 || static_cast<size_t>(i) >= m->items.size()) return s;
    auto& it = m->items[static_cast<size_t>(i)];
    s = Snapshot{it.type, it.state, it.id, it.sub, it.text, it.rect, true};
    return s;
}

bool IsSystem(HMENU menu)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    return m && m->system;
}

HWND SystemMenuOwner(HMENU menu)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    return m ? m->owner : nullptr;
}

void SetHilite(HMENU menu, int i, bool on)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    if (!m || i < 0 || static_cast<size_t>(i) >= m->items.size()) return;
    auto& st = m->items[static_cast<size_t>(i)].state;
    st = on ? (st | MFS_HILITE) : (st & ~MFS_HILITE);
}

// Greyed items count as selectable: they can be highlighted, but Execute and the calls that open
// sub-menus refuse them.
bool Selectable(const Snapshot& s) { return s.ok && !(s.type & MFT_SEPARATOR); }

class Tracker;
// The innermost tracker of this thread. Trackers link through prev_ and must be destroyed in the
// reverse order of their creation.
thread_local Tracker* t_tracker = nullptr;

class Tracker {
public:
    Tracker(HWND owner, UINT flags, bool popupMode) : owner_(owner), flags_(flags), popupMode_(popupMode)
    {
        notify_ = !(flags & TPM_NONOTIFY);
        prev_ = t_tracker;
        t_tracker = this;
    }
    ~Tracker()
    {
        t_tracker = prev_;
        if (ended_) CloseHandle(ended_);
    }

    HWND owner_;
    UINT flags_;
    bool popupMode_;
    bool notify_ = true;
    Tracker* prev_;
    HMENU bar_ = nullptr;
    int barSel_ = -1;
    std::vector<Level> levels_;
    bool done_ = false;
    // Set when the menu ends from inside a message the loop's wait served
    // (EndMenu in a sent message), so that the wait returns and sees it.
    HANDLE ended_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    UINT cmd_ = 0;
    bool cmdSystem_ = false;
    bool idleSent_ = false;

    // Sends to the owner unless TPM_NONOTIFY muted it or the window is gone; the result is then 0,
    // as for a message nobody answered.
    LRESULT Notify(UINT msg, WPARAM w, LPARAM l) { return notify_ && IsWindow(owner_) ? SendMessage(owner_, msg, w, l) : 0; }

    void MenuSelect(HMENU menu, int i, bool mouse)
    {
        Snapshot s = Item(menu, i);
        if (!s.ok) return;
        UINT f = (s.type | s.state) & 0xFFFF & ~MFS_DEFAULT;
        if (s.sub) f |= MF_POPUP;
        if (mouse) f |= MF_MOUSESELECT;
        if (IsSystem(menu)) f |= MF_SYSMENU;
        // A pop-up item is named by its position and a command by its id: a pop-up at index 2
        // sends 2 together with MF_POPUP.
        UINT lo = s.sub ? static_cast<UINT>(i) : s.id;
        Notify(WM_MENUSELECT, MAKEWPARAM(lo, f), reinterpret_cast<LPARAM>(menu));
    }

    void InvalidateItem(HWND wnd, HMENU menu, int i)
    {
        Snapshot s = Item(menu, i);
        if (wnd && s.ok) InvalidateRect(wnd, &s.rect, TRUE);
    }

    // Selects item `i` of level `k` (-1: none).
    void Select(size_t k, int i, bool mouse)
    {
        Level& L = levels_[k];
        // Leaving early avoids a repaint and a repeated WM_MENUSELECT for mouse moves within the
        // same item.
        if (L.sel == i) return;
        if (L.sel >= 0) {
            SetHilite(L.menu, L.sel, false);
            InvalidateItem(L.wnd, L.menu, L.sel);
        }
        L.sel = i;
        if (i >= 0) {
            SetHilite(L.menu, i, true);
            InvalidateItem(L.wnd, L.menu, i);
            MenuSelect(L.menu, i, mouse);
        }
        if (L.wnd) UpdateWindow(L.wnd);
    }

    // The bar has no Level: its highlight lives in the item state, and the whole bar is repainted
    // on the owner's frame.
    void SelectBar(int i, bool mouse)
    {
        if (barSel_ == i) return;
        if (barSel_ >= 0) SetHilite(bar_, barSel_, false);
        barSel_ = i;
        if (i >= 0) {
            SetHilite(bar_, i, true);
            MenuSelect(bar_, i, mouse);
        }
        RedrawBar(owner_);
    }

    // Returns the top-left screen point for a popup of size sz. In popup mode the first popup
    // hangs on x,y with the TPM_ alignment; other popups sit beside or below the anchor rectangle.
    POINT Place(SIZE sz, RECT anchor, bool beside, int x, int y, bool first)
    {
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        POINT p;
        // On a screen 1920 wide, a left-aligned popup 200 wide at x 1800 would end at 2000, so it
        // flips to 1600.
        if (first && popupMode_) {
            p.x = (flags_ & TPM_RIGHTALIGN) ? x - sz.cx : (flags_ & TPM_CENTERALIGN) ? x - sz.cx / 2 : x;
            p.y = (flags_ & TPM_BOTTOMALIGN) ? y - sz.cy : (flags_ & TPM_VCENTERALIGN) ? y - sz.cy / 2 : y;
            // Off the right or bottom edge: flip to the other side of the point.
            if (p.x + sz.cx > work.right) p.x = std::max<LONG>(x - sz.cx, work.left);
            if (p.y + sz.cy > work.bottom) p.y = std::max<LONG>(y - sz.cy, work.top);
        } else if (beside) {
            p.x = anchor.right - 3;
            p.y = anchor.top - kPopupBorder;
            // No room on the right: for an anchor from 1700 to 1850, a popup 200 wide would reach
            // 2047 on a screen of 1920. It goes to 1503 instead and overlaps the anchor by 3 on
            // the other side.
            if (p.x + sz.cx > work.right) p.x = anchor.left - sz.cx + 3;
            if (p.y + sz.cy > work.bottom) p.y = work.bottom - sz.cy;
        } else {
            p.x = anchor.left;
            p.y = anchor.bottom;
            if (p.x + sz.cx > work.right) p.x = work.right - sz.cx;
            if (p.y + sz.cy > work.bottom) p.y = anchor.top - sz.cy;
        }
        // The outer max wins for a popup larger than the screen, so its top-left corner stays
        // visible.
        p.x = std::max<LONG>(work.left, std::min<LONG>(p.x, work.right - sz.cx));
        p.y = std::max<LONG>(work.top, std::min<LONG>(p.y, work.bottom - sz.cy));
        return p;
    }

    void Open(HMENU sub, int fromPos, RECT anchor, bool beside, int x, int y, bool selectFirst)
    {
        Notify(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(fromPos, IsSystem(sub) ? 1 : 0));
        // The owner may have destroyed the menu or ended the loop while handling WM_INITMENUPOPUP,
        // so both are checked before a window is made.
        if (!IsMenu(sub) || done_) return;
        HWND wnd = CreatePopupWindow(sub, owner_);
        if (!wnd) return;
        RECT wr;
        GetWindowRect(wnd, &wr);
        POINT p = Place(SIZE{Width(wr), Height(wr)}, anchor, beside, x, y, levels_.empty());
        // Pushed after Place, which needs to know whether this is the first popup, and before
        // MoveSel, which works on the new level.
        levels_.push_back(Level{sub, wnd, -1});
        SetWindowPos(wnd, HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(wnd);
        if (selectFirst) MoveSel(levels_.size() - 1, +1, -1);
    }

    // Opens the sub-menu of the selected item of level k.
    void OpenSubOf(size_t k, bool selectFirst)
    {
        // A copy, not a reference: CloseFrom and Open change levels_, and growing the vector would
        // move its elements.
        Level L = levels_[k];
        Snapshot s = Item(L.menu, L.sel);
        if (!s.sub || (s.state & MFS_GRAYED)) return;
        CloseFrom(k + 1);
        RECT r = s.rect;
        MapWindowPoints(L.wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        Open(s.sub, L.sel, r, true, 0, 0, selectFirst);
    }

    void OpenBarItem(int i, bool selectFirst, bool mouse)
    {
        CloseFrom(0);
        SelectBar(i, mouse);
        Snapshot s = Item(bar_, i);
        if (!s.sub || (s.state & MFS_GRAYED)) return;
        RECT bar = BarRectOnScreen(owner_);
        RECT r = s.rect;
        OffsetRect(&r, bar.left, bar.top);
        Open(s.sub, i, r, false, 0, 0, selectFirst);
    }

    // Closes popups from the deepest down to level k. An entry leaves levels_ before its window is
    // destroyed, so code run by messages meanwhile no longer finds it there.
    void CloseFrom(size_t k)
    {
        while (levels_.size() > k) {
            Level L = levels_.back();
            levels_.pop_back();
            if (L.sel >= 0) SetHilite(L.menu, L.sel, false);
            if (L.wnd) DestroyWindow(L.wnd);
            Notify(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(L.menu), MAKELPARAM(0, IsSystem(L.menu) ? MF_SYSMENU : 0));
        }
    }

    // A submenu closed by a key: the owner hears the parent's item (the one
    // that opened it) selected again, as it stays highlighted.
    void ReselectParent(size_t k)
    {
        // k is the level just closed, so its opener is at k - 1: closing level 2 reports the
        // selected item of level 1.
        if (k == 0 || k > levels_.size()) return;
        const Level& P = levels_[k - 1];
        if (P.sel >= 0) MenuSelect(P.menu, P.sel, false);
    }

    int Count(HMENU m) { return std::max(GetMenuItemCount(m), 0); }

    // Moves the selection of level k by `dir` from `from` (-1: from the start/end).
    void MoveSel(size_t k, int dir, int from)
    {
        HMENU m = levels_[k].menu;
        int n = Count(m);
        if (!n) return;
        // Starting outside the range makes the first step land on an end: with 4 items, -1 steps
        // forward to 0 and 4 steps back to 3. Adding n below keeps the remainder from going
        // negative, so back from 0 gives 3.
        int i = from < 0 ? (dir > 0 ? -1 : n) : from;
        for (int step = 0; step < n; ++step) {
            i = (i + dir + n) % n;
            if (Selectable(Item(m, i))) {
                Select(k, i, false);
                return;
            }
        }
    }

    // Records the choice and ends the loop; the id goes out through PostCommand or as the return
    // value once the popups are closed. Separators, greyed items and items with a sub-menu are
    // ignored and the menu stays open.
    void Execute(HMENU menu, int i)
    {
        Snapshot s = Item(menu, i);
        if (!Selectable(s) || s.sub) return;
        if (s.state & MFS_GRAYED) return;
        cmd_ = s.id;
        // Another window's system menu shown in this bar (a maximised MDI
        // child's) sends its choice as a command, for the frame to pass on.
        cmdSystem_ = IsSystem(menu) && SystemMenuOwner(menu) == owner_;
        End();
    }

    void Cancel() { End(); }
    // Leaves levels_ and the selection alone, so EndMenu can be called from a message handler
    // while a Tracker method is still working on a level.
    void End()
    {
        done_ = true;
        // The event is manual-reset, so a set that comes before the wait is not lost. If it could
        // not be created, the wait runs in 50 ms steps instead.
        if (ended_) SetEvent(ended_);
    }

    // --- Keyboard
    void Key(UINT vk)
    {
        if (levels_.empty()) {
            // Only the bar is selected.
            int n = Count(bar_);
            switch (vk) {
            case VK_LEFT:
            case VK_RIGHT: {
                if (!n) return;
                int i = barSel_;
                int d = vk == VK_RIGHT ? 1 : -1;
                for (int step = 0; step < n; ++step) {
                    i = (i + d + n) % n;
                    if (Selectable(Item(bar_, i))) break;
                }
                SelectBar(i, false);
                return;
            }
            case VK_DOWN:
            case VK_UP:
            case VK_RETURN: {
                // Down, Up and Enter open the item's popup; a bar item without one reacts to Enter
                // alone.
                Snapshot s = Item(bar_, barSel_);
                if (s.sub)
                    OpenBarItem(barSel_, true, false);
                else if (vk == VK_RETURN)
                    Execute(bar_, barSel_);
                return;
            }
            case VK_ESCAPE: Cancel(); return;
            default: return;
            }
        }
        size_t k = levels_.size() - 1;
        Level& L = levels_[k];
        switch (vk) {
        case VK_DOWN: MoveSel(k, +1, L.sel); return;
        case VK_UP: MoveSel(k, -1, L.sel); return;
        case VK_HOME: MoveSel(k, +1, -1); return;
        case VK_END: MoveSel(k, -1, -1); return;
        // Opens the sub-menu if there is a usable one. Otherwise, when a bar is being tracked, the
        // popup of the next bar item replaces the open ones.
        case VK_RIGHT: {
            Snapshot s = Item(L.menu, L.sel);
            if (s.sub && !(s.state & MFS_GRAYED)) {
                OpenSubOf(k, true);
            } else if (bar_) {
                int n = Count(bar_), i = barSel_;
                for (int step = 0; step < n; ++step) {
                    i = (i + 1) % n;
                    if (Selectable(Item(bar_, i))) break;
                }
                OpenBarItem(i, true, false);
            }
            return;
        }
        case VK_LEFT:
            if (k > 0) {
                CloseFrom(k);
                ReselectParent(k);
            } else if (bar_) {
                int n = Count(bar_), i = barSel_;
                for (int step = 0; step < n; ++step) {
                    i = (i - 1 + n) % n;
                    if (Selectable(Item(bar_, i))) break;
                }
                OpenBarItem(i, true, false);
            }
            return;
        case VK_RETURN: {
            Snapshot s = Item(L.menu, L.sel);
            if (!s.ok) return;
            if (s.sub)
                OpenSubOf(k, true);
            else if (s.state & MFS_GRAYED)
                Cancel();
            else
                Execute(L.menu, L.sel);
            return;
        }
        case VK_ESCAPE:
            // Escape goes back one step: a sub-menu closes to its parent, and a bar's popup closes
            // with the bar item still selected, so that a second Escape ends the loop. A lone
            // popup ends at once.
            if (k > 0 || bar_) {
                CloseFrom(k);
                if (k > 0) ReselectParent(k);
            } else
                Cancel();
            return;
        default: return;
        }
    }

    void Char(char16_t ch)
    {
        HMENU m = levels_.empty() ? bar_ : levels_.back().menu;
        int cur = levels_.empty() ? barSel_ : levels_.back().sel;
        int n = Count(m);
        std::vector<int> hits;
        char16_t up = static_cast<char16_t>(UpperChar(ch));
        for (int i = 0; i < n; ++i) {
            Snapshot s = Item(m, i);
            // The text of owner-drawn and bitmap items is not searched, so a letter meant for them
            // reaches the owner through WM_MENUCHAR.
            if (!Selectable(s) || (s.type & (MFT_OWNERDRAW | MFT_BITMAP))) continue;
            char16_t mn = Mnemonic(s.text);
            if (mn && static_cast<char16_t>(UpperChar(mn)) == up) hits.push_back(i);
        }
        int target = -1;
        bool execute = false;
        // No mnemonic matches, so the owner decides. The low word of its answer is an item
        // position, not an id.
        if (hits.empty()) {
            UINT f = (m == bar_ ? 0 : MF_POPUP) | (IsSystem(m) ? MF_SYSMENU : 0);
            LRESULT r = Notify(WM_MENUCHAR, MAKEWPARAM(ch, f), reinterpret_cast<LPARAM>(m));
            switch (HIWORD(r)) {
            case MNC_CLOSE: Cancel(); return;
            case MNC_EXECUTE: target = LOWORD(r); execute = true; break;
            case MNC_SELECT: target = LOWORD(r); break;
            default: return;
            }
        } else if (hits.size() == 1) {
            target = hits[0];
            execute = true;
        } else {
            // Several items share the letter: each press selects the next.
            target = hits[0];
            // With hits at 1, 4 and 6, the selection moves from 4 to 6, and from 6 back to 1.
            for (int h : hits)
                if (h > cur) {
                    target = h;
                    break;
                }
        }
        if (target < 0 || target >= n) return;
        if (levels_.empty()) {
            if (execute && Item(bar_, target).sub)
                OpenBarItem(target, true, false);
            else if (execute)
                Execute(bar_, target);
            else
                SelectBar(target, false);
            return;
        }
        size_t k = levels_.size() - 1;
        Select(k, target, false);
        if (execute) {
            if (Item(m, target).sub)
                OpenSubOf(k, true);
            else
                Execute(m, target);
        }
    }

    // --- Mouse
    // Which level (or the bar: -2) and item is under the point; level -1 is nowhere.
    void HitTest(POINT pt, int* level, int* item)
    {
        *level = -1;
        *item = -1;
        // Deepest popup first, because it lies on top where popups overlap. A point inside a popup
        // but on no item gives that level with item -1.
        for (size_t k = levels_.size(); k-- > 0;) {
            RECT wr;
            GetWindowRect(levels_[k].wnd, &wr);
            if (!PtInRect(&wr, pt)) continue;
            *level = static_cast<int>(k);
            POINT c = pt;
            ScreenToClient(levels_[k].wnd, &c);
            int n = Count(levels_[k].menu);
            for (int i = 0; i < n; ++i) {
                Snapshot s = Item(levels_[k].menu, i);
                if (PtInRect(&s.rect, c)) *item = i;
            }
            return;
        }
        if (bar_) {
            RECT br = BarRectOnScreen(owner_);
            if (PtInRect(&br, pt)) {
                *level = -2;
                int n = Count(bar_);
                for (int i = 0; i < n; ++i) {
                    Snapshot s = Item(bar_, i);
                    RECT r = s.rect;
                    OffsetRect(&r, br.left, br.top);
                    if (PtInRect(&r, pt) && Selectable(s)) *item = i;
                }
            }
        }
    }

    void Mouse(const MSG& m)
    {
        POINT pt = m.pt;
        int level, item;
        HitTest(pt, &level, &item);
        UINT msg = m.message;
        bool move = msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE;
        bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_NCLBUTTONDOWN ||
                    msg == WM_NCRBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_NCLBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
        bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
        bool right = msg == WM_RBUTTONUP || msg == WM_NCRBUTTONUP;
        if (level == -2) {
            if (down) {
                if (item >= 0 && item == barSel_ && !levels_.empty()) {
                    Cancel(); // a click on the open item closes the menu
                    return;
                }
                if (item >= 0) OpenBarItem(item, false, true);
            } else if (move && item >= 0 && item != barSel_ && !levels_.empty()) {
                // Once a popup is open, moving along the bar switches popups without a click.
                OpenBarItem(item, false, true);
            } else if (up && item >= 0 && !Item(bar_, item).sub) {
                Execute(bar_, item);
            }
            return;
        }
        if (level < 0) {
            if (down) Cancel();
            return;
        }
        size_t k = static_cast<size_t>(level);
        if (move || down) {
            Snapshot s = Item(levels_[k].menu, item);
            // A separator counts as no item, so moving onto it clears the selection and closes
            // what was open below this level.
            if (item >= 0 && !Selectable(s)) item = -1;
            if (levels_[k].sel != item) {
                // Another item: what it opened closes.
                CloseFrom(k + 1);
                Select(k, item, true);
                if (item >= 0 && s.sub && !(s.state & MFS_GRAYED)) {
                    UINT delay = 400;
                    SystemParametersInfo(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
                    // SetTimer with the same window and id replaces the running timer, so the
                    // delay starts again for the new item.
                    SetTimer(levels_[k].wnd, kHoverTimer, delay, nullptr);
                }
            }
            // A press opens the sub-menu without waiting for the timer, unless a deeper level
            // shows that it is already open.
            if (down && item >= 0 && s.sub && (levels_.size() == k + 1)) {
                KillTimer(levels_[k].wnd, kHoverTimer);
                OpenSubOf(k, false);
            }
            return;
        }
        if (up) {
            // Releasing the right button chooses an item in popup mode with TPM_RIGHTBUTTON, and
            // never in a popup opened from a bar.
            if (right && popupMode_ && !(flags_ & TPM_RIGHTBUTTON)) return;
            if (right && !popupMode_) return;
            if (item >= 0) Execute(levels_[k].menu, item);
        }
    }

    void Timer(const MSG& m)
    {
        // Makes the timer one-shot. If the mouse has since moved to an item without a sub-menu,
        // OpenSubOf finds none and does nothing; if this window is no longer the deepest level,
        // its sub-menu is already open.
        KillTimer(m.hwnd, kHoverTimer);
        for (size_t k = 0; k < levels_.size(); ++k)
            if (levels_[k].wnd == m.hwnd && levels_.size() == k + 1) OpenSubOf(k, false);
    }

    bool IsPressOutside(const MSG& m)
    {
        const UINT msg = m.message;
        const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
                          msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN || msg == WM_NCMBUTTONDOWN ||
                          msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_NCLBUTTONDBLCLK;
        if (!down) return false;
        int level, item;
        HitTest(m.pt, &level, &item);
        // The bar is level -2 and counts as inside, so presses on it still reach Mouse.
        return level == -1;
    }

    static bool IsMouse(UINT msg)
    {
        return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL) ||
               (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
    }

    void Run()
    {
        HWND oldCapture = GetCapture();
        SetCapture(owner_);
        while (!done_) {
            if (!IsWindow(owner_)) {
                Cancel();
                break;
            }
            MSG m;
            // A button pressed outside the menu ends it and stays in the
            // queue for the window it was meant for.
            if (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) && IsPressOutside(m)) {
                Cancel();
                break;
            }
            if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (!idleSent_) {
                    // WM_ENTERIDLE goes out once per quiet spell. Its handler may have posted
                    // messages or ended the menu, so the queue and done_ are looked at again
                    // before the loop sleeps.
                    idleSent_ = true;
                    HWND top = levels_.empty() ? nullptr : levels_.back().wnd;
                    Notify(WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(top));
                    continue;
                }
                // Asleep until input or the menu's end: an open menu costs nothing.
                MsgWaitForMultipleObjects(ended_ ? 1 : 0, &ended_, FALSE, ended_ ? INFINITE : 50, QS_ALLINPUT);
                continue;
            }
            idleSent_ = false;
            if (m.message == WM_QUIT) {
                // WM_QUIT was taken out of the queue here, so it is posted again for the outer
                // loop that has to see it.
                PostQuitMessage(static_cast<int>(m.wParam));
                Cancel();
                break;
            }
            if (IsMouse(m.message)) {
                Mouse(m);
                continue;
            }
            switch (m.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (m.wParam == VK_MENU || m.wParam == VK_F10) {
                    Cancel();
                    break;
                }
                // These keys steer the menu. Others are translated, and the resulting WM_CHAR
                // comes back through this loop to Char as a possible mnemonic.
                if (m.wParam == VK_LEFT || m.wParam == VK_RIGHT || m.wParam == VK_UP || m.wParam == VK_DOWN ||
                    m.wParam == VK_RETURN || m.wParam == VK_ESCAPE || m.wParam == VK_HOME || m.wParam == VK_END)
                    Key(static_cast<UINT>(m.wParam));
                else
                    TranslateMessage(&m);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                if (m.wParam >= 0x20) Char(static_cast<char16_t>(m.wParam));
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP: break;
            case WM_TIMER:
                if (m.wParam == kHoverTimer) {
                    Timer(m);
                    break;
                }
                DispatchMessage(&m);
                break;
            default: DispatchMessage(&m);
            }
        }
        // A handler may have given the capture to another window, and that one keeps it.
        if (GetCapture() == owner_) ReleaseCapture();
        (void)oldCapture;
    }

    // Ends the loop: popups close, the owner hears the end.
    void Finish()
    {
        // Popups go first, so the owner gets their WM_UNINITMENUPOPUP before the last
        // WM_MENUSELECT, whose flags of 0xFFFF with a null menu say that the menu has closed.
        CloseFrom(0);
        if (bar_ && barSel_ >= 0) {
            SetHilite(bar_, barSel_, false);
            barSel_ = -1;
            RedrawBar(owner_);
        }
        Notify(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        Notify(WM_EXITMENULOOP, popupMode_ ? TRUE : FALSE, 0);
    }

    // Posted, not sent, so the owner handles the command from its queue after the popups and the
    // loop are gone. An id of 0 means nothing was chosen, and nothing is posted.
    void PostCommand()
    {
        if (!cmd_ || !IsWindow(owner_)) return;
        if (cmdSystem_)
            PostMessage(owner_, WM_SYSCOMMAND, cmd_, 0);
        else
            PostMessage(owner_, WM_COMMAND, MAKEWPARAM(cmd_, 0), 0);
    }
};

bool Busy()
{
    if (t_tracker) {
        SetLastError(kErrorPopupAlreadyActive);
        return true;
    }
    return false;
}

void RunBar(HWND hwnd, int item, bool open, bool mouse)
{
    HMENU bar = BarOf(hwnd);
    if (!bar || Busy()) return;
    Tracker t(hwnd, 0, false);
    t.bar_ = bar;
    t.Notify(WM_ENTERMENULOOP, FALSE, 0);
    t.Notify(WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // A key opens the popup with its first selectable entry selected, a mouse press with none.
    if (open)
        t.OpenBarItem(item, !mouse, mouse);
    else
        t.SelectBar(item, mouse);
    t.Run();
    t.Finish();
    t.PostCommand();
}

BOOL RunPopup(HMENU menu, UINT flags, int x, int y, HWND hwnd, bool system)
{
    Tracker t(hwnd, flags, true);
    t.Notify(WM_ENTERMENULOOP, TRUE, 0);
    t.Notify(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    t.Open(menu, 0, RECT{}, false, x, y, false);
    // The popup may have failed to open, and the loop would then wait with nothing on screen.
    if (t.levels_.empty()) t.Cancel();
    t.Run();
    t.Finish();
    (void)system;
    // The caller gets the id as the result, so nothing is posted; 0 means no choice was made.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.cmd_);
    if (!(flags & TPM_NONOTIFY)) t.PostCommand();
    return TRUE;
}

} // namespace

// Searches the trackers of the calling thread, so a menu open on another thread gives null.
HWND PopupWindowOf(HMENU menu)
{
    for (Tracker* t = t_tracker; t; t = t->prev_)
        for (auto& L : t->levels_)
            if (L.menu == menu) return L.wnd;
    return nullptr;
}

// A space opens the window's system menu, 0 selects the first selectable bar item without opening
// it, and another character opens the item with that mnemonic.
void TrackBarByKey(HWND hwnd, char16_t ch)
{
    if (ch == u' ') {
        if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) || Busy()) return;
        HMENU sys = GetSystemMenu(hwnd, FALSE);
        RECT wr;
        GetWindowRect(hwnd, &wr);
        int fx, fy;
        FrameSize(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), 0, &fx, &fy);
        // The window is both the owner of this loop and the owner stored in its system menu, so
        // Execute marks the choice for WM_SYSCOMMAND.
        RunPopup(sys, 0, wr.left + fx, wr.top + fy + CaptionHeight(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), 0), hwnd, true);
        return;
    }
    HMENU bar = BarOf(hwnd);
    if (!bar) return;
    if (!ch) {
        int n = GetMenuItemCount(bar);
        for (int i = 0; i < n; ++i)
            if (Selectable(Item(bar, i))) {
                RunBar(hwnd, i, false, false);
                return;
            }
        return;
    }
    int n = GetMenuItemCount(bar);
    char16_t up = static_cast<char16_t>(UpperChar(ch));
    for (int i = 0; i < n; ++i) {
        Snapshot s = Item(bar, i);
        char16_t mn = Selectable(s) ? Mnemonic(s.text) : 0;
        if (mn && static_cast<char16_t>(UpperChar(mn)) == up) {
            RunBar(hwnd, i, true, false);
            return;
        }
    }
    // Nobody answers the letter: the owner may (WM_MENUCHAR), or it is dropped.
    LRESULT r = SendMessage(hwnd, WM_MENUCHAR, MAKEWPARAM(ch, 0), reinterpret_cast<LPARAM>(bar));
    if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) RunBar(hwnd, LOWORD(r), true, false);
}

void TrackBarByMouse(HWND hwnd, POINT pt)
{
    HMENU bar = BarOf(hwnd);
    if (!bar) return;
    RECT br = BarRectOnScreen(hwnd);
    int n = GetMenuItemCount(bar);
    for (int i = 0; i < n; ++i) {
        Snapshot s = Item(bar, i);
        RECT r = s.rect;
        OffsetRect(&r, br.left, br.top);
        if (Selectable(s) && PtInRect(&r, pt)) {
            RunBar(hwnd, i, true, true);
            return;
        }
    }
}

} // namespace vesk::win::menus

using namespace vesk::win;
using namespace vesk::win::menus;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (Busy()) return FALSE;
    return RunPopup(menu, flags, x, y, hwnd, IsSystem(menu));
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

BOOL EndMenu()
{
    if (t_tracker) t_tracker->Cancel();
    return TRUE;
}
