// The window table, creation and destruction.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"
#include "platform/base/wintime.h"

#include <algorithm>

namespace vesk::win {

// Maps handles to windows and carries a window through creation, message calls and destruction.
// The table holds the owning references, while parent, owner and child links are raw pointers
// guarded by the user lock. CreateWindowEx links a window first and then sends its creation
// messages; DestroyWindow sends the farewell messages first and unlinks last. Messages, hooks and
// display calls can run code that destroys the very window being worked on, so after them the
// handle is looked up again before the work goes on.
void RegisterSystemClass(LPCWSTR name, WNDPROC proc);

namespace {

// The shared_ptr in byHandle keeps a window alive once its creator returns. Handles grow by 4 from
// 0x10010 and are not reused, so a stale handle does not come to name a newer window, and null is
// never found.
struct WindowTable {
    std::unordered_map<UINT_PTR, WndPtr> byHandle;
    UINT_PTR next = 0x10010;
    Wnd* desktop = nullptr;
    Wnd* messageRoot = nullptr;
};

WindowTable& Table()
{
    // Never freed, so the table still works for code that runs while static objects are being
    // destroyed.
    static WindowTable* t = new WindowTable;
    return *t;
}

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A root has neither parent nor queue. The missing parent ends the walks up the tree, and the
// missing queue keeps the root out of AllWindows and makes DestroyWindow refuse it. The raw
// pointer returned stays valid because NewHandle put the owning reference in the table.
Wnd* MakeRoot(LPCWSTR className)
{
    RegisterSystemClass(className, DesktopProc);
    auto w = std::make_shared<Wnd>();
    w->cls = FindClass(className, nullptr);
    w->proc = DesktopProc;
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    w->rcWindow = w->rcClient = CurrentDisplayBackend()->ScreenRect();
    NewHandle(w);
    return w.get();
}

// Lock held. The desktop pointer is still null while the first MakeRoot runs, so nothing called
// from there may come back here, for instance through GetWndQuiet: it would recurse without end.
void EnsureRoots()
{
    auto& t = Table();
    if (t.desktop) return;
    t.desktop = MakeRoot(u"#32769");
    t.messageRoot = MakeRoot(u"Message");
    t.messageRoot->style &= ~WS_VISIBLE;
}

} // namespace

AdaptiveRecursiveMutex& UserMutex()
{
    static auto* m = new AdaptiveRecursiveMutex;
    return *m;
}

Wnd* DesktopWnd()
{
    UserLock g(UserMutex());
    EnsureRoots();
    return Table().desktop;
}

Wnd* MessageRootWnd()
{
    UserLock g(UserMutex());
    EnsureRoots();
    return Table().messageRoot;
}

HWND NewHandle(WndPtr wnd)
{
    UserLock g(UserMutex());
    auto& t = Table();
    HWND h = reinterpret_cast<HWND>(t.next);
    t.next += 4;
    wnd->hwnd = h;
    t.byHandle.emplace(reinterpret_cast<UINT_PTR>(h), std::move(wnd));
    return h;
}

void ForgetHandle(HWND hwnd)
{
    UserLock g(UserMutex());
    Table().byHandle.erase(reinterpret_cast<UINT_PTR>(hwnd));
}

// A window marked destroyed counts as gone even while it is still in the table. The reference
// returned keeps the Wnd's memory valid after the lock is released, but not the window itself: a
// procedure may destroy it at any call.
WndPtr GetWndQuiet(HWND hwnd)
{
    UserLock g(UserMutex());
    EnsureRoots();
    auto& t = Table();
    auto it = t.byHandle.find(reinterpret_cast<UINT_PTR>(hwnd));
    if (it == t.byHandle.end() || it->second->destroyed) return nullptr;
    return it->second;
}

WndPtr GetWnd(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// A snapshot that holds references, so the caller may destroy windows while walking it; entries
// can therefore be dead by the time they are reached.
std::vector<WndPtr> AllWindows()
{
    UserLock g(UserMutex());
    std::vector<WndPtr> v;
    for (auto& [h, w] : Table().byHandle)
        if (!w->destroyed && w->queue) v.push_back(w);
    return v;
}

// The test for a parent comes first so that a root, whose parent is null, does not match a table
// pointer that is null too.
bool IsTopLevel(const Wnd* w) { return w->parent && (w->parent == Table().desktop || w->parent == Table().messageRoot); }

bool IsDisplayed(const Wnd* w) { return w->parent && w->parent == Table().desktop; }

Wnd* TopLevelOf(Wnd* w)
{
    while (w && w->parent && !IsTopLevel(w)) w = w->parent;
    return w;
}

// Adds up client offsets from the window to its top-level and leaves the root out. With a
// top-level client at (100,80) and a child client at (10,20) inside it, the child's answer is
// (110,100).
POINT ClientOriginOnScreen(const Wnd* w)
{
    POINT p{0, 0};
    for (const Wnd* c = w; c && c->parent; c = c->parent) {
        p.x += c->rcClient.left;
        p.y += c->rcClient.top;
    }
    return p;
}

POINT WindowOriginOnScreen(const Wnd* w)
{
    POINT p{w->rcWindow.left, w->rcWindow.top};
    // A top-level's rcWindow is in screen coordinates already. For a deeper window the parent's
    // client origin is added: a child at (8,5) in a client area starting at (100,80) gives
    // (108,85).
    if (w->parent && w->parent->parent) {
        POINT o = ClientOriginOnScreen(w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

// The root's own style is not looked at, so a root counts as visible; null does not.
bool IsVisibleChain(const Wnd* w)
{
    for (const Wnd* c = w; c && c->parent; c = c->parent)
        if (!(c->style & WS_VISIBLE)) return false;
    return w != nullptr;
}

// A 32-bit millisecond count that wraps after about 49.7 days; compare two values by unsigned
// subtraction.
DWORD NowTicks() { return GetTickCount(); }

void NotifyBackend(const std::function<void(DisplayBackend*)>& fn) { fn(CurrentDisplayBackend()); }

// --- Window procedures --------------------------------------------------

LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The procedure is copied and the reference dropped before the call, since the procedure may
    // destroy the window or replace itself. Nothing after the call reads the Wnd; the return hook
    // gets just the handle and the result.
    WNDPROC proc;
    {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    bool called = false;
    if (HasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT cwp{lParam, wParam, msg, hwnd};
        CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp), &called);
    }
    LRESULT r = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
    if (HasHooks(WH_CALLWNDPROCRET)) {
        CWPRETSTRUCT ret{r, lParam, wParam, msg, hwnd};
        CallHooks(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&ret), &called);
    }
    return r;
}

LRESULT SendToOwnThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CallProcOf(hwnd, msg, wParam, lParam);
}

// --- Destruction ---------------------------------------------------------

namespace {

void Unlink(Wnd* w)
{
    if (w->parent) {
        auto& s = w->parent->children;
        s.erase(std::remove(s.begin(), s.end(), w), s.end());
    }
}

// Collects the answer of WindowGoingAway over the whole recursion of FreeSilently, so that
// DestroyThreadWindows can tell the display once, after unlocking.
bool g_captureLostSilently = false; // under the user lock

// Removes a window from the table (lock held); its children first.
void FreeSilently(Wnd* w, std::vector<WndPtr>& keep)
{
    // Walks a copy, because each child unlinks itself from w->children.
    for (Wnd* c : std::vector<Wnd*>(w->children)) FreeSilently(c, keep);
    // Must come before destroyed is set, or the lookup would answer null. The reference in keep
    // may be the last one after ForgetHandle, and the caller still needs the surface.
    keep.push_back(GetWndQuiet(w->hwnd));
    if (w->queue && WindowGoingAway(w, *w->queue)) g_captureLostSilently = true;
    w->destroyed = true;
    CrossProcessWindowGone(w);
    Unlink(w);
    w->parent = nullptr;
    if (w->cls) --w->cls->windows;
    ForgetHandle(w->hwnd);
}

// Tells each ancestor in turn, up to and including the top-level window, with the handle of the
// window the event is about. Every step looks the window up afresh, as the receiver may have
// destroyed part of the chain; the walk then just ends. A window that is not a child, or has
// WS_EX_NOPARENTNOTIFY, ends it too.
void SendParentNotify(HWND hwnd, UINT event)
{
    HWND child = hwnd;
    for (;;) {
        HWND parent;
        LONG_PTR id;
        {
            auto w = GetWndQuiet(child);
            if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent ||
                IsTopLevel(w.get()) || !w->parent->parent)
                return;
            parent = w->parent->hwnd;
            id = w->id;
        }
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, id), reinterpret_cast<LPARAM>(hwnd));
        child = parent;
    }
}

