// DIB headers come from callers and files: every field a row walk reads is
// bounded, whatever the header says.
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/wingdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// A header and a full colour table (entry i: red i, green 255 - i, blue 7).
struct Dib {
    Dib(int width, int height, int bpp, DWORD colorsUsed) : storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD))
    {
        info()->bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0,
                                              0, 0, colorsUsed, 0};
        for (int i = 0; i < 256; ++i) info()->bmiColors[i] = RGBQUAD {7, static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(storage.data()); }
    std::vector<BYTE> storage;
};

// A true-colour bitmap to draw into (a memory DC's compatible bitmap is
// monochrome).
HBITMAP ColourTarget(int width, int height)
{
    Dib dib(width, -height, 32, 0);
    void* bits = nullptr;
    return CreateDIBSection(nullptr, dib.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
}

TEST(DibHeaders, AColourCountAboveTheDepthReadsTheWholeTable)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = ColourTarget(4, 1);
    HGDIOBJ old = SelectObject(dc, target);
    const BYTE row[4] = {0, 5, 200, 255};
    // Counts beyond the table, up to those that turn negative as an int.
    for (DWORD used : {DWORD {256}, DWORD {1000}, DWORD {0x7FFFFFFF}, DWORD {0x80000001}, DWORD {0xFFFFFFFF}}) {
        Dib dib(4, 1, 8, used);
        EXPECT_EQ(SetDIBits(dc, target, 0, 1, row, dib.info(), DIB_RGB_COLORS), 1) << used;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 0), RGB(row[x], 255 - row[x], 7)) << used << " at " << x;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, row, dib.info(), DIB_RGB_COLORS, SRCCOPY), 1) << used;
        EXPECT_EQ(GetPixel(dc, 2, 0), RGB(200, 55, 7)) << used;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(dc, dib.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(section, nullptr) << used;
        DeleteObject(section);
    }
    // A count below the table's size: the indices past it take its last colour.
    Dib two(4, 1, 8, 2);
    SetDIBits(dc, target, 0, 1, row, two.info(), DIB_RGB_COLORS);
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(1, 254, 7));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(DibHeaders, AHeightThatCannotBeNegatedIsRefusedByEveryCall)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = ColourTarget(4, 4);
    HGDIOBJ old = SelectObject(dc, target);
    const BYTE bits[64] = {};
    for (int bpp : {8, 32}) {
        Dib dib(2, INT_MIN, bpp, 0);
        void* sectionBits = nullptr;
        EXPECT_EQ(CreateDIBSection(dc, dib.info(), DIB_RGB_COLORS, &sectionBits, nullptr, 0), nullptr) << bpp;
        EXPECT_EQ(SetDIBits(dc, target, 0, 2, bits, dib.info(), DIB_RGB_COLORS), 0) << bpp;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, dib.info(), DIB_RGB_COLORS, SRCCOPY), 0) << bpp;
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, dib.info(), DIB_RGB_COLORS), 0) << bpp;
        HBITMAP made = CreateDIBitmap(dc, &dib.info()->bmiHeader, CBM_INIT, bits, dib.info(), DIB_RGB_COLORS);
        EXPECT_EQ(made, nullptr) << bpp;
        if (made) DeleteObject(made);
    }
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(DibHeaders, GetDIBitsRefusesSizesNoDwordHoldsAndRowsPastTheHeader)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP source = ColourTarget(4, 4);
    // Asked for the size only: a header whose bytes overflow an int, or
    // even a DWORD, is refused rather than given a wrapped size.
    struct Case {
        int width, height, bpp;
        int lines; // what the call returns: the bitmap's height, or 0 when refused
    } cases[] = {
        {4, 4, 32, 4},
        {4, -4, 24, 4},
        {0x7FFF, 0x8000, 32, 4},            // just under 4 GB
        {0x8000, 0x8000, 32, 0},            // 4 GB
        {0x10000, -0x10000, 32, 0},         // 16 GB
        {0x7FFFFFFF, 0x7FFFFFFF, 32, 0},
        {4, INT_MIN, 32, 0},
        {-4, 4, 32, 0},
    };
    for (const Case& c : cases) {
        Dib dib(c.width, c.height, c.bpp, 0);
        dib.info()->bmiHeader.biSizeImage = 0;
        EXPECT_EQ(GetDIBits(dc, source, 0, 4, nullptr, dib.info(), DIB_RGB_COLORS), c.lines) << c.width << "x" << c.height;
        if (c.lines) {
            const long long expected = static_cast<long long>((c.width * static_cast<long long>(c.bpp) + 31) / 32 * 4) *
                                       (c.height < 0 ? -static_cast<long long>(c.height) : c.height);
            EXPECT_EQ(dib.info()->bmiHeader.biSizeImage, static_cast<DWORD>(expected)) << c.width << "x" << c.height;
        }
    }
    // Rows from a start past the header's height, however large: none.
    Dib dib(4, 4, 32, 0);
    std::vector<BYTE> bits(64, 0xAB);
    for (UINT start : {4u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(GetDIBits(dc, source, start, 4, bits.data(), dib.info(), DIB_RGB_COLORS), 0) << start;
        EXPECT_EQ(SetDIBits(dc, source, start, 4, bits.data(), dib.info(), DIB_RGB_COLORS), 0) << start;
    }
    EXPECT_EQ(bits[0], 0xAB);
    EXPECT_EQ(GetDIBits(dc, source, 1, 0xFFFFFFFFu, bits.data(), dib.info(), DIB_RGB_COLORS), 3);
    DeleteObject(source);
    DeleteDC(dc);
}

} // namespace
