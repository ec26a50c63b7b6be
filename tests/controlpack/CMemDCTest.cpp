// Painting through CMemDC: off-screen drawing reaches the target only when
// the CMemDC goes, filled first with the target's background; a printing
// target is drawn on directly and nothing is copied over it afterwards.
#include "controlpack/CMemDC.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSize = 30;
constexpr COLORREF kPaper = RGB(200, 150, 100), kBack = RGB(10, 20, 30), kInk = RGB(0, 0, 255);

struct Canvas {
    Canvas()
    {
        CWindowDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, kSize, kSize);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, kSize, kSize), kPaper);
        dc.SetBkColor(kBack);
    }
    ~Canvas() { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

} // namespace

TEST(CMemDC, OffScreenDrawingArrivesWholeAtTheEnd)
{
    Canvas canvas;
    const CRect area(5, 5, 20, 20);
    {
        CMemDC mem(&canvas.dc, &area);
        EXPECT_TRUE(mem.IsOffScreen());
        mem.FillSolidRect(CRect(8, 8, 12, 12), kInk);
        EXPECT_EQ(mem.GetPixel(6, 6), kBack) << "the rectangle starts as the target's background";
        EXPECT_EQ(canvas.dc.GetPixel(10, 10), kPaper) << "nothing reaches the target before the end";
    }
    const struct {
        int x, y;
        COLORREF colour;
    } pixels[] = {{10, 10, kInk}, {6, 6, kBack}, {19, 19, kBack}, {4, 4, kPaper}, {20, 20, kPaper}, {25, 10, kPaper}};
    for (const auto& p : pixels) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(CMemDC, APrintingTargetIsDrawnOnDirectly)
{
    Canvas canvas;
    canvas.dc.m_bPrinting = TRUE;
    const CRect area(5, 5, 20, 20);
    {
        CMemDC mem(&canvas.dc, &area);
        EXPECT_FALSE(mem.IsOffScreen());
        mem.FillSolidRect(CRect(8, 8, 12, 12), kInk);
        EXPECT_EQ(canvas.dc.GetPixel(10, 10), kInk) << "drawn at once";
    }
    // No background was laid and nothing copied over the drawing.
    EXPECT_EQ(canvas.dc.GetPixel(6, 6), kPaper);
    EXPECT_EQ(canvas.dc.GetPixel(10, 10), kInk);
    canvas.dc.m_bPrinting = FALSE;
}
