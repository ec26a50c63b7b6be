#include "tests/platform/gdi/GdiTestUtil.h"

#include <gtest/gtest.h>

using gditest::Canvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A memory DC with a selected bitmap, released in order.
struct MemDC {
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    MemDC(HBITMAP b) : dc(CreateCompatibleDC(nullptr)), bmp(b), old(SelectObject(dc, b)) {}
    ~MemDC()
    {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
};

// A colour bitmap: left half red, right half blue, with a magenta key pixel row.
HBITMAP Sprite(HDC like)
{
    HBITMAP b = CreateCompatibleBitmap(like, 8, 8);
    HDC m = CreateCompatibleDC(like);
    HGDIOBJ o = SelectObject(m, b);
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue), mag = CreateSolidBrush(kMagenta);
    RECT l {0, 0, 4, 8}, r {4, 0, 8, 8}, key {0, 0, 8, 2};
    FillRect(m, &l, red);
    FillRect(m, &r, blue);
    FillRect(m, &key, mag);
    SelectObject(m, o);
    DeleteDC(m);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(mag);
    return b;
}

TEST(Blit, CopyAndRasterOperations)
{
    Canvas c(20, 20);
    MemDC src(Sprite(c.dc));
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF dst;
        COLORREF expectOnRed;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, kGreen, kRed},
        {"SRCPAINT", SRCPAINT, kGreen, RGB(255, 255, 0)},
        {"SRCAND", SRCAND, RGB(255, 255, 0), kRed},
        {"SRCINVERT", SRCINVERT, kWhite, RGB(0, 255, 255)},
        {"SRCERASE", SRCERASE, kBlack, kRed},          // S & ~D
        {"NOTSRCCOPY", NOTSRCCOPY, kGreen, RGB(0, 255, 255)},
        {"BLACKNESS", BLACKNESS, kGreen, kBlack},
        {"WHITENESS", WHITENESS, kGreen, kWhite},
        {"DSTINVERT", DSTINVERT, kGreen, kMagenta},
        {"0x220326 (D & ~S)", 0x00220326, kWhite, RGB(0, 255, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.Clear(k.dst);
        ASSERT_TRUE(BitBlt(c.dc, 5, 5, 8, 8, src.dc, 0, 0, k.rop));
        EXPECT_EQ(k.expectOnRed, c.At(6, 9));
        EXPECT_EQ(k.dst, c.At(4, 9));   // outside the target rectangle
        EXPECT_EQ(k.dst, c.At(13, 9));
    }
    // PATCOPY and MERGECOPY use the selected brush.
    HBRUSH green = CreateSolidBrush(kGreen);
    HGDIOBJ oldBrush = SelectObject(c.dc, green);
    c.Clear(kWhite);
    BitBlt(c.dc, 0, 0, 4, 4, nullptr, 0, 0, PATCOPY);
    EXPECT_EQ(kGreen, c.At(3, 3));
    BitBlt(c.dc, 5, 5, 8, 8, src.dc, 0, 0, MERGECOPY); // S & P
    EXPECT_EQ(kBlack, c.At(6, 9));   // red & green
    SelectObject(c.dc, oldBrush);
    DeleteObject(green);
}

