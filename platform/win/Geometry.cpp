// Window geometry: SetWindowPos and its relatives, ShowWindow with
// minimised and maximised states, coordinates and placement.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"

#include <algorithm>

namespace vesk::win {

// Places, shows, measures and drags windows. Position, size, z-order and visibility changes go
// through SetWindowPosCore, which settles the flags, lets the program amend them by message,
// stores the result in the Wnd record and then informs the display backend. ShowWindowCore builds
// on it: ChangeState first switches the minimised or maximised style bits and yields a rectangle,
// which SetWindowPosCore then applies. The Wnd records are shared and read or changed under
// UserLock. Messages are sent with that lock released, and their handlers may destroy the window,
// so it is looked up again before further use.
void AfterGeometryChange(Wnd* w, const RECT& oldWindow, bool shownChange, bool sizeChanged, bool frameChanged);
void TopLevelGeometryToBackend(HWND hwnd, bool shownChanged, bool visible, bool moved, const RECT& screenRect);

namespace {

// Parking place for a minimised top-level window that has no minimised position of its own;
// ChangeState falls back to it when minPos is (-1, -1).
constexpr int kMinimizedX = -32000;
constexpr int kMinimizedY = -32000;

// Moves `w` in its siblings' z-order (lock held).
void Restack(Wnd* w, HWND insertAfter)
{
    // The list runs from the top window at the front to the bottom one at the back. The window is
    // taken out first, so positions found below are right for the list without it.
    auto& s = w->parent->children;
    s.erase(std::remove(s.begin(), s.end(), w), s.end());
    bool top = IsTopLevel(w);
    // Finds the end of the leading run of topmost windows. With T1, T2, A, B, where T1 and T2 are
    // topmost, it points at A. For a child it is simply the front, as children have no topmost
    // band.
    auto firstNonTopmost = [&]() {
        auto it = s.begin();
        if (top)
            while (it != s.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
        return it;
    };
    if (insertAfter == HWND_TOPMOST) {
        if (top) w->exStyle |= WS_EX_TOPMOST;
        s.insert(s.begin(), w);
    } else if (insertAfter == HWND_NOTOPMOST) {
        // Leaving the topmost band puts the window above the ordinary ones, not where it stood
        // before.
        w->exStyle &= ~WS_EX_TOPMOST;
        s.insert(firstNonTopmost(), w);
    } else if (insertAfter == HWND_TOP) {
        // HWND_TOP keeps the bands apart: a topmost window goes to the very front, while an
        // ordinary one stops just beneath the topmost run.
        s.insert(top && (w->exStyle & WS_EX_TOPMOST) ? s.begin() : firstNonTopmost(), w);
    } else if (insertAfter == HWND_BOTTOM) {
        // The topmost bit has to go, or a topmost window would lie behind ordinary ones and
        // firstNonTopmost, which stops at the first ordinary window, would miss it.
        if (top) w->exStyle &= ~WS_EX_TOPMOST;
        s.push_back(w);
    } else {
        auto it = std::find_if(s.begin(), s.end(), [&](Wnd* c) { return c->hwnd == insertAfter; });
        // A window that is not a sibling cannot give a place, so the request is treated like
        // HWND_TOP for an ordinary window.
        if (it == s.end()) s.insert(firstNonTopmost(), w);
        else s.insert(it + 1, w);
    }
}

} // namespace

// The outer frame kinds exclude one another, the widest style being tested first, while the client
// and static edges add to whichever was chosen. WS_CAPTION includes the WS_DLGFRAME bit, so a
// captioned window without WS_THICKFRAME takes the dialog frame's width. Both axes get the same
// thickness.
void FrameSize(DWORD style, DWORD exStyle, int* cx, int* cy)
{
    int b = 0;
    if (style & WS_THICKFRAME) b = DrawnFrameMetric(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) b = DrawnFrameMetric(SM_CXDLGFRAME);
    else if (style & WS_BORDER) b = DrawnFrameMetric(SM_CXBORDER);
    if (exStyle & WS_EX_CLIENTEDGE) b += DrawnFrameMetric(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) b += DrawnFrameMetric(SM_CXBORDER);
    *cx = *cy = b;
}

int CaptionHeight(DWORD style, DWORD exStyle)
{
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a window
    // with just a border has no caption.
    if ((style & WS_CAPTION) != WS_CAPTION) return 0;
    return DrawnFrameMetric((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Shrinks a window rectangle in place to its client area. With a frame of 4 and a caption of 20, a
// window at 0,0,200,100 leaves 4,24,196,96; a menu bar then lowers the top, and scroll bars take
// from the right and bottom.
void ComputeNonClient(DWORD style, DWORD exStyle, bool hasMenu, RECT* r)
{
    int cx, cy;
    FrameSize(style, exStyle, &cx, &cy);
    r->left += cx;
    r->right -= cx;
    r->top += cy + CaptionHeight(style, exStyle);
    r->bottom -= cy;
    if (hasMenu) r->top += GetSystemMetrics(SM_CYMENU);
    if (style & WS_VSCROLL) r->right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its own frame gets an empty client area, not an inverted one.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
}

// Fills in the default limits and maximised place. Callers that want the program's say send
// WM_GETMINMAXINFO with the result afterwards.
void GetMinMax(HWND hwnd, MINMAXINFO* mmi)
{
    DWORD style = 0, exStyle = 0;
    bool inParent = false;
    bool managed = false;
    RECT work{};
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        style = w->style;
        exStyle = w->exStyle;
        managed = w->managerFrame;
        // A child is maximised over its parent's client area, not the screen.
        if (!IsTopLevel(w.get()) && w->parent) {
            inParent = true;
            work = RECT{0, 0, Width(w->parent->rcClient), Height(w->parent->rcClient)};
        }
    }
    // Also taken when the handle names no window; the styles are then 0 and the frame has no
    // width.
    if (!inParent) work = CurrentDisplayBackend()->WorkArea();
    int cx, cy;
    FrameSize(style, exStyle, &cx, &cy);
    mmi->ptReserved = POINT{0, 0};
    // A window in the window manager's frame fills the work area, frame and all.
    if (managed) cx = cy = 0;
    // The maximised window is larger than the area by its frame, so that the frame falls outside
    // it. A work area of 0,0,1920,1040 and a frame of 4 give a size of 1928 by 1048 placed at
    // -4,-4.
    mmi->ptMaxSize = POINT{Width(work) + 2 * cx, Height(work) + 2 * cy};
    mmi->ptMaxPosition = POINT{work.left - cx, work.top - cy};
    mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

// Returns false for a bad handle, for the desktop window, or when the window is destroyed by a
// handler before its new place is stored. An empty foreignAbove means no window of another program
// is involved; zero means there is one the display cannot name; another value is passed on to the
// display to stack below.
bool SetWindowPosCore(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                      std::optional<std::uint64_t> foreignAbove)
{
    // Taken from the caller's flags, because SWP_NOACTIVATE is added to wp.flags for children
    // further down and would suppress WM_CHILDACTIVATE.
    const bool activateChild = !(flags & SWP_NOACTIVATE);
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, CallerPositionFlags(flags)};
    // Copied from the caller's flags directly, so ShowWindowCore's mark of a state change is
    // present whatever CallerPositionFlags returns.
    wp.flags |= flags & SWP_STATECHANGED;
    RECT oldWindow, oldClient;
    bool wasVisible;
    {
        auto w = GetWnd(hwnd);
        if (!w) return false;
        if (w.get() == DesktopWnd()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        UserLock g(UserMutex());
        oldWindow = w->rcWindow;
        oldClient = w->rcClient;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        // Showing a visible window or hiding a hidden one is dropped here, so handlers and the
        // later steps see the flag for a real change of visibility.
        if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
        else wp.flags &= ~SWP_HIDEWINDOW;
        // Clamped before the comparison with the present size, so a width of -5 asked of a window
        // with width 0 counts as no change.
        if (wp.cx < 0) wp.cx = 0;
        if (wp.cy < 0) wp.cy = 0;
        if (wp.cx == Width(oldWindow) && wp.cy == Height(oldWindow)) wp.flags |= SWP_NOSIZE;
        if (wp.x == oldWindow.left && wp.y == oldWindow.top) wp.flags |= SWP_NOMOVE;
        if (insertAfter == hwnd) wp.flags |= SWP_NOZORDER;
        if (!IsTopLevel(w.get()) || (w->exStyle & WS_EX_NOACTIVATE)) wp.flags |= SWP_NOACTIVATE;
        // Parts that stay unchanged are filled with the present values, so the
        // WM_WINDOWPOSCHANGING handler sees real numbers, not whatever the caller passed beside
        // SWP_NOSIZE or SWP_NOMOVE.
        if (wp.flags & SWP_NOSIZE) {
            wp.cx = Width(oldWindow);
            wp.cy = Height(oldWindow);
        }
        if (wp.flags & SWP_NOMOVE) {
            wp.x = oldWindow.left;
            wp.y = oldWindow.top;
        }
    }
    // The handler may rewrite the position, size, z-order and flags in wp. That is why the sizes
    // are clamped again and the flags read anew afterwards.
    if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!IsWindow(hwnd)) return false;
    if (wp.cx < 0) wp.cx = 0;
    if (wp.cy < 0) wp.cy = 0;
    RECT newWindow{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // The flags win over the numbers: if the handler leaves SWP_NOSIZE set but changes cx, the old
    // size stays, and SWP_NOMOVE does the same for the position.
    if (wp.flags & SWP_NOSIZE) {
        newWindow.right = newWindow.left + Width(oldWindow);
        newWindow.bottom = newWindow.top + Height(oldWindow);
    }
    if (wp.flags & SWP_NOMOVE) OffsetRect(&newWindow, oldWindow.left - newWindow.left, oldWindow.top - newWindow.top);
    // By default the client area travels with the window's top left corner. This stands when
    // nothing moved or resized and no new frame was asked for; otherwise the answer to
    // WM_NCCALCSIZE replaces it.
    RECT newClient = oldClient;
    OffsetRect(&newClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
    bool sizeChanged = Width(newWindow) != Width(oldWindow) || Height(newWindow) != Height(oldWindow);
    bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
    if (sizeChanged || moved || (wp.flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p{};
        // On the way in the three rectangles are the new window, the old window and the old client
        // area; on return the first one holds the new client area.
        p.rgrc[0] = newWindow;
        p.rgrc[1] = oldWindow;
        p.rgrc[2] = oldClient;
        p.lppos = &wp;
        SendMessage(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        if (!IsWindow(hwnd)) return false;
        newClient = p.rgrc[0];
        // The program's answer may be inverted, and later code takes widths and heights from this
        // rectangle.
        if (newClient.right < newClient.left) newClient.right = newClient.left;
        if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
    }
    // These two flags let the WM_WINDOWPOSCHANGED handler tell whether the client area itself
    // changed, which can differ from the window when only the frame did.
    if (Width(newClient) == Width(oldClient) && Height(newClient) == Height(oldClient)) wp.flags |= SWP_NOCLIENTSIZE;
    if (newClient.left == oldClient.left && newClient.top == oldClient.top) wp.flags |= SWP_NOCLIENTMOVE;

    bool top = false;
    bool visibleNow = wasVisible;
    bool topmostChanged = false;
    std::vector<HWND> ownedAbove;
    // Where the display is told the window went.
    enum class Stacked { Top, Below, Bottom, BelowForeign, Unknown } stacked = Stacked::Top;
    HWND stackedBelow = nullptr;
    // A child that changed places with overlapping siblings: those windows
    // show other parts now and are painted again.
    std::vector<HWND> restackRedraw;
    RECT screenRect{};
    {
        // The window is looked up again because the messages above ran program code. From here to
        // the end of the block the record changes under one lock, so other threads do not see half
        // of the move.
        auto w = GetWnd(hwnd);
        if (!w) return false;
        UserLock g(UserMutex());
        w->rcWindow = newWindow;
        w->rcClient = newClient;
        if (!(wp.flags & SWP_NOZORDER)) {
            DWORD before = w->exStyle & WS_EX_TOPMOST;
            const auto& siblings = w->parent->children;
            // Reads the live sibling list, so calling it before and after Restack gives the old
            // and the new place.
            const auto placeOf = [&] {
                return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), w.get()) - siblings.begin());
            };
            const size_t from = placeOf();
            Restack(w.get(), wp.hwndInsertAfter);
            const size_t to = placeOf();
            if (!IsTopLevel(w.get()) && (w->style & WS_VISIBLE) && !(wp.flags & SWP_NOREDRAW) && from != to) {
                // Only what comes into view is painted again: a window
                // raised shows where siblings covered it; lowered, the
                // siblings it went beneath show where they overlap it. The
                // windows that went down show less and keep their pixels.
                if (to < from) {
                    restackRedraw.push_back(hwnd);
                } else {
                    // After the move, slots from up to to - 1 hold the siblings that were passed.
                    // With A, B, C and A sent to the bottom, from is 0 and to is 2, and slots 0
                    // and 1 now hold B and C. Handles are collected here and painted once the lock
                    // is released.
                    for (size_t i = from; i < to; ++i) {
                        Wnd* sibling = siblings[i];
                        RECT overlap;
                        if ((sibling->style & WS_VISIBLE) && IntersectRect(&overlap, &sibling->rcWindow, &w->rcWindow))
                            restackRedraw.push_back(sibling->hwnd);
                    }
                }
            }
            if (IsTopLevel(w.get())) {
                // Runs after Restack, since the owned windows are placed relative to their owner's
                // new position. The list may shift again here, so the window is searched for anew
                // below.
                ownedAbove = KeepOwnedAbove(w.get());
                const HWND after = wp.hwndInsertAfter;
                // A foreign window decides the display's stacking whatever hwndInsertAfter says;
                // Restack has still ordered the local list.
                if (foreignAbove) {
                    stacked = *foreignAbove ? Stacked::BelowForeign : Stacked::Unknown;
                } else if (after == HWND_BOTTOM) {
                    stacked = Stacked::Bottom;
                } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
                    // Behind a window: the display puts it (and the windows it
                    // owns, now just above it) right below the window above
                    // them in the list, the one named unless it was among them
                    // or not a sibling at all.
                    auto at = std::find(siblings.begin(), siblings.end(), w.get());
                    while (at != siblings.begin() && OwnedBy(*(at - 1), w.get())) --at;
                    // With X, P, W in the list and P owned by W, the walk goes back from W to P
                    // and the display is told to put both below X.
                    if (at != siblings.begin()) {
                        stacked = Stacked::Below;
                        stackedBelow = (*(at - 1))->hwnd;
                    }
                }
            }
            // Compared before and after because Restack may set or clear the bit; the backend is
            // told of the new style once the lock is released.
            topmostChanged = before != (w->exStyle & WS_EX_TOPMOST);
        }
        if (wp.flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
            w->everShown = true;
        }
        if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        visibleNow = (w->style & WS_VISIBLE) != 0;
        if (IsTopLevel(w.get()) && sizeChanged) SurfaceForTopLevel(w.get());
        top = IsDisplayed(w.get());
        screenRect = w->rcWindow;
        // Keeps the rectangle to restore to. ChangeState sets the style bits before its rectangle
        // arrives here, so a minimised or maximised rectangle does not overwrite the normal one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rcWindow;
        if (!(wp.flags & SWP_NOREDRAW))
            AfterGeometryChange(w.get(), oldWindow, wasVisible != visibleNow, sizeChanged,
                                (wp.flags & SWP_FRAMECHANGED) != 0);
    }
    // The backend, activation and focus calls use values copied under the lock, which is released
    // by now.
    if (top) {
        TopLevelGeometryToBackend(hwnd, wasVisible != visibleNow, visibleNow, sizeChanged || moved, screenRect);
        if (topmostChanged)
            CurrentDisplayBackend()->TopLevelStyleChanged(hwnd, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)),
                                                          static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)),
                                                          GetWindow(hwnd, GW_OWNER));
        // A hidden window's new z-order stays in the local list and is not reported to the
        // display.
        if (!(wp.flags & SWP_NOZORDER) && visibleNow) {
            switch (stacked) {
            case Stacked::Top: ReportRaised(hwnd, ownedAbove); break;
            case Stacked::Below: ReportPlacedBelow(hwnd, ownedAbove, stackedBelow, 0); break;
            case Stacked::Bottom: ReportPlacedBelow(hwnd, ownedAbove, nullptr, 0); break;
            case Stacked::BelowForeign: ReportPlacedBelow(hwnd, ownedAbove, nullptr, *foreignAbove); break;
            case Stacked::Unknown:
                // Behind a window of another program that the display cannot
                // name: raising it could cover that window, so the display's
                // stacking stays as it is.
                break;
            }
        }
        // Showing a window activates it, and so does a z-order change of a visible one that is not
        // active yet; SWP_NOACTIVATE stops both. Children and WS_EX_NOACTIVATE windows had that
        // flag added earlier.
        if ((wp.flags & SWP_SHOWWINDOW) && !(wp.flags & SWP_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE, true);
        else if (!(wp.flags & SWP_NOACTIVATE) && !(wp.flags & SWP_NOZORDER) && visibleNow &&
                 GetActiveWindow() != hwnd)
            ActivateWindow(hwnd, WA_ACTIVE, true);
        // The active window is going away, so activation is handed to another window.
        if ((wp.flags & SWP_HIDEWINDOW) && GetActiveWindow() == hwnd) ActivateOtherWindow(hwnd);
    }
    if (wp.flags & SWP_HIDEWINDOW) {
        HWND focus = GetFocus();
        // Keyboard focus must not stay inside a hidden window, including on one of its
        // descendants. It moves to the parent, or to no window when the parent is the desktop.
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
            HWND parent = GetAncestor(hwnd, GA_PARENT);
            SetFocus(parent == GetDesktopWindow() ? nullptr : parent);
        }
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    for (HWND h : restackRedraw) RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // A window shown, sized or given a new frame has its frame and background
    // painted before SetWindowPos returns, as on Windows; WM_PAINT stays queued.
    bool onDesktop = false; // message-only windows are never drawn
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        Wnd* t = TopLevelOf(w.get());
        onDesktop = t && t->parent == DesktopWnd();
    }
    if (!(wp.flags & SWP_NOREDRAW) && visibleNow && onDesktop &&
        (wasVisible != visibleNow || sizeChanged || (wp.flags & SWP_FRAMECHANGED)) && IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_ALLCHILDREN);
    // Sent with the final flags even when nothing changed; a handler can read from SWP_NOSIZE,
    // SWP_NOMOVE and the rest what really happened.
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // A child moved or sized without SWP_NOACTIVATE hears of it (MDI children rely on it).
    if (activateChild && (GetWindowLong(hwnd, GWL_STYLE) & (WS_CHILD | WS_POPUP)) == WS_CHILD)
        SendMessage(hwnd, WM_CHILDACTIVATE, 0, 0);
    return true;
}

