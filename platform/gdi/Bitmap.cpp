/*
 * Holds a bitmap's pixels in a 32-bit cairo surface and converts them to and from the packed rows
 * that programs use. A DIB section either lets the surface work directly on its bits or keeps a
 * separate surface, in which case PullFromBits must run before the surface is used and PushToBits
 * after it changes. Both go through the general DIB readers and writers, with a header describing
 * the bitmap's own layout. Monochrome bitmaps use the same 32-bit surface, holding only black and
 * white pixels.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/GdiInternal.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace vesk::gdi {

int DibStride(int width, int bpp)
{
    // Widths and depths come from headers: a stride beyond an int is cut
    // there rather than overflowing (no bitmap that wide is ever made).
    const long long stride = ((static_cast<long long>(width) * bpp + 31) / 32) * 4;
    return static_cast<int>(std::clamp<long long>(stride, INT_MIN, INT_MAX));
}

bool IsWhiteOnMono(COLORREF c)
{
    // The nearer of black and white, as colour matching to a two-entry palette does.
    int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
    // The halfway mark of the channel sum, which runs to 765: grey 128 sums to 384 and turns
    // white, grey 127 sums to 381 and turns black.
    return sum >= 384;
}

Bitmap::~Bitmap()
{
    // For a native DIB the surface points into ownBits_. The destructor body runs before the
    // members are destroyed, so the surface goes first.
    if (surface) cairo_surface_destroy(surface);
}

namespace {

constexpr int kMaxSide = 32767;
// The widest row whose stride still fits an int at 32 bits a pixel.
constexpr int kMaxDibWidth = (0x7FFFFFFF - 31) / 32;

bool KnownDibDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Whether the fields a row walk reads from can be trusted: a depth the layer
// knows, a width whose stride is an int, and a height that can be negated.
bool WalkableDib(const BITMAPINFOHEADER& h)
{
    return KnownDibDepth(h.biBitCount) && h.biWidth > 0 && h.biWidth <= kMaxDibWidth && h.biHeight != INT_MIN;
}

// The colour table entries a DIB holds: biClrUsed when it names fewer than
// the depth allows (it is unsigned in the file: never trusted as an int).
int DibColors(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8) return 0;
    const DWORD full = 1u << h.biBitCount;
    // At 4 bits, a biClrUsed of 5 gives 5 entries, while 0 or 20 gives the full 16.
    return static_cast<int>(h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full);
}

void Fill(cairo_surface_t* s, uint32_t value)
{
    // Cairo needs a flush before its pixel memory is touched directly and mark_dirty afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        std::fill(row, row + w, value);
    }
    cairo_surface_mark_dirty(s);
}

} // namespace

std::shared_ptr<Bitmap> Bitmap::Create(int width, int height, bool mono)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = width;
    bmp->height = height;
    // Only a label for the depth the program sees; the surface below has 32 bits a pixel either
    // way.
    bmp->bpp = mono ? 1 : 32;
    bmp->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo returns an error surface rather than null, so the status has to be asked. The
    // destructor releases that surface when bmp goes out of scope.
    if (cairo_surface_status(bmp->surface) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // New device bitmaps are black, as on Windows.
    Fill(bmp->surface, 0);
    return bmp;
}

std::shared_ptr<Bitmap> Bitmap::CreateDib(const BITMAPINFO* info, UINT usage, void** bitsOut)
{
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    int bpp = h.biBitCount;
    // The lowest height is refused here because the negation below would overflow on it.
    if (!KnownDibDepth(bpp) || h.biHeight == INT_MIN) return nullptr;
    // Bit masks are accepted only at 16 and 32 bits; compressed rows are refused.
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return nullptr;
    int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = width;
    bmp->height = height;
    bmp->dib = true;
    bmp->dibBpp = bpp;
    bmp->bpp = bpp;
    bmp->topDown = h.biHeight < 0;
    bmp->dibStride = DibStride(width, bpp);
    if (bpp <= 8) {
        int n = DibColors(h);
        // The table has the full size for the depth even when the header names fewer colours, and
        // the remaining entries are black, so an index read from the bits stays within it.
        bmp->colors.assign(1 << bpp, RGBQUAD {0, 0, 0, 0});
        if (usage == DIB_RGB_COLORS)
            for (int i = 0; i < n; ++i) bmp->colors[i] = info->bmiColors[i];
        else
            for (int i = 0; i < n; ++i) bmp->colors[i] = RGBQUAD {BYTE(i), BYTE(i), BYTE(i), 0};
        if (bpp == 1) {
            const RGBQUAD& a = bmp->colors[0];
            const RGBQUAD& b = bmp->colors[1];
            // The order matters: entry 0 must be black and entry 1 white. With the two swapped,
            // the DIB is handled as a colour bitmap.
            bmp->blackAndWhite = a.rgbRed == 0 && a.rgbGreen == 0 && a.rgbBlue == 0 && b.rgbRed == 255 &&
                                 b.rgbGreen == 255 && b.rgbBlue == 255;
        }
    }
    // Only this layout matches cairo's RGB24 rows byte for byte. Bit fields are left out even at
    // 32 bits, since their masks may order the channels differently.
    bmp->native = bpp == 32 && bmp->topDown && h.biCompression == BI_RGB;
    try {
        // The size is multiplied as size_t, because 32767 rows of 131068 bytes do not fit an int.
        bmp->ownBits_.assign(static_cast<size_t>(bmp->dibStride) * height, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bmp->bits = bmp->ownBits_.data();
    if (bmp->native)
        bmp->surface = cairo_image_surface_create_for_data(bmp->bits, CAIRO_FORMAT_RGB24, width, height, bmp->dibStride);
    else bmp->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(bmp->surface) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Brings a separate surface in line with the zeroed bits. With a colour table, index 0 need
    // not be black, so the surface starts in the colour of entry 0.
    bmp->PullFromBits();
    // The pointer leads into storage owned by the bitmap and must not be used after the bitmap is
    // gone.
    if (bitsOut) *bitsOut = bmp->bits;
    return bmp;
}

uint32_t* Bitmap::Row(int y) const
{
    // The caller must keep y within the bitmap; it is not checked here.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * Stride());
}

int Bitmap::Stride() const
{
    return cairo_image_surface_get_stride(surface);
}

namespace {

BITMAPINFO* OwnLayout(const Bitmap& b, std::vector<BYTE>& storage)
{
    // The caller owns the storage and must keep it as long as the returned pointer is in use.
    // There is room for 256 colours, the largest table a DIB can have.
    storage.assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = b.width;
    // A negative height marks top-down rows, so the converters walk the bits in the order they are
    // stored.
    info->bmiHeader.biHeight = b.topDown ? -b.height : b.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(b.dibBpp);
    info->bmiHeader.biCompression = BI_RGB;
    for (size_t i = 0; i < b.colors.size(); ++i) info->bmiColors[i] = b.colors[i];
    return info;
}

} // namespace

void Bitmap::PullFromBits()
{
    // Device bitmaps have no separate bits, and a native DIB shares them with the surface, so
    // there is nothing to copy.
    if (!Shadowed()) return;
    std::vector<BYTE> storage;
    FromDibBits(bits, OwnLayout(*this, storage), 0, height);
}

void Bitmap::PushToBits()
{
    if (!Shadowed()) return;
    std::vector<BYTE> storage;
    ToDibBits(bits, OwnLayout(*this, storage), 0, height);
}

namespace {

uint32_t Nearest(const RGBQUAD* pal, int n, uint32_t px)
{
    int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    // The largest possible distance is 3 * 255 * 255 = 195075, so the first entry always replaces
    // the starting value. On a tie the lower index wins.
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < n; ++i) {
        int dr = r - pal[i].rgbRed, dg = g - pal[i].rgbGreen, db = b - pal[i].rgbBlue;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0) break;
        }
    }
    return static_cast<uint32_t>(best);
}

} // namespace

// Lines are counted from the bottom of a bottom-up DIB, as SetDIBits counts them.
void Bitmap::FromDibBits(const void* src, const BITMAPINFO* info, int firstLine, int lines)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A header the row walk cannot handle leaves the surface unchanged, and the caller is not
    // told.
    if (!WalkableDib(h)) return;
    int sbpp = h.biBitCount;
    int swidth = h.biWidth;
    bool sTopDown = h.biHeight < 0;
    int sheight = sTopDown ? -h.biHeight : h.biHeight;
    int sstride = DibStride(swidth, sbpp);
    int ncolors = DibColors(h);
    const RGBQUAD* pal = info->bmiColors;
    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    // With bit fields, three masks for red, green and blue stand where the colour table would be.
    // Otherwise 16-bit pixels are read as 5-5-5.
    if (h.biCompression == BI_BITFIELDS) std::memcpy(masks, info->bmiColors, sizeof(masks));
    else if (sbpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    auto extract = [](DWORD v, DWORD mask) -> uint32_t {
        // Counting the trailing zeros of 0 is undefined, so a missing channel reads as 0.
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        DWORD m = mask >> shift;
        DWORD x = (v & mask) >> shift;
        // Stretches a field to the range 0 to 255: the green mask 0x07E0 is 6 bits wide, so m is
        // 63 and a field of 32 becomes 32 * 255 / 63 = 129.
        return m ? static_cast<uint32_t>(x * 255 / m) : 0;
    };
    cairo_surface_flush(surface);
    const auto* s = static_cast<const BYTE*>(src);
    int w = std::min(width, swidth);
    for (int i = 0; i < lines; ++i) {
        int line = firstLine + i; // DIB line index in storage order
        if (line < 0 || line >= sheight) continue;
        int y = sTopDown ? line : sheight - 1 - line;
        if (y < 0 || y >= height) continue;
        // The source holds only the lines passed in, so its rows are counted by i and not by the
        // DIB line.
        const BYTE* in = s + static_cast<size_t>(i) * sstride;
        uint32_t* out = Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t px = 0;
            switch (sbpp) {
            case 1: {
                // The leftmost pixel is the highest bit of the byte.
                int idx = (in[x >> 3] >> (7 - (x & 7))) & 1;
                // An index beyond the colours the header names takes the last one instead of
                // reading past the table.
                const RGBQUAD& q = pal[std::min(idx, ncolors - 1)];
                px = (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                break;
            }
            case 4: {
                // Even columns are in the high half of the byte, odd ones in the low half.
                int idx = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
                const RGBQUAD& q = pal[std::min(idx, ncolors - 1)];
                px = (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                break;
            }
            case 8: {
                int idx = in[x];
                const RGBQUAD& q = pal[std::min(idx, ncolors - 1)];
                px = (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
                break;
            }
            case 16: {
                DWORD v = in[x * 2] | (in[x * 2 + 1] << 8);
                px = (extract(v, masks[0]) << 16) | (extract(v, masks[1]) << 8) | extract(v, masks[2]);
                break;
            }
            case 24: px = (in[x * 3 + 2] << 16) | (in[x * 3 + 1] << 8) | in[x * 3]; break;
            case 32: {
                DWORD v;
                std::memcpy(&v, in + x * 4, 4);
                if (h.biCompression == BI_BITFIELDS)
                    px = (extract(v, masks[0]) << 16) | (extract(v, masks[1]) << 8) | extract(v, masks[2]);
                else px = v; // keep the fourth byte: AlphaBlend reads it
                break;
            }
            }
            // Other code tells white from black by testing a pixel against zero, so a monochrome
            // surface must hold nothing in between.
            if (Mono()) px = IsWhiteOnMono(FromPixel(px)) ? 0xFFFFFF : 0;
            out[x] = px;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void Bitmap::ToDibBits(void* dst, const BITMAPINFO* info, int firstLine, int lines) const
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!WalkableDib(h)) return;
    int dbpp = h.biBitCount;
    bool dTopDown = h.biHeight < 0;
    int dheight = dTopDown ? -h.biHeight : h.biHeight;
    int dwidth = h.biWidth;
    int dstride = DibStride(dwidth, dbpp);
    int ncolors = DibColors(h);
    const RGBQUAD* pal = info->bmiColors;
    cairo_surface_flush(surface);
    auto* d = static_cast<BYTE*>(dst);
    int w = std::min(width, dwidth);
    for (int i = 0; i < lines; ++i) {
        int line = firstLine + i;
        if (line < 0 || line >= dheight) continue;
        int y = dTopDown ? line : dheight - 1 - line;
        BYTE* out = d + static_cast<size_t>(i) * dstride;
        // The 1-bit and 4-bit cases below OR their pixels in and need a zeroed row. This runs
        // before the height test, so rows and columns beyond the bitmap come out as zeros.
        std::memset(out, 0, dstride);
        if (y < 0 || y >= height) continue;
        const uint32_t* in = Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t px = in[x];
            switch (dbpp) {
            case 1: {
                // The fourth byte is masked off so that only the colour is matched.
                uint32_t idx = Nearest(pal, ncolors, px & 0xFFFFFF);
                if (idx) out[x >> 3] |= 0x80 >> (x & 7);
                break;
            }
            case 4: {
                uint32_t idx = Nearest(pal, ncolors, px & 0xFFFFFF);
                out[x >> 1] |= (x & 1) ? idx : idx << 4;
                break;
            }
            case 8: out[x] = static_cast<BYTE>(Nearest(pal, ncolors, px & 0xFFFFFF)); break;
            case 16: {
                // 5-5-5 unless the masks ask for 5-6-5.
                bool five65 = h.biCompression == BI_BITFIELDS && reinterpret_cast<const DWORD*>(info->bmiColors)[1] == 0x07E0;
                // Only the mask in the green position decides between the two layouts. Orange
                // 0xFF8000 becomes 0xFC00 with 6 green bits and 0x7E00 with 5.
                WORD v = five65 ? static_cast<WORD>((((px >> 19) & 0x1F) << 11) | (((px >> 10) & 0x3F) << 5) | ((px >> 3) & 0x1F))
                                : static_cast<WORD>((((px >> 19) & 0x1F) << 10) | (((px >> 11) & 0x1F) << 5) | ((px >> 3) & 0x1F));
                out[x * 2] = v & 0xFF;
                out[x * 2 + 1] = v >> 8;
                break;
            }
            case 24:
                out[x * 3] = px & 0xFF;
                out[x * 3 + 1] = (px >> 8) & 0xFF;
                out[x * 3 + 2] = (px >> 16) & 0xFF;
                break;
            case 32: std::memcpy(out + x * 4, &px, 4); break;
            }
        }
    }
}

void Bitmap::FromDdbBits(const void* src)
{
    // Device-dependent rows are padded to 16 bits; only 1 and 32 bits are kept.
    cairo_surface_flush(surface);
    const auto* s = static_cast<const BYTE*>(src);
    // At 1 bit a pixel, 17 columns need two 16-bit words, so the row takes 4 bytes. Rows run from
    // the top, and the source must hold this many bytes for each one.
    int stride = ((width * bpp + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const BYTE* in = s + static_cast<size_t>(y) * stride;
        uint32_t* out = Row(y);
        for (int x = 0; x < width; ++x) {
            if (bpp == 1) out[x] = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
            else {
                uint32_t v;
                std::memcpy(&v, in + x * 4, 4);
                out[x] = v;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace vesk::gdi
