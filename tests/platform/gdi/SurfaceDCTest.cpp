/*
 * Checks DCs that draw into a window's cairo surface through an origin and a visible region. The
 * tests paint with ordinary GDI calls on the DC, then read the surface directly with Pixel, so
 * client coordinates go in and surface coordinates come out. They also cover moving a DC to
 * another child, system colour brushes and refused handles. Each test destroys its DC before it
 * drops the surface.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

using gditest::Pixel;

namespace {

TEST(SurfaceDC, ChildOffsetAndVisibleRegionClipDrawing)
{
    cairo_surface_t* s = vesk::gdi::CreateWindowSurface(100, 80);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 50, 40));
    // A child at (20,10); a sibling above covers its right part, so the
    // visible region is the child's rect minus that.
    HRGN vis = CreateRectRgn(20, 10, 70, 50);
    HRGN sibling = CreateRectRgn(50, 0, 100, 80);
    // Leaves x 20 to 50 and y 10 to 50, in surface coordinates like both inputs.
    CombineRgn(vis, vis, sibling, RGN_DIFF);
    HDC dc = vesk::gdi::CreateSurfaceDC(s, POINT {20, 10}, vis);
    DeleteObject(vis); // the DC keeps its own copy
    DeleteObject(sibling);
    ASSERT_NE(nullptr, dc);

    // Reaches far past the child on every side, so only the visible region can limit the fill.
    RECT all {-100, -100, 200, 200};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FillRect(dc, &all, red));
    EXPECT_EQ(RGB(255, 0, 0), Pixel(s, 20, 10));
    EXPECT_EQ(RGB(255, 0, 0), Pixel(s, 49, 49));
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 50, 20)); // covered by the sibling
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 19, 20)); // outside the child
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 30, 50));

    RECT clip;
    // The clip box comes back in client coordinates: the region's right edge 50 less the origin 20
    // is 30, and 50 less 10 is 40.
    EXPECT_EQ(SIMPLEREGION, GetClipBox(dc, &clip));
    EXPECT_EQ(0, clip.left);
    EXPECT_EQ(0, clip.top);
    EXPECT_EQ(30, clip.right);
    EXPECT_EQ(40, clip.bottom);

    // Client coordinates: (0,0) of the DC is (20,10) of the surface.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT one {0, 0, 2, 2};
    FillRect(dc, &one, blue);
    EXPECT_EQ(RGB(0, 0, 255), Pixel(s, 21, 11));
    EXPECT_EQ(RGB(255, 0, 0), Pixel(s, 22, 12));

    // Moving the DC to another child.
    HRGN vis2 = CreateRectRgn(60, 60, 100, 80);
    EXPECT_TRUE(vesk::gdi::SetSurfaceDCOrigin(dc, POINT {60, 60}, vis2));
    DeleteObject(vis2);
    FillRect(dc, &all, blue);
    EXPECT_EQ(RGB(0, 0, 255), Pixel(s, 99, 79));
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 59, 79));

    EXPECT_TRUE(vesk::gdi::DestroySurfaceDC(dc));
    // A second destroy must fail cleanly on the stale handle, as must drawing with it.
    EXPECT_FALSE(vesk::gdi::DestroySurfaceDC(dc));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(FillRect(dc, &all, red));
    DeleteObject(red);
    DeleteObject(blue);
    cairo_surface_destroy(s);
}

TEST(SurfaceDC, SystemColourBrushesAndProvider)
{
    cairo_surface_t* s = vesk::gdi::CreateWindowSurface(10, 10);
    HDC dc = vesk::gdi::CreateSurfaceDC(s, POINT {0, 0}, nullptr);
    RECT r {0, 0, 10, 10};
    vesk::gdi::SetSysColorFunction([](int i) -> COLORREF { return i == COLOR_BTNFACE ? RGB(1, 2, 3) : 0; });
    // The colour index is passed plus one, so that index 0 isn't taken for a null brush.
    EXPECT_TRUE(FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(RGB(1, 2, 3), Pixel(s, 5, 5));
    // Resets the provider, which isn't tied to this DC; left in place it would answer 0, black,
    // for COLOR_WINDOW.
    vesk::gdi::SetSysColorFunction(nullptr);
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EXPECT_EQ(RGB(255, 255, 255), Pixel(s, 5, 5));
    vesk::gdi::DestroySurfaceDC(dc);
    cairo_surface_destroy(s);
}

TEST(SurfaceDC, RejectsBadInput)
{
    EXPECT_EQ(nullptr, vesk::gdi::CreateWindowSurface(0, 10));
    EXPECT_EQ(nullptr, vesk::gdi::CreateSurfaceDC(nullptr, POINT {0, 0}, nullptr));
    cairo_surface_t* s = vesk::gdi::CreateWindowSurface(10, 10);
    HRGN dead = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(dead);
    EXPECT_EQ(nullptr, vesk::gdi::CreateSurfaceDC(s, POINT {0, 0}, dead));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(vesk::gdi::DestroySurfaceDC(mem)); // not a surface DC
    EXPECT_FALSE(vesk::gdi::IsSurfaceDC(mem));
    DeleteDC(mem);
    cairo_surface_destroy(s);
}

} // namespace