namespace {

enum class State { Normal, Min, Max };

// WS_MINIMIZE is tested first, and a window that no longer exists counts as normal.
State StateOf(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return State::Normal;
    UserLock g(UserMutex());
    if (w->style & WS_MINIMIZE) return State::Min;
    if (w->style & WS_MAXIMIZE) return State::Max;
    return State::Normal;
}

// Changes the minimised/maximised state; returns the window rectangle to take.
bool ChangeState(HWND hwnd, State to, RECT* rect)
{
    // Hooks and messages run first without the lock, then the style is switched under it. False
    // leaves style and rect untouched. True means the style has changed already but the window has
    // not moved: the caller must still apply rect through SetWindowPosCore.
    State from = StateOf(hwnd);
    if (from == to) return false;
    if (HasHooks(WH_CBT)) {
        bool called = false;
        int cmd = to == State::Min ? SW_MINIMIZE : to == State::Max ? SW_MAXIMIZE : SW_RESTORE;
        // A nonzero answer from a WH_CBT hook refuses the change before anything has been altered.
        if (CallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), cmd, &called)) return false;
    }
    // A minimised window may refuse to open, whether it is to become normal or maximised.
    if (from == State::Min && !SendMessage(hwnd, WM_QUERYOPEN, 0, 0)) return false;
    MINMAXINFO mmi{};
    if (to == State::Max) {
        // The defaults are filled in first, so a program that ignores the message still gets a
        // usable size and position.
        GetMinMax(hwnd, &mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    }
    // A window restored from minimised goes back maximised when it was, to
    // the place its answer gives (asked with the maximised style it takes).
    MINMAXINFO maxInfo{};
    if (from == State::Min && to == State::Normal) {
        bool backToMax = false;
        // The flag is read under a short lock of its own, because the message that depends on it
        // has to be sent before the lock for the style change is taken.
        if (auto w0 = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            backToMax = w0->restoreToMax;
        }
        if (backToMax) {
            GetMinMax(hwnd, &maxInfo);
            SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&maxInfo));
        }
    }
    auto w = GetWnd(hwnd);
    if (!w) return false;
    UserLock g(UserMutex());
    // The place to return to is recorded as the window leaves the normal state, before the caller
    // moves it.
    if (from == State::Normal) w->normalRect = w->rcWindow;
    // Remembers the way back: maximised, then minimised, then restored ends maximised again,
    // whereas a window minimised from normal returns to normalRect.
    if (from == State::Max && to == State::Min) w->restoreToMax = true;
    else if (from == State::Normal) w->restoreToMax = false;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    switch (to) {
    case State::Min: {
        w->style |= WS_MINIMIZE;
        // A minPos of (-1, -1) means that no position was set, as SetWindowPlacement can do; a
        // top-level window then goes to -32000,-32000.
        POINT p = w->minPos.x == -1 && w->minPos.y == -1 ? POINT{kMinimizedX, kMinimizedY} : w->minPos;
        // A child minimised without a place of its own takes a free slot in its parent.
        if (!IsTopLevel(w.get()) && w->minPos.x == -1 && w->minPos.y == -1) p = IconicSlot(w->parent->hwnd, hwnd);
        *rect = RECT{p.x, p.y, p.x + GetSystemMetrics(SM_CXMINIMIZED), p.y + GetSystemMetrics(SM_CYMINIMIZED)};
        break;
    }
    case State::Max: {
        // The window's own answer stands: an MDI child's puts its whole
        // frame, caption included, outside the client.
        w->style |= WS_MAXIMIZE;
        const POINT p = mmi.ptMaxPosition;
        *rect = RECT{p.x, p.y, p.x + mmi.ptMaxSize.x, p.y + mmi.ptMaxSize.y};
        break;
    }
    case State::Normal:
        // Although the normal state was asked for, the window ends up with WS_MAXIMIZE here. The
        // flag is used up, so the next restore goes to normalRect.
        if (from == State::Min && w->restoreToMax) {
            w->restoreToMax = false;
            w->style |= WS_MAXIMIZE;
            const MINMAXINFO& m2 = maxInfo;
            *rect = RECT{m2.ptMaxPosition.x, m2.ptMaxPosition.y, m2.ptMaxPosition.x + m2.ptMaxSize.x,
                         m2.ptMaxPosition.y + m2.ptMaxSize.y};
        } else {
            *rect = w->normalRect;
        }
        break;
    }
    return true;
}

} // namespace

