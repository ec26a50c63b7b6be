// Window data, subclassing, timers and hooks.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Checks what a window stores and who gets to see its messages: text, styles, properties, owners,
// timers, replaced window procedures and hooks. Tests make windows with Make, script replies
// through SetHandler where the default answer is not enough, then compare return values with what
// MessageLog recorded. The subclass and hook procedures are plain functions that cannot capture,
// so the links they chain on and the results they record live in namespace globals. A test has to
// fill or clear those globals before the messages it judges are sent.
class WindowData : public ::testing::Test, public WinTest {};

TEST_F(WindowData, TextGoesThroughWmSetTextAndWmGetText)
{
    HWND h = Make(WS_POPUP);
    // Creation sends messages of its own; dropping them lets the counts below cover only this
    // test's calls.
    MessageLog::Get().Clear();
    EXPECT_TRUE(SetWindowText(h, u"Hello, wörld"));
    EXPECT_EQ(GetWindowTextLength(h), 12);
    WCHAR buf[64];
    EXPECT_EQ(GetWindowText(h, buf, 64), 12);
    EXPECT_EQ(std::u16string(buf), u"Hello, wörld");
    // The size counts the terminator, so 6 leaves room for five characters and the result is 5.
    EXPECT_EQ(GetWindowText(h, buf, 6), 5); // truncated, terminated
    EXPECT_EQ(std::u16string(buf), u"Hello");
    EXPECT_EQ(MessageLog::Get().Count(h, WM_SETTEXT), 1);
    // Both GetWindowText calls above are counted here, while the length query is a separate
    // message.
    EXPECT_EQ(MessageLog::Get().Count(h, WM_GETTEXT), 2);
    EXPECT_EQ(MessageLog::Get().Count(h, WM_GETTEXTLENGTH), 1);
    // A procedure that keeps its own text answers for it.
    SetHandler(h, [](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (msg != WM_GETTEXT) return false;
        auto* out = reinterpret_cast<WCHAR*>(lp);
        // For WM_GETTEXT wp is the buffer size in characters; two letters and the zero need 3, so
        // a smaller buffer is left untouched.
        if (wp >= 3) {
            out[0] = u'o';
            out[1] = u'k';
            out[2] = 0;
        }
        *r = 2;
        return true;
    });
    // The 2 is the handler's own result passed back, not a length measured from the stored text.
    EXPECT_EQ(GetWindowText(h, buf, 64), 2);
    EXPECT_EQ(std::u16string(buf), u"ok");
    EXPECT_TRUE(vesk::display::HeadlessDisplay::Instance().Knows(h));
}

TEST_F(WindowData, StyleChangesAreAnnouncedAndLongsKeepValues)
{
    HWND h = Make(WS_POPUP | WS_BORDER);
    STYLESTRUCT changing{}, changed{};
    // The handler captures the two structs by reference and returns false, so it only observes or
    // adjusts and the normal handling still runs.
    SetHandler(h, [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT*) {
        if (msg == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_STYLE)) {
            // Copied before the adjustment on the next line, so changing keeps the style as
            // requested and changed shows the style as finally applied.
            changing = *reinterpret_cast<STYLESTRUCT*>(lp);
            reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_TABSTOP; // may be adjusted
        }
        if (msg == WM_STYLECHANGED && wp == static_cast<WPARAM>(GWL_STYLE)) changed = *reinterpret_cast<STYLESTRUCT*>(lp);
        return false;
    });
    DWORD old = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    // The return value is the style before the call, not the one just stored.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLong(h, GWL_STYLE, static_cast<LONG>(old | WS_THICKFRAME))), old);
    EXPECT_EQ(changing.styleOld, old);
    EXPECT_EQ(changing.styleNew, old | WS_THICKFRAME);
    // WS_THICKFRAME came from the caller and WS_TABSTOP from the handler; both must reach the
    // notification and the stored style.
    EXPECT_EQ(changed.styleNew, old | WS_THICKFRAME | WS_TABSTOP);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), old | WS_THICKFRAME | WS_TABSTOP);

    SetWindowLongPtr(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_EXSTYLE), static_cast<LONG_PTR>(WS_EX_TOOLWINDOW));
    int object = 0;
    // Nothing was stored before, so the previous value is 0. A pointer needs the Ptr call, since a
    // plain LONG is too narrow for it on 64-bit.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    SetWindowLongPtr(h, GWLP_ID, 1234);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_ID), 1234);
}