// WM_DESTROY goes to the parent before its children, WM_NCDESTROY (in FreeWindow) to the children
// first: for P with child C the order is WM_DESTROY to P, to C, then WM_NCDESTROY to C, to P.
void SendDestroyMessages(HWND hwnd)
{
    std::vector<HWND> kids;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        // Makes a DestroyWindow called from the WM_DESTROY handler return at once instead of
        // starting over.
        w->destroying = true;
        // Handles, not pointers: a child destroyed by the handler is then found missing and
        // skipped.
        for (Wnd* c : w->children) kids.push_back(c->hwnd);
    }
    CaretWindowGone(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    for (HWND c : kids) SendDestroyMessages(c);
}

void FreeWindow(HWND hwnd)
{
    std::vector<HWND> kids;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        for (Wnd* c : w->children) kids.push_back(c->hwnd);
    }
    for (HWND c : kids) FreeWindow(c);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    MenuWindowGone(hwnd);
    // Looked up again because the WM_NCDESTROY handler has run. This reference also keeps the Wnd
    // for the surface clean-up below, after the handle is forgotten.
    WndPtr w = GetWndQuiet(hwnd);
    if (!w) return;
    bool top = false;
    bool captureLost = false;
    {
        UserLock g(UserMutex());
        if (w->queue) captureLost = WindowGoingAway(w.get(), *w->queue);
        // The timer list belongs to its own thread and has no lock, so a child of another thread
        // that goes with its parent is left out here.
        if (w->queue && w->tid == GetCurrentThreadId()) KillWindowTimers(*w->queue, hwnd);
        PaintWindowGone(w.get());
        top = IsDisplayed(w.get());
        w->destroyed = true;
        CrossProcessWindowGone(w.get());
        // Owned windows of other threads lose their owner. (The table is
        // read in place: a copy of it for each of many windows going at
        // once would cost their number squared.)
        for (auto& [h, other] : Table().byHandle)
            if (other->owner == w.get()) other->owner = nullptr;
        Unlink(w.get());
        if (w->cls) --w->cls->windows;
        w->props.clear();
        ForgetHandle(hwnd);
    }
    // Display calls are made without the lock, hence the two flags gathered under it.
    if (captureLost) CurrentDisplayBackend()->CaptureChanged(nullptr);
    if (top) CurrentDisplayBackend()->TopLevelDestroyed(hwnd);
    UserLock g(UserMutex());
    if (w->surface) {
        DestroySurface(w->surface);
        w->surface = nullptr;
    }
}

} // namespace