TEST(Blit, MonochromeConversionsFollowTheColours)
{
    Canvas c(20, 20);
    // Colour -> mono: pixels of the source's background colour become white.
    HBITMAP monoBmp = CreateBitmap(8, 8, 1, 1, nullptr);
    MemDC mono(monoBmp);
    MemDC colour(Sprite(c.dc));
    SetBkColor(colour.dc, kMagenta);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 8, 8, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(kWhite, GetPixel(mono.dc, 0, 0));  // magenta key -> 1
    EXPECT_EQ(kBlack, GetPixel(mono.dc, 0, 5));  // red -> 0
    EXPECT_EQ(kBlack, GetPixel(mono.dc, 6, 5));
    // Mono -> colour: 0 bits take the text colour, 1 bits the background.
    SetTextColor(c.dc, kRed);
    SetBkColor(c.dc, kGreen);
    BitBlt(c.dc, 0, 0, 8, 8, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(kGreen, c.At(0, 0));
    EXPECT_EQ(kRed, c.At(0, 5));

    // The classic transparent blit: mask AND, then the image with its key
    // turned black, ORed.
    c.Clear(kWhite);
    SetTextColor(c.dc, kBlack);
    SetBkColor(c.dc, kWhite);
    BitBlt(c.dc, 2, 2, 8, 8, mono.dc, 0, 0, SRCAND);
    // Black out the key in the image: colour & ~mask via a mono source.
    SetBkColor(colour.dc, kBlack);
    SetTextColor(colour.dc, kWhite);
    BitBlt(colour.dc, 0, 0, 8, 8, mono.dc, 0, 0, SRCAND);
    BitBlt(c.dc, 2, 2, 8, 8, colour.dc, 0, 0, SRCPAINT);
    EXPECT_EQ(kWhite, c.At(3, 2)); // the key rows stay transparent
    EXPECT_EQ(kWhite, c.At(3, 3));
    EXPECT_EQ(kRed, c.At(3, 6));
    EXPECT_EQ(kBlue, c.At(8, 6));
    EXPECT_EQ(kWhite, c.At(1, 6));

    // Drawing on a monochrome bitmap maps colours to black or white.
    RECT r {0, 0, 8, 8};
    HBRUSH light = CreateSolidBrush(RGB(200, 200, 200));
    FillRect(mono.dc, &r, light);
    EXPECT_EQ(kWhite, GetPixel(mono.dc, 4, 4));
    DeleteObject(light);
    BITMAP bm;
    GetObject(monoBmp, sizeof(bm), &bm);
    EXPECT_EQ(1, bm.bmBitsPixel);
    EXPECT_EQ(2, bm.bmWidthBytes);
    EXPECT_EQ(1, GetDeviceCaps(mono.dc, BITSPIXEL));
}

TEST(Blit, TransparentStretchAndAlpha)
{
    Canvas c(40, 40);
    MemDC src(Sprite(c.dc));
    c.Clear(kGreen);
    ASSERT_TRUE(TransparentBlt(c.dc, 0, 0, 8, 8, src.dc, 0, 0, 8, 8, kMagenta));
    EXPECT_EQ(kGreen, c.At(1, 1));
    EXPECT_EQ(kRed, c.At(1, 5));
    EXPECT_EQ(kBlue, c.At(6, 5));
    // Stretched twice as large.
    c.Clear(kWhite);
    ASSERT_TRUE(StretchBlt(c.dc, 10, 10, 16, 16, src.dc, 0, 0, 8, 8, SRCCOPY));
    EXPECT_EQ(kMagenta, c.At(10, 10));
    EXPECT_EQ(kMagenta, c.At(25, 13));
    EXPECT_EQ(kRed, c.At(17, 14));
    EXPECT_EQ(kBlue, c.At(18, 14));
    EXPECT_EQ(kWhite, c.At(26, 20));
    // Mirrored by a negative width.
    c.Clear(kWhite);
    StretchBlt(c.dc, 7, 0, -8, 8, src.dc, 0, 0, 8, 8, SRCCOPY);
    EXPECT_EQ(kBlue, c.At(0, 5));
    EXPECT_EQ(kRed, c.At(7, 5));
    // Constant alpha: half way between.
    c.Clear(kWhite);
    BLENDFUNCTION half {AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(c.dc, 0, 0, 8, 8, src.dc, 0, 0, 8, 8, half));
    COLORREF p = c.At(1, 5);
    EXPECT_NEAR(255, GetRValue(p), 2);
    EXPECT_NEAR(127, GetGValue(p), 3);
    // Per-pixel alpha from a premultiplied 32-bit DIB.
    BITMAPINFO bi {};
    bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 2, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t* bits = nullptr;
    HBITMAP dib = CreateDIBSection(c.dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    bits[0] = 0x00000000;           // fully transparent
    bits[1] = 0x80800000;           // red at half coverage, premultiplied
    MemDC a(dib);
    c.Clear(kWhite);
    BLENDFUNCTION perPixel {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(c.dc, 0, 0, 2, 1, a.dc, 0, 0, 2, 1, perPixel));
    EXPECT_EQ(kWhite, c.At(0, 0));
    EXPECT_NEAR(255, GetRValue(c.At(1, 0)), 2);
    EXPECT_NEAR(127, GetGValue(c.At(1, 0)), 2);
    // A source rectangle outside the bitmap is refused.
    EXPECT_FALSE(AlphaBlend(c.dc, 0, 0, 2, 1, a.dc, 1, 0, 2, 1, perPixel));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(Blit, DibSectionsOfEveryDepthRoundTrip)
{
    for (int bpp : {1, 8, 24, 32}) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(bpp * (topDown ? -1 : 1));
            std::vector<char> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto* bi = reinterpret_cast<BITMAPINFO*>(storage.data());
            bi->bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 5, topDown ? -3 : 3, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
            if (bpp <= 8) {
                bi->bmiColors[0] = RGBQUAD {0, 0, 0, 0};
                bi->bmiColors[1] = RGBQUAD {255, 255, 255, 0};
                bi->bmiColors[2] = RGBQUAD {0, 0, 255, 0}; // red
            }
            BYTE* bits = nullptr;
            HBITMAP dib = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
            ASSERT_NE(nullptr, dib);
            ASSERT_NE(nullptr, bits);
            DIBSECTION ds;
            ASSERT_EQ(static_cast<int>(sizeof(ds)), GetObject(dib, sizeof(ds), &ds));
            EXPECT_EQ(bpp, ds.dsBm.bmBitsPixel);
            EXPECT_EQ(bits, ds.dsBm.bmBits);
            int stride = ds.dsBm.bmWidthBytes;
            EXPECT_EQ(((5 * bpp + 31) / 32) * 4, stride);
            {
                MemDC m(dib);
                // Draw white in the first row of the picture (top).
                HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
                RECT all {0, 0, 5, 3}, top {0, 0, 5, 1};
                FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                FillRect(m.dc, &top, white);
                GdiFlush();
                // The program sees it in the right row of its memory.
                BYTE* topRow = bits + (topDown ? 0 : 2 * stride);
                BYTE* bottomRow = bits + (topDown ? 2 * stride : 0);
                EXPECT_NE(0, topRow[0]);
                EXPECT_EQ(0, bottomRow[0]);
                // And a pixel the program writes is what GetPixel reads.
                if (bpp == 32) reinterpret_cast<uint32_t*>(bottomRow)[1] = 0x00FF0000;
                else if (bpp == 24) {
                    bottomRow[3] = 0;
                    bottomRow[4] = 0;
                    bottomRow[5] = 255;
                } else if (bpp == 8) bottomRow[1] = 2;
                else bottomRow[0] |= 0x40; // second pixel -> colour 1 (white)
                COLORREF expect = bpp == 1 ? kWhite : kRed;
                EXPECT_EQ(expect, GetPixel(m.dc, 1, 2));
                m.bmp = nullptr; // deleted below
            }
            // GetDIBits into a 32-bit top-down buffer.
            BITMAPINFO out {};
            out.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 5, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            uint32_t px[15];
            HDC dc = CreateCompatibleDC(nullptr);
            EXPECT_EQ(3, GetDIBits(dc, dib, 0, 3, px, &out, DIB_RGB_COLORS));
            EXPECT_EQ(0xFFFFFFu, px[0] & 0xFFFFFF);
            EXPECT_EQ(0u, px[10] & 0xFFFFFF);
            DeleteDC(dc);
            DeleteObject(dib);
        }
    }
}

TEST(Blit, BitmapSelectionRules)
{
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ oldA = SelectObject(a, bmp);
    ASSERT_NE(nullptr, oldA);
    EXPECT_EQ(OBJ_BITMAP, GetObjectType(oldA)); // the default 1x1 bitmap
    // One DC at a time; a selected bitmap cannot be deleted.
    EXPECT_EQ(nullptr, SelectObject(b, bmp));
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_EQ(bmp, SelectObject(a, oldA));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(OBJ_MEMDC, GetObjectType(a));
    // A zero-sized compatible bitmap is the 1x1 monochrome one.
    HBITMAP tiny = CreateCompatibleBitmap(a, 0, 0);
    BITMAP bm;
    GetObject(tiny, sizeof(bm), &bm);
    EXPECT_EQ(1, bm.bmWidth);
    EXPECT_EQ(1, bm.bmBitsPixel);
    DeleteDC(a);
    DeleteDC(b);
    // Bad handles
    SetLastError(0);
    EXPECT_FALSE(BitBlt(a, 0, 0, 1, 1, b, 0, 0, SRCCOPY));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(0, GetObject(bmp, sizeof(bm), &bm));
}

} // namespace

