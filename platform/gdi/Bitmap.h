// Bitmaps: device-dependent bitmaps (colour or monochrome) and DIB sections.
//
// Pixels live in a cairo RGB24 image surface that drawing goes to. A DIB
// section whose layout is the surface's (32 bits, top-down) shares its memory
// with the program; other DIB layouts keep the program's bits apart and are
// converted before the bitmap is read or drawn and after it is drawn.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vesk::gdi {

class Bitmap : public GdiObject {
public:
    ~Bitmap() override;
    DWORD ObjectType() const override { return OBJ_BITMAP; }

    // A white (colour) or black (monochrome) bitmap of the given size;
    // null when the size is unusable.
    static std::shared_ptr<Bitmap> Create(int width, int height, bool mono);
    static std::shared_ptr<Bitmap> CreateDib(const BITMAPINFO* info, UINT usage, void** bits);

    // Monochrome: a 1-bit device bitmap, or a 1-bit DIB whose colours are
    // black and white. A 1-bit DIB of other colours acts as a colour bitmap
    // whose pixels are matched to its two colours.
    bool Mono() const { return bpp == 1 && (!dib || blackAndWhite); }
    // Before the surface is read or drawn / after it was drawn.
    void PullFromBits();
    void PushToBits();
    bool Shadowed() const { return dib && !native; }

    // Pixel access of the surface (after PullFromBits for shadowed DIBs).
    uint32_t* Row(int y) const;
    int Stride() const;

    // Replaces the pixels from bits in the given DIB layout, or reads them
    // back (GetDIBits/SetDIBits, CreateBitmap's initial bits).
    void FromDibBits(const void* src, const BITMAPINFO* info, int firstLine, int lines);
    void ToDibBits(void* dst, const BITMAPINFO* info, int firstLine, int lines) const;
    void FromDdbBits(const void* src);

    int width = 0;
    int height = 0;
    int bpp = 32;
    bool dib = false;
    bool native = false;
    bool topDown = false;
    bool blackAndWhite = true;
    int dibBpp = 32;
    int dibStride = 0;
    BYTE* bits = nullptr;
    std::vector<RGBQUAD> colors;
    cairo_surface_t* surface = nullptr;
    SIZE dimension {0, 0};

private:
    std::vector<BYTE> ownBits_;
};

// Bytes per row of a DIB of the given width and bit count (rows are padded to
// 32 bits).
int DibStride(int width, int bpp);
// The (monochrome) colour a COLORREF becomes on a 1-bpp bitmap.
bool IsWhiteOnMono(COLORREF c);

} // namespace vesk::gdi
