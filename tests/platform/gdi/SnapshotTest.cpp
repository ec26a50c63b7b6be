// Samplers saved to build/test/snapshots/ for a person to look at; each also
// checks a few robust properties of what it drew.
#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

using gditest::Canvas;

namespace {

// Paints pens, brushes, filled shapes and lines of text onto a Canvas, one sheet per test, and
// saves the sheet as a PNG. Selected pens, brushes and fonts go through one cycle: create, select,
// draw, put the old object back, delete, because GDI objects must not be deleted while a DC still
// has them selected. The checks stay loose, two pixels for the polygon fill modes and a minimum
// total height for the text, so they don't depend on exact glyph shapes.
TEST(Snapshot, ShapesPensAndBrushes)
{
    Canvas c(400, 220);
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    for (int i = 0; i < 5; ++i) {
        HPEN p = CreatePen(styles[i], 1, RGB(0, 0, 160));
        HGDIOBJ o = SelectObject(c.dc, p);
        MoveToEx(c.dc, 10, 10 + i * 8, nullptr);
        LineTo(c.dc, 190, 10 + i * 8);
        SelectObject(c.dc, o);
        DeleteObject(p);
    }
    for (int w = 1; w <= 4; ++w) {
        HPEN p = CreatePen(PS_SOLID, w * 2, RGB(160, 0, 0));
        HGDIOBJ o = SelectObject(c.dc, p);
        MoveToEx(c.dc, 210, 10 + w * 10, nullptr);
        LineTo(c.dc, 390, 10 + w * 10);
        SelectObject(c.dc, o);
        DeleteObject(p);
    }
    HBRUSH hatches[6];
    for (int h = 0; h < 6; ++h) {
        hatches[h] = CreateHatchBrush(h, RGB(0, 120, 0));
        HGDIOBJ o = SelectObject(c.dc, hatches[h]);
        Rectangle(c.dc, 10 + h * 32, 60, 38 + h * 32, 88);
        SelectObject(c.dc, o);
        DeleteObject(hatches[h]);
    }
    HBRUSH yellow = CreateSolidBrush(RGB(250, 220, 60));
    HGDIOBJ oldBrush = SelectObject(c.dc, yellow);
    Ellipse(c.dc, 210, 60, 290, 110);
    RoundRect(c.dc, 300, 60, 390, 110, 20, 20);
    POINT star[] = {{60, 100}, {85, 180}, {15, 130}, {105, 130}, {35, 180}};
    SetPolyFillMode(c.dc, WINDING);
    Polygon(c.dc, star, 5);
    SetPolyFillMode(c.dc, ALTERNATE);
    // Moves the star right by 100, so its centre goes from (60, 140) to (160, 140), the two points
    // sampled at the end.
    for (POINT& p : star) p.x += 100;
    Polygon(c.dc, star, 5);
    // The radials point right and up from the centre (250, 160); the default counterclockwise
    // sweep between them gives the upper right quarter.
    Pie(c.dc, 210, 120, 290, 200, 290, 160, 250, 120);
    SelectObject(c.dc, oldBrush);
    DeleteObject(yellow);
    HBRUSH half = CreateHalftoneBrush();
    SetTextColor(c.dc, RGB(0, 0, 0));
    SetBkColor(c.dc, RGB(255, 255, 255));
    RECT r {300, 120, 390, 200};
    FillRect(c.dc, &r, half);
    DeleteObject(half);
    RECT focus {305, 125, 385, 195};
    DrawFocusRect(c.dc, &focus);
    EXPECT_TRUE(c.SavePng("shapes.png"));
    // The winding star has a filled centre, the alternate one a hole.
    EXPECT_EQ(RGB(250, 220, 60), c.At(60, 140));
    EXPECT_EQ(RGB(255, 255, 255), c.At(160, 140));
}

TEST(Snapshot, FontsAndFaces)
{
    Canvas c(520, 330);
    SetBkMode(c.dc, TRANSPARENT);
    const char16_t* faces[] = {u"MS Sans Serif", u"MS Shell Dlg", u"Tahoma", u"Arial", u"Verdana", u"Segoe UI",
                               u"Times New Roman", u"Courier New", u"Courier", u"Fixedsys", u"Lucida Console",
                               u"Consolas"};
    int y = 5;
    for (const char16_t* face : faces) {
        HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ o = SelectObject(c.dc, f);
        std::u16string line = std::u16string(face) + u": The quick brown fox 0123456789 iiiWWW";
        TextOut(c.dc, 5, y, line.c_str(), static_cast<int>(line.size()));
        TEXTMETRICW tm;
        GetTextMetrics(c.dc, &tm);
        // Uses the metrics of the font actually realized, so they must be read before the old font
        // is selected back.
        y += tm.tmHeight + 2;
        SelectObject(c.dc, o);
        DeleteObject(f);
    }
    HFONT marlett = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, u"Marlett");
    HGDIOBJ o = SelectObject(c.dc, marlett);
    TextOut(c.dc, 5, y + 4, u"012345678abhnrstuvw", 19);
    SelectObject(c.dc, o);
    DeleteObject(marlett);
    EXPECT_TRUE(c.SavePng("fonts.png"));
    // Starting at 5, twelve lines averaging 12 pixels plus the gap of 2 give 173, which passes
    // 168; an average of 11 gives 161 and fails.
    EXPECT_GT(y, 12 * 14);
}

} // namespace
