// Painting: update regions, one WM_PAINT for many invalidations, erasing,
// and the pixels that land in the surface, clipped as the styles say.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"

#include <gtest/gtest.h>

#include <thread>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class Painting : public ::testing::Test, public WinTest {
protected:
    // Makes `h` fill its client area with `color` on WM_PAINT and count paints.
    void PaintsWith(HWND h, COLORREF color, std::vector<RECT>* rects = nullptr)
    {
        SetHandler(h, [color, rects](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
            if (msg != WM_PAINT) return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT all;
            GetClientRect(hwnd, &all);
            HBRUSH b = CreateSolidBrush(color);
            FillRect(dc, &all, b);
            DeleteObject(b);
            if (rects) rects->push_back(ps.rcPaint);
            EndPaint(hwnd, &ps);
            *r = 0;
            return true;
        });
    }
};

TEST_F(Painting, InvalidationsMergeIntoOneWmPaintWithTheirUnion)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 100});
    std::vector<RECT> painted;
    PaintsWith(h, kRed, &painted);
    dt::PumpUntilIdle();
    painted.clear();
    RECT a{10, 10, 20, 20}, b{50, 40, 70, 60};
    InvalidateRect(h, &a, TRUE);
    InvalidateRect(h, &b, FALSE);
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(upd.left, 10);
    EXPECT_EQ(upd.bottom, 60);
    EXPECT_EQ(MessageLog::Get().Count(h, WM_PAINT), 1); // the first show only
    dt::PumpUntilIdle();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 10);
    EXPECT_EQ(painted[0].right, 70);
    EXPECT_EQ(painted[0].bottom, 60);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    // Painting was clipped to the update region: outside it nothing changed.
    EXPECT_EQ(dt::PixelAt(h, 15, 15), kRed);
    EXPECT_EQ(dt::PixelAt(h, 60, 50), kRed);
    EXPECT_EQ(dt::PixelAt(h, 15, 50), kRed); // painted at the first show

    // Validated parts are not painted; validating everything means no WM_PAINT.
    InvalidateRect(h, nullptr, FALSE);
    ValidateRect(h, nullptr);
    painted.clear();
    dt::PumpUntilIdle();
    EXPECT_TRUE(painted.empty());
    // RDW_UPDATENOW paints before returning.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(Painting, EraseUsesTheClassBrushAndFEraseTellsWhetherItHappened)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 50, 50});
    dt::PumpUntilIdle();
    // The class is shared by every test: its brush goes back afterwards.
    auto old = SetClassLongPtr(h, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_3DFACE)));
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_EQ(dt::PixelAt(h, 25, 25), GetSysColor(COLOR_3DFACE));
    SetClassLongPtr(h, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(old));

    BOOL fErase = -1;
    SetHandler(h, [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg == WM_ERASEBKGND) {
            *r = 0; // not erased
            return true;
        }
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            fErase = ps.fErase;
            EndPaint(hwnd, &ps);
            return true;
        }
        return false;
    });
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_EQ(fErase, TRUE);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(fErase, FALSE);
}

TEST_F(Painting, ClipChildrenKeepsTheParentOffItsChildren)
{
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no WS_CLIPCHILDREN");
        HWND top = Make(WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0), nullptr, {0, 0, 100, 100});
        HWND child = Make(WS_CHILD | WS_VISIBLE, top, {20, 20, 60, 60});
        PaintsWith(top, kRed);
        PaintsWith(child, kBlue);
        UpdateWindow(top);
        EXPECT_EQ(dt::PixelAt(top, 10, 10), kRed);
        EXPECT_EQ(dt::PixelAt(top, 30, 30), kBlue);
        EXPECT_EQ(dt::PixelAt(child, 0, 0), kBlue);

        // The parent repaints alone; the child shows through as before.
        InvalidateRect(top, nullptr, TRUE);
        UpdateWindow(top);
        EXPECT_EQ(dt::PixelAt(top, 30, 30), kBlue);
        EXPECT_EQ(dt::PixelAt(top, 70, 70), kRed);

        // A DC of the parent draws around the child only with WS_CLIPCHILDREN.
        HDC dc = GetDC(top);
        RECT all{0, 0, 100, 100};
        HBRUSH g = CreateSolidBrush(kGreen);
        FillRect(dc, &all, g);
        DeleteObject(g);
        ReleaseDC(top, dc);
        EXPECT_EQ(dt::PixelAt(top, 5, 5), kGreen);
        EXPECT_EQ(dt::PixelAt(top, 30, 30), clip ? kBlue : kGreen);
        DestroyWindow(top);
    }
}

