// The move/size loop DefWindowProc runs for a press on the caption or a
// border (WM_SYSCOMMAND SC_MOVE/SC_SIZE), caption double-clicks and the
// caption buttons.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// These tests inject mouse and key input into one overlapped window and check what default
// processing makes of it. Each test presses at a window point that AtWindow converts to client
// coordinates, pumps until idle, then compares the window rectangle, the logged messages, or both
// with expectations measured from `start`. Handlers set on the window adjust a proposed rectangle,
// supply size limits or swallow commands. The list here picks out the messages whose order Loop()
// reports.
const std::vector<UINT> kLoop = {WM_SYSCOMMAND,       WM_ENTERSIZEMOVE, WM_MOVING, WM_SIZING, WM_WINDOWPOSCHANGING,
                                 WM_WINDOWPOSCHANGED, WM_EXITSIZEMOVE};

class MoveSize : public ::testing::Test, public WinTest {
protected:
    MoveSize()
    {
        h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
        SetForegroundWindow(h);
        dt::PumpUntilIdle();
        GetWindowRect(h, &start);
        // Creating and activating the window logs position messages too, which would otherwise
        // show up in Loop().
        MessageLog::Get().Clear();
    }
    // A window point (from the window's top-left corner) as client coordinates, for the injectors.
    POINT AtWindow(int x, int y)
    {
        // Built on `start`, so it is right only while the window stands at its starting place.
        // Caption and border points come out negative or beyond the client size.
        POINT p{start.left + x, start.top + y};
        ScreenToClient(h, &p);
        return p;
    }
    // Offsets count from the press point and do not add up: moves of 30 and then 45 leave the
    // window 45 to the right, not 75.
    POINT Offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }
    std::vector<UINT> Loop()
    {
        std::vector<UINT> out;
        for (auto& [w, m] : MessageLog::Get().Sequence(kLoop))
            if (w == h) out.push_back(m);
        return out;
    }
    RECT Now()
    {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
    HWND h = nullptr;
    RECT start{};
};

TEST_F(MoveSize, DraggingTheCaptionMovesTheWindowThroughWmMoving)
{
    // The program keeps the window on its starting row.
    SetHandler(h, [this](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        // The low four bits of the command carry the hit code, so 0xF010 with HTCAPTION (2)
        // arrives as 0xF012. Returning false afterwards leaves the message to default processing,
        // which runs the loop.
        if (msg == WM_SYSCOMMAND) {
            EXPECT_EQ(wp, SC_MOVE | HTCAPTION);
        }
        if (msg != WM_MOVING) return false;
        auto* rc = reinterpret_cast<RECT*>(lp);
        // Shifts the whole rectangle, so the height is kept: a proposal 20 pixels down is moved
        // back up by 20.
        OffsetRect(rc, 0, start.top - rc->top);
        *r = TRUE;
        return true;
    });
    // Adding the frame height puts the point below the top sizing border, where a press would size
    // instead of move.
    POINT cap = AtWindow(60, GetSystemMetrics(SM_CYFRAME) + 5);
    dt::MouseDown(h, cap);
    dt::MouseMove(h, Offset(cap, 30, 20));
    dt::MouseUp(h, Offset(cap, 45, 25)); // the release's own point is followed too
    dt::PumpUntilIdle();
    // One moving/changing/changed round for the move and one for the release, with no WM_SIZING.
    EXPECT_EQ(Loop(), (std::vector<UINT>{WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_MOVING, WM_WINDOWPOSCHANGING,
                                         WM_WINDOWPOSCHANGED, WM_MOVING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                         WM_EXITSIZEMOVE}));
    RECT r = Now();
    EXPECT_EQ(r.left, start.left + 45);
    EXPECT_EQ(r.top, start.top);
    EXPECT_EQ(r.right - r.left, start.right - start.left);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MoveSize, SizingFollowsTheEdgeWithinTheTrackingLimits)
{
    SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT* r) {
        if (msg != WM_GETMINMAXINFO) return false;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        mmi->ptMinTrackSize = POINT{150, 100};
        mmi->ptMaxTrackSize = POINT{500, 400};
        *r = 0;
        return true;
    });
    struct Case {
        const char* name;
        POINT press; // window coordinates
        int dx, dy;
        WPARAM edge;
        RECT expected; // relative to the start rectangle's corners: left, top, right, bottom
    };
    const int W = start.right - start.left, H = start.bottom - start.top;
    // The window starts 300 by 200. The minimum of 150 by 100 therefore moves the bottom-right
    // corner by -150, -100, and the maximum width of 500 moves the left edge by 300 - 500 = -200.
    std::vector<Case> cases = {
        {"bottom-right grows", {W - 2, H - 2}, 50, 40, WMSZ_BOTTOMRIGHT, {0, 0, 50, 40}},
        {"bottom-right to the minimum", {W - 2, H - 2}, -1000, -1000, WMSZ_BOTTOMRIGHT, {0, 0, 150 - W, 100 - H}},
        {"left edge to the maximum keeps the right edge", {1, H / 2}, -1000, 0, WMSZ_LEFT, {W - 500, 0, 0, 0}},
        {"top edge", {W / 2, 1}, 0, 30, WMSZ_TOP, {0, 30, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left another size behind, while AtWindow and the expected offsets both
        // assume the starting rectangle.
        SetWindowPos(h, nullptr, start.left, start.top, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
        dt::Click(h, POINT{5, 5}); // so that the next press is no double click
        dt::PumpUntilIdle();
        // Drops what the reset and the extra click logged, and the previous case's
        // WM_EXITSIZEMOVE, so that the count below is 1.
        MessageLog::Get().Clear();
        POINT p = AtWindow(c.press.x, c.press.y);
        POINT sp{start.left + c.press.x, start.top + c.press.y};
        // Hit codes and WMSZ values list the edges in the same order, so a constant offset
        // converts them: WMSZ_BOTTOMRIGHT (8) + 10 - 1 = 17, HTBOTTOMRIGHT.
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(sp.x, sp.y)), static_cast<LRESULT>(c.edge + HTLEFT - WMSZ_LEFT));
        dt::MouseDown(h, p);
        dt::MouseMove(h, Offset(p, c.dx, c.dy));
        dt::MouseUp(h, Offset(p, c.dx, c.dy));
        dt::PumpUntilIdle();
        RECT r = Now();
        EXPECT_EQ(r.left - start.left, c.expected.left);
        EXPECT_EQ(r.top - start.top, c.expected.top);
        EXPECT_EQ(r.right - start.right, c.expected.right);
        EXPECT_EQ(r.bottom - start.bottom, c.expected.bottom);
        bool sawSizing = false;
        for (auto& e : MessageLog::Get().Entries())
            if (e.hwnd == h && e.msg == WM_SIZING) {
                sawSizing = true;
                EXPECT_EQ(e.wParam, c.edge);
            }
        // Without this, the edge check in the loop would pass even if no WM_SIZING had come.
        EXPECT_TRUE(sawSizing);
        EXPECT_EQ(MessageLog::Get().Count(h, WM_EXITSIZEMOVE), 1);
    }
}

