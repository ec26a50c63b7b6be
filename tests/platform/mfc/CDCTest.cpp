// CDC's drag rectangle: an inverted frame that a second drawing takes away,
// and a move from the last rectangle to a new one in one call.
#include "platform/gdi/wingdi.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kSize = 40;
constexpr COLORREF kPaper = RGB(200, 150, 100);

class DragRectCanvas {
public:
    DragRectCanvas()
    {
        CWindowDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, kSize, kSize);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, kSize, kSize), kPaper);
    }
    ~DragRectCanvas() { dc.SelectObject(old); }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) out.push_back(dc.GetPixel(x, y));
        return out;
    }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

TEST(CDCDragRect, FramesInvertOnlyTheirBorderAndComeOffWhenDrawnAgain)
{
    struct Case {
        const char* name;
        CRect rect;
        CSize size;
        std::vector<CPoint> changed;    // inverted
        std::vector<CPoint> unchanged;  // left alone
    } cases[] = {
        {"a 2-pixel frame", CRect(5, 5, 25, 20), CSize(2, 2), {{5, 5}, {6, 6}, {24, 19}, {23, 12}, {15, 18}},
         {{7, 7}, {15, 12}, {4, 5}, {25, 19}, {15, 20}}},
        {"side and top borders differ", CRect(5, 5, 25, 20), CSize(1, 3), {{5, 12}, {15, 7}, {15, 17}},
         {{6, 12}, {15, 8}, {15, 16}}},
        {"a frame as thick as the rectangle fills it", CRect(10, 10, 14, 14), CSize(3, 3), {{12, 12}, {10, 13}},
         {{14, 12}, {9, 9}}},
    };
    // A white brush inverts every pixel it covers.
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    for (const Case& c : cases) {
        DragRectCanvas canvas;
        const std::vector<COLORREF> before = canvas.Pixels();
        canvas.dc.DrawDragRect(c.rect, c.size, nullptr, CSize(0, 0), &white);
        for (const CPoint& p : c.changed) EXPECT_NE(canvas.dc.GetPixel(p.x, p.y), kPaper) << c.name << " " << p.x << "," << p.y;
        for (const CPoint& p : c.unchanged) EXPECT_EQ(canvas.dc.GetPixel(p.x, p.y), kPaper) << c.name << " " << p.x << "," << p.y;
        canvas.dc.DrawDragRect(c.rect, c.size, nullptr, CSize(0, 0), &white);
        EXPECT_EQ(canvas.Pixels(), before) << c.name << ": the second drawing takes it away";
    }
    // Without a brush the frame is the halftone pattern: of two neighbours
    // on the frame one is inverted, the other is not.
    DragRectCanvas halftone;
    halftone.dc.DrawDragRect(CRect(5, 5, 25, 20), CSize(2, 2), nullptr, CSize(0, 0));
    for (int x = 6; x < 22; x += 2) {
        const bool a = halftone.dc.GetPixel(x, 5) != kPaper;
        const bool b = halftone.dc.GetPixel(x + 1, 5) != kPaper;
        EXPECT_NE(a, b) << "x " << x;
    }
}

TEST(CDCDragRect, MovingTakesTheLastFrameAwayAndDrawsTheNewOne)
{
    DragRectCanvas moved;
    moved.dc.DrawDragRect(CRect(2, 2, 20, 20), CSize(2, 2), nullptr, CSize(0, 0));
    moved.dc.DrawDragRect(CRect(12, 12, 35, 30), CSize(2, 2), CRect(2, 2, 20, 20), CSize(2, 2));
    DragRectCanvas direct;
    direct.dc.DrawDragRect(CRect(12, 12, 35, 30), CSize(2, 2), nullptr, CSize(0, 0));
    EXPECT_EQ(moved.Pixels(), direct.Pixels());
    // An empty new rectangle only takes the last one away.
    moved.dc.DrawDragRect(CRect(), CSize(2, 2), CRect(12, 12, 35, 30), CSize(2, 2));
    EXPECT_EQ(moved.Pixels(), DragRectCanvas().Pixels());
}

} // namespace