TEST_F(Painting, ClipSiblingsKeepsALowerSiblingUnderTheUpperOne)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 100, 100});
    HWND upper = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {10, 10, 50, 50});
    HWND lower = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, top, {30, 30, 80, 80});
    PaintsWith(top, kWhite);
    PaintsWith(upper, kBlue);
    PaintsWith(lower, kRed);
    UpdateWindow(top);
    EXPECT_EQ(dt::PixelAt(top, 40, 40), kBlue); // the overlap belongs to the upper one
    EXPECT_EQ(dt::PixelAt(top, 60, 60), kRed);
    InvalidateRect(lower, nullptr, TRUE);
    UpdateWindow(lower);
    EXPECT_EQ(dt::PixelAt(top, 40, 40), kBlue);
    // The child's DC is also cut by the parent's client area.
    HDC dc = GetDC(lower);
    RECT big{-100, -100, 300, 300};
    HBRUSH g = CreateSolidBrush(kGreen);
    FillRect(dc, &big, g);
    DeleteObject(g);
    ReleaseDC(lower, dc);
    EXPECT_EQ(dt::PixelAt(top, 60, 60), kGreen);
    EXPECT_EQ(dt::PixelAt(top, 40, 40), kBlue);
    EXPECT_EQ(dt::PixelAt(top, 20, 70), kWhite);
}

TEST_F(Painting, FramesAreDrawnInTheNonClientArea)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 200, 200});
    HWND bordered = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 10, 60, 60});
    HWND edged = Make(WS_CHILD | WS_VISIBLE, top, {100, 10, 150, 60}, WS_EX_CLIENTEDGE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::WindowPixelAt(bordered, 0, 25), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(dt::WindowPixelAt(edged, 0, 25), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(dt::WindowPixelAt(edged, 1, 25), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(dt::WindowPixelAt(edged, 49, 25), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(dt::PixelAt(edged, 0, 0), kWhite);
    HWND captioned = Make(WS_CHILD | WS_VISIBLE | WS_CAPTION, top, {10, 100, 110, 180});
    dt::PumpUntilIdle();
    int y = GetSystemMetrics(SM_CYDLGFRAME) + 3;
    COLORREF cap = dt::WindowPixelAt(captioned, 30, y);
    EXPECT_TRUE(cap == GetSysColor(COLOR_ACTIVECAPTION) || cap == GetSysColor(COLOR_INACTIVECAPTION)) << std::hex << cap;
}

TEST_F(Painting, ScrollWindowExMovesPixelsAndInvalidatesWhatItUncovered)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    SetHandler(h, [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH r = CreateSolidBrush(kRed), b = CreateSolidBrush(kBlue);
        RECT top{0, 0, 100, 10}, rest{0, 10, 100, 100};
        FillRect(dc, &top, r);
        FillRect(dc, &rest, b);
        DeleteObject(r);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return true;
    });
    UpdateWindow(h);
    EXPECT_EQ(dt::PixelAt(h, 50, 5), kRed);
    RECT updated;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ScrollWindowEx(h, 0, 10, nullptr, nullptr, rgn, &updated, 0), SIMPLEREGION);
    EXPECT_EQ(updated.top, 0);
    EXPECT_EQ(updated.bottom, 10);
    EXPECT_EQ(dt::PixelAt(h, 50, 15), kRed); // moved down
    EXPECT_EQ(dt::PixelAt(h, 50, 25), kBlue);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)); // not asked to invalidate
    ScrollWindowEx(h, 0, -20, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(upd.top, 80);
    EXPECT_EQ(upd.bottom, 100);
    DeleteObject(rgn);
}

TEST_F(Painting, ScrollWindowOfAPartlyCoveredWindowInvalidatesWhatItCouldNotMove)
{
    // A sibling above covers the middle of the scrolled child, so its
    // pixels cannot move as one block: every pixel that did not get moved
    // ones must be painted again.
    HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 200, 120});
    HWND cover = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {40, 40, 60, 60});
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {0, 0, 100, 100});
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PaintsWith(child, kBlue);
    PaintsWith(cover, kGreen);
    dt::PumpUntilIdle();
    ASSERT_EQ(dt::PixelAt(parent, 50, 50), kGreen);
    ScrollWindow(child, 0, -10, nullptr, nullptr);
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(child, &upd, FALSE));
    EXPECT_EQ(upd.top, 0);
    EXPECT_EQ(upd.bottom, 100);
}

