/*
 * Exercises device-context state through the GDI calls: saving and restoring, origins and mapping
 * modes, clipping, stock objects, selection, palettes and failing handles. Tests that paint do so
 * into a Canvas, which starts white and whose pixels are read back directly, so an expected colour
 * or pixel count shows what the state let through. A selected object is put back in its DC before
 * it is deleted, except where the deletion itself is under test. The last two groups draw text
 * from four threads at once and compare live object counts around a mixed workload.
 */
#include "tests/platform/gdi/GdiTestUtil.h"

#include "platform/gdi/GdiObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(DCState, SaveAndRestoreBringBackObjectsAndAttributes)
{
    Canvas c(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ oldPen = SelectObject(c.dc, pen);
    SetTextColor(c.dc, RGB(1, 2, 3));
    // SaveDC answers the new depth of the stack, so the first save gives 1. The number is kept for
    // the absolute restore further down.
    int level = SaveDC(c.dc);
    EXPECT_EQ(1, level);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SetTextColor(c.dc, RGB(4, 5, 6));
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    EXPECT_EQ(2, SaveDC(c.dc));
    SetBkMode(c.dc, TRANSPARENT);
    // A negative argument is relative: -1 pops only the newest save. The background mode returns
    // to OPAQUE, while the text colour (4,5,6), set before that save, stays.
    EXPECT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(OPAQUE, GetBkMode(c.dc));
    EXPECT_EQ(RGB(4, 5, 6), GetTextColor(c.dc));
    // A positive argument names a level. Going back to level 1 undoes the pen, colour, viewport
    // origin and clip changes made since the first save in one call.
    EXPECT_TRUE(RestoreDC(c.dc, level));
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(c.dc));
    EXPECT_EQ(pen, GetCurrentObject(c.dc, OBJ_PEN));
    POINT org;
    GetViewportOrgEx(c.dc, &org);
    EXPECT_EQ(0, org.x);
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetClipBox(c.dc, &box));
    // The 2 by 2 clip is gone, so the box spans the whole 20 pixel canvas again.
    EXPECT_EQ(20, box.right);
    EXPECT_FALSE(RestoreDC(c.dc, 1)); // nothing saved any more
    EXPECT_EQ(pen, SelectObject(c.dc, oldPen));
    DeleteObject(pen);
}

