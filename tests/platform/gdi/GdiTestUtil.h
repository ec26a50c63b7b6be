// Pixel helpers for the graphics tests.
#pragma once

#include "platform/gdi/wingdi.h"

#include <cairo.h>

#include <string>

namespace gditest {

inline COLORREF Pixel(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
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