TEST_F(Painting, SetRedrawFalseFreezesPaintingAndLockWindowUpdateDefersIt)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    std::vector<RECT> painted;
    PaintsWith(h, kRed, &painted);
    dt::PumpUntilIdle();
    painted.clear();
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    dt::PumpUntilIdle();
    EXPECT_TRUE(painted.empty());
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    // The invalidation made while frozen now paints.
    dt::PumpUntilIdle();
    EXPECT_EQ(painted.size(), 1u);

    painted.clear();
    ASSERT_TRUE(LockWindowUpdate(h));
    HDC dc = GetDC(h);
    RECT all{0, 0, 60, 60};
    HBRUSH g = CreateSolidBrush(kGreen);
    FillRect(dc, &all, g);
    DeleteObject(g);
    ReleaseDC(h, dc);
    EXPECT_EQ(dt::PixelAt(h, 30, 30), kRed); // drawing while locked goes nowhere
    LockWindowUpdate(nullptr);
    dt::PumpUntilIdle();
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(Painting, CaretInvertsItsRectangleWhileShown)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 60, 60});
    dt::PumpUntilIdle();
    ASSERT_TRUE(CreateCaret(h, nullptr, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite); // a new caret starts hidden
    ShowCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(dt::PixelAt(h, 7, 5), kWhite);
    HideCaret(h);
    HideCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    ShowCaret(h);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite); // hidden twice, shown once
    ShowCaret(h);
    SetCaretPos(20, 20);
    EXPECT_EQ(dt::PixelAt(h, 5, 5), kWhite);
    EXPECT_EQ(dt::PixelAt(h, 20, 20), RGB(0, 0, 0));
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 20);
    // Painting hides it and shows it again.
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_EQ(dt::PixelAt(h, 20, 20), RGB(0, 0, 0));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(dt::PixelAt(h, 20, 20), kWhite);
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(Painting, RedrawWindowFlagsReachTheRightWindows)
{
    struct Case {
        const char* name;
        DWORD parentStyle;
        UINT flags;
        bool parentPaints;
        bool childPaints;
        bool childFrame;
    };
    const Case cases[] = {
        // The parent paints over the child's frame too, so the frame is repainted.
        {"children follow a parent without WS_CLIPCHILDREN", 0, RDW_INVALIDATE, true, true, true},
        {"WS_CLIPCHILDREN keeps them out", WS_CLIPCHILDREN, RDW_INVALIDATE, true, false, false},
        {"RDW_ALLCHILDREN brings them in", WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, true, true, true},
        {"RDW_NOCHILDREN keeps them out", 0, RDW_INVALIDATE | RDW_NOCHILDREN, true, false, false},
        {"RDW_INTERNALPAINT paints with nothing invalid", WS_CLIPCHILDREN, RDW_INTERNALPAINT, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Make(WS_POPUP | WS_VISIBLE | c.parentStyle, nullptr, {0, 0, 100, 100});
        HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 10, 50, 50});
        dt::PumpUntilIdle();
        MessageLog::Get().Clear();
        RedrawWindow(top, nullptr, nullptr, c.flags);
        dt::PumpUntilIdle();
        EXPECT_EQ(MessageLog::Get().Count(top, WM_PAINT), c.parentPaints ? 1 : 0);
        EXPECT_EQ(MessageLog::Get().Count(child, WM_PAINT), c.childPaints ? 1 : 0);
        EXPECT_EQ(MessageLog::Get().Count(child, WM_NCPAINT), c.childFrame ? 1 : 0);
        DestroyWindow(top);
    }
    // Validating everything, frames included, leaves nothing to paint.
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 10, 50, 50});
    dt::PumpUntilIdle();
    MessageLog::Get().Clear();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_ALLCHILDREN);
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(top, WM_PAINT), 0);
    EXPECT_EQ(MessageLog::Get().Count(child, WM_PAINT), 0);
}

TEST_F(Painting, RegionsInvalidateAndComeBackExactly)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    dt::PumpUntilIdle();
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(50, 50, 60, 60);
    InvalidateRgn(h, a, FALSE);
    InvalidateRgn(h, b, FALSE);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(got, 5, 5));
    EXPECT_TRUE(PtInRegion(got, 55, 55));
    EXPECT_FALSE(PtInRegion(got, 30, 30)); // the region, not its bounding box
    ValidateRgn(h, a);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), SIMPLEREGION);
    EXPECT_FALSE(PtInRegion(got, 5, 5));
    ValidateRgn(h, nullptr);
    EXPECT_EQ(GetUpdateRgn(h, got, FALSE), NULLREGION);
    // Outside the client area nothing is invalid.
    RECT outside{200, 200, 300, 300};
    InvalidateRect(h, &outside, TRUE);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    // An invisible window collects nothing.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    for (HRGN r : {a, b, got}) DeleteObject(r);
}

