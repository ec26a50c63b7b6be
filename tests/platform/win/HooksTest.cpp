// Hooks see a look that leaves the input in the queue: WH_GETMESSAGE gets
// PM_NOREMOVE, WH_KEYBOARD and WH_MOUSE get HC_NOREMOVE, and a removing read
// afterwards calls them again with PM_REMOVE / HC_ACTION.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Records each hook call in one shared list, so that tests can compare which hooks ran, in what
// order and with which codes. The fixture installs three hooks on the test's own thread; a test
// injects input through the headless display, reads it with PeekMessage, and checks the list. The
// list has to be cleared before each read whose calls are counted. Hooks and tests run on the same
// thread, so the globals need no lock.
struct HookCall {
    int hook;
    int code;
    WPARAM wParam;
    UINT msg; // the message (WH_GETMESSAGE) or mouse message / key
};
std::vector<HookCall> g_calls;
// Makes KeyHook discard a key that is only being looked at; removing reads are not affected.
bool g_eatNoRemove = false;

// Logs before deciding, so a discarded key is recorded too. Returning 1 without calling the next
// hook is what discards it.
LRESULT CALLBACK KeyHook(int code, WPARAM wp, LPARAM lp)
{
    g_calls.push_back({WH_KEYBOARD, code, wp, static_cast<UINT>(wp)});
    if (code == HC_NOREMOVE && g_eatNoRemove) return 1;
    return CallNextHookEx(nullptr, code, wp, lp);
}
LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp)
{
    g_calls.push_back({WH_MOUSE, code, wp, static_cast<UINT>(wp)});
    return CallNextHookEx(nullptr, code, wp, lp);
}
// Every posted message passes through here, so only the two kinds under test are logged; others
// would upset the exact counts. Here wParam is the PM_ flag of the read.
LRESULT CALLBACK GetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    auto* m = reinterpret_cast<MSG*>(lp);
    if (m->message == WM_KEYDOWN || m->message == WM_LBUTTONDOWN) g_calls.push_back({WH_GETMESSAGE, code, wp, m->message});
    return CallNextHookEx(nullptr, code, wp, lp);
}

class NoRemoveHooks : public ::testing::Test, public WinTest {
protected:
    // The window gets focus and the queue is emptied before the hooks go in, so activation traffic
    // never reaches the list.
    NoRemoveHooks()
    {
        g_calls.clear();
        g_eatNoRemove = false;
        h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
        SetForegroundWindow(h);
        SetFocus(h);
        dt::PumpUntilIdle();
        DWORD tid = GetCurrentThreadId();
        hooks = {SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, tid), SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, tid),
                 SetWindowsHookEx(WH_GETMESSAGE, GetMsgHook, nullptr, tid)};
    }
    ~NoRemoveHooks() override
    {
        // The hooks belong to the thread, not the window, and would otherwise go on running in the
        // next test.
        for (HHOOK k : hooks) UnhookWindowsHookEx(k);
    }
    HWND h = nullptr;
    std::vector<HHOOK> hooks;
};

TEST_F(NoRemoveHooks, PeekingWithoutRemovingCallsHooksWithNoRemoveCodes)
{
    struct Case {
        const char* name;
        std::function<void()> inject;
        int hook;
        UINT msg;
    };
    std::vector<Case> cases = {
        {"key", [] { dt::KeyDown('A'); }, WH_KEYBOARD, 'A'},
        {"mouse", [this] { dt::MouseDown(h, POINT{20, 20}); }, WH_MOUSE, WM_LBUTTONDOWN},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        dt::PumpUntilIdle();
        g_calls.clear();
        c.inject();
        MSG m;
        // The range from WM_KEYDOWN to WM_MOUSELAST takes in both keys and mouse messages, so one
        // filter serves both cases.
        ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_MOUSELAST, PM_NOREMOVE));
        // Skip a mouse move the injection may have made first.
        while (m.message == WM_MOUSEMOVE) {
            // MouseHook logs moves as well, so the list is cleared after the move is taken out.
            PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
            g_calls.clear();
            ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_MOUSELAST, PM_NOREMOVE));
        }
        // One call from the input hook, then one from WH_GETMESSAGE.
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[0].hook, c.hook);
        EXPECT_EQ(g_calls[0].code, HC_NOREMOVE);
        EXPECT_EQ(g_calls[0].msg, c.msg);
        EXPECT_EQ(g_calls[1].hook, WH_GETMESSAGE);
        EXPECT_EQ(g_calls[1].wParam, static_cast<WPARAM>(PM_NOREMOVE));
        g_calls.clear();
        ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_MOUSELAST, PM_REMOVE));
        ASSERT_EQ(g_calls.size(), 2u);
        EXPECT_EQ(g_calls[0].hook, c.hook);
        EXPECT_EQ(g_calls[0].code, HC_ACTION);
        EXPECT_EQ(g_calls[1].hook, WH_GETMESSAGE);
        EXPECT_EQ(g_calls[1].wParam, static_cast<WPARAM>(PM_REMOVE));
        DispatchMessage(&m);
    }
    // Releases key and button so that neither stays down for later tests.
    dt::KeyUp('A');
    dt::MouseUp(h, POINT{20, 20});
    dt::PumpUntilIdle();
}

TEST_F(NoRemoveHooks, KeyboardHookAnsweringNonzeroOnNoRemoveDiscardsTheKey)
{
    g_eatNoRemove = true;
    dt::KeyDown('B');
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    g_eatNoRemove = false;
    // Eating is off by now, so finding no key proves that the first look took it out of the queue
    // and did not merely hide it.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    dt::KeyUp('B');
    dt::PumpUntilIdle();
}

TEST_F(NoRemoveHooks, AKeyTheKeyboardHookDiscardsStillSetsTheKeyState)
{
    // A hook that eats Alt (as a menu bar's host does) must still see Alt
    // held when the next key comes; the key state follows every key read.
    struct Eat {
        static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
        {
            if (code == HC_ACTION && wp == VK_MENU) return 1;
            return CallNextHookEx(nullptr, code, wp, lp);
        }
    };
    // The newest hook runs first, so Alt stops here and doesn't reach the fixture's KeyHook.
    HHOOK eat = SetWindowsHookEx(WH_KEYBOARD, Eat::Hook, nullptr, GetCurrentThreadId());
    dt::KeyDown(VK_MENU);
    // Pumping reads Alt with removal, which gives the HC_ACTION call that Eat answers.
    dt::PumpUntilIdle();
    EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
    dt::KeyDown('F');
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    // An F pressed while Alt is held arrives as a system key, which shows that the eaten Alt still
    // counted.
    EXPECT_EQ(m.message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('F'));
    EXPECT_TRUE(m.lParam & (1 << 29)) << "the context code says Alt is down";
    dt::KeyUp('F');
    // The release is eaten as well, yet the key state must go back to up, so the hook stays until
    // this has been checked.
    dt::KeyUp(VK_MENU);
    dt::PumpUntilIdle();
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
    UnhookWindowsHookEx(eat);
}

} // namespace