// Called at thread end: the windows of the thread go without messages, as
// their procedures can no longer run.
void DestroyThreadWindows(DWORD tid)
{
    std::vector<WndPtr> keep;
    std::vector<HWND> tops;
    bool captureLost;
    {
        UserLock g(UserMutex());
        g_captureLostSilently = false;
        for (auto& w : AllWindows()) {
            // A window may have gone already as the child of one earlier in the snapshot.
            if (w->destroyed || w->tid != tid) continue;
            // Has to be asked before FreeSilently, which clears the parent that IsDisplayed looks
            // at.
            if (IsDisplayed(w.get())) tops.push_back(w->hwnd);
            PaintWindowGone(w.get());
            FreeSilently(w.get(), keep);
        }
        for (auto& w : AllWindows())
            for (auto& k : keep)
                if (w->owner == k.get()) w->owner = nullptr;
        captureLost = g_captureLostSilently;
    }
    if (captureLost) CurrentDisplayBackend()->CaptureChanged(nullptr);
    for (HWND h : tops) CurrentDisplayBackend()->TopLevelDestroyed(h);
    for (auto& k : keep)
        if (k && k->surface) {
            DestroySurface(k->surface);
            k->surface = nullptr;
        }
}

} // namespace vesk::win

using namespace vesk::win;