TEST_F(Painting, AWmPaintHandlerThatOnlyValidatesDoesNotLoop)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, {0, 0, 50, 50});
    SetHandler(h, [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg != WM_PAINT) return false;
        ValidateRect(hwnd, nullptr);
        return true;
    });
    InvalidateRect(h, nullptr, TRUE);
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    MSG m;
    int paints = 0;
    while (paints < 10 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_PAINT) ++paints;
        DispatchMessage(&m);
    }
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(MessageLog::Get().Count(h, WM_NCPAINT) >= 1, true); // the frame was still painted
    EXPECT_EQ(dt::WindowPixelAt(h, 0, 20), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(Painting, ScrollDcAndTheWindowDc)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, {0, 0, 62, 62});
    dt::PumpUntilIdle();
    HDC dc = GetDC(h);
    HBRUSH r = CreateSolidBrush(kRed);
    RECT band{0, 0, 60, 10};
    FillRect(dc, &band, r);
    RECT upd;
    ASSERT_TRUE(ScrollDC(dc, 0, 20, nullptr, nullptr, nullptr, &upd));
    ReleaseDC(h, dc);
    EXPECT_EQ(dt::PixelAt(h, 30, 25), kRed); // moved down by 20
    EXPECT_EQ(upd.top, 0);
    EXPECT_EQ(upd.bottom, 20);

    // The window DC starts at the frame.
    HDC wdc = GetWindowDC(h);
    RECT spot{0, 40, 1, 41};
    FillRect(wdc, &spot, r);
    ReleaseDC(h, wdc);
    EXPECT_EQ(dt::WindowPixelAt(h, 0, 40), kRed);
    EXPECT_EQ(dt::PixelAt(h, 0, 39), kWhite); // the client area begins past the 1-pixel border
    DeleteObject(r);
    EXPECT_EQ(WindowFromDC(nullptr), nullptr);
}

TEST_F(Painting, AWindowShapeCutsPaintingAndHitTesting)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {300, 300, 400, 400});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, {20, 20, 60, 60});
    PaintsWith(top, kWhite);
    PaintsWith(child, kBlue);
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(child, none), ERROR); // no shape yet
    DeleteObject(none);
    ASSERT_TRUE(SetWindowRgn(child, CreateRectRgn(0, 0, 10, 10), TRUE));
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(top, 25, 25), kBlue);
    EXPECT_EQ(dt::PixelAt(top, 45, 45), kWhite); // outside the shape the parent shows
    EXPECT_EQ(WindowFromPoint(POINT{325, 325}), child);
    EXPECT_EQ(WindowFromPoint(POINT{345, 345}), top);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(child, copy), SIMPLEREGION);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box.right, 10);
    DeleteObject(copy);
    SetWindowRgn(child, nullptr, TRUE); // the rectangle again
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(top, 45, 45), kBlue);
}

TEST_F(Painting, InvalidationFromAnotherThreadWakesTheOwner)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 40, 40});
    std::vector<RECT> painted;
    PaintsWith(h, kRed, &painted);
    dt::PumpUntilIdle();
    painted.clear();
    std::thread worker([&] {
        Sleep(20);
        RECT r{1, 2, 3, 4};
        InvalidateRect(h, &r, FALSE);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_PAINT), WAIT_OBJECT_0);
    worker.join();
    dt::PumpUntilIdle();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 1);
    EXPECT_EQ(painted[0].bottom, 4);
}

// A message another thread sends is served inside GetMessage; when its
// handler invalidates, the same GetMessage goes on to return WM_PAINT with
// no further input (a watchdog message ends the wait if it never comes).
TEST_F(Painting, AWindowInvalidatedByASentMessageGetsWmPaintFromTheSameWait)
{
    constexpr UINT kEdit = WM_APP + 7;
    constexpr UINT kWatchdog = WM_APP + 8;
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 40, 40});
    std::vector<RECT> painted;
    // The sent message invalidates a part of the window, as an edit does.
    auto inner = [&painted](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg == kEdit) {
            RECT part{5, 6, 7, 8};
            InvalidateRect(hwnd, &part, FALSE);
            *r = 1;
            return true;
        }
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        painted.push_back(ps.rcPaint);
        EndPaint(hwnd, &ps);
        *r = 0;
        return true;
    };
    SetHandler(h, inner);
    dt::PumpUntilIdle();
    painted.clear();
    const DWORD ui = GetCurrentThreadId();
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    LRESULT sent = 0;
    std::thread worker([&] {
        sent = SendMessage(h, kEdit, 0, 0);
        // Nothing more arrives unless the wait hangs past any fair time.
        if (WaitForSingleObject(stop, 5000) == WAIT_TIMEOUT) PostThreadMessage(ui, kWatchdog, 0, 0);
    });
    MSG m{};
    ASSERT_GT(GetMessage(&m, nullptr, 0, 0), 0);
    SetEvent(stop);
    worker.join();
    CloseHandle(stop);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(m.hwnd, h);
    DispatchMessage(&m);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 5);
    EXPECT_EQ(painted[0].bottom, 8);
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

} // namespace