TEST(DCState, OriginsMoveDrawingAndClipBoxes)
{
    Canvas c(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    // In MM_TEXT, device = logical - window origin + viewport origin, so logical 3 becomes 3 - 3 +
    // 10 = 10.
    SetViewportOrgEx(c.dc, 10, 10, nullptr);
    SetWindowOrgEx(c.dc, 3, 3, nullptr);
    RECT r {3, 3, 5, 5}; // logical (3,3) lands on device (10,10)
    FillRect(c.dc, &r, red);
    EXPECT_EQ(kRed, c.At(10, 10));
    EXPECT_EQ(kRed, c.At(11, 11));
    // FillRect leaves out the right and bottom edges. Logical 5 maps to device 12, so (12,12) is
    // the first pixel on the diagonal left white.
    EXPECT_EQ(kWhite, c.At(12, 12));
    RECT box;
    // The clip box is mapped backwards: device 0 gives 0 - 10 + 3 = -7 and device 40 gives 40 - 10
    // + 3 = 33.
    GetClipBox(c.dc, &box);
    EXPECT_EQ(-7, box.left); // the bitmap in logical coordinates
    EXPECT_EQ(33, box.right);
    POINT p {3, 3};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(10, p.x);
    // The offset is added to the current viewport origin, 10 + 1 = 11, so logical 3 now lands on
    // 11.
    OffsetViewportOrgEx(c.dc, 1, 0, nullptr);
    p = POINT {3, 3};
    LPtoDP(c.dc, &p, 1);
    EXPECT_EQ(11, p.x);
    // A metric mapping mode turns y upwards.
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    // Both origins are zeroed first so that the next conversion shows only the scale and the
    // direction of the axes.
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(MM_TEXT, SetMapMode(c.dc, MM_LOENGLISH));
    p = POINT {100, 100}; // one inch
    LPtoDP(c.dc, &p, 1);
    // One MM_LOENGLISH unit is 0.01 inch, so at 96 dots per inch 100 units make 100 * 96 / 100 =
    // 96 pixels.
    EXPECT_EQ(96, p.x);
    EXPECT_EQ(-96, p.y);
    SetMapMode(c.dc, MM_TEXT);
    DeleteObject(red);
}

TEST(DCState, ClipRegionsRectsAndBoxes)
{
    Canvas c(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all {0, 0, 40, 40};
    // Two separate squares.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(20, 20, 30, 30);
    // The region a is both a source and the destination; b is only read and is deleted at the end.
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(COMPLEXREGION, SelectClipRgn(c.dc, a));
    DeleteObject(a); // the DC keeps a copy
    FillRect(c.dc, &all, red);
    // Each square covers 10 * 10 = 100 pixels, and the fill of the whole canvas reaches nothing
    // else.
    EXPECT_EQ(200, c.CountColor(all, kRed));
    EXPECT_EQ(kWhite, c.At(15, 15));
    RECT box;
    EXPECT_EQ(COMPLEXREGION, GetClipBox(c.dc, &box));
    // The box encloses both squares, so it also covers the gap between them. That is why the
    // visibility checks below must test the region itself and not its box.
    EXPECT_EQ(30, box.right);
    EXPECT_FALSE(PtVisible(c.dc, 15, 15));
    EXPECT_TRUE(PtVisible(c.dc, 25, 25));
    RECT gap {11, 11, 19, 19};
    EXPECT_FALSE(RectVisible(c.dc, &gap));
    // Exclude a piece and intersect.
    c.Clear(kWhite);
    ExcludeClipRect(c.dc, 0, 0, 5, 10);
    IntersectClipRect(c.dc, 0, 0, 40, 25);
    FillRect(c.dc, &all, red);
    // The exclusion leaves the right half of the first square, 5 * 10 = 50. The cut at y = 25
    // leaves the upper half of the second, 10 * 5 = 50.
    EXPECT_EQ(50 + 50, c.CountColor(all, kRed));
    // ExtSelectClipRgn OR adds to it; null removes the clip.
    HRGN extra = CreateRectRgn(35, 35, 40, 40);
    ExtSelectClipRgn(c.dc, extra, RGN_OR);
    c.Clear(kWhite);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(kRed, c.At(37, 37));
    // GetClipRgn writes into a region that already exists, so one is created first; its starting
    // shape does not matter.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(1, GetClipRgn(c.dc, probe));
    EXPECT_TRUE(PtInRegion(probe, 37, 37));
    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(c.dc, nullptr));
    // Zero means that no clip region is set. That differs from an empty one, which is set and lets
    // nothing through, as shown below.
    EXPECT_EQ(0, GetClipRgn(c.dc, probe));
    c.Clear(kWhite);
    FillRect(c.dc, &all, red);
    // With no clip the fill reaches the full 40 * 40 = 1600 pixels.
    EXPECT_EQ(1600, c.CountColor(all, kRed));
    // An empty clip region stops all drawing.
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(NULLREGION, SelectClipRgn(c.dc, none));
    c.Clear(kWhite);
    FillRect(c.dc, &all, red);
    EXPECT_EQ(0, c.CountColor(all, kRed));
    SelectClipRgn(c.dc, nullptr);
    DeleteObject(none);
    DeleteObject(probe);
    DeleteObject(extra);
    DeleteObject(b);
    DeleteObject(red);
}

TEST(DCState, StockObjectsAndDeviceCaps)
{
    HDC dc = CreateCompatibleDC(nullptr);
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN,
                  NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT, DC_BRUSH, DC_PEN}) {
        HGDIOBJ o = GetStockObject(i);
        // A null handle would make the remaining checks pointless, so the test stops here and
        // prints the index.
        ASSERT_NE(nullptr, o) << i;
        EXPECT_EQ(o, GetStockObject(i));
        EXPECT_TRUE(DeleteObject(o)); // a no-op that succeeds
        // Asked for again after the deletion, the same handle must still be served.
        EXPECT_EQ(o, GetStockObject(i));
        EXPECT_NE(0u, GetObjectType(o));
    }
    // Index 9 lies in the gap between NULL_PEN (8) and OEM_FIXED_FONT (10).
    EXPECT_EQ(nullptr, GetStockObject(9));
    LOGBRUSH lb;
    GetObject(GetStockObject(GRAY_BRUSH), sizeof(lb), &lb);
    EXPECT_EQ(RGB(128, 128, 128), lb.lbColor);
    LOGPEN lp;
    GetObject(GetStockObject(NULL_PEN), sizeof(lp), &lp);
    EXPECT_EQ(static_cast<UINT>(PS_NULL), lp.lopnStyle);
    EXPECT_EQ(96, GetDeviceCaps(dc, LOGPIXELSX));
    EXPECT_EQ(96, GetDeviceCaps(dc, LOGPIXELSY));
    EXPECT_NE(0, GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    // SelectObject answers the previous object of that kind.
    HGDIOBJ firstPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    // A new DC starts with the black pen, white brush and system font. Each kind has its own slot,
    // so selecting a brush answers the old brush and leaves the pen alone.
    EXPECT_EQ(GetStockObject(BLACK_PEN), firstPen);
    EXPECT_EQ(GetStockObject(WHITE_PEN), SelectObject(dc, firstPen));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), SelectObject(dc, GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)));
    DeleteDC(dc);
}

