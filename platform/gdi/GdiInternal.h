// Helpers shared by the drawing code of the graphics layer.
#pragma once

#include "platform/gdi/gdidefs.h"

#include <cstdint>

typedef struct _cairo cairo_t;

namespace vesk::gdi {

void SetCairoColor(cairo_t* cr, COLORREF c);

// Coordinates are kept within +-2^29 so that sums and differences of two of
// them never overflow; what lies beyond is off every surface anyway.
constexpr long long kCoordLimit = 1LL << 29;
inline LONG ClampCoord(long long v)
{
    return static_cast<LONG>(v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v);
}
inline RECT ClampRect(const RECT& r)
{
    return RECT {ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
}
inline RECT RectOf(long long x, long long y, long long w, long long h)
{
    return RECT {ClampCoord(x), ClampCoord(y), ClampCoord(x + w), ClampCoord(y + h)};
}

// COLORREF <-> the 0x00RRGGBB layout of RGB24 pixels.
inline uint32_t ToPixel(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Applies a ternary raster operation to one pixel (D = destination, S =
// source, P = pattern), bit by bit as the ROP code's index byte says.
inline uint32_t Rop3(DWORD rop, uint32_t d, uint32_t s, uint32_t p)
{
    const uint32_t code = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    // Each of the 8 minterms selects the bits where (P,S,D) match its index.
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        uint32_t mp = (i & 4) ? p : ~p;
        uint32_t ms = (i & 2) ? s : ~s;
        uint32_t md = (i & 1) ? d : ~d;
        r |= mp & ms & md;
    }
    return r & 0xFFFFFF;
}

// Binary raster operation of a pen (R2_*) on one pixel.
inline uint32_t Rop2(int rop, uint32_t d, uint32_t p)
{
    // R2_x - 1 is a 4-bit truth table over (P,D): bit index = P*2 + D,
    // stored reversed as Windows defines the codes.
    uint32_t r = 0;
    int code = rop - 1;
    for (int i = 0; i < 4; ++i) {
        if (!((code >> i) & 1)) continue;
        uint32_t mp = (i & 2) ? p : ~p;
        uint32_t md = (i & 1) ? d : ~d;
        r |= mp & md;
    }
    return r & 0xFFFFFF;
}

} // namespace vesk::gdi
