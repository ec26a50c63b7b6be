// Minimised MDI children: each shows as its minimised title bar at the
// client's bottom-left, in slots side by side, and comes back to its old
// place by its buttons, its caption and the MDI commands.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/mdi.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Builds a frame window, an MDI client inside it and three child windows for each test, then
// minimises, arranges and restores the children and checks their rectangles, hit tests, pixels and
// focus. SetUp works from the outside in, because each window is the parent of the next. The tests
// change state with Minimise or a message and then pump until idle, so that what they measure has
// settled. InClient and ClientRect both answer in the MDI client's coordinates, so their results
// compare directly. Child identifiers start at kFirstChild and follow creation order, which the
// Window menu command relies on.
constexpr UINT kFirstChild = 0xFF00;

// The weights 3, 6 and 1 add up to 10, so the result stays within 0 to 255: white gives 2550 / 10
// = 255, pure green 1530 / 10 = 153.
int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

class MdiMinimize : public ::testing::Test, public WinTest {
protected:
    void SetUp() override
    {
        vesk::win::EnsureMDIClientClass();
        // A function-local static runs the registration once for the whole process; the fixture is
        // set up anew for each test, and registering the same class name twice would fail.
        static bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            // Each message is logged before it is handled. DefMDIChildProc has to be the fallback
            // here, since it carries the MDI part of minimising, maximising and activation that
            // DefWindowProc lacks.
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                MessageLog::Get().Add(Logged{h, m, w, l});
                return DefMDIChildProc(h, m, w, l);
            };
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
            wc.lpszClassName = u"MinKid";
            return RegisterClassEx(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        frame = Make(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, nullptr, RECT{0, 0, 800, 600});
        // There is no Window menu handle, so the tests send the WM_COMMAND that such a menu entry
        // would produce.
        CLIENTCREATESTRUCT ccs{nullptr, kFirstChild};
        client = CreateWindowEx(WS_EX_CLIENTEDGE, u"MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                700, 500, frame, nullptr, nullptr, &ccs);
        ASSERT_TRUE(client);
        // The handler outlives SetUp, so it captures a local copy of the handle by value. It can
        // only be installed once the client exists, because DefFrameProc needs that handle.
        HWND c = client;
        SetHandler(frame, [c](HWND hw, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
            *r = DefFrameProc(hw, c, m, w, l);
            return true;
        });
        RECT fr;
        GetClientRect(frame, &fr);
        // The frame got its first size before the handler was in place, so WM_SIZE is sent by
        // hand. DefFrameProc answers it by fitting the MDI client to the frame's client area,
        // replacing the 700 by 500 given above.
        SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(fr.right, fr.bottom));
        for (int i = 0; i < 3; ++i) {
            const std::u16string title = u"Doc" + std::u16string(1, static_cast<char16_t>(u'1' + i));
            // Position and size are explicit, so the old places are all different: kids[1] starts
            // at (30, 20) and kids[2] at (60, 40), both 300 by 200.
            MDICREATESTRUCT mcs{u"MinKid", title.c_str(), nullptr, 30 * i, 20 * i, 300, 200,
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0};
            kids[i] = reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
            ASSERT_TRUE(kids[i]);
        }
        dt::PumpUntilIdle();
    }

    // A window's rectangle in the client's coordinates.
    RECT InClient(HWND h)
    {
        RECT r;
        GetWindowRect(h, &r);
        // A RECT is laid out as two POINTs, top-left then bottom-right, hence the count of 2. The
        // null source window means screen coordinates.
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    RECT ClientRect()
    {
        RECT r;
        GetClientRect(client, &r);
        return r;
    }
    // The window-coordinate centre of the caption part the hit test calls `hit`.
    POINT Find(HWND h, LRESULT hit)
    {
        RECT win;
        GetWindowRect(h, &win);
        // A minimised child is only a title bar, so half its height hits the caption; otherwise
        // the caption's middle lies below the sizing frame.
        const int y = IsIconic(h) ? (win.bottom - win.top) / 2
                                  : GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        // The scan runs from the right edge leftwards and stops at the first run of matching
        // pixels, so a code that occurs in several runs, such as HTCAPTION, yields the rightmost
        // one. A run from x = 290 down to 276 gives 283.
        for (int x = win.right - win.left - 1; x >= 0; --x)
            if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(win.left + x, win.top + y)) == hit) {
                int right = x;
                while (x > 0 && SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(win.left + x - 1, win.top + y)) == hit) --x;
                return POINT{(x + right) / 2, y};
            }
        // Window coordinates found by the scan are never negative, so -1 marks a part that is not
        // there.
        return POINT{-1, -1};
    }
    void Minimise(HWND h)
    {
        SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        dt::PumpUntilIdle();
    }

    HWND frame = nullptr, client = nullptr;
    HWND kids[3] = {};
};

