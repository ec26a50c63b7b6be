// CRectTracker: hit testing of the handles (inside, outside, on inverted
// rectangles), the sizing cursors, drawing, and tracking with the mouse:
// resizing, moving, the minimum size, rubber bands and cancelling.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CRectTracker.h"

#include <functional>

using namespace fwtest;
namespace dt = vesk::display::test;

namespace {

std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_next = 0;
void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps && g_next < g_steps->size()) (*g_steps)[g_next++]();
}

class RectTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CTestApp>();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"Canvas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr,
                                 nullptr));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        wnd.DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Presses at `at`, runs `track` (which takes the mouse) with the steps
    // played inside its loop.
    BOOL Tracking(CPoint at, const std::function<BOOL()>& track, std::vector<std::function<void()>> steps)
    {
        dt::MouseMove(wnd.m_hWnd, at);
        dt::MouseDown(wnd.m_hWnd, at);
        dt::PumpUntilIdle();
        g_steps = &steps;
        g_next = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &StepTimer);
        const BOOL r = track();
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(g_next, steps.size());
        g_steps = nullptr;
        if (::GetKeyState(VK_LBUTTON) < 0) dt::MouseUp(wnd.m_hWnd, at);
        dt::PumpUntilIdle();
        EXPECT_EQ(::GetCapture(), nullptr);
        return r;
    }
    std::unique_ptr<CTestApp> app;
    CWnd wnd;
};

TEST_F(RectTrackerTest, HandlesAreFoundInsideOutsideAndOnInvertedRectangles)
{
    CRectTracker t(CRect(50, 50, 150, 120), CRectTracker::resizeInside | CRectTracker::solidLine);
    struct Case {
        CPoint pt;
        int hit;
    };
    const Case inside[] = {
        {{52, 52}, CRectTracker::hitTopLeft},     {{147, 52}, CRectTracker::hitTopRight},
        {{147, 117}, CRectTracker::hitBottomRight}, {{52, 117}, CRectTracker::hitBottomLeft},
        {{100, 52}, CRectTracker::hitTop},        {{147, 85}, CRectTracker::hitRight},
        {{100, 117}, CRectTracker::hitBottom},    {{52, 85}, CRectTracker::hitLeft},
        {{90, 80}, CRectTracker::hitMiddle},      {{10, 10}, CRectTracker::hitNothing},
        {{160, 85}, CRectTracker::hitNothing},
    };
    for (const Case& c : inside) {
        SCOPED_TRACE(c.pt.x * 1000 + c.pt.y);
        EXPECT_EQ(t.HitTest(c.pt), c.hit);
    }
    // Outside handles sit around the rectangle, which grows the true rect.
    t.m_nStyle = CRectTracker::resizeOutside;
    EXPECT_EQ(t.HitTest(CPoint(46, 46)), CRectTracker::hitTopLeft);
    EXPECT_EQ(t.HitTest(CPoint(153, 123)), CRectTracker::hitBottomRight);
    CRect truth;
    t.GetTrueRect(&truth);
    EXPECT_EQ(truth, CRect(43, 43, 157, 127));
    // On an inverted rectangle the handles are named as they are seen.
    t.m_rect = CRect(150, 120, 50, 50);
    EXPECT_EQ(t.HitTest(CPoint(46, 46)), CRectTracker::hitTopLeft);
    EXPECT_EQ(t.NormalizeHit(CRectTracker::hitTopLeft), CRectTracker::hitBottomRight);
    // A small rectangle shows only its corners.
    CRectTracker small(CRect(0, 0, 20, 20), CRectTracker::resizeInside);
    EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
    EXPECT_EQ(t.GetHandleMask(), 0xFFu);
}

TEST_F(RectTrackerTest, CursorFollowsTheHandleUnderThePointer)
{
    CRectTracker t(CRect(50, 50, 150, 120), CRectTracker::resizeInside);
    struct Case {
        CPoint pt;
        LPCTSTR cursor;
    };
    const Case cases[] = {{{52, 52}, IDC_SIZENWSE}, {{147, 52}, IDC_SIZENESW}, {{100, 52}, IDC_SIZENS},
                          {{52, 85}, IDC_SIZEWE},   {{90, 80}, IDC_SIZEALL}};
    for (const Case& c : cases) {
        dt::MouseMove(wnd.m_hWnd, c.pt);
        dt::PumpUntilIdle();
        EXPECT_TRUE(t.SetCursor(&wnd, HTCLIENT));
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, c.cursor));
    }
    dt::MouseMove(wnd.m_hWnd, {10, 10});
    dt::PumpUntilIdle();
    EXPECT_FALSE(t.SetCursor(&wnd, HTCLIENT));
    EXPECT_FALSE(t.SetCursor(&wnd, HTCAPTION));
}