TEST_F(MoveSize, EscapePutsTheWindowBackWhereItStarted)
{
    POINT cap = AtWindow(60, GetSystemMetrics(SM_CYFRAME) + 5);
    dt::MouseDown(h, cap);
    dt::MouseMove(h, Offset(cap, 70, 60));
    dt::KeyDown(VK_ESCAPE);
    dt::KeyUp(VK_ESCAPE);
    dt::MouseMove(h, Offset(cap, 90, 90)); // after the loop: moves nothing
    dt::MouseUp(h, Offset(cap, 90, 90));
    dt::PumpUntilIdle();
    RECT r = Now();
    EXPECT_TRUE(EqualRect(&r, &start));
    // Only the move before Escape counts; the later move and the release must add none.
    EXPECT_EQ(MessageLog::Get().Count(h, WM_MOVING), 1);
    EXPECT_EQ(MessageLog::Get().Count(h, WM_EXITSIZEMOVE), 1);
    EXPECT_EQ(MessageLog::Get().Count(h, WM_KEYDOWN), 0); // the loop took the key
}

TEST_F(MoveSize, CaptionDoubleClickMaximisesAndRestores)
{
    POINT cap = AtWindow(60, GetSystemMetrics(SM_CYFRAME) + 5);
    dt::DoubleClick(h, cap);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(h));
    RECT max = Now();
    // AtWindow would use the old rectangle, so this point is built in screen coordinates from the
    // maximised one and then converted.
    POINT cap2{60, max.top + GetSystemMetrics(SM_CYFRAME) + 5};
    cap2.x += max.left;
    ScreenToClient(h, &cap2);
    dt::DoubleClick(h, cap2);
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(h));
    RECT r = Now();
    EXPECT_TRUE(EqualRect(&r, &start));
    std::vector<WPARAM> commands;
    // A caption press can also send SC_MOVE, which is left out here. Masking removes the hit code
    // in the low four bits before comparing.
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == h && e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) != SC_MOVE) commands.push_back(e.wParam & 0xFFF0);
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MAXIMIZE, SC_RESTORE}));
}

TEST_F(MoveSize, CaptionButtonsSendTheirCommandOnReleaseOverThem)
{
    std::vector<WPARAM> commands;
    SetHandler(h, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_SYSCOMMAND) return false;
        commands.push_back(wp & 0xFFF0);
        *r = 0;
        return true; // nothing actually closes or minimises
    });
    // Find the buttons by hit testing along the caption.
    auto find = [&](LRESULT code) {
        int y = start.top + GetSystemMetrics(SM_CYFRAME) + 8;
        // Scans leftwards one pixel at a time, so the first match is the button's right edge.
        for (int x = start.right - 1; x > start.left; --x)
            if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == code) {
                POINT p{x - 3, y};
                // Three pixels further in avoids the very edge; if that already leaves the button,
                // the edge pixel is used.
                if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != code) p.x = x;
                ScreenToClient(h, &p);
                return p;
            }
        return POINT{-10000, -10000};
    };
    struct Case {
        LRESULT hit;
        WPARAM command;
    };
    for (Case c : {Case{HTCLOSE, SC_CLOSE}, Case{HTMINBUTTON, SC_MINIMIZE}, Case{HTMAXBUTTON, SC_MAXIMIZE}}) {
        SCOPED_TRACE(c.hit);
        POINT p = find(c.hit);
        // find returns -10000 when no pixel gave the code; stopping here avoids clicking at a
        // meaningless point.
        ASSERT_NE(p.x, -10000);
        commands.clear();
        dt::MouseDown(h, p);
        dt::MouseUp(h, p);
        dt::PumpUntilIdle();
        EXPECT_EQ(commands, std::vector<WPARAM>{c.command});
        // Released away from the button: no command.
        commands.clear();
        dt::MouseDown(h, p);
        // The press is on the button but the release is in the client area, so the command must
        // depend on where the button is let go.
        dt::MouseMove(h, POINT{20, 20});
        dt::MouseUp(h, POINT{20, 20});
        dt::PumpUntilIdle();
        EXPECT_TRUE(commands.empty());
    }
}

} // namespace