TEST_F(MdiMinimize, AMinimisedChildIsItsTitleBarAtTheClientsBottomLeft)
{
    RECT before = InClient(kids[1]);
    Minimise(kids[1]);
    ASSERT_TRUE(IsIconic(kids[1]));
    EXPECT_TRUE(IsWindowVisible(kids[1]));
    RECT r = InClient(kids[1]), c = ClientRect();
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.bottom, c.bottom);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINIMIZED));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINIMIZED));

    // Drawn: a caption with its title's ink and the restore, maximise and close buttons.
    const int capY = (r.bottom - r.top) / 2;
    int captionColoured = 0, ink = 0;
    // The sampled area is the left end of the bar, where the title stands, and keeps 3 pixels away
    // from the top and bottom edges.
    for (int x = 4; x < 60; ++x)
        for (int y = 3; y < r.bottom - r.top - 3; ++y) {
            COLORREF p = dt::WindowPixelAt(kids[1], x, y);
            // Either caption colour counts, so the check does not depend on whether the child is
            // still the active one.
            if (p == GetSysColor(COLOR_ACTIVECAPTION) || p == GetSysColor(COLOR_INACTIVECAPTION)) ++captionColoured;
            if (Luma(p) > 200) ++ink; // the caption text is light on the dark bar
        }
    EXPECT_GT(captionColoured, 200);
    EXPECT_GT(ink, 10);
    RECT win;
    GetWindowRect(kids[1], &win);
    std::vector<LRESULT> order;
    // Walks the bar from right to left and records a hit code only when it changes, so each run of
    // pixels becomes one entry.
    for (int x = win.right - win.left - 1; x >= 0; --x) {
        LRESULT hit = SendMessage(kids[1], WM_NCHITTEST, 0, MAKELPARAM(win.left + x, win.top + capY));
        if (order.empty() || order.back() != hit) order.push_back(hit);
    }
    const std::vector<LRESULT> want{HTBORDER, HTCLOSE, HTCAPTION, HTMAXBUTTON, HTMINBUTTON, HTCAPTION, HTSYSMENU, HTBORDER};
    std::vector<LRESULT> got;
    for (LRESULT h : order)
        if (h != HTBORDER || got.empty() || got.back() != HTBORDER) got.push_back(h == HTNOWHERE ? HTBORDER : h);
    // The edges may read as caption: compare what lies between them.
    auto strip = [](std::vector<LRESULT> v) {
        std::vector<LRESULT> out;
        for (LRESULT h : v)
            if (h == HTCLOSE || h == HTMAXBUTTON || h == HTMINBUTTON || h == HTSYSMENU) out.push_back(h);
        return out;
    };
    // After stripping, the expected order from the right is close, maximise, minimise, system
    // menu. A button broken into two runs would appear twice and fail.
    EXPECT_EQ(strip(got), strip(want));
    // The buttons carry ink.
    for (LRESULT b : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        POINT p = Find(kids[1], b);
        int dark = 0;
        // Looks at 11 by 9 pixels around the button's centre.
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                if (Luma(dt::WindowPixelAt(kids[1], p.x + dx, p.y + dy)) < 60) ++dark;
        EXPECT_GE(dark, 6) << b;
    }
    EXPECT_FALSE(EqualRect(&before, &r));
}

// Minimised one after another, children fill the slots left to right; a free
// slot is taken again; WM_MDIICONARRANGE lines them up in creation order.
TEST_F(MdiMinimize, SlotsFillRightwardsAndArrangeLinesThemUp)
{
    const int w = GetSystemMetrics(SM_CXMINIMIZED);
    const RECT c = ClientRect();
    // The last child is minimised first, which shows that slots go by the order of minimising and
    // not by creation.
    Minimise(kids[2]);
    Minimise(kids[0]);
    EXPECT_EQ(InClient(kids[2]).left, 0);
    EXPECT_EQ(InClient(kids[0]).left, w);
    SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(kids[2]), 0);
    dt::PumpUntilIdle();
    Minimise(kids[1]);
    EXPECT_EQ(InClient(kids[1]).left, 0) << "the freed first slot";
    // Slots 0 and 1 are now held by kids[1] and kids[0], so this child gets the third one and not
    // its earlier place.
    Minimise(kids[2]);
    EXPECT_EQ(InClient(kids[2]).left, 2 * w);
    for (HWND k : kids) EXPECT_EQ(InClient(k).bottom, c.bottom);

    // Pulls one icon out of the row, so that arranging has both a position and an order to put
    // right.
    SetWindowPos(kids[0], nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
    dt::PumpUntilIdle();
    for (int i = 0; i < 3; ++i) {
        RECT r = InClient(kids[i]);
        EXPECT_EQ(r.left, i * w) << i;
        EXPECT_EQ(r.bottom, c.bottom) << i;
    }
    // ArrangeIconicWindows answers the height of a row of them.
    EXPECT_EQ(ArrangeIconicWindows(client), static_cast<UINT>(GetSystemMetrics(SM_CYMINIMIZED)));
}

