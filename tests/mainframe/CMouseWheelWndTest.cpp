// The panning marker paints its own round picture: centred in a window
// larger than the picture, dark marks on a light disc, the red around the
// disc never shown and the window's corners outside its round shape left to
// what lies beneath.
#include "mainframe/CMouseWheelWnd.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"

#include <gtest/gtest.h>

namespace dt = vesk::display::test;

namespace {

constexpr COLORREF kGreen = RGB(0, 160, 0);

class GreenHost : public CFrameWnd {
protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC)
    {
        CRect r;
        GetClientRect(&r);
        HBRUSH green = ::CreateSolidBrush(kGreen);
        ::FillRect(pDC->m_hDC, &r, green);
        ::DeleteObject(green);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GreenHost, CFrameWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

} // namespace

TEST(MouseWheelWndTest, TheMarkerPaintsItsRoundPictureCentredAndLeavesTheCornersAlone)
{
    auto* host = new GreenHost;
    ASSERT_TRUE(host->Create(nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 150)));
    CMouseWheelWnd marker;
    ASSERT_TRUE(marker.Create(host));
    // As the editor shows it: 30 by 30 at the panning origin.
    marker.SetWindowPos(nullptr, 40, 30, 30, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
    host->Invalidate();
    host->UpdateWindow();
    marker.UpdateWindow();
    dt::PumpUntilIdle();

    const int offset = (30 - CMouseWheelWnd::kMarkerSize) / 2;
    const int centre = offset + CMouseWheelWnd::kMarkerSize / 2;
    EXPECT_EQ(dt::PixelAt(marker.m_hWnd, centre, centre), RGB(0, 0, 0)) << "the dot in the middle";
    EXPECT_EQ(dt::PixelAt(marker.m_hWnd, offset + 5, centre), RGB(240, 240, 240)) << "the disc";
    EXPECT_EQ(dt::PixelAt(marker.m_hWnd, 1, 1), kGreen) << "a corner outside the round shape";
    EXPECT_EQ(dt::PixelAt(marker.m_hWnd, 28, 28), kGreen);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_NE(dt::PixelAt(marker.m_hWnd, x, y), RGB(255, 0, 0)) << x << "," << y;
    marker.DestroyWindow();
    host->DestroyWindow();
    dt::PumpUntilIdle();
}