// A child moved away uncovers part of its parent: the siblings under that
// part get it in their update regions, in their own client coordinates,
// and a sibling with a border its frame as well; one beside it nothing.
TEST_F(Painting, AMovedChildInvalidatesTheSiblingsUnderWhatItUncovered)
{
    HWND parent = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 300, 200});
    HWND mover = Make(WS_CHILD | WS_VISIBLE, parent, {10, 10, 110, 60});
    HWND under = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, parent, {50, 30, 150, 90});
    HWND beside = Make(WS_CHILD | WS_VISIBLE, parent, {200, 10, 280, 60});
    dt::PumpUntilIdle();
    for (HWND h : {parent, mover, under, beside}) ValidateRect(h, nullptr);
    SetWindowPos(mover, nullptr, 10, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(under, &upd, FALSE));
    // The old place (10,10)-(110,60) meets `under` from (50,30): in its
    // client coordinates (one pixel of border) that is (-1,-1)-(59,29),
    // clipped to the client area.
    EXPECT_EQ(upd.left, 0);
    EXPECT_EQ(upd.top, 0);
    EXPECT_EQ(upd.right, 59);
    EXPECT_EQ(upd.bottom, 29);
    EXPECT_FALSE(GetUpdateRect(beside, nullptr, FALSE));
    ASSERT_TRUE(GetUpdateRect(parent, &upd, FALSE));
    EXPECT_EQ(upd.left, 10);
    EXPECT_EQ(upd.top, 10);
}

TEST_F(Painting, ACoveredChildIsInvalidOnlyWhereItShowsAndPaintsWhenItComesIntoView)
{
    // Siblings that clip each other, as MDI children do: `cover` on top,
    // `under` wholly beneath it, `half` beneath it on its right half.
    HWND parent = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, {0, 0, 300, 100});
    HWND cover = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {0, 0, 200, 100});
    HWND under = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {0, 0, 200, 100});
    HWND half = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, parent, {100, 0, 300, 100});
    std::vector<RECT> coverPaints, underPaints, halfPaints;
    PaintsWith(cover, kBlue, &coverPaints);
    PaintsWith(under, kRed, &underPaints);
    PaintsWith(half, kGreen, &halfPaints);
    dt::PumpUntilIdle();
    coverPaints.clear(), underPaints.clear(), halfPaints.clear();

    // Everything invalidated and painted at once: the covered parts stay
    // valid, so the window beneath is not painted at all.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(coverPaints.size(), 1u);
    EXPECT_TRUE(underPaints.empty());
    ASSERT_EQ(halfPaints.size(), 1u);
    EXPECT_EQ(halfPaints[0].left, 100); // its right half, from the covering window's edge
    EXPECT_EQ(halfPaints[0].right, 200);
    InvalidateRect(under, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(under, nullptr, FALSE));

    // Raised, `half` shows its left part again; the window it went over
    // shows less and is left alone.
    SetWindowPos(half, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetUpdateRect(half, nullptr, FALSE));
    EXPECT_FALSE(GetUpdateRect(cover, nullptr, FALSE));
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(parent, 150, 50), kGreen);
    EXPECT_EQ(dt::PixelAt(parent, 50, 50), kBlue);

    // Lowered to the bottom, `cover` uncovers `under` where it overlapped it.
    SetWindowPos(cover, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(parent, 50, 50), kRed);
    EXPECT_FALSE(underPaints.empty());
    // Hidden, `half` uncovers the bottom one's right part.
    coverPaints.clear();
    ShowWindow(half, SW_HIDE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(parent, 150, 50), kRed);
    EXPECT_TRUE(coverPaints.empty());
    ShowWindow(under, SW_HIDE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(parent, 150, 50), kBlue);
    EXPECT_EQ(dt::PixelAt(parent, 50, 50), kBlue);
}