TEST(DCState, DeletedObjectsStaySafeInTheirDC)
{
    // A pen deleted while selected keeps drawing until deselected, and its
    // handle is dead for everyone else.
    Canvas c(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(c.dc, pen);
    // Deletion reports success although the pen is still selected in the DC.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 5, 0);
    EXPECT_EQ(kRed, c.At(2, 0));
    LOGPEN lp;
    EXPECT_EQ(0, GetObject(pen, sizeof(lp), &lp));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(pen, SelectObject(c.dc, old)); // the stale handle comes back
}

TEST(DCState, BadHandlesFailEverywhere)
{
    // A DC and a brush are created and then deleted, giving handles that were once valid, while
    // junk is a made-up value. The table below uses both kinds.
    HDC dead = CreateCompatibleDC(nullptr);
    DeleteDC(dead);
    HBRUSH deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    HGDIOBJ junk = reinterpret_cast<HGDIOBJ>(0xdeadbeef);
    RECT r {0, 0, 1, 1};
    POINT pt {0, 0};
    struct Call {
        const char* name;
        bool failed;
    };
    HDC live = CreateCompatibleDC(nullptr);
    // The calls run while this array is initialised, from top to bottom. Failure looks different
    // from call to call (0, nullptr, ERROR, CLR_INVALID), so each row reduces it to a bool, and
    // the loop can report every failing call by name.
    const Call calls[] = {
        {"DeleteDC", !DeleteDC(dead)},
        {"SaveDC", SaveDC(dead) == 0},
        {"SelectObject dc", SelectObject(dead, GetStockObject(BLACK_PEN)) == nullptr},
        {"SelectObject obj", SelectObject(live, junk) == nullptr},
        {"DeleteObject", !DeleteObject(junk)},
        {"GetObjectType", GetObjectType(junk) == 0},
        {"FillRect brush", !FillRect(live, &r, deadBrush)},
        {"FillRect dc", !FillRect(dead, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)))},
        {"LineTo", !LineTo(dead, 1, 1)},
        {"Rectangle", !Rectangle(dead, 0, 0, 1, 1)},
        {"SetBkMode", SetBkMode(dead, OPAQUE) == 0},
        {"GetClipBox", GetClipBox(dead, &r) == ERROR},
        {"SelectClipRgn", SelectClipRgn(live, reinterpret_cast<HRGN>(junk)) == ERROR},
        {"SetViewportOrgEx", !SetViewportOrgEx(dead, 0, 0, &pt)},
        {"GetPixel", GetPixel(dead, 0, 0) == CLR_INVALID},
        {"PatBlt", !PatBlt(dead, 0, 0, 1, 1, PATCOPY)},
        {"GetDeviceCaps", GetDeviceCaps(dead, LOGPIXELSX) == 0},
        {"CreatePatternBrush", CreatePatternBrush(reinterpret_cast<HBITMAP>(junk)) == nullptr},
        {"CreateCompatibleDC", CreateCompatibleDC(dead) == nullptr},
        {"CreateCompatibleBitmap", CreateCompatibleBitmap(dead, 4, 4) == nullptr},
    };
    for (const Call& k : calls) {
        EXPECT_TRUE(k.failed) << k.name;
    }
    // The error code is cleared so that the value checked below must come from this call and not
    // from the table above.
    SetLastError(0);
    EXPECT_FALSE(DeleteObject(junk));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    DeleteDC(live);
}

} // namespace

