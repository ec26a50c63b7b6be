// Creation and destruction: message order, failure paths, the tree and
// relatives, classes.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessDisplay.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"

#include <gtest/gtest.h>

#include <thread>

using namespace wintest;

namespace {

// Follows windows from creation to destruction, and covers classes, relatives, hit testing and
// refused arguments on the way. Tests create windows, then read the order and parameters of the
// messages from MessageLog, clearing it where earlier messages would blur the result.
// CreationHandler covers messages sent before the caller has a handle to attach anything to.
// Sequences are compared whole, so an extra, lost or swapped message among those asked for fails
// the test.
class WindowLife : public ::testing::Test, public WinTest {};

// A filter, not an expected order: the sequence comes back as logged, and messages outside this
// list do not affect the comparison.
const std::vector<UINT> kLifeMessages = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW,
                                         WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                         WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_DESTROY,
                                         WM_NCDESTROY};

// Drops the handles, so the parent's WM_PARENTNOTIFY stands in one list with the new window's own
// messages.
std::vector<UINT> MessagesOnly(const std::vector<std::pair<HWND, UINT>>& seq)
{
    std::vector<UINT> v;
    for (auto& p : seq) v.push_back(p.second);
    return v;
}

TEST_F(WindowLife, CreationMessageOrderByKindOfWindow)
{
    struct Case {
        const char* name;
        DWORD style;
        // Decides whether a parent is made first; the style alone does not supply one.
        bool child;
        DWORD exStyle;
        std::vector<UINT> expected; // messages to the new window (and WM_PARENTNOTIFY to its parent)
    };
    // The differences matter: only the overlapped windows are asked for WM_GETMINMAXINFO. Hidden
    // windows get size and move right after WM_CREATE, visible ones after WM_WINDOWPOSCHANGED. A
    // hidden child's parent is told last, a visible child's right after WM_CREATE. Activation
    // falls between the two position messages.
    const std::vector<Case> cases = {
        {"hidden top-level", WS_OVERLAPPEDWINDOW, false, 0,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
        {"visible top-level", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, 0,
         {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP,
          WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
        {"hidden popup: no tracking limits asked", WS_POPUP, false, 0,
         {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}},
        {"hidden child", WS_CHILD, true, 0, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY}},
        {"visible child", WS_CHILD | WS_VISIBLE, true, 0,
         {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_PARENTNOTIFY, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
          WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
        {"child without parent notify", WS_CHILD | WS_VISIBLE, true, WS_EX_NOPARENTNOTIFY,
         {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE,
          WM_MOVE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing active yet, so a visible top-level window is activated.
        if (HWND a = GetActiveWindow()) SetActiveWindow(nullptr), (void)a;
        // Made before the log is cleared, so that the parent's own creation stays out of the
        // sequence.
        HWND parent = c.child ? Make(WS_OVERLAPPED) : nullptr;
        MessageLog::Get().Clear();
        HWND h = Make(c.style, parent, {5, 6, 105, 86}, c.exStyle);
        ASSERT_TRUE(h);
        EXPECT_EQ(MessagesOnly(MessageLog::Get().Sequence(kLifeMessages)), c.expected);
        if (parent) {
            // The & binds tighter than the ?:, so this reads as 0 with the no-notify style and 1
            // otherwise.
            EXPECT_EQ(MessageLog::Get().Count(parent, WM_PARENTNOTIFY), c.exStyle & WS_EX_NOPARENTNOTIFY ? 0 : 1);
            for (auto& e : MessageLog::Get().Entries())
                if (e.msg == WM_PARENTNOTIFY) {
                    // The low word names the event and lParam the child, so a notification about
                    // another window or event would not pass.
                    EXPECT_EQ(LOWORD(e.wParam), WM_CREATE);
                    EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), h);
                }
        }
        // Nothing may survive into the next case: a window left active would change the activation
        // messages expected there.
        DestroyWindow(h);
        if (parent) DestroyWindow(parent);
    }
}

TEST_F(WindowLife, CreateStructCarriesParametersAndSizeArrivesInWmSize)
{
    int cookie = 42;
    void* seenNc = nullptr;
    void* seen = nullptr;
    // The parent made below also runs through this handler; the child comes second and overwrites
    // both values, so the checks see the child's.
    CreationHandler() = [&](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
        if (msg == WM_NCCREATE) seenNc = reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams;
        if (msg == WM_CREATE) seen = reinterpret_cast<CREATESTRUCT*>(lp)->lpCreateParams;
        return false;
    };
    HWND parent = Make(WS_OVERLAPPED);
    // The 7 becomes the control id and the address of cookie the creation parameter, which must
    // arrive unchanged in both messages.
    HWND h = Make(WS_CHILD | WS_BORDER, parent, {3, 4, 53, 34}, 0, u"LogWnd", 7, &cookie);
    ASSERT_TRUE(h);
    EXPECT_EQ(seenNc, &cookie);
    EXPECT_EQ(seen, &cookie);
    for (auto& e : MessageLog::Get().Entries()) {
        // The log was not cleared, so the parent's WM_SIZE and WM_MOVE are in it as well.
        if (e.hwnd != h) continue;
        if (e.msg == WM_SIZE) {
            EXPECT_EQ(e.lParam, MAKELPARAM(48, 28)); // 50x30 minus a 1-pixel border
        }
        if (e.msg == WM_MOVE) {
            // WM_MOVE gives the client corner within the parent: position 3, 4 plus the 1-pixel
            // border is 4, 5.
            EXPECT_EQ(e.lParam, MAKELPARAM(4, 5));
        }
    }
    EXPECT_EQ(GetDlgCtrlID(h), 7);
    EXPECT_EQ(GetDlgItem(parent, 7), h);
}

TEST_F(WindowLife, FailedCreationDestroysTheWindow)
{
    for (UINT refusing : {WM_NCCREATE, WM_CREATE}) {
        SCOPED_TRACE(refusing);
        MessageLog::Get().Clear();
        HWND seen = nullptr;
        CreationHandler() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            // The caller gets null from the failed creation, so the handle is kept here to check
            // that it is dead.
            seen = hwnd;
            // Each message has its own way to refuse: FALSE for WM_NCCREATE, -1 for WM_CREATE,
            // where 0 would mean success.
            if (msg != refusing) return false;
            *r = refusing == WM_CREATE ? -1 : FALSE;
            return true;
        };
        HWND h = Make(WS_OVERLAPPED);
        EXPECT_EQ(h, nullptr);
        EXPECT_FALSE(IsWindow(seen));
        auto seq = MessagesOnly(MessageLog::Get().Sequence({WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
        // A window refused at WM_NCCREATE was never created far enough to get WM_DESTROY; one
        // refused at WM_CREATE goes through the full destruction.
        std::vector<UINT> expected = refusing == WM_NCCREATE
                                         ? std::vector<UINT>{WM_NCCREATE, WM_NCDESTROY}
                                         : std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};
        EXPECT_EQ(seq, expected);
        // The handler refers to refusing and seen, which end with this pass of the loop, so it
        // must be gone before then.
        ClearHandlers();
    }
}

TEST_F(WindowLife, DestructionOrderParentFirstNcDestroyLastOwnedPopupsFirst)
{
    HWND top = Make(WS_OVERLAPPED);
    HWND child = Make(WS_CHILD, top);
    HWND grand = Make(WS_CHILD, child);
    HWND popup = Make(WS_POPUP, top);
    ASSERT_EQ(GetWindow(popup, GW_OWNER), top);
    MessageLog::Get().Clear();
    ASSERT_TRUE(DestroyWindow(top));
    auto seq = MessageLog::Get().Sequence({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
    // The owned popup goes completely before its owner starts. Then WM_DESTROY runs down the tree
    // and WM_NCDESTROY back up, so a parent can still reach its children in WM_DESTROY.
    // WM_PARENTNOTIFY is asked for and must be absent, since the children go down with their
    // parent.
    std::vector<std::pair<HWND, UINT>> expected = {
        {popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY},   {child, WM_DESTROY},
        {grand, WM_DESTROY}, {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(seq, expected);
    for (HWND h : {top, child, grand, popup}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLife, DestroyingAChildNotifiesItsParentFirst)
{
    HWND top = Make(WS_OVERLAPPED);
    HWND child = Make(WS_CHILD, top, {0, 0, 10, 10}, 0, u"LogWnd", 5);
    MessageLog::Get().Clear();
    DestroyWindow(child);
    auto seq = MessageLog::Get().Sequence({WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY});
    // Destroyed directly, unlike in the test above, the child is announced to its parent, and that
    // happens while the child still exists.
    std::vector<std::pair<HWND, UINT>> expected = {{top, WM_PARENTNOTIFY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}};
    EXPECT_EQ(seq, expected);
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

TEST_F(WindowLife, BadHandlesFailWithInvalidWindowHandle)
{
    HWND h = Make(WS_OVERLAPPED);
    DestroyWindow(h);
    HWND bogus = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xdead0));
    // One handle was valid once and the other never was; both must fail alike.
    for (HWND bad : {h, bogus}) {
        // Clearing the error before each checked call keeps the code left by an earlier failure
        // from passing for a new one.
        SetLastError(0);
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_EQ(SendMessage(bad, WM_USER, 1, 2), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(PostMessage(bad, WM_USER, 1, 2));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(0);
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        // A real rectangle is passed, so the failure can only come from the handle.
        RECT r;
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_EQ(GetWindowLongPtr(bad, GWLP_USERDATA), 0);
        EXPECT_FALSE(SetWindowText(bad, u"x"));
        EXPECT_EQ(GetParent(bad), nullptr);
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(bad, nullptr, 0, 0, 1, 1, 0));
        EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
    }
}

TEST_F(WindowLife, ClassesRegisterOnceAndCarryExtraBytes)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"ExtraBytes";
    wc.cbClsExtra = 16;
    wc.cbWndExtra = 24;
    wc.style = CS_DBLCLKS | CS_HREDRAW;
    ATOM a = RegisterClassEx(&wc);
    ASSERT_NE(a, 0);
    SetLastError(0);
    // A second registration returns 0 and not the existing atom.
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASS info{};
    ASSERT_TRUE(GetClassInfo(nullptr, u"extrabytes", &info)); // names ignore case
    EXPECT_EQ(info.cbWndExtra, 24);
    EXPECT_EQ(info.style, CS_DBLCLKS | CS_HREDRAW);

    HWND h = CreateWindowEx(0, u"ExtraBytes", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // The 8-byte value at offset 16 ends exactly at the 24 extra bytes; the 0 returned shows they
    // start out zeroed.
    EXPECT_EQ(SetWindowLongPtr(h, 16, 0x1122334455667788LL), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 16), 0x1122334455667788LL);
    SetLastError(0);
    // Reading 8 bytes from 20 would end at 28, beyond the 24 available. 0 could also be a stored
    // value, so the error code decides.
    EXPECT_EQ(GetWindowLongPtr(h, 20), 0); // past the end
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // The class has 16 bytes of its own, so offset 8 is its last full slot; it is shared by the
    // class, though reached through a window.
    EXPECT_EQ(SetClassLongPtr(h, 8, 99), 0);
    EXPECT_EQ(GetClassLongPtr(h, 8), 99u);
    EXPECT_EQ(GetClassLongPtr(h, GCL_STYLE), CS_DBLCLKS | CS_HREDRAW);
    EXPECT_EQ(GetClassLongPtr(h, GCL_CBWNDEXTRA), 24u);
    EXPECT_EQ(GetClassWord(h, GCW_ATOM), a);
    WCHAR name[32];
    EXPECT_EQ(GetClassName(h, name, 32), 10);
    EXPECT_EQ(std::u16string(name), u"ExtraBytes");

    SetLastError(0);
    // The live window still needs its class, so unregistering is refused until the window is
    // destroyed, and the same call succeeds after that.
    EXPECT_FALSE(UnregisterClass(u"ExtraBytes", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass(u"ExtraBytes", nullptr));
    EXPECT_FALSE(GetClassInfo(nullptr, u"ExtraBytes", &info));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(CreateWindowEx(0, u"ExtraBytes", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowLife, RelativesAndEnumeration)
{
    HWND top = Make(WS_OVERLAPPED);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 50, 50}, 0, u"LogWnd", 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top, {40, 0, 90, 50}, 0, u"LogWnd", 2);
    HWND c = Make(WS_CHILD, a, {0, 0, 5, 5}, 0, u"LogWnd", 3);
    HWND popup = Make(WS_POPUP, top);
    HWND owned = Make(WS_OVERLAPPED, a); // a child as owner means its top-level

    EXPECT_EQ(GetWindow(top, GW_CHILD), a); // creation order is z-order for children
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetParent(c), a);
    EXPECT_EQ(GetParent(popup), top);  // a popup's parent is its owner
    // The owner link is there, as the next line shows, but GetParent reports an owner only for
    // popups.
    EXPECT_EQ(GetParent(owned), nullptr); // an overlapped window has none
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetAncestor(c, GA_PARENT), a);
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(top, c));
    // The popup is owned by top and not its child, so ownership must not count here.
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_FALSE(IsChild(c, top));

    std::vector<HWND> kids;
    // The callback cannot capture, so the vector's address travels in the LPARAM.
    EnumChildWindows(top, [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&kids));
    // Each child is followed by its own children before the next sibling, so c comes between a and
    // b.
    EXPECT_EQ(kids, (std::vector<HWND>{a, c, b}));

    std::vector<HWND> tops;
    EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&tops));
    // Membership alone is checked, since the thread's other windows and their order do not matter;
    // the child a must be missing.
    for (HWND h : {top, popup, owned}) EXPECT_NE(std::find(tops.begin(), tops.end(), h), tops.end());
    EXPECT_EQ(std::find(tops.begin(), tops.end(), a), tops.end());

    SetWindowText(b, u"second");
    EXPECT_EQ(FindWindowEx(top, nullptr, u"LogWnd", u"second"), b);
    // The search starts after the given sibling, so from a it finds b and from b nothing. A null
    // title matches any text.
    EXPECT_EQ(FindWindowEx(top, a, u"LogWnd", nullptr), b);
    EXPECT_EQ(FindWindowEx(top, b, u"LogWnd", nullptr), nullptr);
    SetWindowText(top, u"unique top title");
    EXPECT_EQ(FindWindow(u"LogWnd", u"unique top title"), top);
    EXPECT_EQ(FindWindow(nullptr, u"unique top title"), top);

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(c, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());

    // Re-parenting.
    EXPECT_EQ(SetParent(c, b), a);
    EXPECT_EQ(GetParent(c), b);
    // c now sits under b, which sits under top, so this move would close a loop in the tree.
    EXPECT_FALSE(SetParent(top, c)); // never under one's own descendant
}

TEST_F(WindowLife, PointsFindTheDeepestVisibleEnabledWindow)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 100, 300, 300});
    HWND a = Make(WS_CHILD | WS_VISIBLE, top, {10, 10, 110, 110});
    HWND inner = Make(WS_CHILD | WS_VISIBLE, a, {10, 10, 30, 30});
    HWND hidden = Make(WS_CHILD, top, {120, 10, 190, 60});
    HWND disabled = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, top, {120, 100, 190, 190});
    (void)hidden;
    (void)disabled;
    // Screen points, with top at 100, 100: a covers 110 to 210 and inner 120 to 140 on both axes.
    // 125 therefore hits inner, and 150 only a.
    EXPECT_EQ(WindowFromPoint(POINT{125, 125}), inner);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), a);
    // On top's client area this point is 130, 30, inside the hidden child's rectangle.
    EXPECT_EQ(WindowFromPoint(POINT{230, 130}), top); // the hidden child is skipped
    EXPECT_EQ(WindowFromPoint(POINT{230, 230}), top); // the disabled child gives the point to its parent
    // These calls take client coordinates and look at direct children only: 25, 25 also lies in
    // inner, yet the answer is a.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{25, 25}), a);
    // Without flags hidden children count too. With a matching skip flag the parent itself is
    // returned, because the point is still inside it.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{150, 20}), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{150, 20}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{150, 150}, CWP_SKIPDISABLED), top);
    // The window is 200 wide, so x at 500 is outside the parent and the answer is null, not top.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{500, 5}), nullptr);
}