// Returns whether the window was visible before the call, not whether the call worked.
bool ShowWindowCore(HWND hwnd, int cmd)
{
    bool wasVisible;
    bool child;
    {
        auto w = GetWnd(hwnd);
        if (!w) return false;
        UserLock g(UserMutex());
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = (w->style & WS_CHILD) != 0;
    }
    // Starts as a change that neither moves nor sizes; both flags are removed further down if the
    // minimised or maximised state changed.
    UINT swp = SWP_NOSIZE | SWP_NOMOVE;
    bool show = true;
    RECT rect{};
    bool stateChange = false;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return false;
        show = false;
        swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
    case SW_SHOWMINIMIZED:
        swp |= SWP_SHOWWINDOW;
        // Of the minimising commands, SW_SHOWMINIMIZED alone may activate the window and change
        // its z-order.
        if (cmd != SW_SHOWMINIMIZED) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        stateChange = ChangeState(hwnd, State::Min, &rect);
        break;
    case SW_SHOWMAXIMIZED:
        swp |= SWP_SHOWWINDOW;
        stateChange = ChangeState(hwnd, State::Max, &rect);
        break;
    case SW_SHOWNA:
        swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOW:
        // A visible window is activated if needed but keeps its state: SW_SHOW does not restore a
        // minimised window.
        if (wasVisible) {
            if (!child && GetActiveWindow() != hwnd) ActivateWindow(hwnd, WA_ACTIVE, true);
            return true;
        }
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNOACTIVATE:
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        swp |= SWP_SHOWWINDOW;
        // Leaving the minimised state may lead back to maximised, in which case rect holds the
        // maximised place.
        if (StateOf(hwnd) != State::Normal) stateChange = ChangeState(hwnd, State::Normal, &rect);
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return false;
    }
    // Showing or hiding a child leaves the activation and the sibling order alone.
    if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
    // Sent before the change and just when visibility will differ; the handler may destroy the
    // window, hence the check that follows.
    if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!IsWindow(hwnd)) return wasVisible;
    if (stateChange) {
        DWORD newStyle = 0;
        bool top = false;
        if (auto w = GetWndQuiet(hwnd)) {
            UserLock g(UserMutex());
            newStyle = w->style;
            top = IsDisplayed(w.get());
        }
        RECT ext;
        // ChangeState has already switched the style, so the backend learns the new state before
        // the window is placed. The frame extents it returns are also stored before
        // SetWindowPosCore runs.
        if (top && CurrentDisplayBackend()->TopLevelState(hwnd, newStyle, &ext)) {
            if (auto w = GetWndQuiet(hwnd)) {
                UserLock g(UserMutex());
                if (w->managerFrame) w->managerExtents = ext;
            }
        }
        swp &= ~(SWP_NOSIZE | SWP_NOMOVE);
        // SWP_FRAMECHANGED forces WM_NCCALCSIZE even if the rectangle happens to equal the old
        // one, since a different state can mean a different frame.
        swp |= SWP_FRAMECHANGED | SWP_STATECHANGED;
        SetWindowPosCore(hwnd, HWND_TOP, rect.left, rect.top, Width(rect), Height(rect), swp);
    } else if (show != wasVisible || (swp & SWP_SHOWWINDOW) == 0 || !wasVisible) {
        // Skipped for a visible window that is asked to show with no change of state:
        // SW_SHOWNORMAL on a visible normal window leaves its z-order as it is.
        SetWindowPosCore(hwnd, HWND_TOP, 0, 0, 0, 0, swp);
    }
    bool sendSize = false;
    RECT client{};
    WPARAM sizeType = SIZE_RESTORED;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return wasVisible;
        UserLock g(UserMutex());
        // The pending WM_SIZE and WM_MOVE go out once, at a showing. The flag is cleared under the
        // lock before they are sent, so a ShowWindow call from their handlers does not send them
        // twice.
        if (show && w->needSizeMove) {
            w->needSizeMove = false;
            sendSize = true;
            client = w->rcClient;
            if (w->style & WS_MINIMIZE) sizeType = SIZE_MINIMIZED;
            else if (w->style & WS_MAXIMIZE) sizeType = SIZE_MAXIMIZED;
        }
    }
    if (sendSize) {
        SendMessage(hwnd, WM_SIZE, sizeType, MAKELPARAM(Width(client), Height(client)));
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    }
    return wasVisible;
}

