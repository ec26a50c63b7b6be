// A popup menu's loop reads its input as any message loop does: the
// thread's WH_KEYBOARD and WH_MOUSE hooks see each key and mouse message
// first, with their records filled in, and a hook that eats one keeps it
// from the menu (a mouse press is looked at without removal first).
#include "tests/platform/win/menus/MenuFixture.h"

namespace menutest {
namespace {

constexpr UINT ID_ONE = 1, ID_TWO = 2, ID_THREE = 3;

struct Seen {
    int hook;
    int code;
    WPARAM wParam;
    POINT pt{};
    HWND hwnd = nullptr;
};
std::vector<Seen> g_seen;
UINT g_eatKey = 0;      // a key the keyboard hook eats once (down and up)
bool g_eatClick = false; // the mouse hook eats the first left button down
HHOOK g_key = nullptr, g_mouse = nullptr;

LRESULT CALLBACK KeyHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION) {
        g_seen.push_back({WH_KEYBOARD, code, wp});
        if (g_eatKey && wp == g_eatKey) {
            if (lp & (1u << 31)) g_eatKey = 0;
            return 1;
        }
    }
    return CallNextHookEx(g_key, code, wp, lp);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp)
{
    // A look that leaves the press in the queue (HC_NOREMOVE) comes first:
    // a hook that eats it there throws it away before anyone reads it.
    if (code == HC_ACTION || code == HC_NOREMOVE) {
        auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(lp);
        g_seen.push_back({WH_MOUSE, code, wp, mh->pt, mh->hwnd});
        if (g_eatClick && wp == WM_LBUTTONDOWN) {
            g_eatClick = false;
            return 1;
        }
    }
    return CallNextHookEx(g_mouse, code, wp, lp);
}

class MenuHooks : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        g_seen.clear();
        g_eatKey = 0;
        g_eatClick = false;
        menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, ID_ONE, u"&One");
        AppendMenu(menu, MF_STRING, ID_TWO, u"&Two");
        AppendMenu(menu, MF_STRING, ID_THREE, u"T&hree");
        g_key = SetWindowsHookEx(WH_KEYBOARD, KeyHook, nullptr, GetCurrentThreadId());
        g_mouse = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(g_key);
        UnhookWindowsHookEx(g_mouse);
        DestroyMenu(menu);
        MenuTest::TearDown();
    }
    int KeysSeen(UINT vk) const
    {
        int n = 0;
        for (auto& s : g_seen) n += s.hook == WH_KEYBOARD && s.wParam == vk;
        return n;
    }
    HMENU menu = nullptr;
};

TEST_F(MenuHooks, TheKeyboardHookSeesEveryKeyOfThePopupAndMayEatOne)
{
    struct Case {
        const char* name;
        UINT eat;
        BOOL chosen;
    };
    // Down, Down, Enter: the second item; with one Down eaten, the first.
    const Case cases[] = {{"nothing eaten", 0, static_cast<BOOL>(ID_TWO)}, {"one Down eaten", VK_DOWN, static_cast<BOOL>(ID_ONE)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        g_eatKey = c.eat;
        Key(VK_DOWN);
        Key(VK_DOWN);
        Key(VK_RETURN);
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), c.chosen);
        dt::PumpUntilIdle();
        // Down and up of each key: the hook saw both Downs even when it ate one.
        EXPECT_EQ(KeysSeen(VK_DOWN), 4);
        EXPECT_GE(KeysSeen(VK_RETURN), 1);
    }
}

TEST_F(MenuHooks, TheMouseHookSeesThePopupsClicksWithTheirPointAndMayEatOne)
{
    struct Case {
        const char* name;
        bool eat;
        BOOL chosen;
    };
    // A press outside the popup ends it and stays queued for the window
    // under it. The hook sees it already when the menu looks at it without
    // taking it: eaten there, the popup stays and the keys after it choose
    // the first item.
    const Case cases[] = {{"nothing eaten", false, 0}, {"press eaten", true, static_cast<BOOL>(ID_ONE)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        g_eatClick = c.eat;
        POINT at{};
        WaitFor([&] { return IsOpen(menu); });
        Do([&] {
            RECT fr;
            GetWindowRect(frame, &fr);
            at = POINT{fr.right - 20, fr.bottom - 20};
            dt::MouseDown(frame, Client(at));
        });
        Do([&] { dt::MouseUp(frame, Client(at)); });
        Key(VK_DOWN);
        Key(VK_RETURN);
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), c.chosen);
        dt::PumpUntilIdle();
        bool sawPress = false;
        for (auto& s : g_seen)
            if (s.hook == WH_MOUSE && s.wParam == WM_LBUTTONDOWN) {
                sawPress = true;
                EXPECT_EQ(s.pt.x, at.x);
                EXPECT_EQ(s.pt.y, at.y);
                EXPECT_NE(s.hwnd, nullptr);
            }
        EXPECT_TRUE(sawPress);
        script.clear();
    }
}

} // namespace
} // namespace menutest