TEST_F(WindowLife, MessageOnlyWindowsAreNotShownNorEnumerated)
{
    // WS_VISIBLE is asked for on purpose: even so the display must not hear of a window under
    // HWND_MESSAGE.
    HWND m = Make(WS_OVERLAPPED | WS_VISIBLE, HWND_MESSAGE);
    ASSERT_TRUE(m);
    EXPECT_FALSE(vesk::display::HeadlessDisplay::Instance().Knows(m));
    EXPECT_EQ(GetParent(m), nullptr);
    std::vector<HWND> tops;
    EnumWindows([](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&tops));
    EXPECT_EQ(std::find(tops.begin(), tops.end(), m), tops.end());
    SetWindowText(m, u"only messages");
    // Such a window is found by naming HWND_MESSAGE as the parent; the plain search on the next
    // line covers top-level windows only.
    EXPECT_EQ(FindWindowEx(HWND_MESSAGE, nullptr, u"LogWnd", u"only messages"), m);
    EXPECT_EQ(FindWindow(u"LogWnd", u"only messages"), nullptr);
    EXPECT_EQ(SendMessage(m, WM_GETTEXTLENGTH, 0, 0), 13);
    // The display hears of a child that becomes a top-level window, and of the reverse.
    HWND top = Make(WS_POPUP);
    HWND child = Make(WS_CHILD, top);
    EXPECT_FALSE(vesk::display::HeadlessDisplay::Instance().Knows(child));
    // A null parent puts the window directly under the desktop, so the display has to take it on.
    SetParent(child, nullptr);
    EXPECT_TRUE(vesk::display::HeadlessDisplay::Instance().Knows(child));
    SetParent(child, top);
    EXPECT_FALSE(vesk::display::HeadlessDisplay::Instance().Knows(child));
}

