// A window's own scroll bars: arrow glyphs, no thumb when disabled or when the
// page shows everything, and the modal loop a press on them runs in
// DefWindowProc (repeating arrows and page steps, dragging the thumb).
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/base/wintime.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

struct Scrolled {
    int code;
    int pos;      // HIWORD of wParam
    int trackPos; // GetScrollInfo SIF_TRACKPOS inside the handler
    int barPos;   // SIF_POS inside the handler
    DWORD time;
};

class WindowScrollBar : public ::testing::Test, public WinTest {
protected:
    static constexpr int kW = 200, kH = 150;

    WindowScrollBar()
    {
        h = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, nullptr, {0, 0, kW, kH});
        SetRange(0, 100, 10);
        dt::PumpUntilIdle();
        SetHandler(h, [this](HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
            if (msg != WM_VSCROLL) return false;
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_ALL | SIF_TRACKPOS;
            GetScrollInfo(hwnd, SB_VERT, &si);
            log.push_back({LOWORD(wp), static_cast<SHORT>(HIWORD(wp)), si.nTrackPos, si.nPos, GetTickCount()});
            if (onScroll) onScroll(LOWORD(wp));
            *r = 0;
            return true;
        });
    }
    void SetRange(int min, int max, UINT page)
    {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, min, max, page, 0, 0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    int BarX() { return kW - GetSystemMetrics(SM_CXVSCROLL) / 2; } // client x: the bar is right of the client area
    int Arrow() { return GetSystemMetrics(SM_CXVSCROLL); }
    int Count(int code)
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Scrolled& s) { return s.code == code; }));
    }
    HWND h = nullptr;
    std::vector<Scrolled> log;
    std::function<void(int)> onScroll;
};

TEST_F(WindowScrollBar, ArrowsHaveGlyphsAndThumbShowsOnlyWhenThereIsSomethingToScroll)
{
    RECT cr;
    GetClientRect(h, &cr);
    const int x0 = cr.right, x1 = cr.right + GetSystemMetrics(SM_CXVSCROLL);
    auto countIn = [&](int top, int bottom, auto pred) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = x0 + 2; x < x1 - 2; ++x) n += pred(dt::WindowPixelAt(h, x, y)) ? 1 : 0;
        return n;
    };
    auto ink = [](COLORREF c) { return c == RGB(0, 0, 0); };
    auto grey = [](COLORREF c) { return c == GetSysColor(COLOR_3DSHADOW); };
    auto notTrack = [](COLORREF c) { return c != GetSysColor(COLOR_SCROLLBAR); };
    const int arrow = Arrow();
    const int trackTop = arrow + 1, trackBottom = cr.bottom - arrow - 1;

    struct Case {
        const char* name;
        std::function<void()> set;
        bool active;
        bool thumb;
    };
    std::vector<Case> cases = {
        {"scrollable", [&] { SetRange(0, 100, 10); }, true, true},
        {"page shows all", [&] { SetRange(0, 100, 101); }, false, false},
        {"disabled", [&] { SetRange(0, 100, 10); EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH); }, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnableScrollBar(h, SB_VERT, ESB_ENABLE_BOTH);
        c.set();
        RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        // Up and down arrows: black glyphs when active, embossed grey ones when not.
        EXPECT_EQ(countIn(2, arrow - 2, ink) > 0, c.active);
        EXPECT_EQ(countIn(cr.bottom - arrow + 2, cr.bottom - 2, ink) > 0, c.active);
        EXPECT_EQ(countIn(2, arrow - 2, grey) > 0, !c.active);
        EXPECT_EQ(countIn(trackTop, trackBottom, notTrack) > 0, c.thumb);
    }
}