// Takes a point in screen coordinates and tests from the outside in: window, client area, outer
// frame, caption, menu, scroll bars. The order matters, as later tests rely on earlier ones having
// ruled their areas out.
LRESULT DefNcHitTest(HWND hwnd, POINT pt)
{
    RECT win, client;
    DWORD style, exStyle;
    POINT origin;
    {
        auto w = GetWnd(hwnd);
        if (!w) return HTNOWHERE;
        UserLock g(UserMutex());
        // rcWindow and rcClient supply just the sizes here; their stored positions are not screen
        // coordinates for a child, so the origins are asked for separately.
        origin = WindowOriginOnScreen(w.get());
        win = RECT{origin.x, origin.y, origin.x + Width(w->rcWindow), origin.y + Height(w->rcWindow)};
        POINT co = ClientOriginOnScreen(w.get());
        client = RECT{co.x, co.y, co.x + Width(w->rcClient), co.y + Height(w->rcClient)};
        style = w->style;
        exStyle = w->exStyle;
    }
    if (!PtInRect(&win, pt)) return HTNOWHERE;
    if (PtInRect(&client, pt)) return HTCLIENT;
    const RECT whole{0, 0, Width(win), Height(win)};
    const POINT inWindow{pt.x - win.left, pt.y - win.top};
    // A minimised window acts as caption wherever no caption button is hit, so it can be dragged
    // by its whole surface.
    if (style & WS_MINIMIZE) {
        LRESULT hit = CaptionHitTest(hwnd, style, exStyle, whole, inWindow);
        return hit == HTNOWHERE ? HTCAPTION : hit;
    }
    int fx, fy;
    // The client and static edges are left out, so the sizing band is the outer frame alone.
    // Points on those inner edges fall through to HTBORDER at the end.
    FrameSize(style, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), &fx, &fy);
    RECT inner = win;
    InflateRect(&inner, -fx, -fy);
    if (!PtInRect(&inner, pt)) {
        if (!(style & WS_THICKFRAME)) return HTBORDER;
        // Corners reach further along the edges than the frame is thick, which makes them easier
        // to grab. With a caption of 20 and a frame of 4 the reach is 24: on the top edge, 10
        // pixels from the left gives HTTOPLEFT and the middle of a wide window gives HTTOP.
        const int corner = DrawnFrameMetric(SM_CYCAPTION) + fy;
        bool left = pt.x < inner.left, right = pt.x >= inner.right;
        bool topEdge = pt.y < inner.top, bottom = pt.y >= inner.bottom;
        bool nearLeft = pt.x < win.left + corner, nearRight = pt.x >= win.right - corner;
        bool nearTop = pt.y < win.top + corner, nearBottom = pt.y >= win.bottom - corner;
        if (topEdge) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    int cap = CaptionHeight(style, exStyle);
    if (cap && pt.y < inner.top + cap) {
        LRESULT hit = CaptionHitTest(hwnd, style, exStyle, whole, inWindow);
        return hit == HTNOWHERE ? HTCAPTION : hit;
    }
    // What lies between the caption and the client area is the menu bar, if there is one; children
    // are excluded because they have none.
    if (pt.y < client.top && !(style & WS_CHILD) && HasMenuBar(hwnd)) return HTMENU;
    // Scroll bars sit just outside the client area.
    if ((style & WS_VSCROLL) && pt.x >= client.right && pt.y >= client.top && pt.y < client.bottom) return HTVSCROLL;
    if ((style & WS_HSCROLL) && pt.y >= client.bottom && pt.x >= client.left && pt.x < client.right) return HTHSCROLL;
    // The square where both scroll bars meet belongs to neither of them.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL) && pt.x >= client.right && pt.y >= client.bottom)
        return HTSIZE;
    return HTBORDER;
}

} // namespace vesk::win