TEST_F(WindowLife, NullsAndBadArgumentsFailCleanly)
{
    HWND h = Make(WS_POPUP);
    MSG m{};
    // The error value is -1, apart from the 0 for WM_QUIT, so a loop that only tests for nonzero
    // would keep running on it.
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(GetMessage(&m, reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xbad0)), 0, 0), -1);
    EXPECT_FALSE(PeekMessage(nullptr, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(nullptr), 0);
    EXPECT_FALSE(TranslateMessage(nullptr));
    EXPECT_EQ(CallWindowProc(nullptr, h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(EnumChildWindows(h, nullptr, 0));
    EXPECT_FALSE(SetProp(h, nullptr, nullptr));
    EXPECT_EQ(GetProp(h, nullptr), nullptr);
    EXPECT_FALSE(TrackMouseEvent(nullptr));
    EXPECT_EQ(BeginPaint(h, nullptr), nullptr);
    EXPECT_FALSE(EndPaint(h, nullptr));
    EXPECT_FALSE(GetWindowRect(h, nullptr));
    EXPECT_FALSE(GetClientRect(h, nullptr));
    EXPECT_FALSE(ShowWindow(h, 99));
    EXPECT_EQ(GetAncestor(h, 42), nullptr);
    EXPECT_EQ(GetWindow(h, 77), nullptr);
    EXPECT_EQ(GetWindowText(h, nullptr, 10), 0);
    EXPECT_EQ(GetClassName(h, nullptr, 0), 0);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xbad0)), 1, 10, nullptr), 0u);
    EXPECT_EQ(DeferWindowPos(nullptr, h, nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(nullptr));
    // The batch itself is valid, so only the bad window can cause the failure. The null result
    // ends the batch, and d is not used again.
    HDWP d = BeginDeferWindowPos(1);
    EXPECT_EQ(DeferWindowPos(d, reinterpret_cast<HWND>(static_cast<UINT_PTR>(0xbad0)), nullptr, 0, 0, 1, 1, 0), nullptr);
    EXPECT_FALSE(SetScrollInfo(h, SB_VERT, nullptr, TRUE));
    EXPECT_FALSE(GetScrollInfo(h, SB_VERT, nullptr));
    // A proper procedure is given, so it is the kind of hook that is refused; the next line has a
    // known kind and no procedure.
    EXPECT_FALSE(SetWindowsHookEx(WH_JOURNALRECORD, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0));
    EXPECT_FALSE(SetWindowsHookEx(WH_CBT, nullptr, nullptr, 0));
    EXPECT_EQ(RegisterClass(nullptr), 0);
    // All fields are zero, so the class has no name to register under.
    WNDCLASS noName{};
    EXPECT_EQ(RegisterClass(&noName), 0);
    EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    // A child style needs a parent, and this failure has an error code of its own, distinct from
    // that of an unknown class.
    EXPECT_EQ(CreateWindowEx(0, u"LogWnd", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_EQ(SetParent(h, h), nullptr);
    // A window of another thread cannot be destroyed from here.
    HWND theirs = nullptr;
    HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr), done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The thread registers the classes, creates the window, signals, then stays waiting: a window
    // dies with its thread, and the refusal below needs a live one.
    std::thread t([&] {
        RegisterLogClasses();
        theirs = CreateWindowEx(0, u"LogWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetEvent(made);
        // The timeout lets the thread finish even if done is never signalled; the zero mask keeps
        // incoming messages from ending the wait.
        MsgWaitForMultipleObjects(1, &done, FALSE, 5000, 0);
    });
    // theirs is written by the other thread, so it may be read only after this wait.
    WaitForSingleObject(made, INFINITE);
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(theirs));
    // The error must be denied access and not a bad handle, which shows that the window was alive
    // and refused for its thread.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetTimer(theirs, 1, 10, nullptr), 0u);
    SetEvent(done);
    // The thread waits on done and refers to locals of this test, so it must end before the events
    // are closed and the test returns.
    t.join();
    CloseHandle(made);
    CloseHandle(done);
}

} // namespace
