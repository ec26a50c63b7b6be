// The MDI client: activation order, destruction handing activation on,
// maximised children, tiling and cascading, and the Window-menu ids.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/mdi.h"

#include <vector>

using namespace fwtest;

namespace {

struct ChildLog {
    std::vector<std::pair<HWND, HWND>> activations;  // (losing, gaining) as each child heard it
};
ChildLog g_log;

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MDIACTIVATE) g_log.activations.emplace_back(reinterpret_cast<HWND>(w), reinterpret_cast<HWND>(l));
    return ::DefMDIChildProc(h, m, w, l);
}

HWND g_client = nullptr;
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ::DefFrameProc(h, g_client, m, w, l); }

class MdiClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vesk::win::EnsureMDIClientClass();
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = ChildProc;
            wc.lpszClassName = u"VeskFwMdiChild";
            ::RegisterClass(&wc);
            wc.lpfnWndProc = FrameProc;
            wc.lpszClassName = u"VeskFwMdiFrame";
            return ::RegisterClass(&wc) != 0;
        }();
        (void)registered;
        frame = ::CreateWindowEx(0, u"VeskFwMdiFrame", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                                 nullptr, nullptr, nullptr, nullptr);
        CLIENTCREATESTRUCT ccs{nullptr, 500};
        client = ::CreateWindowEx(WS_EX_CLIENTEDGE, u"MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                  0, 0, 0, frame, nullptr, nullptr, &ccs);
        ASSERT_NE(client, nullptr);
        g_client = client;
        RECT rc;
        ::GetClientRect(frame, &rc);
        ::SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
        g_log.activations.clear();
    }
    void TearDown() override
    {
        ::DestroyWindow(frame);
        g_client = nullptr;
    }
    HWND NewChild(const char16_t* title)
    {
        MDICREATESTRUCT mcs{u"VeskFwMdiChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0};
        return reinterpret_cast<HWND>(::SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    HWND Active(BOOL* maximized = nullptr)
    {
        return reinterpret_cast<HWND>(::SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    HWND frame = nullptr;
    HWND client = nullptr;
};

} // namespace

TEST_F(MdiClientTest, NewChildrenAreActivatedAndNumbered)
{
    HWND a = NewChild(u"a");
    HWND b = NewChild(u"b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Active(), b);
    EXPECT_EQ(::GetDlgCtrlID(a), 500);
    EXPECT_EQ(::GetDlgCtrlID(b), 501);
    // b's activation: a heard it lose (a, b), b heard it gain (a, b).
    ASSERT_GE(g_log.activations.size(), 3u);
    const auto n = g_log.activations.size();
    EXPECT_EQ(g_log.activations[n - 2], std::make_pair(a, b));
    EXPECT_EQ(g_log.activations[n - 1], std::make_pair(a, b));
    // The Window menu's id of a child activates it through the frame.
    ::SendMessage(frame, WM_COMMAND, 500, 0);
    EXPECT_EQ(Active(), a);
    ::SendMessage(client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(Active(), b);
}

TEST_F(MdiClientTest, DestroyingTheActiveChildActivatesAnotherAndRenumbers)
{
    HWND a = NewChild(u"a");
    HWND b = NewChild(u"b");
    HWND c = NewChild(u"c");
    ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    ::SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_FALSE(::IsWindow(a));
    HWND now = Active();
    EXPECT_TRUE(now == b || now == c);
    EXPECT_EQ(::GetDlgCtrlID(b), 500);
    EXPECT_EQ(::GetDlgCtrlID(c), 501);
    // Destroyed directly, the active child still hands activation on.
    ::DestroyWindow(now);
    EXPECT_EQ(Active(), now == b ? c : b);
    ::DestroyWindow(Active());
    EXPECT_EQ(Active(), nullptr);
}

TEST_F(MdiClientTest, AMaximisedChildFillsTheClientAndPassesItOn)
{
    HWND a = NewChild(u"a");
    HWND b = NewChild(u"b");
    ::SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
    BOOL maximized = FALSE;
    EXPECT_EQ(Active(&maximized), b);
    EXPECT_TRUE(maximized);
    RECT cr, br;
    ::GetClientRect(client, &cr);
    ::GetClientRect(b, &br);
    EXPECT_EQ(br.right, cr.right);
    EXPECT_EQ(br.bottom, cr.bottom);
    ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_TRUE(::IsZoomed(a));
    ::SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_FALSE(::IsZoomed(a));
}

TEST_F(MdiClientTest, TileAndCascadeShareTheClientArea)
{
    HWND kids[3] = {NewChild(u"1"), NewChild(u"2"), NewChild(u"3")};
    RECT cr;
    ::GetClientRect(client, &cr);
    ::SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    int total = 0;
    for (HWND k : kids) {
        RECT r;
        ::GetWindowRect(k, &r);
        ::MapWindowPoints(nullptr, client, reinterpret_cast<LPPOINT>(&r), 2);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, cr.right);
        total += r.bottom - r.top;
    }
    EXPECT_EQ(total, cr.bottom);  // rows one above the other, no gap
    ::SendMessage(client, WM_MDICASCADE, 0, 0);
    RECT r0, r1;
    ::GetWindowRect(kids[0], &r0);
    ::GetWindowRect(kids[1], &r1);
    EXPECT_LT(r0.left, r1.left);  // each newer one further down and right
    EXPECT_LT(r0.top, r1.top);
}

// Cascading keeps the active child in front: it goes to the farthest offset
// and stays on top; the others follow in the order they were stacked.
TEST_F(MdiClientTest, CascadeLeavesTheActiveChildInFront)
{
    struct Case {
        int activate;              // index of the child activated before the cascade
        std::vector<int> frontToBack; // expected stacking afterwards
    };
    // Activation brings a child to the top and leaves the others in order.
    const Case cases[] = {{2, {2, 1, 0}}, {0, {0, 2, 1}}, {1, {1, 2, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activate);
        HWND kids[3] = {NewChild(u"1"), NewChild(u"2"), NewChild(u"3")};
        ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(kids[c.activate]), 0);
        ::SendMessage(client, WM_MDICASCADE, 0, 0);
        EXPECT_EQ(Active(), kids[c.activate]);
        std::vector<int> stacking;
        for (HWND w = ::GetWindow(client, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
            for (int i = 0; i < 3; ++i)
                if (w == kids[i]) stacking.push_back(i);
        EXPECT_EQ(stacking, c.frontToBack);
        // Down and right from the back to the front.
        for (size_t i = 0; i + 1 < stacking.size(); ++i) {
            RECT front, behind;
            ::GetWindowRect(kids[stacking[i]], &front);
            ::GetWindowRect(kids[stacking[i + 1]], &behind);
            EXPECT_GT(front.left, behind.left);
            EXPECT_GT(front.top, behind.top);
        }
        for (HWND k : kids) ::SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(k), 0);
    }
}

TEST_F(MdiClientTest, CtrlF4ClosesAndCtrlF6MovesOn)
{
    HWND a = NewChild(u"a");
    HWND b = NewChild(u"b");
    (void)a;
    MSG msg{nullptr, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_FALSE(::TranslateMDISysAccel(client, &msg));  // no Ctrl held
    vesk::display::test::KeyDown(VK_CONTROL);
    vesk::display::test::PumpUntilIdle();
    EXPECT_TRUE(::TranslateMDISysAccel(client, &msg));
    EXPECT_EQ(Active(), a);
    msg.wParam = VK_F4;
    EXPECT_TRUE(::TranslateMDISysAccel(client, &msg));
    vesk::display::test::KeyUp(VK_CONTROL);
    vesk::display::test::PumpUntilIdle();
    EXPECT_FALSE(::IsWindow(a));
    EXPECT_EQ(Active(), b);
}

// WM_MDISETMENU puts a new bar on the frame and answers the old one; a
// maximised child's icon and buttons leave the old bar for the new one.
TEST_F(MdiClientTest, SetMenuReplacesTheFramesBarAndMovesAMaximisedChildsButtons)
{
    const auto bar = [](const char16_t* label) {
        HMENU b = ::CreateMenu();
        ::AppendMenu(b, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), label);
        return b;
    };
    HMENU first = bar(u"&File"), second = bar(u"&Edit");
    ::SetMenu(frame, first);
    HWND a = NewChild(u"a");
    ::SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(::GetMenuItemCount(first), 5) << "icon, File and three buttons";

    EXPECT_EQ(::SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(second), 0),
              reinterpret_cast<LRESULT>(first));
    EXPECT_EQ(::GetMenu(frame), second);
    EXPECT_EQ(::GetMenuItemCount(first), 1) << "the old bar is its own again";
    EXPECT_EQ(::GetMenuItemCount(second), 5);
    // Without a bar the message only refreshes: the frame keeps its bar.
    EXPECT_EQ(::SendMessage(client, WM_MDISETMENU, 0, 0), reinterpret_cast<LRESULT>(second));
    EXPECT_EQ(::GetMenu(frame), second);
    ::SetMenu(frame, nullptr);
    ::DestroyMenu(first);
    ::DestroyMenu(second);
}
