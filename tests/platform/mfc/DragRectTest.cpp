// The outline a drag draws (CDC::DrawDragRect): a band just inside the
// rectangle inverted through the halftone brush or a given brush, the
// previous outline taken away first, nothing touched outside the band.
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kW = 60, kH = 50;

// A white bitmap in a memory DC, and what is on it.
class DragRectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HDC screen = ::GetDC(nullptr);
        dc.Attach(::CreateCompatibleDC(screen));
        bitmap = ::CreateCompatibleBitmap(screen, kW, kH);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc.m_hDC, bitmap);
        RECT all{0, 0, kW, kH};
        ::FillRect(dc.m_hDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override
    {
        ::SelectObject(dc.m_hDC, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc.Detach());
    }
    // Pixels that are no longer white, as a picture of the bitmap.
    std::vector<bool> Changed() const
    {
        std::vector<bool> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(::GetPixel(dc.m_hDC, x, y) != RGB(255, 255, 255));
        return out;
    }
    static bool InBand(const CRect& r, CSize size, int x, int y)
    {
        CRect inner = r;
        inner.DeflateRect(size.cx, size.cy);
        return r.PtInRect(CPoint(x, y)) && !inner.PtInRect(CPoint(x, y));
    }

    CDC dc;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(DragRectTest, TheBandInsideTheRectangleIsInvertedAndNothingElse)
{
    struct Case {
        const char* what;
        CRect rect;
        CSize size;
    };
    const Case cases[] = {
        {"two by two", CRect(10, 10, 40, 30), CSize(2, 2)},
        {"wider at the sides", CRect(5, 8, 50, 45), CSize(4, 1)},
        {"a band that fills the rectangle inverts it whole", CRect(20, 20, 24, 40), CSize(3, 3)},
    };
    for (const Case& c : cases) {
        CBrush white(RGB(255, 255, 255));
        dc.DrawDragRect(&c.rect, c.size, nullptr, CSize(0, 0), &white);
        const std::vector<bool> changed = Changed();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(changed[static_cast<size_t>(y * kW + x)], InBand(c.rect, c.size, x, y))
                    << c.what << " at " << x << "," << y;
        // Drawn again, the same outline is gone.
        dc.DrawDragRect(&c.rect, c.size, nullptr, CSize(0, 0), &white);
        EXPECT_EQ(Changed(), std::vector<bool>(kW * kH, false)) << c.what;
    }
}

TEST_F(DragRectTest, TheHalftoneBrushInvertsEveryOtherPixelAndAMoveTakesTheOldOutlineAway)
{
    const CRect first(10, 10, 40, 30), second(14, 12, 50, 44);
    dc.DrawDragRect(&first, CSize(2, 2), nullptr, CSize(0, 0));
    int inverted = 0, band = 0;
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left; x < first.right; ++x) {
            if (!InBand(first, CSize(2, 2), x, y)) continue;
            ++band;
            if (::GetPixel(dc.m_hDC, x, y) == RGB(0, 0, 0)) ++inverted;
            // Neighbours along a row differ: a dither, not a solid line.
            if (x + 1 < first.right && InBand(first, CSize(2, 2), x + 1, y))
                EXPECT_NE(::GetPixel(dc.m_hDC, x, y), ::GetPixel(dc.m_hDC, x + 1, y)) << x << "," << y;
        }
    EXPECT_EQ(inverted * 2, band);

    // Moving: the old outline goes, the new one stands as if drawn alone.
    dc.DrawDragRect(&second, CSize(3, 3), &first, CSize(2, 2));
    const std::vector<bool> moved = Changed();
    dc.DrawDragRect(&second, CSize(3, 3), nullptr, CSize(0, 0));
    EXPECT_EQ(Changed(), std::vector<bool>(kW * kH, false)) << "only the new outline was left";
    dc.DrawDragRect(&second, CSize(3, 3), nullptr, CSize(0, 0));
    EXPECT_EQ(Changed(), moved);
}

} // namespace