TEST_F(RectTrackerTest, DrawsOutlineAndHandles)
{
    CRectTracker t(CRect(50, 50, 150, 120), CRectTracker::resizeInside | CRectTracker::solidLine);
    CDC* dc = wnd.GetDC();
    t.Draw(dc);
    wnd.ReleaseDC(dc);
    const COLORREF black = RGB(0, 0, 0);
    EXPECT_EQ(dt::PixelAt(wnd.m_hWnd, 100, 49), black);   // the outline, one pixel out
    EXPECT_EQ(dt::PixelAt(wnd.m_hWnd, 52, 52), black);    // a corner handle
    EXPECT_EQ(dt::PixelAt(wnd.m_hWnd, 100, 52), black);   // a side handle
    EXPECT_NE(dt::PixelAt(wnd.m_hWnd, 90, 80), black);    // the inside is left alone
}

TEST_F(RectTrackerTest, TrackingResizesMovesAndCancels)
{
    CRectTracker t(CRect(50, 50, 150, 120), CRectTracker::resizeInside);
    // The bottom-right handle, pressed two pixels inside, follows the pointer.
    EXPECT_TRUE(Tracking({148, 118}, [&] { return t.Track(&wnd, CPoint(148, 118)); },
                         {[&] { dt::MouseMove(wnd.m_hWnd, {180, 140}); },
                          [&] { dt::MouseMove(wnd.m_hWnd, {200, 160}); },
                          [&] { dt::MouseUp(wnd.m_hWnd, {200, 160}); }}));
    EXPECT_EQ(t.m_rect, CRect(50, 50, 202, 162));

    // The middle moves the whole rectangle.
    EXPECT_TRUE(Tracking({100, 100}, [&] { return t.Track(&wnd, CPoint(100, 100)); },
                         {[&] { dt::MouseMove(wnd.m_hWnd, {110, 95}); }, [&] { dt::MouseUp(wnd.m_hWnd, {110, 95}); }}));
    EXPECT_EQ(t.m_rect, CRect(60, 45, 212, 157));

    // Escape puts it back.
    const CRect before = t.m_rect;
    EXPECT_FALSE(Tracking({100, 100}, [&] { return t.Track(&wnd, CPoint(100, 100)); },
                          {[&] { dt::MouseMove(wnd.m_hWnd, {150, 150}); }, [&] { dt::Press(VK_ESCAPE); }}));
    EXPECT_EQ(t.m_rect, before);

    // The minimum size holds the dragged edge back; without inversion the
    // rectangle never turns over.
    t.m_sizeMin = CSize(40, 30);
    EXPECT_TRUE(Tracking({209, 154}, [&] { return t.Track(&wnd, CPoint(209, 154)); },
                         {[&] { dt::MouseMove(wnd.m_hWnd, {20, 20}); }, [&] { dt::MouseUp(wnd.m_hWnd, {20, 20}); }}));
    EXPECT_EQ(t.m_rect, CRect(60, 45, 100, 75));

    // Pressing outside every handle does not track.
    EXPECT_FALSE(t.Track(&wnd, CPoint(5, 5)));
}

TEST_F(RectTrackerTest, RubberBandFollowsThePointerAndMayTurnOver)
{
    CRectTracker band;
    EXPECT_TRUE(Tracking({30, 30}, [&] { return band.TrackRubberBand(&wnd, CPoint(30, 30)); },
                         {[&] { dt::MouseMove(wnd.m_hWnd, {90, 70}); }, [&] { dt::MouseUp(wnd.m_hWnd, {90, 70}); }}));
    EXPECT_EQ(band.m_rect, CRect(30, 30, 90, 70));

    EXPECT_TRUE(Tracking({120, 120}, [&] { return band.TrackRubberBand(&wnd, CPoint(120, 120)); },
                         {[&] { dt::MouseMove(wnd.m_hWnd, {60, 80}); }, [&] { dt::MouseUp(wnd.m_hWnd, {60, 80}); }}));
    EXPECT_EQ(band.m_rect, CRect(120, 120, 60, 80));  // inverted, as dragged
    band.m_rect.NormalizeRect();
    EXPECT_EQ(band.m_rect, CRect(60, 80, 120, 120));

    // A click without a move leaves no band.
    EXPECT_FALSE(Tracking({200, 200}, [&] { return band.TrackRubberBand(&wnd, CPoint(200, 200)); },
                          {[&] { dt::MouseUp(wnd.m_hWnd, {200, 200}); }}));
}

} // namespace