TEST_F(WindowScrollBar, HeldArrowRepeatsLineStepsUntilReleased)
{
    onScroll = [&](int code) {
        if (code == SB_LINEDOWN && Count(SB_LINEDOWN) == 4) dt::MouseUp(h, POINT{BarX(), kH - 3});
    };
    dt::MouseDown(h, POINT{BarX(), kH - 3});
    dt::PumpUntilIdle();
    ASSERT_EQ(log.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(log[i].code, SB_LINEDOWN);
    EXPECT_EQ(log[4].code, SB_ENDSCROLL);
    // A pause before repeating, then a quicker beat.
    EXPECT_GE(log[1].time - log[0].time, 150u);
    EXPECT_LT(log[3].time - log[2].time, 150u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowScrollBar, HeldTrackPagesUntilTheThumbReachesThePointer)
{
    onScroll = [&](int code) {
        if (code == SB_PAGEDOWN) SetScrollPos(h, SB_VERT, GetScrollPos(h, SB_VERT) + 10, TRUE);
    };
    // Released from a timer, which the loop dispatches while it runs.
    static HWND s_h;
    static POINT s_at;
    s_h = h;
    s_at = POINT{BarX(), kH - Arrow() - 4};
    UINT_PTR t = SetTimer(nullptr, 0, 1500, [](HWND, UINT, UINT_PTR, DWORD) { dt::MouseUp(s_h, s_at); });
    dt::MouseDown(h, s_at);
    dt::PumpUntil([&] { return !log.empty() && log.back().code == SB_ENDSCROLL; });
    KillTimer(nullptr, t);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back().code, SB_ENDSCROLL);
    // Every step was taken while the thumb was still above the pointer.
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        EXPECT_EQ(log[i].code, SB_PAGEDOWN);
        EXPECT_LT(log[i].barPos, 91);
    }
    EXPECT_GE(GetScrollPos(h, SB_VERT), 80); // near the end, where the pointer is
}

TEST_F(WindowScrollBar, DraggingTheThumbTracksThenSetsThePosition)
{
    const int thumbY = Arrow() + 4; // the thumb sits at the top of the track
    // Each next move once the last was seen (queued moves would merge into one).
    onScroll = [&](int code) {
        if (code != SB_THUMBTRACK) return;
        int n = Count(SB_THUMBTRACK);
        if (n == 1) dt::MouseMove(h, POINT{BarX(), thumbY + 500});
        if (n == 2) {
            dt::MouseMove(h, POINT{BarX(), thumbY + 40});
            dt::MouseUp(h, POINT{BarX(), thumbY + 40});
        }
    };
    dt::MouseDown(h, POINT{BarX(), thumbY});
    dt::MouseMove(h, POINT{BarX(), thumbY + 30});
    dt::PumpUntilIdle();
    ASSERT_EQ(log.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].code, SB_THUMBTRACK);
        EXPECT_EQ(log[i].trackPos, log[i].pos); // SIF_TRACKPOS follows the drag
        EXPECT_EQ(log[i].barPos, 0);            // the position is the program's to set
    }
    EXPECT_GT(log[0].pos, 0);
    EXPECT_LT(log[0].pos, 91);
    EXPECT_EQ(log[1].pos, 91); // clamped to the last page
    EXPECT_GT(log[2].pos, log[0].pos);
    EXPECT_LT(log[2].pos, 91);
    EXPECT_EQ(log[3].code, SB_THUMBPOSITION);
    EXPECT_EQ(log[3].pos, log[2].pos);
    EXPECT_EQ(log[4].code, SB_ENDSCROLL);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(h, SB_VERT, &si);
    EXPECT_EQ(si.nTrackPos, si.nPos); // no drag, no separate track position
}

TEST_F(WindowScrollBar, PressOnADisabledBarSendsNothing)
{
    EnableScrollBar(h, SB_VERT, ESB_DISABLE_BOTH);
    dt::Click(h, POINT{BarX(), kH - 3});
    dt::Click(h, POINT{BarX(), kH / 2});
    dt::PumpUntilIdle();
    EXPECT_TRUE(log.empty());
}

} // namespace

// The bars live in the non-client area: moving one redraws the bar and leaves
// the client area's pixels valid, so a view that scrolled its own pixels is
// not painted over again.
TEST_F(WindowScrollBar, SettingTheBarWithRedrawLeavesTheClientAreaValid)
{
    int ncPaints = 0, paints = 0;
    SetHandler(h, [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_NCPAINT) ++ncPaints;
        if (msg == WM_PAINT) {
            ++paints;
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return true;
        }
        return false;
    });
    dt::PumpUntilIdle();
    ncPaints = paints = 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_POS;
    si.nPos = 40;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    dt::PumpUntilIdle();
    EXPECT_EQ(paints, 0);
    EXPECT_GE(ncPaints, 1);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 40);
}
