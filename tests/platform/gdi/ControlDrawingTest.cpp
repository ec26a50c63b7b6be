/*
 * Draws the classic 3D edges, frame controls and greyed text onto a Canvas, then reads pixels back
 * to check them. Each test makes a Canvas of its own, so no drawing carries over from one test to
 * the next. Expected colours mostly come from SysColor, the layer's own table, so the checks
 * follow that table rather than fixed values. The last test judges no pixels: it lays samples out
 * on one sheet and saves it as a picture.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include "platform/gdi/SurfaceDC.h"

#include <gtest/gtest.h>

using gditest::Canvas;
using gditest::Dark;

namespace {

using vesk::gdi::SysColor;

TEST(ControlDrawing, EdgesUseTheThreeDColours)
{
    Canvas c(40, 40);
    RECT r {5, 5, 25, 25};
    ASSERT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
    // Raised: light outer top-left, dark outer bottom-right, face inside.
    EXPECT_EQ(SysColor(COLOR_3DLIGHT), c.At(10, 5));
    EXPECT_EQ(SysColor(COLOR_3DHILIGHT), c.At(10, 6));
    // RECT's right and bottom are exclusive: with bottom 25 the outer ring's last row is 24 and
    // the inner ring's is 23.
    EXPECT_EQ(SysColor(COLOR_3DDKSHADOW), c.At(10, 24));
    EXPECT_EQ(SysColor(COLOR_3DSHADOW), c.At(10, 23));
    EXPECT_EQ(SysColor(COLOR_3DDKSHADOW), c.At(24, 5)); // the corner belongs to the right side
    EXPECT_EQ(SysColor(COLOR_3DFACE), c.At(15, 15));
    EXPECT_EQ(7, r.left); // adjusted by both rings
    EXPECT_EQ(23, r.bottom);
    // Sunken is the mirror image.
    RECT s {5, 5, 25, 25};
    // Without BF_ADJUST the rectangle is left as it was, and without BF_MIDDLE the inside is not
    // filled.
    DrawEdge(c.dc, &s, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(SysColor(COLOR_3DSHADOW), c.At(10, 5));
    EXPECT_EQ(SysColor(COLOR_3DHILIGHT), c.At(10, 24));
    // Only the sides asked for.
    c.Clear(RGB(255, 0, 0));
    RECT b {5, 5, 25, 25};
    // Red stands for untouched pixels here: the top row must still be red, while the bottom row
    // only has to differ from it.
    DrawEdge(c.dc, &b, EDGE_ETCHED, BF_BOTTOM);
    EXPECT_EQ(RGB(255, 0, 0), c.At(10, 5));
    EXPECT_NE(RGB(255, 0, 0), c.At(10, 24));
}

TEST(ControlDrawing, FrameControlsShowTheirState)
{
    Canvas c(100, 40);
    RECT box {2, 2, 15, 15};
    ASSERT_TRUE(DrawFrameControl(c.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK));
    // The counted area lies three pixels inside the box on every side, so the sunken border does
    // not add to the count.
    int clean = c.Count(RECT {5, 5, 12, 12}, Dark);
    c.Clear(RGB(255, 255, 255));
    DrawFrameControl(c.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    int checked = c.Count(RECT {5, 5, 12, 12}, Dark);
    EXPECT_EQ(0, clean);
    EXPECT_GT(checked, 5);
    // A pushed caption button moves its glyph down and right by one pixel.
    RECT cap {20, 2, 38, 20};
    DrawFrameControl(c.dc, &cap, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    // Again three pixels in from the button's edge (20 to 23, 38 to 35), because a pushed button's
    // edge changes too and would hide the glyph's own movement.
    RECT inkUp = c.Ink(SysColor(COLOR_3DFACE), RECT {23, 5, 35, 17});
    DrawFrameControl(c.dc, &cap, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED);
    RECT inkDown = c.Ink(SysColor(COLOR_3DFACE), RECT {23, 5, 35, 17});
    EXPECT_EQ(inkUp.left + 1, inkDown.left);
    EXPECT_EQ(inkUp.top + 1, inkDown.top);
    // Scroll arrows point their way.
    RECT up {40, 2, 56, 18}, down {60, 2, 76, 18};
    DrawFrameControl(c.dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(c.dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    // Counts the black pixels of a single row, from x0 up to but not including x1.
    auto widthAt = [&](int x0, int x1, int y) { return c.Count(RECT {x0, y, x1, y + 1}, [](COLORREF p) { return p == RGB(0, 0, 0); }); };
    RECT upInk = c.Ink(SysColor(COLOR_3DFACE), RECT {43, 5, 53, 15});
    // An up arrow starts with its tip, so its top row is narrower than its last one, which is
    // bottom - 1. The down arrow below is the reverse.
    EXPECT_LT(widthAt(43, 53, upInk.top), widthAt(43, 53, upInk.bottom - 1));
    RECT downInk = c.Ink(SysColor(COLOR_3DFACE), RECT {63, 5, 73, 15});
    EXPECT_GT(widthAt(63, 73, downInk.top), widthAt(63, 73, downInk.bottom - 1));
    // A control type that does not exist must be reported as a failure.
    EXPECT_FALSE(DrawFrameControl(c.dc, &up, 99, 0));
}

TEST(ControlDrawing, DrawStateEmbossesDisabledText)
{
    Canvas c(120, 30);
    HFONT f = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(c.dc, f);
    // The zero length and zero size leave DrawState to measure the null-terminated string itself.
    ASSERT_TRUE(DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(u"&Disabled"), 0, 5, 5, 0, 0, DST_PREFIXTEXT | DSS_DISABLED));
    // The highlight copy is mostly covered by the shadow-coloured one, hence the lower bar for it.
    // Black would mean the text was drawn as if enabled.
    EXPECT_GT(c.CountColor(RECT {0, 0, 120, 30}, SysColor(COLOR_3DSHADOW)), 10);
    EXPECT_GT(c.CountColor(RECT {0, 0, 120, 30}, SysColor(COLOR_3DHILIGHT)), 0);
    EXPECT_EQ(0, c.CountColor(RECT {0, 0, 120, 30}, RGB(0, 0, 0)));
    SelectObject(c.dc, old);
    DeleteObject(f);
}

// A sampler of text layouts, edges and frame controls, saved for a person
// to look at (build/test/snapshots/controls.png).
TEST(ControlDrawing, SamplerSnapshot)
{
    Canvas c(420, 300);
    RECT all {0, 0, 420, 300};
    // A system colour can stand in for a brush as its index plus one, which keeps index 0 apart
    // from a null handle.
    FillRect(c.dc, &all, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1));
    HFONT gui = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(c.dc, gui);
    SetBkMode(c.dc, TRANSPARENT);
    const struct {
        UINT edge;
        const char16_t* name;
    } edges[] = {{EDGE_RAISED, u"Raised"}, {EDGE_SUNKEN, u"Sunken"}, {EDGE_ETCHED, u"Etched"}, {EDGE_BUMP, u"Bump"}};
    for (int i = 0; i < 4; ++i) {
        RECT r {10 + i * 100, 10, 100 + i * 100, 40};
        // BF_ADJUST shrinks r to the inside of the edge, so the name below is centred within it.
        DrawEdge(c.dc, &r, edges[i].edge, BF_RECT | BF_ADJUST);
        DrawText(c.dc, edges[i].name, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    const UINT buttons[] = {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
                            DFCS_BUTTONRADIO, DFCS_BUTTONRADIO | DFCS_CHECKED, DFCS_BUTTONPUSH, DFCS_BUTTONPUSH | DFCS_PUSHED};
    for (int i = 0; i < 7; ++i) {
        RECT r {10 + i * 30, 55, 23 + i * 30, 68};
        // Push buttons become 13 + 12 = 25 pixels wide, still within the step of 30.
        if (buttons[i] & DFCS_BUTTONPUSH) r.right += 12;
        DrawFrameControl(c.dc, &r, DFC_BUTTON, buttons[i]);
    }
    const UINT captions[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMIN, DFCS_CAPTIONMAX, DFCS_CAPTIONRESTORE, DFCS_CAPTIONHELP, DFCS_CAPTIONCLOSE | DFCS_INACTIVE};
    for (int i = 0; i < 6; ++i) {
        RECT r {10 + i * 22, 80, 28 + i * 22, 96};
        DrawFrameControl(c.dc, &r, DFC_CAPTION, captions[i]);
    }
    const UINT scrolls[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, DFCS_SCROLLCOMBOBOX, DFCS_SCROLLSIZEGRIP};
    for (int i = 0; i < 6; ++i) {
        // Shares the row with the caption buttons, the last of which ends at 28 + 5 * 22 = 138.
        RECT r {150 + i * 20, 80, 166 + i * 20, 96};
        DrawFrameControl(c.dc, &r, DFC_SCROLL, scrolls[i]);
    }
    RECT text {10, 110, 200, 200};
    FillRect(c.dc, &text, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    DrawText(c.dc, u"Word-wrapped text in a box: the quick brown fox jumps over the lazy dog. &Underlined prefix.", -1, &text, DT_WORDBREAK);
    RECT ell {210, 110, 410, 130};
    FillRect(c.dc, &ell, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    DrawText(c.dc, u"End ellipsis on a line that is much too long to fit", -1, &ell, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER);
    RECT path {210, 135, 410, 155};
    FillRect(c.dc, &path, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    DrawText(c.dc, u"C:\\Projects\\Example\\src\\main\\java\\Application.java", -1, &path, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_VCENTER);
    RECT right {210, 160, 410, 180};
    DrawText(c.dc, u"Right &aligned", -1, &right, DT_SINGLELINE | DT_RIGHT);
    RECT centre {210, 180, 410, 200};
    DrawText(c.dc, u"Centred", -1, &centre, DT_SINGLELINE | DT_CENTER);
    HFONT mono = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    SelectObject(c.dc, mono);
    INT stops[] = {40};
    // The single stop repeats every 40 pixels from the origin 10, so columns fall at 50, 90, 130.
    // The count of 24 includes both tabs.
    TabbedTextOut(c.dc, 10, 210, u"int\tmain()\t{ return 0; }", 24, 1, stops, 10);
    HFONT bold = CreateFont(-14, 0, 0, 0, FW_BOLD, 1, 1, 0, 0, 0, 0, 0, 0, u"Arial");
    SelectObject(c.dc, bold);
    // The count is in UTF-16 units; each escaped character here takes one, giving 30.
    TextOut(c.dc, 10, 235, u"Bold italic underlined \u00e9\u00e8 \u0416\u0436 \u2192", 30);
    // Angles are in tenths of a degree: 900 turns the text to run upwards, which is why it starts
    // near the bottom of the sheet.
    HFONT vert = CreateFont(-12, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    SelectObject(c.dc, vert);
    TextOut(c.dc, 395, 290, u"Vertical text", 13);
    SelectObject(c.dc, gui);
    DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(u"&Disabled label"), 0, 250, 210, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
    RECT focus {248, 232, 350, 250};
    DrawText(c.dc, u"Focused", -1, &focus, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawFocusRect(c.dc, &focus);
    // Stock icons loaded with a null instance are shared, so they are not destroyed afterwards.
    DrawIconEx(c.dc, 250, 258, LoadIcon(nullptr, IDI_WARNING), 32, 32, 0, nullptr, DI_NORMAL);
    DrawIconEx(c.dc, 290, 258, LoadIcon(nullptr, IDI_ERROR), 32, 32, 0, nullptr, DI_NORMAL);
    DrawIconEx(c.dc, 330, 258, LoadIcon(nullptr, IDI_INFORMATION), 32, 32, 0, nullptr, DI_NORMAL);
    // The first font goes back before the deletes, so that none of the four is still selected when
    // it is deleted.
    SelectObject(c.dc, old);
    DeleteObject(gui);
    DeleteObject(mono);
    DeleteObject(bold);
    DeleteObject(vert);
    EXPECT_TRUE(c.SavePng("controls.png"));
}

} // namespace