// Procedures of a subclass chain: each adds its digit and passes on.
WNDPROC g_prevA, g_prevB, g_prevC;
// Asks the procedure below first and adds to its answer, so the sum tells which links ran: a base
// of 1 with 10, 100 and 1000 gives 1111. Messages other than WM_USER pass unchanged.
LRESULT CALLBACK ProcA(HWND h, UINT m, WPARAM w, LPARAM l)
{
    LRESULT r = CallWindowProc(g_prevA, h, m, w, l);
    return m == WM_USER ? r + 10 : r;
}
LRESULT CALLBACK ProcB(HWND h, UINT m, WPARAM w, LPARAM l)
{
    LRESULT r = CallWindowProc(g_prevB, h, m, w, l);
    return m == WM_USER ? r + 100 : r;
}
LRESULT CALLBACK ProcC(HWND h, UINT m, WPARAM w, LPARAM l)
{
    LRESULT r = CallWindowProc(g_prevC, h, m, w, l);
    return m == WM_USER ? r + 1000 : r;
}

TEST_F(WindowData, SubclassChainsAndOutOfOrderRemoval)
{
    HWND h = Make(WS_POPUP);
    // Gives the bottom of the chain a known answer of 1 for the sums below.
    SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER) return false;
        *r = 1;
        return true;
    });
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    // Each call returns the procedure it displaces, which the new one needs for passing messages
    // on, so the saves must follow the order of installation.
    g_prevA = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcA)));
    g_prevB = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcB)));
    g_prevC = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcC)));
    EXPECT_EQ(g_prevA, LogProc);
    EXPECT_EQ(g_prevB, ProcA);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(ProcC));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1111);

    // The middle one leaves first: the others still see every message.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prevB));
    // Only ProcB's 100 is gone: 1 + 10 + 1000. Writing back g_prevB, which is ProcA, as a plain
    // store would have dropped ProcC too and given 11, so the write has to count as removing ProcB
    // alone.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1011);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(ProcC));
    // Then the oldest, then the newest.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prevA));
    // ProcA's 10 is gone as well, leaving 1 + 1000, although ProcC's saved link dates from when
    // both others were installed.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1001);
    // g_prevC was saved while ProcB was still in place. Restoring it must not bring ProcB back;
    // the chain has to end at LogProc with the bare 1.
    SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_prevC));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(LogProc));
    // Subclassed again after all that, the chain works as new.
    g_prevA = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProcA)));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 11);
}

TEST_F(WindowData, PropertiesByNameAndAtom)
{
    HWND h = Make(WS_POPUP);
    int a = 0, b = 0;
    // The addresses of a and b serve only as two distinct non-null values; nothing reads through
    // them.
    EXPECT_TRUE(SetProp(h, u"First", &a));
    EXPECT_TRUE(SetProp(h, u"Second", &b));
    EXPECT_EQ(GetProp(h, u"first"), &a); // names ignore case
    EXPECT_TRUE(SetProp(h, u"FIRST", &b)); // replaces
    EXPECT_EQ(GetProp(h, u"First"), &b);
    // Registered message numbers are atoms in the string range, which makes one usable as a
    // property name through MAKEINTATOM.
    UINT atom = RegisterWindowMessage(u"Vesk.Prop.Atom");
    EXPECT_TRUE(SetProp(h, MAKEINTATOM(atom), &a));
    EXPECT_EQ(GetProp(h, MAKEINTATOM(atom)), &a);

    // EnumProps passes no user pointer and the callback cannot capture, hence the static. It
    // outlives the test, so it is cleared before use.
    static std::vector<std::u16string> names;
    names.clear();
    EXPECT_TRUE(EnumProps(h, [](HWND, LPCWSTR name, HANDLE) {
        // An atom name arrives as a small integer in the pointer; building a string from it would
        // read a bad address, so a marker stands in.
        names.push_back(IS_INTRESOURCE(name) ? u"#" : name);
        return TRUE;
    }));
    // First, Second and the atom. Setting FIRST replaced a value and added no entry.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(RemoveProp(h, u"Second"), &b);
    EXPECT_EQ(GetProp(h, u"Second"), nullptr);
    EXPECT_EQ(RemoveProp(h, u"Second"), nullptr);
}

