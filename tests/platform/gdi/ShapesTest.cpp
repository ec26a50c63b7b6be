/*
 * Draws lines, shapes, fills and blits on a small canvas and checks them by reading single pixels,
 * counting colours and measuring the extent of the ink. Each test has its own Canvas and clears it
 * between steps where old ink would disturb a count. Pens, brushes and modes stay in the DC until
 * replaced, so the order of steps matters, and a selected object is swapped out before it is
 * deleted. The later tests push coordinates to the ends of the int range and check pen placement
 * and DIB colours.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Shapes, LinesLeaveOutTheirLastPoint)
{
    // The checks rely on a new canvas being white with a black one-pixel pen selected.
    Canvas c(40, 40);
    MoveToEx(c.dc, 5, 5, nullptr);
    EXPECT_TRUE(LineTo(c.dc, 15, 5));
    EXPECT_EQ(kBlack, c.At(5, 5));
    EXPECT_EQ(kBlack, c.At(14, 5));
    EXPECT_EQ(kWhite, c.At(15, 5));
    EXPECT_EQ(kWhite, c.At(4, 5));
    POINT pos;
    GetCurrentPositionEx(c.dc, &pos);
    // The position moves to the end point although that pixel was not drawn. The next line starts
    // there and draws it, so joined lines leave no hole.
    EXPECT_EQ(15, pos.x);
    // Vertical and diagonal
    LineTo(c.dc, 15, 25);
    EXPECT_EQ(kBlack, c.At(15, 24));
    EXPECT_EQ(kWhite, c.At(15, 25));
    c.Clear(kWhite);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 10, 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(kBlack, c.At(i, i)) << i;
    EXPECT_EQ(kWhite, c.At(10, 10));
    // Exactly ten pixels means that the diagonal takes one pixel per step, with no doubled
    // corners.
    EXPECT_EQ(10, c.CountColor(RECT {0, 0, 40, 40}, kBlack));
}

TEST(Shapes, PenStylesAndRasterOps)
{
    Canvas c(60, 10);
    HPEN dot = CreatePen(PS_DOT, 1, kRed);
    HGDIOBJ old = SelectObject(c.dc, dot);
    // Must come before the line, since in opaque mode the gaps would be painted in the background
    // colour.
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 2, nullptr);
    LineTo(c.dc, 60, 2);
    int red = c.CountColor(RECT {0, 2, 60, 3}, kRed);
    // Loose limits, so the test accepts different dot and gap lengths but not a solid or a nearly
    // empty line.
    EXPECT_GT(red, 15);
    EXPECT_LT(red, 45); // gaps stay as they were
    EXPECT_EQ(60 - red, c.CountColor(RECT {0, 2, 60, 3}, kWhite));
    // Opaque background fills the gaps with the background colour.
    SetBkMode(c.dc, OPAQUE);
    SetBkColor(c.dc, kBlue);
    MoveToEx(c.dc, 0, 4, nullptr);
    LineTo(c.dc, 60, 4);
    // Red and blue together fill the 60-pixel row, so no gap kept its white.
    EXPECT_EQ(60, c.CountColor(RECT {0, 4, 60, 5}, kRed) + c.CountColor(RECT {0, 4, 60, 5}, kBlue));
    SelectObject(c.dc, old);
    DeleteObject(dot);

    // R2_NOT inverts, twice restores.
    SetROP2(c.dc, R2_NOT);
    MoveToEx(c.dc, 0, 7, nullptr);
    LineTo(c.dc, 10, 7);
    EXPECT_EQ(kBlack, c.At(3, 7));
    // Runs from x = 10 down to x = 1. Pixel 3 is inverted a second time and turns white, while 0
    // stays black and 10 is inverted for the first time.
    LineTo(c.dc, 0, 7);  // back over the same pixels (except the end points)
    EXPECT_EQ(kWhite, c.At(3, 7));
    // R2_XORPEN with a red pen on white gives cyan.
    SetROP2(c.dc, R2_XORPEN);
    HPEN red1 = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(c.dc, red1);
    MoveToEx(c.dc, 20, 8, nullptr);
    LineTo(c.dc, 30, 8);
    // White (255, 255, 255) XOR red (255, 0, 0) clears the red channel and leaves (0, 255, 255).
    EXPECT_EQ(RGB(0, 255, 255), c.At(25, 8));
    SetROP2(c.dc, R2_COPYPEN);
    // A stock pen takes the place of red1, so that it is no longer selected when it is deleted.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(red1);
}

TEST(Shapes, RectangleCoversLeftTopButNotRightBottom)
{
    Canvas c(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc, red);
    // The box covers x 5 to 14 and y 5 to 11; the black pen takes the outermost pixels and the
    // brush the rest.
    EXPECT_TRUE(Rectangle(c.dc, 5, 5, 15, 12));
    EXPECT_EQ(kBlack, c.At(5, 5));
    EXPECT_EQ(kBlack, c.At(14, 11));
    EXPECT_EQ(kWhite, c.At(15, 11));
    EXPECT_EQ(kWhite, c.At(14, 12));
    EXPECT_EQ(kRed, c.At(6, 6));
    EXPECT_EQ(kRed, c.At(13, 10));
    RECT ink = c.Ink(kWhite);
    EXPECT_EQ(5, ink.left);
    EXPECT_EQ(15, ink.right);
    EXPECT_EQ(12, ink.bottom);
    // A null pen makes the filled area one pixel smaller on the right/bottom.
    c.Clear(kWhite);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 5, 5, 15, 12);
    ink = c.Ink(kWhite);
    EXPECT_EQ(5, ink.left);
    EXPECT_EQ(14, ink.right);
    EXPECT_EQ(11, ink.bottom);
    // Without the pen the fill covers x 5 to 13 and y 5 to 10, which is 9 x 6 = 54 pixels.
    EXPECT_EQ(9 * 6, c.CountColor(RECT {0, 0, 30, 30}, kRed));
    // A null brush leaves the inside alone.
    c.Clear(kWhite);
    // The null pen from the step above would draw no outline, so the black one has to be back
    // before the border is checked.
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    Rectangle(c.dc, 5, 5, 15, 12);
    EXPECT_EQ(kWhite, c.At(10, 8));
    EXPECT_EQ(kBlack, c.At(10, 5));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(Shapes, EllipsesRoundRectsAndPolygonsStayInTheirBoxes)
{
    Canvas c(60, 60);
    HBRUSH blue = CreateSolidBrush(kBlue);
    SelectObject(c.dc, blue);
    struct Shape {
        const char* name;
        std::function<void(HDC)> draw;
        RECT box;
    };
    Shape shapes[] = {
        {"ellipse", [](HDC dc) { Ellipse(dc, 10, 10, 50, 40); }, {10, 10, 50, 40}},
        {"roundrect", [](HDC dc) { RoundRect(dc, 10, 10, 50, 40, 10, 10); }, {10, 10, 50, 40}},
        {"polygon", [](HDC dc) {
             // Vertices are pixel positions, so 49 and 39 are the last ones inside the exclusive
             // edges 50 and 40.
             POINT p[] = {{10, 10}, {49, 10}, {30, 39}};
             Polygon(dc, p, 3);
         }, {10, 10, 50, 40}},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        c.Clear(kWhite);
        s.draw(c.dc);
        RECT ink = c.Ink(kWhite);
        EXPECT_GE(ink.left, s.box.left);
        EXPECT_GE(ink.top, s.box.top);
        EXPECT_LE(ink.right, s.box.right);
        EXPECT_LE(ink.bottom, s.box.bottom);
        // The ink may fall short of the box by at most two pixels in width, so at least 38 of 40
        // columns must be spanned. This stops a shape that is much too small from passing the
        // containment checks.
        EXPECT_GE(ink.right - ink.left, s.box.right - s.box.left - 2);
        EXPECT_EQ(kBlue, c.At(30, 20)); // filled inside
    }
    // The corners of an ellipse's box stay clear.
    c.Clear(kWhite);
    Ellipse(c.dc, 10, 10, 50, 40);
    EXPECT_EQ(kWhite, c.At(11, 11));
    EXPECT_EQ(kWhite, c.At(48, 38));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

TEST(Shapes, WidePensAndPixels)
{
    Canvas c(40, 40);
    HPEN wide = CreatePen(PS_SOLID, 5, kRed);
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, 5, 20, nullptr);
    LineTo(c.dc, 35, 20);
    int thickness = 0;
    // Counts red pixels down the column x = 20, well away from the line's ends, so the shape of
    // the caps has no effect. One pixel either side of the nominal 5 is accepted.
    for (int y = 10; y < 30; ++y)
        if (c.At(20, y) == kRed) ++thickness;
    EXPECT_GE(thickness, 4);
    EXPECT_LE(thickness, 6);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);

    EXPECT_EQ(kBlue, SetPixel(c.dc, 3, 3, kBlue));
    EXPECT_EQ(kBlue, GetPixel(c.dc, 3, 3));
    EXPECT_EQ(kBlue, c.At(3, 3));
    // Columns run from 0 to 39, so 40 is the first one outside.
    EXPECT_EQ(CLR_INVALID, GetPixel(c.dc, 40, 3)); // outside the bitmap
    EXPECT_EQ(CLR_INVALID, SetPixel(c.dc, -1, 3, kBlue));
}

TEST(Shapes, FillsFramesAndInversions)
{
    Canvas c(40, 40);
    RECT r {5, 5, 25, 20};
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(FillRect(c.dc, &r, red));
    EXPECT_EQ(20 * 15, c.CountColor(RECT {0, 0, 40, 40}, kRed));
    EXPECT_TRUE(FrameRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    // The frame is one pixel thick inside the rectangle: two rows of 20, plus two columns of 15 -
    // 2 = 13 so that corners aren't counted twice, 66 in all.
    EXPECT_EQ(2 * 20 + 2 * 13, c.CountColor(RECT {0, 0, 40, 40}, kBlack));
    EXPECT_TRUE(InvertRect(c.dc, &r));
    EXPECT_EQ(RGB(0, 255, 255), c.At(10, 10));
    // The black frame pixel inverts to white, as the red inside became cyan.
    EXPECT_EQ(kWhite, c.At(5, 5));
    // DrawFocusRect is its own inverse.
    c.Clear(kWhite);
    DrawFocusRect(c.dc, &r);
    int dots = c.CountColor(RECT {0, 0, 40, 40}, kBlack);
    // The outline has 66 pixels and about half of them are dotted, so the count should be near 33.
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 50);
    DrawFocusRect(c.dc, &r);
    EXPECT_EQ(0, c.CountColor(RECT {0, 0, 40, 40}, kBlack));
    // PatBlt with PATINVERT and DSTINVERT
    SelectObject(c.dc, red);
    // XORs the red brush with the white canvas, giving cyan. DSTINVERT then ignores the brush and
    // flips cyan to red, so these steps depend on each other.
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 10, 10, PATINVERT));
    EXPECT_EQ(RGB(0, 255, 255), c.At(5, 5));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 10, 10, DSTINVERT));
    EXPECT_EQ(kRed, c.At(5, 5));
    EXPECT_TRUE(PatBlt(c.dc, 0, 0, 10, 10, BLACKNESS));
    EXPECT_EQ(kBlack, c.At(9, 9));
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 10, 10, SRCCOPY)); // needs a source
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(Shapes, HatchAndPatternBrushesUseDcColours)
{
    Canvas c(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    RECT all {0, 0, 16, 16};
    SetBkColor(c.dc, kBlue);
    FillRect(c.dc, &all, hatch);
    int red = c.CountColor(all, kRed), blue = c.CountColor(all, kBlue);
    // Each of the 16 x 16 pixels is either a hatch line or background; none stays white.
    EXPECT_EQ(256, red + blue);
    EXPECT_GT(red, 40);
    // Transparent mode leaves the gaps alone.
    c.Clear(kWhite);
    SetBkMode(c.dc, TRANSPARENT);
    FillRect(c.dc, &all, hatch);
    // The hatch lines cover the same pixels as in opaque mode, so what stays white is the rest of
    // the 256.
    EXPECT_EQ(256 - red, c.CountColor(all, kWhite));
    SetBkMode(c.dc, OPAQUE);
    // A view scrolled far down by its window origin still lines the hatch up
    // with the device: the same pixels as before.
    std::vector<COLORREF> before;
    c.Clear(kWhite);
    FillRect(c.dc, &all, hatch);
    // Stored row by row: index i is column i % 16 of row i / 16.
    for (int i = 0; i < 256; ++i) before.push_back(c.At(i % 16, i / 16));
    // Maps logical y 1000003 to device row 0. That number leaves 3 when divided by 8, so an 8-row
    // hatch aligned to logical coordinates would appear three rows off.
    SetWindowOrgEx(c.dc, 0, 1000003, nullptr);
    RECT scrolled {0, 1000003, 16, 1000019};
    c.Clear(kWhite);
    FillRect(c.dc, &scrolled, hatch);
    // The origin is put back because the halftone fill below uses plain coordinates again.
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(before[i], c.At(i % 16, i / 16)) << i;
    DeleteObject(hatch);
    // The halftone checker takes text colour for 0 bits and background for 1.
    HBRUSH half = CreateHalftoneBrush();
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kBlue);
    FillRect(c.dc, &all, half);
    EXPECT_EQ(128, c.CountColor(all, kRed));
    EXPECT_EQ(128, c.CountColor(all, kBlue));
    // Neighbours must differ both across and down, which rules out stripes that would also give
    // 128 of each colour.
    EXPECT_NE(c.At(0, 0), c.At(1, 0));
    EXPECT_NE(c.At(0, 0), c.At(0, 1));
    DeleteObject(half);
}

} // namespace

namespace {

TEST(Shapes, ExtremeCoordinatesAreClippedNotWalked)
{
    // Coordinates far outside (and at the ends of the int range) must
    // neither overflow nor take time proportional to their size.
    Canvas c(50, 50);
    // Its width is 2^32 - 1, which doesn't fit in a 32-bit int.
    RECT huge {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0));
    EXPECT_TRUE(FillRect(c.dc, &huge, hatch));
    EXPECT_GT(c.CountColor(RECT {0, 0, 50, 50}, RGB(255, 0, 0)), 100);
    DeleteObject(hatch);
    c.Clear(RGB(255, 255, 255));
    MoveToEx(c.dc, -2000000000, 25, nullptr);
    // The line is 4,000,000,000 long, also beyond int, yet all 50 pixels of row 25 must be drawn.
    EXPECT_TRUE(LineTo(c.dc, 2000000000, 25));
    EXPECT_EQ(50, c.CountColor(RECT {0, 25, 50, 26}, RGB(0, 0, 0)));
    // This line and the rectangle after it only have to finish; the canvas is cleared before the
    // next pixel check.
    MoveToEx(c.dc, INT32_MIN, INT32_MIN, nullptr);
    LineTo(c.dc, INT32_MAX, INT32_MAX);
    Rectangle(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // A vast ellipse around the bitmap covers all of it.
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    c.Clear(kWhite);
    Ellipse(c.dc, -100000000, -100000000, 100000000, 100000000);
    EXPECT_EQ(2500, c.CountColor(RECT {0, 0, 50, 50}, kRed));
    // And one whose edge crosses it shows that edge in the right place.
    c.Clear(kWhite);
    // The centre is at (0, 50000025) and the radius is 50,000,000. At x = 25 the edge has dropped
    // by only 625 / 100,000,000 of a pixel, so row 20 is outside and row 30 is inside.
    Ellipse(c.dc, -50000000, 25, 50000000, 100000025); // top edge at y = 25, nearly flat here
    EXPECT_EQ(kWhite, c.At(25, 20));
    EXPECT_EQ(kRed, c.At(25, 30));
    SelectObject(c.dc, oldBrush);
    DeleteObject(red);
    // Added to the rectangle's own left edge near INT32_MAX, this origin takes the device position
    // past the int range.
    SetViewportOrgEx(c.dc, INT32_MAX, INT32_MAX, nullptr);
    RECT r {INT32_MAX - 10, 0, INT32_MAX, 10};
    EXPECT_TRUE(FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    HDC mem = CreateCompatibleDC(c.dc);
    // The two blits are judged by their return values alone; the second also starts reading at
    // INT32_MIN in the source.
    EXPECT_TRUE(StretchBlt(c.dc, -1000000000, -1000000000, 2000000000, 2000000000, mem, 0, 0, 1, 1, SRCCOPY));
    EXPECT_TRUE(BitBlt(c.dc, INT32_MAX - 5, 0, 100, 100, mem, INT32_MIN, 0, SRCCOPY));
    DeleteDC(mem);
    HRGN far = CreateRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    int kind = OffsetRgn(far, INT32_MAX, INT32_MAX);
    // The shift moves the region past the int range, so it may end up empty or cut to one
    // rectangle, but it must not fail or break into pieces.
    EXPECT_TRUE(kind == NULLREGION || kind == SIMPLEREGION);
    EXPECT_EQ(nullptr, CreateEllipticRgn(0, 0, 10, 500000000)); // too tall to build row by row
    DeleteObject(far);
    RECT text {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_GT(DrawText(c.dc, u"Far and wide words wrapped", -1, &text, DT_WORDBREAK | DT_CENTER), 0);
    // Far-away text, icons and controls leave the bitmap alone.
    c.Clear(kWhite);
    EXPECT_TRUE(TextOut(c.dc, 2000000000, -2000000000, u"far away", 8));
    // Times 256 this x is 2^32 + 2560. Cut to 32 bits, 2560 is left, which is x = 10, and the text
    // would show on the canvas.
    EXPECT_TRUE(TextOut(c.dc, 16777216 + 10, 10, u"wrapped?", 8)); // 2^24 + 10: where 24.8 fixed point would wrap
    EXPECT_TRUE(DrawIconEx(c.dc, 16777216 + 5, 5, LoadIcon(nullptr, IDI_ERROR), 0, 0, 0, nullptr, DI_NORMAL));
    RECT away {16777216, 0, 16777216 + 20, 20};
    EXPECT_TRUE(DrawFrameControl(c.dc, &away, DFC_CAPTION, DFCS_CAPTIONCLOSE));
    RECT vast {-1000000000, -1000000000, 1000000000, 1000000000};
    DrawFrameControl(c.dc, &vast, DFC_SCROLL, DFCS_SCROLLUP);
    // The vast control above spans the bitmap and may have painted it, so the far icon and text
    // are drawn again on a clear canvas before the final count.
    c.Clear(kWhite);
    DrawIconEx(c.dc, 16777216 + 5, 5, LoadIcon(nullptr, IDI_ERROR), 0, 0, 0, nullptr, DI_NORMAL);
    TextOut(c.dc, 16777216 + 10, 10, u"wrapped?", 8);
    EXPECT_EQ(2500, c.CountColor(RECT {0, 0, 50, 50}, kWhite));
}

} // namespace

namespace {

TEST(Shapes, WidePensCentreOnTheOutlineUnlessInsideFrame)
{
    Canvas c(60, 60);
    // With no fill, Ink measures the pen alone.
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    HPEN centred = CreatePen(PS_SOLID, 6, kRed), inside = CreatePen(PS_INSIDEFRAME, 6, kRed);
    HGDIOBJ old = SelectObject(c.dc, centred);
    Rectangle(c.dc, 20, 20, 40, 40);
    RECT ink = c.Ink(kWhite);
    // Six pixels centred on x = 20 reach about three to each side, so the ink starts before the
    // rectangle does.
    EXPECT_LT(ink.left, 20); // half the pen lies outside
    EXPECT_GT(ink.right, 40);
    c.Clear(kWhite);
    SelectObject(c.dc, inside);
    Rectangle(c.dc, 20, 20, 40, 40);
    ink = c.Ink(kWhite);
    // PS_INSIDEFRAME pulls the whole pen width inward, so the ink ends exactly at the rectangle's
    // edges.
    EXPECT_EQ(20, ink.left);
    EXPECT_EQ(40, ink.right);
    EXPECT_EQ(40, ink.bottom);
    // A dotted pen wider than one pixel draws solid.
    HPEN wideDot = CreatePen(PS_DOT, 3, kBlue);
    SelectObject(c.dc, wideDot);
    c.Clear(kWhite);
    MoveToEx(c.dc, 5, 55, nullptr);
    LineTo(c.dc, 55, 55);
    // Checks x 10 to 49 of a line running from 5 to 55, so the ends don't matter; one white pixel
    // would mean a gap.
    EXPECT_EQ(0, c.CountColor(RECT {10, 55, 50, 56}, kWhite));
    // Brings back the pen that was selected at the start, which frees all three test pens for
    // deletion.
    SelectObject(c.dc, old);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(centred);
    DeleteObject(inside);
    DeleteObject(wideDot);
}

} // namespace

namespace {

TEST(Shapes, DibPatternBrushesKeepTheirColours)
{
    // An 8x8 1-bit DIB with red and blue: left half red, right half blue.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
        // Eight 1-bit pixels fill one byte, but DIB rows are padded to four, hence a DWORD for
        // each row.
        DWORD rows[8];
    } dib {};
    dib.h = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    // RGBQUAD stores blue, green, red, the reverse of the RGB macro's arguments.
    dib.colors[0] = RGBQUAD {0, 0, 255, 0}; // red
    dib.colors[1] = RGBQUAD {255, 0, 0, 0}; // blue
    // On a little-endian machine 0x0F is the first byte in memory. The highest bit is the leftmost
    // pixel, so pixels 0 to 3 use colour 0 and 4 to 7 use colour 1.
    for (DWORD& r : dib.rows) r = 0x0F;      // first byte 00001111
    HBRUSH b = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    ASSERT_NE(nullptr, b);
    Canvas c(16, 8);
    RECT all {0, 0, 16, 8};
    FillRect(c.dc, &all, b);
    EXPECT_EQ(kRed, c.At(0, 0));
    EXPECT_EQ(kBlue, c.At(5, 0));
    // The pattern repeats every 8 pixels, so x = 8 is the first column of the second tile and red
    // again.
    EXPECT_EQ(kRed, c.At(8, 3));
    DeleteObject(b);
    // The same bits as a DIB section keep their colours when copied.
    void* bits = nullptr;
    HBITMAP sec = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, &bits, nullptr, 0);
    // The section has the same layout of 8 rows of 4 bytes, so all 32 bytes can be copied at once.
    memcpy(bits, dib.rows, sizeof(dib.rows));
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, sec);
    c.Clear(kWhite);
    BitBlt(c.dc, 0, 0, 8, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(kRed, c.At(1, 1));
    EXPECT_EQ(kBlue, c.At(6, 1));
    // The section must leave the DC before it is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(sec);
}

} // namespace