using namespace vesk::win;

// Returns once the window is placed, except in the asynchronous case. Windows that IsRemoteWindow
// reports are handed to RemoteSetWindowPos and do not reach SetWindowPosCore from here.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!GetWnd(hwnd)) return FALSE;
    if (IsRemoteWindow(hwnd)) return RemoteSetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
    flags = CallerPositionFlags(flags);
    // Without SWP_ASYNCWINDOWPOS the placing runs on the calling thread, even for a window that
    // another thread owns.
    if ((flags & SWP_ASYNCWINDOWPOS) && GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        // Another thread's window: that thread places it when it next serves
        // its sent messages; the caller does not wait for it.
        return RunOnOwnerThread(hwnd, [=] { SetWindowPosCore(hwnd, insertAfter, x, y, cx, cy, flags); }) ? TRUE : FALSE;
    }
    return SetWindowPosCore(hwnd, insertAfter, x, y, cx, cy, flags)
               ? TRUE
               : FALSE;
}

// Keeps z-order and activation. Without repaint, SWP_NOREDRAW is passed and the caller has to see
// to the painting.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// One batch between BeginDeferWindowPos and EndDeferWindowPos, in the order in which windows were
// first added.
struct DeferInfo {
    std::vector<WINDOWPOS> list;
};

std::mutex& DeferMutex()
{
    // Allocated once and not freed, so it stays usable while static objects are destroyed at
    // program exit.
    static auto* m = new std::mutex;
    return *m;
}