namespace {

TEST(DCState, PalettesAreKeptAndHandedBack)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // LOGPALETTE declares room for a single entry. The extra array directly behind it holds the
    // second, so that the count of 2 matches the memory.
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[1];
    } pal {{0x300, 2, {{255, 0, 0, 0}}}, {{0, 0, 255, 0}}};
    HPALETTE p = CreatePalette(&pal.lp);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(OBJ_PAL, GetObjectType(p));
    PALETTEENTRY e[2];
    EXPECT_EQ(2u, GetPaletteEntries(p, 0, 2, e));
    EXPECT_EQ(255, e[0].peRed);
    // No palette was selected before, so the first call answers null; the second call then hands p
    // back.
    EXPECT_EQ(nullptr, SelectPalette(dc, p, FALSE));
    EXPECT_EQ(p, SelectPalette(dc, nullptr, FALSE));
    EXPECT_EQ(0u, RealizePalette(dc));
    EXPECT_TRUE(DeleteObject(p));
    DeleteDC(dc);
}

TEST(DCState, ThreadsPaintTextAtTheSameTime)
{
    // Each thread has its own text machinery; fonts are shared objects.
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    std::vector<std::thread> threads;
    // The four threads increment this counter concurrently, hence the atomic.
    std::atomic<int> inked {0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread paints into its own DC and bitmap; only the font handle is shared.
            gditest::Canvas c(200, 20);
            SelectObject(c.dc, font);
            for (int i = 0; i < 30; ++i) {
                // Clearing on every round means that the ink counted after the loop comes from the
                // last draw alone.
                c.Clear(kWhite);
                TextOut(c.dc, 0, 0, u"Threaded text", 13);
                SIZE s;
                GetTextExtentPoint32(c.dc, u"Threaded text", 13, &s);
            }
            if (c.Count(RECT {0, 0, 200, 20}, gditest::Dark) > 20) ++inked;
            SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        });
    // The threads hold references to font and inked, so they must all finish before the count is
    // read and the font deleted.
    for (auto& t : threads) t.join();
    EXPECT_EQ(4, inked.load());
    DeleteObject(font);
}

} // namespace

namespace {

// Creates, uses and releases many kinds of object in one pass. Whatever is created here must also
// be released here or by the Canvas destructor, because NothingIsLeftBehind compares object counts
// around it.
void Workload()
{
    gditest::Canvas c(64, 64);
    HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ oldFont = SelectObject(c.dc, f);
    RECT r {0, 0, 64, 64};
    DrawText(c.dc, u"Some &text to wrap around", -1, &r, DT_WORDBREAK);
    DrawState(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(u"Grey"), 0, 0, 0, 0, 0, DST_TEXT | DSS_DISABLED);
    DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    HBITMAP strip = CreateCompatibleBitmap(c.dc, 32, 16);
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    // The 32 by 16 strip is cut into two 16 by 16 images, so index 1 is valid for the icon below.
    ImageList_AddMasked(il, strip, RGB(0, 0, 0));
    IMAGEINFO info;
    ImageList_GetImageInfo(il, 0, &info);
    HICON icon = ImageList_GetIcon(il, 1, 0);
    ICONINFO ii;
    GetIconInfo(icon, &ii);
    // GetIconInfo hands out new bitmaps that the caller owns, so they are deleted apart from the
    // icon. The bitmaps in IMAGEINFO belong to the list and are left alone.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
    ImageList_Destroy(il);
    DeleteObject(strip);
    HBITMAP obm = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
    DeleteObject(obm);
    HRGN a = CreateEllipticRgn(0, 0, 30, 30), b = CreateRectRgn(10, 10, 50, 50);
    CombineRgn(a, a, b, RGN_XOR);
    SelectClipRgn(c.dc, a);
    FrameRgn(c.dc, a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
    // The DC holds its own copy of the clip, so the region can go while the clip is still in
    // force.
    DeleteObject(a);
    DeleteObject(b);
    SelectObject(c.dc, oldFont);
    DeleteObject(f);
}

TEST(DCState, NothingIsLeftBehind)
{
    Workload(); // shared images and caches are made once
    size_t before = vesk::gdi::LiveObjectCount();
    Workload();
    Workload();
    // After two more passes, one object lost per pass would show as before + 2.
    EXPECT_EQ(before, vesk::gdi::LiveObjectCount());
}

} // namespace
