// A child window raised above an overlapping sibling, or lowered beneath
// it, is painted again where the two overlap: what shows there afterwards
// is the window now on top (the children clip their siblings, as MDI
// children do).
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

namespace dt = vesk::display::test;

namespace {

// Each child fills itself with the colour kept in its user data.
LRESULT CALLBACK SolidProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        RECT r;
        ::GetClientRect(hwnd, &r);
        HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(::GetWindowLongPtr(hwnd, GWLP_USERDATA)));
        ::FillRect(dc, &r, brush);
        ::DeleteObject(brush);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND Child(HWND parent, int x, int y, COLORREF colour)
{
    HWND h = ::CreateWindowEx(0, u"RestackSolid", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, 120, 90, parent, nullptr, nullptr,
                              nullptr);
    ::SetWindowLongPtr(h, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    return h;
}

} // namespace

TEST(RestackRepaintTest, TheWindowOnTopShowsWhereSiblingsOverlap)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = SolidProc;
    wc.lpszClassName = u"RestackSolid";
    ::RegisterClass(&wc);
    HWND parent = ::CreateWindowEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 200);
    HWND a = Child(parent, 10, 10, red);
    HWND b = Child(parent, 60, 40, blue); // a child made later goes beneath the others
    dt::PumpUntilIdle();
    const POINT overlap{90, 70}; // in the parent
    ASSERT_EQ(dt::PixelAt(parent, overlap.x, overlap.y), red);

    const struct {
        const char* step;
        HWND window;
        HWND after;
        COLORREF shown;
    } steps[] = {
        {"b raised", b, HWND_TOP, blue},
        {"b lowered", b, HWND_BOTTOM, red},
        {"a lowered", a, HWND_BOTTOM, blue},
        {"a raised", a, HWND_TOP, red},
        {"a behind b", a, b, blue},
    };
    for (const auto& s : steps) {
        ::SetWindowPos(s.window, s.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        dt::PumpUntilIdle();
        EXPECT_EQ(dt::PixelAt(parent, overlap.x, overlap.y), s.shown) << s.step;
        // Parts that only one window covers keep their colour.
        EXPECT_EQ(dt::PixelAt(parent, 20, 20), red) << s.step;
        EXPECT_EQ(dt::PixelAt(parent, 170, 120), blue) << s.step;
    }
    ::DestroyWindow(parent);
    dt::PumpUntilIdle();
}