// Open batches by handle; callers hold DeferMutex for as long as they use the map or an iterator
// into it.
std::unordered_map<HDWP, std::unique_ptr<DeferInfo>>& Defers()
{
    static auto* m = new std::unordered_map<HDWP, std::unique_ptr<DeferInfo>>;
    return *m;
}

} // namespace

HDWP BeginDeferWindowPos(int count)
{
    // The count is checked for its sign and otherwise unused, as the list grows on demand.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static std::atomic<UINT_PTR> next{0x30000};
    // Handles are plain numbers, not pointers: the first is 0x30004, the next 0x30008. The atomic
    // counter keeps them distinct across threads without the mutex.
    HDWP h = reinterpret_cast<HDWP>(next += 4);
    std::lock_guard g(DeferMutex());
    Defers()[h] = std::make_unique<DeferInfo>();
    return h;
}

// Records the request without moving anything. The handle returned on success is the one passed
// in; on failure the result is null.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    std::lock_guard g(DeferMutex());
    auto it = Defers().find(info);
    if (it == Defers().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        // A bad window spoils the whole batch, as on Windows.
        Defers().erase(it);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A window already in the batch has its entry replaced whole, not merged, and keeps its
    // earlier place in the order.
    for (auto& p : it->second->list)
        if (p.hwnd == hwnd) {
            p = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
            return info;
        }
    it->second->list.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
    return info;
}

BOOL EndDeferWindowPos(HDWP info)
{
    // The batch is taken out of the map under the mutex and applied after its release.
    // SetWindowPos sends messages, and a handler that started a batch of its own would otherwise
    // deadlock on the mutex. It also means a handle works just once.
    std::unique_ptr<DeferInfo> d;
    {
        std::lock_guard g(DeferMutex());
        auto it = Defers().find(info);
        if (it == Defers().end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        d = std::move(it->second);
        Defers().erase(it);
    }
    BOOL ok = TRUE;
    // Windows are placed one after another. A failure, such as a window destroyed since it was
    // added, makes the result FALSE but does not stop the rest.
    for (auto& p : d->list)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = FALSE;
    return ok;
}

// SWP_NOACTIVATE is not passed, so a visible top-level window is normally activated as well as
// raised.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// FALSE can mean a bad handle or simply that the window was hidden before, so it is no sign of
// failure by itself.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    if (!GetWnd(hwnd)) return FALSE;
    if (IsRemoteWindow(hwnd)) return RemoteShow(hwnd, cmd) ? TRUE : FALSE;
    return ShowWindowCore(hwnd, cmd) ? TRUE : FALSE;
}

BOOL ShowOwnedPopups(HWND hwnd, BOOL show)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    std::vector<HWND> owned;
    {
        // Handles are collected under the lock and shown or hidden after it, because ShowWindow
        // sends messages. Just the popups owned directly by this window are taken, not those that
        // they own in turn.
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children)
            if (t->owner == w.get() && (t->style & WS_POPUP)) owned.push_back(t->hwnd);
    }
    for (HWND h : owned) ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
}

