// Pixel helpers for the graphics tests.
#pragma once

#include "platform/gdi/wingdi.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace gditest {

// Reads one pixel of a 32-bit cairo image surface as a COLORREF. The stride is in bytes, so the
// row offset is added before the cast to 32-bit pixels.
inline COLORREF Pixel(cairo_surface_t* s, int x, int y)
{
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    // Cairo keeps red in bits 16 to 23 while COLORREF keeps it in the low byte, so 0x00FF0000
    // becomes RGB(255, 0, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Count of pixels in [rect) whose colour satisfies pred.
template <class Pred>
int Count(cairo_surface_t* s, RECT r, Pred pred)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pred(Pixel(s, x, y))) ++n;
    return n;
}

// Bounding box of pixels that differ from `background`, all zero if none.
inline RECT InkBox(cairo_surface_t* s, RECT area, COLORREF background)
{
    RECT box {0, 0, 0, 0};
    bool any = false;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (Pixel(s, x, y) == background) continue;
            // The first hit replaces the zero box; otherwise the minimum would hold left and top
            // at 0. Right and bottom are exclusive, so a lone pixel at (3,4) gives {3, 4, 4, 5}.
            if (!any) box = RECT {x, y, x + 1, y + 1};
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
            any = true;
        }
    return box;
}

inline std::string SnapshotPath(const char* name)
{
    std::string dir = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    std::string cmd = "mkdir -p '" + dir + "'";
    (void)std::system(cmd.c_str());
    return dir + "/" + name;
}

} // namespace gditest

namespace gditest {

// A memory DC drawing into a white 32-bit top-down DIB section whose pixels
// the test reads directly.
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h)
    {
        BITMAPINFO bi {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height makes the rows run from the top down, which is the order At relies on.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        // The pixel memory belongs to the bitmap, so bits is valid only until bmp is deleted.
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bmp);
        Clear(RGB(255, 255, 255));
    }
    ~Canvas()
    {
        // The bitmap has to leave the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    void Clear(COLORREF c)
    {
        // Writes straight to memory as 0x00RRGGBB, so a clip region or a moved origin in the DC
        // does not limit it. The clipping tests depend on this.
        for (int i = 0; i < width * height; ++i) bits[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    COLORREF At(int x, int y) const
    {
        // Rows of 32-bit pixels need no padding, so width is also the row length. The point must
        // lie on the canvas.
        uint32_t p = bits[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    template <class Pred>
    int Count(RECT r, Pred pred) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
    int CountColor(RECT r, COLORREF c) const
    {
        return Count(r, [c](COLORREF p) { return p == c; });
    }
    // Bounding box of pixels that are not `bg`.
    RECT Ink(COLORREF bg, RECT area) const
    {
        RECT box {0, 0, 0, 0};
        bool any = false;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (At(x, y) == bg) continue;
                if (!any) box = RECT {x, y, x + 1, y + 1};
                any = true;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        return box;
    }
    RECT Ink(COLORREF bg) const { return Ink(bg, RECT {0, 0, width, height}); }
    bool SavePng(const char* name) const
    {
        // The surface wraps the canvas pixels without copying them. RGB24 ignores the top byte,
        // which Clear leaves at 0.
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bits),
                                                                 CAIRO_FORMAT_RGB24, width, height, width * 4);
        bool ok = cairo_surface_write_to_png(s, SnapshotPath(name).c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        return ok;
    }

    int width, height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
    uint32_t* bits = nullptr;
};

inline bool Dark(COLORREF c)
{
    // 384 is 3 * 128, so a pixel is dark when its channels average below 128. Mid grey
    // (128,128,128) is just not dark, and the faint edges of smoothed text are not counted.
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 384;
}

} // namespace gditest