TEST_F(WindowData, EnableWindowReportsThePreviousStateAndSendsWmEnable)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 20, 20});
    SetFocus(child);
    ASSERT_EQ(GetFocus(), child);
    MessageLog::Get().Clear();
    // The result tells whether the window was disabled before the call, so FALSE here is not a
    // failure.
    EXPECT_FALSE(EnableWindow(child, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(GetFocus(), nullptr); // a disabled window keeps no focus
    EXPECT_TRUE(EnableWindow(child, FALSE)); // was disabled already: no message
    EXPECT_TRUE(EnableWindow(child, TRUE));
    auto seq = MessageLog::Get().Sequence({WM_ENABLE, WM_CANCELMODE, WM_KILLFOCUS});
    // The first disable gives cancel, focus loss and WM_ENABLE, the repeated one gives nothing,
    // and enabling gives the last WM_ENABLE.
    std::vector<std::pair<HWND, UINT>> expected = {
        {child, WM_CANCELMODE}, {child, WM_KILLFOCUS}, {child, WM_ENABLE}, {child, WM_ENABLE}};
    EXPECT_EQ(seq, expected);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child)); // visible only with its parents
}

TEST_F(WindowData, TimersFireWithoutPilingUpAndThreadTimersCallTheirProcedure)
{
    HWND h = Make(WS_POPUP);
    EXPECT_EQ(SetTimer(h, 7, 150, nullptr), 7u);
    // With a period of 150 the timer falls due at 150 and again at 300 before anything is read.
    Sleep(400); // several periods: still one WM_TIMER waiting
    MSG m;
    int timers = 0;
    while (PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        EXPECT_EQ(m.wParam, 7u);
        ++timers;
    }
    EXPECT_EQ(timers, 1);
    // It comes again after its period, by waiting alone.
    ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(GetMessage(&m, h, WM_TIMER, WM_TIMER));
    // With the 2 added for tick rounding, a wait of 98 or more passes, well under the period of
    // 150, so the check proves a real wait without demanding exact timing.
    EXPECT_GE(GetTickCount64() - start + 2, 100u);
    EXPECT_TRUE(KillTimer(h, 7));
    SetLastError(0);
    EXPECT_FALSE(KillTimer(h, 7));
    Sleep(30);
    EXPECT_FALSE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));

    static int calls = 0;
    static UINT_PTR seenId = 0;
    calls = 0;
    // Without a window the passed id is ignored and a new one is returned; that value is the only
    // way to kill the timer later.
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND hwnd, UINT msg, UINT_PTR idEvent, DWORD) {
        EXPECT_EQ(hwnd, nullptr);
        EXPECT_EQ(msg, WM_TIMER);
        seenId = idEvent;
        ++calls;
    });
    EXPECT_NE(id, 0u);
    // The procedure runs only when WM_TIMER is dispatched, so the queue must be pumped for calls
    // to grow.
    EXPECT_TRUE(dt::PumpUntil([] { return calls >= 2; }, 2000));
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    // A WM_TIMER with a made-up procedure pointer is not called through.
    MSG forged{h, WM_TIMER, 99, 0x1234, 0, {0, 0}};
    // The lParam of WM_TIMER holds the procedure address, here 0x1234. There is nothing to
    // compare: the test passes by returning from this call.
    DispatchMessage(&forged);
}