BOOL IsIconic(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return FALSE;
    UserLock g(UserMutex());
    return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return FALSE;
    UserLock g(UserMutex());
    return (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Minimises the window and does not destroy it. ShowWindow returns the former visibility, so
// IsIconic supplies the answer for a window that was hidden.
BOOL CloseWindow(HWND hwnd) { return ShowWindow(hwnd, SW_MINIMIZE) || IsIconic(hwnd); }

BOOL OpenIcon(HWND hwnd)
{
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Success is judged by the window still existing, as the result of ShowWindow tells about the
    // past.
    return IsWindow(hwnd);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserLock g(UserMutex());
    // The stored rectangle of a child is relative to its parent, so the screen origin is worked
    // out and the stored one gives only width and height.
    POINT o = WindowOriginOnScreen(w.get());
    *rect = RECT{o.x, o.y, o.x + Width(w->rcWindow), o.y + Height(w->rcWindow)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserLock g(UserMutex());
    *rect = RECT{0, 0, Width(w->rcClient), Height(w->rcClient)};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    auto w = GetWnd(hwnd);
    if (!w || !pt) return FALSE;
    UserLock g(UserMutex());
    POINT o = ClientOriginOnScreen(w.get());
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    auto w = GetWnd(hwnd);
    if (!w || !pt) return FALSE;
    UserLock g(UserMutex());
    POINT o = ClientOriginOnScreen(w.get());
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// Shifts points from one window's client coordinates to another's; null or the desktop stands for
// the screen. With client origins at 100,50 and 30,20, each point moves by 70,30. One lock spans
// both lookups, so the windows cannot move in between.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT of{0, 0}, ot{0, 0};
    UserLock g(UserMutex());
    if (from && from != GetDesktopWindow()) {
        auto w = GetWnd(from);
        if (!w) return 0;
        of = ClientOriginOnScreen(w.get());
    }
    if (to && to != GetDesktopWindow()) {
        auto w = GetWnd(to);
        if (!w) return 0;
        ot = ClientOriginOnScreen(w.get());
    }
    int dx = of.x - ot.x, dy = of.y - ot.y;
    // A null array is allowed and just yields the offset.
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A result of 0 is also what two windows with the same origin give. Clearing the last error
    // lets the caller tell that from a failure.
    SetLastError(ERROR_SUCCESS);
    // The offset is packed as two signed 16-bit halves, 70,30 becoming 0x001E0046. The points
    // themselves were moved by the full values.
    return MAKELONG(static_cast<SHORT>(dx), static_cast<SHORT>(dy));
}

// Grows a client rectangle to the window around it, the reverse of ComputeNonClient except that
// scroll bars are not added. With a frame of 4 and a caption of 20, a client area of 0,0,192,72
// becomes -4,-24,196,76.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT ext;
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION &&
        CurrentDisplayBackend()->ManagerFrame(style, exStyle, &ext)) {
        // Desktop frames: a top-level window with a caption gets the window
        // manager's frame, and only its edges are its own.
        int cx, cy;
        // A style of 0 without WS_EX_DLGMODALFRAME leaves just the client and static edges; the
        // outer frame and caption come from the manager's extents.
        FrameSize(0, exStyle & ~WS_EX_DLGMODALFRAME, &cx, &cy);
        rect->left -= ext.left + cx;
        rect->right += ext.right + cx;
        rect->top -= ext.top + cy + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
        rect->bottom += ext.bottom + cy;
        return TRUE;
    }
    int cx, cy;
    FrameSize(style, exStyle, &cx, &cy);
    rect->left -= cx;
    rect->right += cx;
    rect->top -= cy + CaptionHeight(style, exStyle) + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
    rect->bottom += cy;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!wp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UserLock g(UserMutex());
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = w->restoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
    // The minimised and maximised states are tested before visibility, so a hidden minimised
    // window reports SW_SHOWMINIMIZED, not SW_HIDE.
    if (w->style & WS_MINIMIZE) wp->showCmd = SW_SHOWMINIMIZED;
    else if (w->style & WS_MAXIMIZE) wp->showCmd = SW_SHOWMAXIMIZED;
    else if (!(w->style & WS_VISIBLE)) wp->showCmd = SW_HIDE;
    else wp->showCmd = SW_SHOWNORMAL;
    wp->ptMinPosition = w->minPos;
    wp->ptMaxPosition = w->maxPos;
    // While minimised or maximised, rcWindow holds that state's rectangle, so the remembered
    // normal one is reported.
    wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rcWindow;
    if (IsTopLevel(w.get())) {
        // In work-area coordinates, as the structure is defined.
        RECT work = CurrentDisplayBackend()->WorkArea();
        // If the work area starts at y 30, a window at y 130 is reported at 100.
        // SetWindowPlacement adds the same offset back.
        OffsetRect(&wp->rcNormalPosition, -work.left, -work.top);
    }
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    if (!wp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT normal = wp->rcNormalPosition;
    {
        auto w = GetWnd(hwnd);
        if (!w) return FALSE;
        UserLock g(UserMutex());
        if (IsTopLevel(w.get())) {
            RECT work = CurrentDisplayBackend()->WorkArea();
            OffsetRect(&normal, work.left, work.top);
        }
        // The minimised position needs its flag to take effect, while the maximised position and
        // the normal rectangle are stored regardless.
        if (wp->flags & WPF_SETMINPOSITION) w->minPos = wp->ptMinPosition;
        w->maxPos = wp->ptMaxPosition;
        w->normalRect = normal;
    }
    // A minimised or maximised window is not moved now; it picks up normalRect when restored. A
    // normal one must be moved before ShowWindow, since ChangeState overwrites normalRect with the
    // current rectangle when the window leaves the normal state.
    bool normalState = !IsIconic(hwnd) && !IsZoomed(hwnd);
    if (normalState)
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, Width(normal), Height(normal), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    // Set after ShowWindow, because ChangeState clears restoreToMax when a window is minimised
    // from the normal state.
    if (wp->showCmd == SW_SHOWMINIMIZED || wp->showCmd == SW_MINIMIZE || wp->showCmd == SW_SHOWMINNOACTIVE) {
        auto w = GetWndQuiet(hwnd);
        if (w) {
            UserLock g(UserMutex());
            w->restoreToMax = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
        }
    }
    return TRUE;
}

namespace vesk::win {

// The modal move/size loop of WM_SYSCOMMAND SC_MOVE/SC_SIZE: the window
// follows the mouse (each step offered to the program as WM_MOVING or
// WM_SIZING with a rectangle it may change), sizes stay within
// WM_GETMINMAXINFO's tracking limits, the button's release or Enter ends it
// and Escape puts the window back where it started.
void RunMoveSizeLoop(HWND hwnd, WPARAM command, LPARAM lParam)
{
    if (!IsWindowVisible(hwnd) || IsZoomed(hwnd) || IsIconic(hwnd)) return;
    // The low four bits of the command carry the edge. SC_SIZE is 0xF000, so 0xF008 splits into
    // SC_SIZE and edge 8, WMSZ_BOTTOMRIGHT.
    const bool sizing = (command & 0xFFF0) == SC_SIZE;
    const WPARAM edge = command & 0x0F;
    if (sizing && (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT)) return; // the keyboard's pick of an edge is not offered
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (sizing && !(style & WS_THICKFRAME)) return;
    MINMAXINFO mmi{};
    // The limits are asked for once, before the drag, and hold until the loop ends.
    GetMinMax(hwnd, &mmi);
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    const bool child = (style & WS_CHILD) && parent && parent != GetDesktopWindow();
    RECT startRect; // screen coordinates
    GetWindowRect(hwnd, &startRect);
    POINT startPt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // GetKeyState is negative while the button is down. If it is not, the loop was not started by
    // a press, and the cursor's present position replaces lParam as the starting point.
    const bool held = GetKeyState(VK_LBUTTON) < 0;
    if (!held) GetCursorPos(&startPt);
    POINT last = startPt;

    // The drag is reckoned in screen coordinates, but SetWindowPos wants a child's place in its
    // parent's client coordinates. The RECT is mapped as its two corner points.
    auto place = [&](const RECT& screenRect) {
        RECT r = screenRect;
        if (child) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r),
                     SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
    };
    auto follow = [&](POINT pt) {
        // Mouse messages can arrive without movement; skipping them avoids needless WM_MOVING,
        // WM_SIZING and repositioning.
        if (pt.x == last.x && pt.y == last.y) return;
        last = pt;
        int dx = pt.x - startPt.x, dy = pt.y - startPt.y;
        // Each step starts again from the rectangle at the start of the drag plus the whole
        // distance moved, so adjustments the program made to earlier steps do not add up.
        RECT r = startRect;
        if (!sizing) {
            OffsetRect(&r, dx, dy);
            SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
        } else {
            bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
            bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
            bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
            bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
            if (left) r.left += dx;
            if (right) r.right += dx;
            if (top) r.top += dy;
            if (bottom) r.bottom += dy;
            // The tracking limits hold the edge being dragged, never the opposite one.
            int w = std::clamp<int>(Width(r), mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            // The upper limit is raised to at least the lower one, because std::clamp is undefined
            // when they are reversed, which a program's answer could cause.
            int h = std::clamp<int>(Height(r), mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            // Dragging the left edge of a window spanning 100 to 300 by 150 leaves a width of 50;
            // with a minimum of 120, left becomes 300 - 120 = 180 and the right edge stays put.
            if (left) r.left = r.right - w;
            else r.right = r.left + w;
            if (top) r.top = r.bottom - h;
            else r.bottom = r.top + h;
            // Sent after the limits were applied, so a rectangle the program changes here is used
            // without being clamped again.
            SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
        }
        place(r);
    };

    SetCapture(hwnd);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    bool done = false;
    bool pressedAgain = false;
    // Losing the capture ends the loop as well, for instance when a handler gives it to another
    // window; the window then stays where the last step left it.
    while (!done && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // GetMessage has consumed WM_QUIT, so it is posted again for the message loop outside
            // this one.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        switch (m.message) {
        case WM_MOUSEMOVE:
        // The message's pt is in screen coordinates for client and non-client messages alike,
        // which is why the coordinates in lParam are not used.
        case WM_NCMOUSEMOVE: follow(m.pt); break;
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN: pressedAgain = true; break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            // A loop started from the keyboard ends on a click; one started by a press, on its release.
            if (held || pressedAgain) {
                follow(m.pt);
                done = true;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (m.wParam == VK_ESCAPE) {
                place(startRect);
                done = true;
            } else if (m.wParam == VK_RETURN) {
                done = true;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: break; // the loop owns the keyboard
        default:
            // Other mouse messages are swallowed during the drag. What remains is dispatched, so
            // painting and timers keep running.
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    if (!IsWindow(hwnd)) return;
    if (GetCapture() == hwnd) ReleaseCapture();
    // Pairs with WM_ENTERSIZEMOVE however the loop ended, as long as the window still exists.
    SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

} // namespace vesk::win

namespace vesk::win {

// A press on a caption button: the command goes when the button is released
// over the same button, as a push button does; released elsewhere, nothing.
void TrackCaptionButton(HWND hwnd, LRESULT hit, WPARAM command, LPARAM lParam)
{
    if (!CaptionButtonEnabled(hwnd, hit)) return; // a disabled button neither pushes nor acts
    // With the button already up there is no release to wait for, so the command goes at once.
    if (GetKeyState(VK_LBUTTON) >= 0) {
        SendMessage(hwnd, WM_SYSCOMMAND, command, lParam);
        return;
    }
    SetCapture(hwnd);
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    SetPressedCaptionButton(hwnd, hit);
    bool released = false;
    // If the capture is lost before the release, released stays false and no command is sent.
    while (!released && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            at = m.pt;
            released = true;
        } else if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            // Pushed while the mouse is over it, up while it is away.
            bool over = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(m.pt.x, m.pt.y)) == hit;
            SetPressedCaptionButton(hwnd, over ? hit : 0);
        } else if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) {
            // Messages outside the mouse range, the keyboard's included, are still delivered, so
            // the button can be repainted while it is held; other mouse messages are dropped.
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    if (!IsWindow(hwnd)) return;
    // The button is drawn up and the capture given back before the command goes out, as the
    // command may start a loop of its own or destroy the window.
    SetPressedCaptionButton(hwnd, 0);
    if (GetCapture() == hwnd) ReleaseCapture();
    // The release point is tested afresh, because the last mouse move may have been somewhere
    // else.
    if (released && SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == hit)
        SendMessage(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(at.x, at.y));
}

} // namespace vesk::win