HWND GetDesktopWindow() { return DesktopWnd()->hwnd; }

BOOL IsWindow(HWND hwnd) { return GetWndQuiet(hwnd) ? TRUE : FALSE; }

// Text is UTF-16 throughout, so any live window answers TRUE. Unlike IsWindow, a bad handle sets
// the last error.
BOOL IsWindowUnicode(HWND hwnd) { return GetWnd(hwnd) ? TRUE : FALSE; }

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    CurrentQueue(); // the creating thread owns the window and needs a queue
    auto w = std::make_shared<Wnd>();
    {
        UserLock g(UserMutex());
        auto cls = FindClass(className, instance);
        if (!cls) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        Wnd* parentWnd = nullptr;
        Wnd* ownerWnd = nullptr;
        if (parent == HWND_MESSAGE) {
            parentWnd = vesk::win::MessageRootWnd();
        } else if (parent) {
            auto p = GetWnd(parent);
            if (!p) return nullptr;
            // Without WS_CHILD the parent argument names an owner, and the owner is the top-level
            // window around it: given a button in a dialog, the dialog becomes the owner. The
            // desktop as argument means no owner.
            if (style & WS_CHILD) {
                parentWnd = p.get();
            } else {
                parentWnd = DesktopWnd();
                ownerWnd = p.get() == DesktopWnd() ? nullptr : TopLevelOf(p.get());
            }
        } else {
            if ((style & WS_CHILD) && !(style & WS_POPUP)) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            parentWnd = DesktopWnd();
        }
        w->cls = cls;
        w->tid = GetCurrentThreadId();
        w->queue = CurrentQueuePtr();
        w->proc = cls->proc;
        // WS_VISIBLE is held back until ShowWindowCore at the end, so the window does not count as
        // visible while its creation messages run.
        w->style = style & ~WS_VISIBLE;
        if (!(style & (WS_CHILD | WS_POPUP))) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
        w->exStyle = exStyle;
        if ((w->style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) {
            if (!(w->style & WS_CHILD)) w->exStyle |= WS_EX_WINDOWEDGE;
        }
        w->parent = parentWnd;
        w->owner = ownerWnd;
        w->instance = instance;
        w->id = reinterpret_cast<LONG_PTR>(menu);
        w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
        ++cls->windows;
        bool top = parentWnd == DesktopWnd();
        RECT screen = CurrentDisplayBackend()->WorkArea();
        if (top && !(style & WS_POPUP)) {
            if (x == CW_USEDEFAULT) {
                // Guarded by the user lock. Default positions step by 26 pixels and start again
                // after eight: the fourth window is offset by 78, the ninth by 0. A default x
                // overrides whatever y was given.
                static int cascade = 0;
                x = screen.left + 26 * (cascade % 8);
                y = screen.top + 26 * (cascade % 8);
                ++cascade;
            }
            if (width == CW_USEDEFAULT) {
                width = Width(screen) * 3 / 4;
                height = Height(screen) * 3 / 4;
            }
        }
        // Children and popups have no default placement: a default x puts them at 0,0 and a
        // default width makes them empty.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
        if (width < 0) width = 0;
        if (height < 0) height = 0;
        w->rcWindow = w->rcClient = RECT{x, y, x + width, y + height};
        w->normalRect = w->rcWindow;
        NewHandle(w);
        auto& sibs = parentWnd->children;
        if (top) {
            // Above the other windows of its band (topmost or not).
            auto it = sibs.begin();
            // The list runs from the top down, so a normal window goes in after the topmost ones:
            // with T1, T2, A in place, a new B gives T1, T2, B, A. A new topmost window goes to
            // the very front.
            if (!(exStyle & WS_EX_TOPMOST))
                while (it != sibs.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
            sibs.insert(it, w.get());
        } else {
            // A new child starts at the bottom of its siblings.
            sibs.push_back(w.get());
        }
    }
    HWND hwnd = w->hwnd;

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent == HWND_MESSAGE ? nullptr : parent;
    cs.x = w->rcWindow.left;
    cs.y = w->rcWindow.top;
    cs.cx = Width(w->rcWindow);
    cs.cy = Height(w->rcWindow);
    // The creation messages show the styles as the caller passed them, not as adjusted above.
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // With true, a window that has had WM_CREATE goes through the full DestroyWindow. With false
    // it is only unlinked and forgotten, undoing the class count and the sibling entry made above.
    // If a handler has destroyed it meanwhile, neither branch does anything.
    auto fail = [&](bool sendNcDestroy) -> HWND {
        if (sendNcDestroy && IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        } else if (auto still = GetWndQuiet(hwnd)) {
            // Refused before it had a frame: it goes without further messages.
            UserLock g(UserMutex());
            PaintWindowGone(still.get());
            // A window refused at creation never took the capture.
            if (still->queue) WindowGoingAway(still.get(), *still->queue);
            still->destroyed = true;
            if (still->parent) {
                auto& s = still->parent->children;
                s.erase(std::remove(s.begin(), s.end(), still.get()), s.end());
            }
            --still->cls->windows;
            ForgetHandle(hwnd);
        }
        return nullptr;
    };

    if (HasHooks(WH_CBT)) {
        CBT_CREATEWND cbt{&cs, HWND_TOP};
        bool called = false;
        if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt),
                      &called))
            return fail(false);
    }

    bool top;
    {
        UserLock g(UserMutex());
        top = IsDisplayed(w.get());
    }
    // Desktop frames: decided once, as the display makes its window once.
    RECT extents{};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both are compared; a plain bit test
    // would also accept a window with just a border.
    if (top && !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION &&
        CurrentDisplayBackend()->ManagerFrame(style, exStyle, &extents)) {
        UserLock g(UserMutex());
        w->managerFrame = true;
        w->managerExtents = extents;
    }
    // Overlapped and sizeable windows are asked for their tracking limits.
    if (top && !(style & WS_CHILD) && ((style & WS_THICKFRAME) || !(style & WS_POPUP))) {
        MINMAXINFO mmi{};
        GetMinMax(hwnd, &mmi);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        UserLock g(UserMutex());
        // The upper limit is raised to the lower one because std::clamp needs them in order, and
        // the window may have answered otherwise: a minimum of 200 and a maximum of 150 gives
        // exactly 200.
        int cx = std::clamp<int>(Width(w->rcWindow), mmi.ptMinTrackSize.x,
                                 std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        int cy = std::clamp<int>(Height(w->rcWindow), mmi.ptMinTrackSize.y,
                                 std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        w->rcWindow.right = w->rcWindow.left + cx;
        w->rcWindow.bottom = w->rcWindow.top + cy;
        w->rcClient = w->rcWindow;
        w->normalRect = w->rcWindow;
        // WM_NCCREATE and WM_CREATE must see the size after clamping; the hook above saw the one
        // before.
        cs.cx = cx;
        cs.cy = cy;
    }

    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_NCDESTROY, 0, 0);
        return fail(false);
    }
    // The handler may have returned success and still destroyed the window. w keeps the memory
    // valid, so only the handle tells; the same check follows the later messages.
    if (!IsWindow(hwnd)) return nullptr;

    RECT rc;
    {
        UserLock g(UserMutex());
        rc = w->rcWindow;
    }
    // With FALSE the rectangle goes in as the window's and comes back as the client area, both in
    // parent coordinates. A copy is passed because the lock is not held during the call.
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    {
        UserLock g(UserMutex());
        // A frame larger than the window can turn the rectangle inside out; it is made empty
        // instead, so width and height do not go negative.
        if (rc.right < rc.left) rc.right = rc.left;
        if (rc.bottom < rc.top) rc.bottom = rc.top;
        w->rcClient = rc;
        if (IsTopLevel(w.get())) SurfaceForTopLevel(w.get());
    }
    if (top) {
        RECT r;
        {
            UserLock g(UserMutex());
            r = w->rcWindow;
        }
        HWND owner = w->owner ? w->owner->hwnd : nullptr;
        CurrentDisplayBackend()->TopLevelCreated(hwnd, r, w->style, w->exStyle, owner);
        // The title comes from w->text, not windowName: this function does not store the name, so
        // the text is whatever the messages so far have set.
        if (!w->text.empty()) CurrentDisplayBackend()->TopLevelTitle(hwnd, w->text);
    }

    // Only -1 refuses. The window has been fully set up by now, so it leaves by way of
    // DestroyWindow.
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) return fail(true);
    if (!IsWindow(hwnd)) return nullptr;

    if (!(style & WS_VISIBLE)) {
        RECT client;
        {
            UserLock g(UserMutex());
            client = w->rcClient;
            // Records that the first WM_SIZE and WM_MOVE are being sent here. For a window created
            // visible the flag is still set when ShowWindowCore runs.
            w->needSizeMove = false;
        }
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(client), Height(client)));
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    }

    SendParentNotify(hwnd, WM_CREATE);
    if (!IsWindow(hwnd)) return nullptr;

    if (style & WS_VISIBLE) {
        int cmd = SW_SHOW;
        if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
        ShowWindowCore(hwnd, cmd);
    }
    if (!IsWindow(hwnd)) return nullptr;
    // Comes last, so a window that was refused or destroyed during creation is not announced.
    if (top) CrossProcessWindowCreated(w.get());
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd)
{
    WndPtr w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (IsRemoteWindow(hwnd)) {
        // A stand-in for another process's window: only the stand-in goes.
        SendMessage(hwnd, WM_NCDESTROY, 0, 0);
        UserLock g(UserMutex());
        w->destroyed = true;
        CrossProcessWindowGone(w.get());
        auto& s = w->parent->children;
        s.erase(std::remove(s.begin(), s.end(), w.get()), s.end());
        --w->cls->windows;
        ForgetHandle(hwnd);
        return TRUE;
    }
    if (w.get() == DesktopWnd() || !w->queue) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The destruction further up the stack finishes the job.
    if (w->destroying) return TRUE;
    if (HasHooks(WH_CBT)) {
        bool called = false;
        if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0, &called)) return FALSE;
    }
    SendParentNotify(hwnd, WM_DESTROY);
    if (!IsWindow(hwnd)) return TRUE;

    bool visible;
    {
        UserLock g(UserMutex());
        visible = (w->style & WS_VISIBLE) != 0;
    }
    if (visible) {
        bool child = (w->style & WS_CHILD) != 0;
        SetWindowPosCore(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                             (child ? 0u : 0u));
        if (!IsWindow(hwnd)) return TRUE;
    }

    // Owned windows go first, whole.
    for (;;) {
        HWND owned = nullptr;
        {
            UserLock g(UserMutex());
            for (auto& o : AllWindows())
                if (o->owner == w.get() && !o->destroying && o->tid == w->tid) {
                    owned = o->hwnd;
                    break;
                }
        }
        if (!owned) break;
        if (!DestroyWindow(owned)) {
            UserLock g(UserMutex());
            if (auto o = GetWndQuiet(owned)) o->owner = nullptr;
        }
    }
    if (!IsWindow(hwnd)) return TRUE;

    // Focus inside the dying window moves to its parent; an active top-level
    // hands activation on (hidden or not, it may have been activated again
    // since it was hidden).
    {
        HWND focus = GetFocus();
        if (focus && (focus == hwnd || IsChild(hwnd, focus))) {
            HWND parent = GetAncestor(hwnd, GA_PARENT);
            // A top-level window's parent is the desktop, which does not take the focus, so the
            // focus is cleared instead.
            SetFocus(parent == GetDesktopWindow() ? nullptr : parent);
        }
        // SetFocus may have run handlers that destroyed the window, hence the second check.
        if (GetActiveWindow() == hwnd && IsWindow(hwnd)) ActivateOtherWindow(hwnd);
    }
    SendDestroyMessages(hwnd);
    FreeWindow(hwnd);
    return TRUE;
}
