// What menu-bar frames share in the process: the hooks are installed once
// however many times they are asked for, and an MDI client subclass with no
// host behind it passes every message on (return values included), hears
// its client's end and forgets the client then.
#include "framework/menus/MenuBarHooks.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace dt = vesk::display::test;

namespace {

std::vector<UINT> g_heard;
WNDPROC g_next = nullptr;

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 5 || msg == WM_DESTROY || msg == WM_NCDESTROY) g_heard.push_back(msg);
    if (msg == WM_USER + 5) return 0x5150;
    return ::CallWindowProc(g_next, hwnd, msg, wParam, lParam);
}

TEST(MenuBarHooksTest, TheHooksAreInstalledOnceAndRemovedTogether)
{
    ASSERT_EQ(menubarhooks::KeyboardHook(), nullptr);
    menubarhooks::InstallHooks();
    const HHOOK keyboard = menubarhooks::KeyboardHook();
    const HHOOK mouse = menubarhooks::MouseHook();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    menubarhooks::InstallHooks();
    EXPECT_EQ(menubarhooks::KeyboardHook(), keyboard);
    EXPECT_EQ(menubarhooks::MouseHook(), mouse);
    menubarhooks::RemoveHooks();
    EXPECT_EQ(menubarhooks::KeyboardHook(), nullptr);
    EXPECT_EQ(menubarhooks::MouseHook(), nullptr);
    // Removed, they are really gone: unhooking them again fails.
    EXPECT_FALSE(::UnhookWindowsHookEx(keyboard));
    EXPECT_FALSE(::UnhookWindowsHookEx(mouse));
}

TEST(MenuBarHooksTest, AClientSubclassWithoutAHostPassesEverythingOnAndForgetsTheClientAtItsEnd)
{
    HWND parent = ::CreateWindowEx(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND client =
        ::CreateWindowEx(0, u"STATIC", u"", WS_CHILD, 0, 0, 100, 100, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && client);
    g_heard.clear();
    g_next = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecorderProc)));
    ASSERT_FALSE(menubarhooks::FindHost(parent));
    EXPECT_TRUE(menubarhooks::SubclassMDIClient(client));
    EXPECT_FALSE(menubarhooks::SubclassMDIClient(client)) << "already on top";
    EXPECT_EQ(menubarhooks::PreviousMDIClientProc(client), &RecorderProc);
    EXPECT_EQ(::SendMessage(client, WM_USER + 5, 0, 0), 0x5150) << "the answer of the procedure below comes back";
    ::DestroyWindow(parent);
    dt::PumpUntilIdle();
    EXPECT_EQ(g_heard, (std::vector<UINT>{WM_USER + 5, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(menubarhooks::PreviousMDIClientProc(client), nullptr);
}

} // namespace