namespace {

TEST(Blit, DrawingLeavesTheAlphaByteOfDibSectionsClear)
{
    // GDI drawing on a 32-bit DIB leaves the fourth byte at zero, so an image
    // list made from it goes by the mask, not by a stray alpha.
    BITMAPINFO bi {};
    bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    {
        MemDC m(dib);
        RECT all {0, 0, 16, 16};
        FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
        Ellipse(m.dc, 2, 2, 14, 14);
        SetBkMode(m.dc, TRANSPARENT);
        TextOut(m.dc, 0, 0, u"Ab", 2);
        RECT box {0, 0, 16, 16};
        DrawFrameControl(m.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        GdiFlush();
        int alpha = 0;
        for (int i = 0; i < 256; ++i)
            if (bits[i] >> 24) ++alpha;
        EXPECT_EQ(0, alpha);
        m.bmp = nullptr;
    }
    HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    ImageList_AddMasked(il, dib, RGB(255, 0, 255));
    Canvas c(16, 16);
    c.Clear(RGB(0, 255, 0));
    ImageList_Draw(il, 0, c.dc, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(0, c.CountColor(RECT {0, 0, 16, 16}, RGB(0, 255, 0))); // all opaque
    ImageList_Destroy(il);
    DeleteObject(dib);
}

} // namespace
