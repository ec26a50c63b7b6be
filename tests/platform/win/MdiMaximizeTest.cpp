// Maximised MDI children: whichever way a child is maximised, its client
// area is the MDI client's and its whole frame, caption included, lies
// outside, so no caption of its own shows inside the client. A plain child
// window maximised keeps its caption inside its parent.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/mdi.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

constexpr UINT kFirstChild = 0xFF00;

class MdiMaximize : public ::testing::Test, public WinTest {
protected:
    void SetUp() override
    {
        vesk::win::EnsureMDIClientClass();
        static bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefMDIChildProc(h, m, w, l); };
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
            wc.lpszClassName = u"MaxKid";
            return RegisterClassEx(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        frame = Make(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, nullptr, RECT{0, 0, 800, 600});
        CLIENTCREATESTRUCT ccs{nullptr, kFirstChild};
        client = CreateWindowEx(WS_EX_CLIENTEDGE, u"MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                700, 500, frame, nullptr, nullptr, &ccs);
        ASSERT_TRUE(client);
        HWND c = client;
        SetHandler(frame, [c](HWND hw, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
            *r = DefFrameProc(hw, c, m, w, l);
            return true;
        });
        RECT fr;
        GetClientRect(frame, &fr);
        SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(fr.right, fr.bottom));
    }

    HWND Create(DWORD style)
    {
        MDICREATESTRUCT mcs{u"MaxKid", u"Doc", nullptr, 20, 20, 300, 200, style, 0};
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }

    static RECT ClientOnScreen(HWND h)
    {
        RECT r;
        GetClientRect(h, &r);
        MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    HWND frame = nullptr;
    HWND client = nullptr;
};

struct Way {
    const char* name;
    std::function<void(HWND client, HWND child)> maximise;
};

// Every road to the maximised state ends with the child's client area
// covering exactly the MDI client's, so the caption is out of sight.
TEST_F(MdiMaximize, EveryWayLeavesTheCaptionOutsideTheClient)
{
    const Way ways[] = {
        {"ShowWindow", [](HWND, HWND k) { ShowWindow(k, SW_SHOWMAXIMIZED); }},
        {"SC_MAXIMIZE", [](HWND, HWND k) { SendMessage(k, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }},
        {"WM_MDIMAXIMIZE", [](HWND c, HWND k) { SendMessage(c, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(k), 0); }},
        {"minimised then restored",
         [](HWND, HWND k) {
             ShowWindow(k, SW_SHOWMAXIMIZED);
             ShowWindow(k, SW_MINIMIZE);
             ShowWindow(k, SW_RESTORE);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND kid = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_TRUE(kid);
        way.maximise(client, kid);
        dt::PumpUntilIdle();
        ASSERT_TRUE(IsZoomed(kid));
        const RECT want = ClientOnScreen(client), got = ClientOnScreen(kid);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
        // Nothing of the child's frame is left inside the client.
        RECT win;
        GetWindowRect(kid, &win);
        EXPECT_LT(win.top, want.top);
        EXPECT_LT(win.left, want.left);
        SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(kid), 0);
        dt::PumpUntilIdle();
    }
}

// A child created maximised fills the client the same way.
TEST_F(MdiMaximize, AChildCreatedMaximisedHasNoCaptionInside)
{
    HWND kid = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE);
    ASSERT_TRUE(kid);
    dt::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(kid));
    const RECT want = ClientOnScreen(client), got = ClientOnScreen(kid);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.right, want.right);
}

// A plain child window is no MDI child: maximised, its borders go outside
// its parent but its caption stays inside.
TEST_F(MdiMaximize, APlainChildKeepsItsCaptionInside)
{
    HWND parent = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{50, 50, 450, 350});
    HWND kid = Make(WS_CHILD | WS_OVERLAPPEDWINDOW | WS_VISIBLE, parent, RECT{10, 10, 110, 110});
    ASSERT_TRUE(kid);
    ShowWindow(kid, SW_SHOWMAXIMIZED);
    ASSERT_TRUE(IsZoomed(kid));
    RECT pc, win;
    GetClientRect(parent, &pc);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&pc), 2);
    GetWindowRect(kid, &win);
    const RECT got = ClientOnScreen(kid);
    EXPECT_LT(win.left, pc.left);
    EXPECT_EQ(got.left, pc.left);
    EXPECT_EQ(win.right - pc.right, pc.left - win.left);
    EXPECT_GT(got.top, pc.top + GetSystemMetrics(SM_CYCAPTION) / 2);
    EXPECT_EQ(got.bottom, pc.bottom);
}

} // namespace
