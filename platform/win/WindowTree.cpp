// Walking the window tree: relatives, enumeration, search and hit testing.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"
#include "platform/gdi/region.h"

#include <algorithm>

namespace vesk::win {
Wnd* MessageRootWnd();
bool FindRemoteWindow(LPCWSTR className, LPCWSTR windowName, HWND* out);
}

using namespace vesk::win;

namespace {

// Null passes through, so an absent owner or parent becomes a null handle without a test at the
// call.
HWND HandleOf(const Wnd* w) { return w ? w->hwnd : nullptr; }

bool IsRoot(const Wnd* w) { return w == DesktopWnd() || w == MessageRootWnd(); }

// Inside the window's rectangle (parent client coordinates) and its shape.
bool Contains(const Wnd* c, POINT pt)
{
    // Right and bottom edges are exclusive: a window spanning x 10 to 20 takes 10 but not 20, so
    // neighbours that touch do not both claim the shared edge.
    const RECT& r = c->rcWindow;
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return false;
    // The shape is measured from the window's own top-left corner. With left 10 and top 20, the
    // point (15, 25) is looked up in the region as (5, 5).
    return !c->shape || PtInRegion(c->shape, pt.x - r.left, pt.y - r.top);
}

// Children that the point (parent client coordinates) falls in, topmost first.
Wnd* ChildAt(Wnd* parent, POINT pt, UINT skip)
{
    // The front of `children` is the top of the z-order, so the first match is the window in
    // front. With no skip bits set, hidden and disabled children match too.
    for (Wnd* c : parent->children) {
        if ((skip & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
        if ((skip & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
        if ((skip & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
        if (Contains(c, pt)) return c;
    }
    return nullptr;
}

} // namespace

HWND GetWindow(HWND hwnd, UINT cmd)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    // A window without a parent has no sibling list, and the four sibling commands then give null.
    auto siblings = [&]() -> std::vector<Wnd*>* { return w->parent ? &w->parent->children : nullptr; };
    switch (cmd) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_OWNER: return HandleOf(w->owner);
    case GW_HWNDFIRST:
        if (auto* s = siblings()) return s->empty() ? nullptr : s->front()->hwnd;
        return nullptr;
    case GW_HWNDLAST:
        if (auto* s = siblings()) return s->empty() ? nullptr : s->back()->hwnd;
        return nullptr;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        auto* s = siblings();
        if (!s) return nullptr;
        auto it = std::find(s->begin(), s->end(), w.get());
        if (it == s->end()) return nullptr;
        // Next runs towards the back of the list, that is, down the z-order. Among A, B, C, the
        // next after B is C, while next after C and previous before A are both null.
        if (cmd == GW_HWNDNEXT) return ++it == s->end() ? nullptr : (*it)->hwnd;
        return it == s->begin() ? nullptr : (*--it)->hwnd;
    }
    case GW_ENABLEDPOPUP:
        // Only direct ownership counts here, and the desktop's order picks the topmost match. When
        // nothing qualifies the answer is null, not the window itself.
        for (Wnd* t : DesktopWnd()->children)
            if (t->owner == w.get() && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) return t->hwnd;
        return nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : GetDesktopWindow(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetParent(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    // WS_CHILD is tested before WS_POPUP, so a window carrying both styles answers with its
    // parent, not its owner. The desktop and the message root are reported as null.
    if (w->style & WS_CHILD) return IsRoot(w->parent) ? nullptr : HandleOf(w->parent);
    if (w->style & WS_POPUP) return HandleOf(w->owner);
    return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    if (IsRoot(w.get())) return nullptr;
    switch (flags) {
    // This is the plain tree link: unlike GetParent, it returns the desktop for a top-level window
    // and never an owner.
    case GA_PARENT: return HandleOf(w->parent);
    case GA_ROOT: return HandleOf(TopLevelOf(w.get()));
    case GA_ROOTOWNER: {
        // Climbs parents up to the top-level window first, then owners from there. The loop ends
        // at a window without an owner, so owner links must not form a ring.
        Wnd* t = TopLevelOf(w.get());
        while (t->owner) t = t->owner;
        return t->hwnd;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

HWND GetLastActivePopup(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    if (w->lastActivePopup) {
        // The stored handle may have outlived its window, so it is looked up again. A popup that
        // is gone, hidden or disabled makes the call fall back to `hwnd`.
        auto p = GetWndQuiet(w->lastActivePopup);
        if (p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED)) return p->hwnd;
    }
    return hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    auto p = GetWndQuiet(parent);
    auto w = GetWndQuiet(hwnd);
    if (!p || !w) return FALSE;
    UserLock g(UserMutex());
    // Climbs only through WS_CHILD windows, so the walk stops at the first popup or overlapped
    // window and does not cross into its owner. A grandchild matches on the second round; a window
    // is not its own child.
    for (Wnd* c = w.get(); c && (c->style & WS_CHILD); c = c->parent)
        if (c->parent == p.get()) return TRUE;
    return FALSE;
}

// Works in stages: check under the lock, hide, relink under the lock, tell the display backend,
// show again. The lock is released around ShowWindow and the backend calls, and the former
// parent's handle is the result.
HWND SetParent(HWND child, HWND newParent)
{
    auto w = GetWnd(child);
    if (!w) return nullptr;
    WndPtr p;
    if (newParent == HWND_MESSAGE) {
        p = GetWndQuiet(MessageRootWnd()->hwnd);
    } else {
        p = newParent ? GetWnd(newParent) : GetWndQuiet(GetDesktopWindow());
        if (!p) return nullptr;
    }
    // Only the thread recorded as the window's own may move it.
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HWND old;
    bool visible;
    bool wasDisplayed = false, nowDisplayed = false;
    {
        UserLock g(UserMutex());
        // Climbs from the new parent to the root and refuses if the window itself turns up. Moving
        // A under its grandchild C visits C, B, A and stops; linking them would close a ring that
        // no upward walk could leave.
        for (Wnd* a = p.get(); a; a = a->parent)
            if (a == w.get()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        // Read now because the relink below overwrites `w->parent`. `visible` is likewise saved
        // before the window is hidden.
        old = w->parent ? w->parent->hwnd : nullptr;
        visible = (w->style & WS_VISIBLE) != 0;
    }
    if (visible) ShowWindow(child, SW_HIDE);
    {
        UserLock g(UserMutex());
        // The position stays the same relative to the (new) parent's client area.
        auto& s = w->parent->children;
        // Must run while `s` still names the old parent's list. If old and new parent are the
        // same, the removal prevents a duplicate entry and the window simply moves to the top.
        s.erase(std::remove(s.begin(), s.end(), w.get()), s.end());
        // The "was" values need the old parent link and the "now" values the new one, so these
        // calls must stay on their own side of the assignment.
        bool wasTop = IsTopLevel(w.get());
        wasDisplayed = IsDisplayed(w.get());
        w->parent = p.get();
        // Inserting at the front makes the window topmost among its new siblings.
        p->children.insert(p->children.begin(), w.get());
        bool nowTop = IsTopLevel(w.get());
        nowDisplayed = IsDisplayed(w.get());
        // The surface changes only when the window crosses between top-level and child. A move
        // from one child position to another leaves it alone.
        if (wasTop != nowTop) {
            if (wasTop && w->surface) {
                DestroySurface(w->surface);
                w->surface = nullptr;
            }
            if (nowTop) SurfaceForTopLevel(w.get());
        }
    }
    // Compares displayed state rather than top-level state, so the backend hears of a window only
    // when it really appears or disappears. The rectangle and styles sent below are read after the
    // move.
    if (wasDisplayed && !nowDisplayed) CurrentDisplayBackend()->TopLevelDestroyed(child);
    if (nowDisplayed && !wasDisplayed) {
        RECT r;
        GetWindowRect(child, &r);
        CurrentDisplayBackend()->TopLevelCreated(child, r, static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)),
                                                 static_cast<DWORD>(GetWindowLong(child, GWL_EXSTYLE)),
                                                 GetWindow(child, GW_OWNER));
    }
    // SW_SHOWNA brings the window back without activating it.
    if (visible) ShowWindow(child, SW_SHOWNA);
    if (old == GetDesktopWindow()) return GetDesktopWindow();
    return old;
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto w = GetWnd(dialog);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    // Looks at direct children only; if several share an id, the topmost one is returned.
    for (Wnd* c : w->children)
        if (static_cast<int>(c->id) == id) return c->hwnd;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return 0;
    UserLock g(UserMutex());
    // Zero is returned for a window without WS_CHILD, so it does not tell a bad handle from a
    // window that has no control id.
    return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

namespace {

void CollectDescendants(Wnd* w, std::vector<HWND>& out)
{
    // Depth first, each window before its own children: A holding A1, followed by B, gives A, A1,
    // B. The caller holds the user lock during the recursion.
    for (Wnd* c : w->children) {
        out.push_back(c->hwnd);
        CollectDescendants(c, out);
    }
}

} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    // Handles are copied under the lock and the callback runs after it is released, so the
    // callback may create, move or destroy windows without disturbing the loop.
    std::vector<HWND> list;
    {
        auto w = parent ? GetWnd(parent) : GetWndQuiet(GetDesktopWindow());
        if (!w) return FALSE;
        UserLock g(UserMutex());
        CollectDescendants(w.get(), list);
    }
    // A window destroyed by an earlier callback is skipped, and one created meanwhile is not
    // visited. A callback returning FALSE ends the enumeration and makes the result FALSE.
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        // Local windows come first, in z-order. The lock ends with this block, before the remote
        // ones are appended.
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children) list.push_back(t->hwnd);
    }
    // Then the windows other instances publish, as another process's
    // windows are listed on Windows too.
    AppendRemoteTopLevelWindows(list);
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) return FALSE;
    std::vector<HWND> list;
    {
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children)
            if (t->tid == threadId) list.push_back(t->hwnd);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return FALSE;
    // A thread with no top-level windows gives FALSE, the same result as a callback that stopped
    // the enumeration.
    return list.empty() ? FALSE : TRUE;
}

HWND FindWindowEx(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    std::vector<HWND> list;
    std::shared_ptr<WndClass> cls;
    {
        UserLock g(UserMutex());
        Wnd* p;
        if (parent == HWND_MESSAGE) p = MessageRootWnd();
        else if (!parent) p = DesktopWnd();
        else {
            auto pw = GetWnd(parent);
            if (!pw) return nullptr;
            p = pw.get();
        }
        if (className) {
            // An unknown class ends the search at once with its own error, as no window could
            // match it.
            cls = FindClass(className, nullptr);
            if (!cls) {
                SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
                return nullptr;
            }
        }
        // Children up to and including `childAfter` are passed over: with A, B, C and `childAfter`
        // A, the list holds B and C. A handle that is not a direct child never starts the list, so
        // nothing is found.
        bool started = childAfter == nullptr;
        for (Wnd* c : p->children) {
            if (!started) {
                started = c->hwnd == childAfter;
                continue;
            }
            list.push_back(c->hwnd);
        }
    }
    for (HWND h : list) {
        auto w = GetWndQuiet(h);
        if (!w) continue;
        UserLock g(UserMutex());
        // Classes are compared by name, ignoring case, so a window whose class is another
        // registration under the same name also matches.
        if (cls && !EqualNoCase(w->cls->name, cls->name)) continue;
        // A null title accepts every window; otherwise the whole text must be equal, case
        // included.
        if (windowName && w->text != windowName) continue;
        return h;
    }
    // Clearing the error lets a caller tell "no match" from an unknown class.
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

HWND FindWindow(LPCWSTR className, LPCWSTR windowName)
{
    if (className) {
        UserLock g(UserMutex());
        if (!FindClass(className, nullptr)) {
            // Not known here: perhaps a window of another instance.
            HWND remote = nullptr;
            if (FindRemoteWindow(className, windowName, &remote)) return remote;
            SetLastError(ERROR_SUCCESS);
            return nullptr;
        }
    }
    // Local windows take precedence over remote ones. A search by title alone, with no class name,
    // stays local.
    HWND h = FindWindowEx(nullptr, nullptr, className, windowName);
    if (!h && className) {
        HWND remote = nullptr;
        if (FindRemoteWindow(className, windowName, &remote)) return remote;
    }
    return h;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto w = GetWnd(hwnd);
    if (!w) return 0;
    // A remote window yields its process id but thread id 0, so a zero result alone does not prove
    // the handle bad.
    if (IsRemoteWindow(hwnd)) {
        if (processId) *processId = RemoteProcessId(hwnd);
        return 0;
    }
    if (processId) *processId = GetCurrentProcessId();
    return w->tid;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags)
{
    auto w = GetWnd(parent);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    RECT client{0, 0, Width(w->rcClient), Height(w->rcClient)};
    // A point outside the client area gives null, while one inside that hits no child gives the
    // parent. In a client area 200 wide, x = 199 is inside and x = 200 is not.
    if (!PtInRect(&client, pt)) return nullptr;
    // Children are positioned in the parent's client coordinates, as is `pt`.
    Wnd* c = ChildAt(w.get(), pt, flags);
    return c ? c->hwnd : parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT pt)
{
    // Disabled children are not skipped, so they can be returned.
    return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

namespace vesk::win {

bool OwnedBy(const Wnd* t, const Wnd* owner)
{
    // Follows the whole owner chain, so indirect ownership counts too. The walk starts at the
    // owner, so a window does not own itself.
    for (const Wnd* o = t->owner; o; o = o->owner)
        if (o == owner) return true;
    return false;
}

// Moves the windows that `w` owns to just above it, keeping their order, and returns the displayed
// ones lowest first. It edits the sibling list without locking, so the caller must hold the user
// lock.
std::vector<HWND> KeepOwnedAbove(Wnd* w)
{
    std::vector<HWND> shown;
    if (!w->parent || !IsTopLevel(w)) return shown;
    auto& s = w->parent->children;
    const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    std::vector<Wnd*> owned;
    for (Wnd* t : s)
        // A topmost window owned by a window that is not stays in its band.
        if (t != w && OwnedBy(t, w) && (topmost || !(t->exStyle & WS_EX_TOPMOST))) owned.push_back(t);
    if (owned.empty()) return shown;
    s.erase(std::remove_if(s.begin(), s.end(), [&](Wnd* t) { return std::find(owned.begin(), owned.end(), t) != owned.end(); }),
            s.end());
    // `w` is searched for only after the removal, which shifts positions. From X, w, P, Q with P
    // and Q owned, the list becomes X, P, Q, w, and the result is Q, P.
    auto at = std::find(s.begin(), s.end(), w);
    s.insert(at, owned.begin(), owned.end());
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (((*it)->style & WS_VISIBLE) && IsDisplayed(*it)) shown.push_back((*it)->hwnd);
    return shown;
}

void ReportRaised(HWND hwnd, const std::vector<HWND>& owned)
{
    DisplayBackend* b = CurrentDisplayBackend();
    // Each raise puts a window on top of the last, so the owner goes first and the highest owned
    // window last. `owned` must be in the lowest-first order KeepOwnedAbove returns.
    b->TopLevelRaised(hwnd);
    for (HWND h : owned)
        if (IsWindow(h)) b->TopLevelRaised(h);
}

void ReportPlacedBelow(HWND hwnd, const std::vector<HWND>& owned, HWND above, std::uint64_t foreignAbove)
{
    DisplayBackend* b = CurrentDisplayBackend();
    if (!above && !foreignAbove) {
        // Each goes to the bottom in turn: the highest owned window first,
        // the window itself last, under them all.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (IsWindow(*it)) b->TopLevelPlacedBelow(*it, nullptr, 0);
        b->TopLevelPlacedBelow(hwnd, nullptr, 0);
        return;
    }
    // Each goes right below the same window in turn: the window itself first,
    // then its owned windows, lowest first, each over the one before.
    b->TopLevelPlacedBelow(hwnd, above, foreignAbove);
    // With `above` X and `owned` Q, P, the stack grows from X, w to X, Q, w and then X, P, Q, w.
    for (HWND h : owned)
        if (IsWindow(h)) b->TopLevelPlacedBelow(h, above, foreignAbove);
}

// Finds a window to stand in for a disabled one: first the popup remembered by the root of the
// owner chain, then a search of the desktop's children. Null means there is no usable candidate.
HWND EnabledPopupFor(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return nullptr;
    UserLock g(UserMutex());
    Wnd* top = TopLevelOf(w.get());
    Wnd* root = top;
    while (root->owner) root = root->owner;
    auto usable = [](const Wnd* p) { return p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED); };
    // The remembered popup is no help when it is the very window being replaced.
    if (root->lastActivePopup && root->lastActivePopup != top->hwnd) {
        auto p = GetWndQuiet(root->lastActivePopup);
        if (usable(p.get())) return p->hwnd;
    }
    // Otherwise the highest enabled window the disabled one owns.
    for (Wnd* t : DesktopWnd()->children)
        if (OwnedBy(t, top) && usable(t)) return t->hwnd;
    return nullptr;
}

// The deepest visible window at a screen point, searching from `root` (the
// desktop's children when null). Disabled windows take the point from their
// children, as the mouse goes to the enabled parent.
HWND WindowAtPoint(POINT screen, Wnd* root)
{
    UserLock g(UserMutex());
    Wnd* hit = nullptr;
    Wnd* parent = root ? root->parent : DesktopWnd();
    if (root) {
        POINT o = WindowOriginOnScreen(root);
        RECT r{o.x, o.y, o.x + Width(root->rcWindow), o.y + Height(root->rcWindow)};
        if (!(root->style & WS_VISIBLE) || !PtInRect(&r, screen)) return nullptr;
        if (root->shape && !PtInRegion(root->shape, screen.x - o.x, screen.y - o.y)) return nullptr;
        hit = root;
    } else {
        for (Wnd* t : parent->children) {
            if (!(t->style & WS_VISIBLE)) continue;
            // The screen point is used unchanged, since top-level rectangles are held in the
            // desktop's client coordinates.
            if (Contains(t, screen)) {
                hit = t;
                break;
            }
        }
        if (!hit) return nullptr;
    }
    // Each round goes one level deeper, converting the screen point afresh into the client
    // coordinates of the current hit.
    for (;;) {
        if (hit->style & WS_DISABLED) break;
        POINT o = ClientOriginOnScreen(hit);
        POINT local{screen.x - o.x, screen.y - o.y};
        RECT client{0, 0, Width(hit->rcClient), Height(hit->rcClient)};
        // A point on the frame or caption belongs to the window itself, not to a child.
        if (!PtInRect(&client, local)) break;
        // Disabled children are deliberately not skipped here: the test below must see one and
        // stop at its parent, rather than let the point fall through to a sibling behind it.
        Wnd* c = ChildAt(hit, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!c) break;
        if (c->style & WS_DISABLED) break;
        hit = c;
    }
    return hit->hwnd;
}

} // namespace vesk::win

HWND WindowFromPoint(POINT pt) { return WindowAtPoint(pt, nullptr); }