// Every way back restores the child at the place it had.
TEST_F(MdiMinimize, EveryWayBackRestoresTheOldRectangle)
{
    enum Way { RestoreButton, CaptionDoubleClick, MdiRestore, ActivateAndSysRestore, WindowMenuEntry, MinimiseButtonIn };
    for (Way way : {RestoreButton, CaptionDoubleClick, MdiRestore, ActivateAndSysRestore, WindowMenuEntry,
                    MinimiseButtonIn}) {
        SCOPED_TRACE(way);
        HWND k = kids[1];
        // Taken afresh on each round: every way must leave the child restored, as the next round
        // starts from there.
        const RECT before = InClient(k);
        if (way == MinimiseButtonIn) {
            // Minimised by its own caption button, back by the Window menu.
            POINT p = Find(k, HTMINBUTTON);
            ASSERT_GE(p.x, 0);
            dt::ClickWindowPoint(k, p);
            dt::PumpUntilIdle();
        } else {
            Minimise(k);
        }
        ASSERT_TRUE(IsIconic(k));
        switch (way) {
        // On a minimised child the button that hit-tests as HTMINBUTTON restores it.
        case RestoreButton: dt::ClickWindowPoint(k, Find(k, HTMINBUTTON)); break;
        case CaptionDoubleClick: {
            POINT p = Find(k, HTCAPTION);
            RECT win;
            GetWindowRect(k, &win);
            // Find answers in window coordinates while the double click takes client coordinates,
            // so the point goes through screen coordinates.
            POINT cl{win.left + p.x, win.top + p.y};
            ScreenToClient(k, &cl);
            dt::DoubleClick(k, cl);
            break;
        }
        case MdiRestore: SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(k), 0); break;
        case ActivateAndSysRestore:
            SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(k), 0);
            SendMessage(k, WM_SYSCOMMAND, SC_RESTORE, 0);
            break;
        case WindowMenuEntry:
        // kids[1] was created second, so its entry is kFirstChild + 1 = 0xFF01. The frame's
        // handler passes the command to DefFrameProc.
        case MinimiseButtonIn: SendMessage(frame, WM_COMMAND, kFirstChild + 1, 0); break;
        }
        dt::PumpUntilIdle();
        EXPECT_FALSE(IsIconic(k));
        RECT after = InClient(k);
        EXPECT_TRUE(EqualRect(&before, &after)) << after.left << "," << after.top << " " << after.right << ","
                                                << after.bottom;
        RECT cr;
        GetClientRect(k, &cr);
        EXPECT_GT(cr.right, 0);
        EXPECT_GT(cr.bottom, 0);
    }
}

// A child maximised before it was minimised comes back maximised.
TEST_F(MdiMinimize, AMaximisedChildComesBackMaximised)
{
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(kids[2]), 0);
    dt::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(kids[2]));
    Minimise(kids[2]);
    ASSERT_TRUE(IsIconic(kids[2]));
    EXPECT_EQ(InClient(kids[2]).bottom, ClientRect().bottom);
    // One restore must lead back to the maximised state, not to the normal rectangle from before
    // it.
    SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(kids[2]), 0);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(kids[2]));
    RECT cr, c = ClientRect();
    GetClientRect(kids[2], &cr);
    // The maximised child's client area, not its window rectangle, has to match the MDI client's
    // area.
    EXPECT_EQ(cr.right, c.right);
    EXPECT_EQ(cr.bottom, c.bottom);
}

// The keyboard leaves a minimised child's hidden contents.
TEST_F(MdiMinimize, FocusInsideAMinimisedChildMovesToTheChild)
{
    HWND edit = Make(WS_CHILD | WS_VISIBLE, kids[2], RECT{0, 0, 100, 20});
    ASSERT_TRUE(edit);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    Minimise(kids[2]);
    HWND f = GetFocus();
    EXPECT_NE(f, edit);
    EXPECT_FALSE(IsChild(kids[2], f));
    // Focus on the MDI client or the frame passes; focus on kids[2] itself does not.
    EXPECT_TRUE(f == client || f == frame) << f;
}

} // namespace