TEST_F(WindowData, ResettingATimerRestartsItsPeriod)
{
    HWND h = Make(WS_POPUP);
    SetTimer(h, 1, 400, nullptr);
    Sleep(250);
    // Set at 0, the timer was due at 400; set again at 250, it is due at 650. The look at 450 must
    // find nothing and the one at 700 must find it.
    SetTimer(h, 1, 400, nullptr); // again: the count starts over
    Sleep(200);                   // past the first period, not the second
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    Sleep(250);
    EXPECT_TRUE(PeekMessage(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    KillTimer(h, 1);
}

// --- Hooks ----------------------------------------------------------------------

std::vector<std::pair<int, UINT>> g_hookLog;
// The log pairs a number for the hook that ran with what it saw: 1 and 2 for the two call hooks, 3
// for the return hook, 4 for message retrieval and 5 for destruction.
HHOOK g_hookA, g_hookB;

LRESULT CALLBACK CallWndA(int code, WPARAM wp, LPARAM lp)
{
    auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
    // Other messages pass through this hook too; logging just this one keeps the expected lists
    // exact.
    if (c->message == WM_USER + 50) g_hookLog.emplace_back(1, c->message);
    return CallNextHookEx(g_hookA, code, wp, lp);
}
LRESULT CALLBACK CallWndB(int code, WPARAM wp, LPARAM lp)
{
    auto* c = reinterpret_cast<CWPSTRUCT*>(lp);
    if (c->message == WM_USER + 50) g_hookLog.emplace_back(2, c->message);
    return CallNextHookEx(g_hookB, code, wp, lp);
}
// Runs after the window procedure, so it logs the result instead of the message number.
LRESULT CALLBACK CallWndRet(int code, WPARAM wp, LPARAM lp)
{
    auto* c = reinterpret_cast<CWPRETSTRUCT*>(lp);
    if (c->message == WM_USER + 50) g_hookLog.emplace_back(3, static_cast<UINT>(c->lResult));
    return CallNextHookEx(nullptr, code, wp, lp);
}
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<MSG*>(lp);
    // The hook also runs for peeks that leave the message queued; testing PM_REMOVE limits the
    // change to messages really taken out.
    if (m->message == WM_USER + 51 && wp == PM_REMOVE) {
        g_hookLog.emplace_back(4, m->message);
        m->message = WM_USER + 52; // a hook may change what the caller gets
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}
HWND g_vetoed;
LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND) {
        auto* c = reinterpret_cast<CBT_CREATEWND*>(lp);
        // The name may be null, and building a string from null is undefined, so it is tested
        // first.
        if (c->lpcs->lpszName && std::u16string(c->lpcs->lpszName) == u"veto") {
            // CreateWindowEx will return null, so this is the test's only chance to learn the
            // handle.
            g_vetoed = reinterpret_cast<HWND>(wp);
            // A nonzero answer to HCBT_CREATEWND stops the creation.
            return 1;
        }
    }
    if (code == HCBT_DESTROYWND) g_hookLog.emplace_back(5, 0);
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(WindowData, HooksSeeTheMessagesTheyShould)
{
    HWND h = Make(WS_POPUP);
    SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 50) return false;
        *r = 42;
        return true;
    });
    g_hookLog.clear();
    // Hooks for the calling thread alone take its thread id and a null module.
    g_hookA = SetWindowsHookEx(WH_CALLWNDPROC, CallWndA, nullptr, GetCurrentThreadId());
    g_hookB = SetWindowsHookEx(WH_CALLWNDPROC, CallWndB, nullptr, GetCurrentThreadId());
    HHOOK ret = SetWindowsHookEx(WH_CALLWNDPROCRET, CallWndRet, nullptr, GetCurrentThreadId());
    HHOOK get = SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, nullptr, GetCurrentThreadId());
    HHOOK cbt = SetWindowsHookEx(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(g_hookA && g_hookB && ret && get && cbt);

    EXPECT_EQ(SendMessage(h, WM_USER + 50, 0, 0), 42);
    // Newest hook first, each passing on; the return hook sees the result.
    EXPECT_EQ(g_hookLog, (std::vector<std::pair<int, UINT>>{{2, WM_USER + 50}, {1, WM_USER + 50}, {3, 42}}));

    g_hookLog.clear();
    PostMessage(h, WM_USER + 51, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, h, 0, 0, PM_REMOVE));
    // The caller gets the rewritten number, while the log keeps WM_USER + 51 because the hook
    // recorded it before the change.
    EXPECT_EQ(m.message, WM_USER + 52u);
    EXPECT_EQ(g_hookLog, (std::vector<std::pair<int, UINT>>{{4, WM_USER + 51}}));

    g_vetoed = nullptr;
    EXPECT_EQ(CreateWindowEx(0, u"LogWnd", u"veto", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(g_vetoed, nullptr);
    EXPECT_FALSE(IsWindow(g_vetoed));
    g_hookLog.clear();
    HWND doomed = Make(WS_POPUP);
    DestroyWindow(doomed);
    EXPECT_EQ(g_hookLog, (std::vector<std::pair<int, UINT>>{{5, 0}}));

    for (HHOOK hk : {g_hookA, g_hookB, ret, get, cbt}) EXPECT_TRUE(UnhookWindowsHookEx(hk));
    SetLastError(0);
    // g_hookA still holds the old handle, and a second removal must be refused with a definite
    // error.
    EXPECT_FALSE(UnhookWindowsHookEx(g_hookA));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
    g_hookLog.clear();
    SendMessage(h, WM_USER + 50, 0, 0);
    EXPECT_TRUE(g_hookLog.empty());
}

TEST_F(WindowData, MessageFilterHooksSeeModalLoopMessages)
{
    // Static because the hook procedure cannot capture; reset in case the test runs more than once
    // in a process.
    static int seen = 0;
    seen = 0;
    HHOOK f = SetWindowsHookEx(WH_MSGFILTER, [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<MSG*>(lp);
        if (code == MSGF_DIALOGBOX && m->message == WM_USER + 60) {
            ++seen;
            return 1; // handled: the loop skips it
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }, nullptr, GetCurrentThreadId());
    MSG m{nullptr, WM_USER + 60, 0, 0, 0, {0, 0}};
    // CallMsgFilter hands the message straight to the hooks without any queue, and the hook's 1
    // becomes its TRUE.
    EXPECT_TRUE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    m.message = WM_USER + 61;
    EXPECT_FALSE(CallMsgFilter(&m, MSGF_DIALOGBOX));
    EXPECT_EQ(seen, 1);
    UnhookWindowsHookEx(f);
}

TEST_F(WindowData, OwnersChangeButNeverInACircle)
{
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP, a);
    HWND c = Make(WS_OVERLAPPED);
    EXPECT_EQ(GetWindow(b, GW_OWNER), a);
    // Returns the former owner, like other window longs return their old value.
    EXPECT_EQ(SetWindowLongPtr(b, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(c)), reinterpret_cast<LONG_PTR>(a));
    EXPECT_EQ(GetWindow(b, GW_OWNER), c);
    SetLastError(0);
    // Accepting this would make b and c own each other, and a walk up the owners would never end.
    // 0 is also the honest old value of the ownerless c, so the last error is what shows the
    // refusal.
    EXPECT_EQ(SetWindowLongPtr(c, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(b)), 0); // b is owned by c
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetWindow(c, GW_OWNER), nullptr);
    EXPECT_EQ(GetAncestor(b, GA_ROOTOWNER), c);
}

} // namespace
