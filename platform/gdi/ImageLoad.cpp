// LoadImage and friends: PNG, BMP and ICO files, resources through the
// registered lookup, and the layer's own standard images.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/IconObject.h"
#include "platform/gdi/ImageDecode.h"
#include "platform/gdi/StockImages.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"

#include "platform/base/path.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace vesk::gdi {

namespace {

// Loads bitmaps, icons and cursors from files, resources or memory. LoadImage first serves
// standard ids, then its cache of shared handles, then finds a path through ResolvePath or the
// callback held here, reads the bytes and passes them to LoadImageFromBytes. That picks a decoder
// by signature (PNG, BMP, else ICO/CUR); each yields a premultiplied ARGB32 surface, which is
// scaled and becomes a bitmap or an icon object. Surfaces are handed on by ownership, so each step
// either consumes or returns its input. The callback is atomic so it can be set while other
// threads load.
std::atomic<ImageResourceLookup> g_lookup {nullptr};

// False just when the file cannot be opened. An empty file gives an empty vector, which the
// decoders turn down by their length checks.
bool ReadFile(const std::string& path, std::vector<BYTE>& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool IsPng(const BYTE* d, size_t n)
{
    static const BYTE sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}

// The most pixels a PNG of n bytes can justify: deflate packs at most about
// 1032 bytes into one, and a byte holds at most eight pixels; small images
// pass whatever they declare.
size_t PngPixelLimit(size_t n)
{
    // A 1000-byte file may thus declare up to 1048576 + 8256000 = 9304576 pixels.
    constexpr size_t kAlwaysAllowed = size_t {1} << 20;
    return kAlwaysAllowed + n * 1032 * 8;
}

// Read position over borrowed bytes; pos never exceeds size, which PngRead relies on when it
// subtracts.
struct PngSource {
    const BYTE* data;
    size_t size;
    size_t pos;
};

// Comparing with the bytes left avoids the overflow that pos + length could have. png_error does
// not return, so nothing is copied from a short source.
void PngRead(png_structp png, png_bytep out, size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "read past the end");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

// Whether every chunk up to IEND fits in the bytes present. libpng allocates
// an ancillary chunk's declared length before reading it, so a length the
// file cannot hold is refused here first.
bool PngChunksFit(const BYTE* d, size_t n)
{
    // Starts behind the 8-byte signature, so the caller must have checked IsPng first; with n
    // below 8 the subtraction would wrap. A chunk takes 12 bytes besides its data: length, type
    // and CRC. Since len is at most n - pos - 12, pos never passes n.
    size_t pos = 8;
    while (n - pos >= 12) {
        const uint32_t len = (uint32_t(d[pos]) << 24) | (uint32_t(d[pos + 1]) << 16) | (uint32_t(d[pos + 2]) << 8) | d[pos + 3];
        if (len > n - pos - 12) return false;
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + len;
    }
    return false;
}

// libpng requires an error handler that does not return; this one jumps to the setjmp in
// DecodePng, which frees everything.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Replaces libpng's default handler, which prints warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// A premultiplied ARGB32 surface from PNG bytes (null if unreadable). The
// decoder is held to what the bytes can justify: no chunk larger than the
// file, no side above what a bitmap may have, and no more pixels than the
// compressed data can hold, so that a few bytes never cost gigabytes.
cairo_surface_t* DecodePng(const BYTE* d, size_t n)
{
    if (!IsPng(d, n) || !PngChunksFit(d, n)) return nullptr;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr,
                                               nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngSource source {d, n, 0};
    // Both pointers are volatile because they change after setjmp; otherwise their values after a
    // longjmp would be indeterminate and the cleanup could free the wrong thing.
    cairo_surface_t* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    // Reached again with a non-zero value on a later error. What has not been created yet is still
    // null and is skipped.
    if (setjmp(png_jmpbuf(png))) {
        delete[] rows;
        if (surface) cairo_surface_destroy(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_user_limits(png, 32767, 32767);
    png_set_chunk_malloc_max(png, std::max<size_t>(n, 64 * 1024));
    png_set_chunk_cache_max(png, 1000);
    // Damage in an ancillary chunk drops that chunk, not the picture.
    png_set_benign_errors(png, 1);
    png_set_read_fn(png, &source, PngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (width == 0 || height == 0 || static_cast<size_t>(width) * height > PngPixelLimit(n)) png_longjmp(png, 1);
    // These transforms bring each PNG colour type to four 8-bit channels: palettes, low-depth grey
    // and tRNS are expanded, 16-bit samples cut to 8, grey turned into RGB, and an opaque alpha
    // added where there is none. They have to be set before png_read_update_info.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // png_read_image writes this many bytes per row, so any other size would not fit the rows of
    // the surface.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_longjmp(png, 1);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // Cairo reports failure through an error surface, not null. It is already stored in surface,
    // so the handler releases it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) png_longjmp(png, 1);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    rows = new png_bytep[height];
    // Decodes straight into the surface; the row pointers take account of cairo's stride.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = data + static_cast<size_t>(y) * stride;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    delete[] rows;
    // Cleared after the delete so that the error handler could not free it twice.
    rows = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    // B, G, R, A in memory is cairo's ARGB32 on this byte order; cairo
    // wants the colours premultiplied.
    for (png_uint_32 y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (png_uint_32 x = 0; x < width; ++x) {
            const uint32_t c = px[x], a = c >> 24;
            if (a == 255) continue;
            // Red 200 at alpha 128 becomes 200 * 128 / 255 = 100. Opaque pixels were skipped above
            // because they would not change.
            const uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
            px[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// A DIB (header + colours + bits, as in a BMP file after its file header or
// in an icon resource) into an ARGB32 surface. For icons the height is
// doubled and an AND mask follows the colour bits.
cairo_surface_t* DecodeDib(const BYTE* d, size_t n, bool iconLayout)
{
    if (n < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, d, sizeof(h));
    // Checks the header before its numbers are used: biSize serves as an offset into the data, and
    // width and height decide how much is allocated.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > n || h.biWidth <= 0 || h.biWidth > 32767) return nullptr;
    if (h.biHeight < -32767 * 2 || h.biHeight > 32767 * 2) return nullptr;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // An icon of 32 rows declares 64. Halving comes before the size check, which is why twice the
    // usual limit is let through above.
    if (iconLayout) height /= 2;
    if (height <= 0 || height > 32767) return nullptr;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
    // Number of 4-byte entries behind the header: 256 for 8 bits with biClrUsed 0, 16 for 4 bits,
    // three masks for BI_BITFIELDS, and none for plain 24-bit data.
    size_t colors = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << bpp)) : (h.biCompression == BI_BITFIELDS ? 3 : 0);
    if (colors > 256) return nullptr;
    size_t headerBytes = h.biSize + colors * sizeof(RGBQUAD);
    int stride = DibStride(h.biWidth, bpp);
    size_t bitsBytes = static_cast<size_t>(stride) * height;
    // Header, colours and pixel rows must all be present before anything is read from them.
    if (headerBytes + bitsBytes > n) return nullptr;
    // Room for a full palette, zeroed, so indices beyond the file's colours find black and not
    // stray memory.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    bi->bmiHeader = h;
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The copied header gets the real height in place of the doubled one, keeping the sign that
    // tells top-down rows from bottom-up ones.
    bi->bmiHeader.biHeight = h.biHeight < 0 ? -height : height;
    std::memcpy(bi->bmiColors, d + h.biSize, colors * sizeof(RGBQUAD));
    auto bmp = Bitmap::CreateDib(bi, DIB_RGB_COLORS, nullptr);
    if (!bmp) return nullptr;
    bmp->FromDibBits(d + headerBytes, bi, 0, height);
    const BYTE* andBits = nullptr;
    int andStride = DibStride(h.biWidth, 1);
    // The mask is optional here: if the data ends before it, the icon is decoded from its colours
    // alone.
    if (iconLayout && headerBytes + bitsBytes + static_cast<size_t>(andStride) * height <= n) andBits = d + headerBytes + bitsBytes;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, h.biWidth, height);
    cairo_surface_flush(out);
    cairo_surface_flush(bmp->surface);
    auto* od = cairo_image_surface_get_data(out);
    int os = cairo_image_surface_get_stride(out);
    // Many 32-bit images leave the fourth byte at zero. It is taken as alpha just when some pixel
    // has it set; otherwise the picture would vanish entirely.
    bool alpha = false;
    if (bpp == 32)
        for (int y = 0; y < height && !alpha; ++y)
            for (int x = 0; x < h.biWidth; ++x)
                if (bmp->Row(y)[x] >> 24) {
                    alpha = true;
                    break;
                }
    bool topDown = h.biHeight < 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(od + y * os);
        const uint32_t* src = bmp->Row(y);
        for (int x = 0; x < h.biWidth; ++x) {
            uint32_t c = src[x];
            uint32_t a = alpha ? c >> 24 : 255;
            if (andBits) {
                // The mask is stored in the same row order as the colours, while bmp->Row counts
                // from the top. In a bottom-up icon of 32 rows, y = 0 therefore reads mask row 31.
                int my = topDown ? y : height - 1 - y;
                // One bit per pixel, leftmost in the highest bit: x = 10 is bit 5 of byte 1. A set
                // bit makes the pixel transparent whatever its alpha.
                if ((andBits[my * andStride + (x >> 3)] >> (7 - (x & 7))) & 1) a = 0;
            }
            uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// DecodeDib expects the pixels right behind the colour table. If bfOffBits names another place,
// header and colours are joined with the bits from there in a new buffer first.
cairo_surface_t* DecodeBmpFile(const BYTE* d, size_t n)
{
    if (n < sizeof(BITMAPFILEHEADER) || d[0] != 'B' || d[1] != 'M') return nullptr;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, d, sizeof(fh));
    const BYTE* dib = d + sizeof(BITMAPFILEHEADER);
    size_t dibSize = n - sizeof(BITMAPFILEHEADER);
    // Bits may start later than the colour table ends (bfOffBits).
    if (fh.bfOffBits > sizeof(BITMAPFILEHEADER) && fh.bfOffBits < n && dibSize >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib, sizeof(h));
        size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : (h.biCompression == BI_BITFIELDS ? 3 : 0);
        // Offset at which the bits would start without a gap: 14 + 40 = 54 for a plain 24-bit
        // file, and 1078 for 8 bits with 256 colours.
        size_t expected = sizeof(BITMAPFILEHEADER) + h.biSize + std::min<size_t>(colors, 256) * sizeof(RGBQUAD);
        if (fh.bfOffBits != expected && h.biSize <= dibSize) {
            std::vector<BYTE> packed(dib, dib + std::min<size_t>(dibSize, expected - sizeof(BITMAPFILEHEADER)));
            packed.insert(packed.end(), d + fh.bfOffBits, d + n);
            return DecodeDib(packed.data(), packed.size(), false);
        }
    }
    return DecodeDib(dib, dibSize, false);
}

// The entry of an ICO/CUR file closest to the wanted size.
cairo_surface_t* DecodeIco(const BYTE* d, size_t n, int cx, int cy, POINT* hotspot)
{
    // Type 1 is an icon file, type 2 a cursor file. The 16-byte directory entries must fit in the
    // data as well.
    if (n < 6 || d[0] != 0 || d[1] != 0 || (d[2] != 1 && d[2] != 2)) return nullptr;
    int count = d[4] | (d[5] << 8);
    if (count <= 0 || 6 + static_cast<size_t>(count) * 16 > n) return nullptr;
    int best = -1, bestScore = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const BYTE* e = d + 6 + i * 16;
        // The size bytes cannot hold 256, so the format writes it as 0.
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        int bpp = e[6] | (e[7] << 8);
        // The lowest score wins and the first entry wins a tie. For an icon wanted at 32 x 32, a
        // 32-bit entry of that size scores -4 and an 8-bit one -1, while a 32-bit 48 x 48 entry
        // scores 64 + 64 - 4 = 124. Depth thus mainly decides between entries of equal size.
        int score = std::abs(w - (cx ? cx : 32)) * 4 + std::abs(h - (cy ? cy : 32)) * 4 - bpp / 8;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const BYTE* e = d + 6 + best * 16;
    uint32_t size, offset;
    std::memcpy(&size, e + 8, 4);
    std::memcpy(&offset, e + 12, 4);
    // Subtracting after the first test avoids the overflow offset + size could have.
    if (offset >= n || size > n - offset) return nullptr;
    // Cursor files keep the hot spot in these four bytes, so they are read for type 2 only.
    if (hotspot && d[2] == 2) *hotspot = POINT {e[4] | (e[5] << 8), e[6] | (e[7] << 8)};
    if (IsPng(d + offset, size)) return DecodePng(d + offset, size);
    return DecodeDib(d + offset, size, true);
}

// Takes over s: returns it unchanged if the size already fits, otherwise destroys it and returns a
// new surface. Callers must go on with the result. Zero or less in one direction keeps that side
// as it is, without preserving proportions.
cairo_surface_t* Scaled(cairo_surface_t* s, int cx, int cy)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if ((cx <= 0 || cx == w) && (cy <= 0 || cy == h)) return s;
    if (cx <= 0) cx = w;
    if (cy <= 0) cy = h;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, double(cx) / w, double(cy) / h);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

// Decodes an image file of any supported kind.
// The hot spot a PNG cursor names in a tEXt chunk "hotspot" ("x,y").
bool PngHotspot(const BYTE* d, size_t n, POINT* hotspot)
{
    size_t pos = 8;
    while (pos + 12 <= n) {
        uint32_t len = (uint32_t(d[pos]) << 24) | (uint32_t(d[pos + 1]) << 16) | (uint32_t(d[pos + 2]) << 8) | d[pos + 3];
        if (len > n - pos - 12) return false;
        const BYTE* type = d + pos + 4;
        const BYTE* data = d + pos + 8;
        // The keyword is compared with its ending zero, 8 bytes together, so a longer keyword that
        // starts the same does not match.
        if (std::memcmp(type, "tEXt", 4) == 0 && len > 8 && std::memcmp(data, "hotspot", 8) == 0) {
            // "x,y": two numbers of at most five digits (no picture is wider).
            std::string value(reinterpret_cast<const char*>(data + 8), len - 8);
            auto number = [&](size_t& at, int& out) {
                size_t digits = 0;
                out = 0;
                while (at < value.size() && value[at] >= '0' && value[at] <= '9' && digits < 5) {
                    out = out * 10 + (value[at++] - '0');
                    ++digits;
                }
                // At least one digit, and no further digit behind the fifth: "12,7" gives 12 and
                // 7, while "123456,7" is refused. The limit also keeps the sum within an int.
                return digits > 0 && (at == value.size() || value[at] < '0' || value[at] > '9');
            };
            size_t at = 0;
            int x = 0, y = 0;
            if (number(at, x) && at < value.size() && value[at] == ',' && number(++at, y)) {
                *hotspot = POINT {x, y};
                return true;
            }
            return false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return false;
        pos += 12 + len;
    }
    return false;
}

// Picks the decoder by the leading bytes and not by a file name. The wanted size matters just for
// ICO/CUR, to choose an entry; scaling is left to the caller. The hot spot is set for PNG and for
// cursor files and otherwise keeps the caller's value.
cairo_surface_t* DecodeFile(const std::vector<BYTE>& bytes, int cx, int cy, POINT* hotspot)
{
    const BYTE* d = bytes.data();
    size_t n = bytes.size();
    if (IsPng(d, n)) {
        cairo_surface_t* s = DecodePng(d, n);
        // Without a named hot spot a PNG cursor points with its centre.
        if (s && hotspot && !PngHotspot(d, n, hotspot))
            *hotspot = POINT {cairo_image_surface_get_width(s) / 2, cairo_image_surface_get_height(s) / 2};
        return s;
    }
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') return DecodeBmpFile(d, n);
    return DecodeIco(d, n, cx, cy, hotspot);
}

// Bitmap from ARGB pixels: un-premultiplied colours are not wanted here, the
// DIB keeps premultiplied colour with alpha in the fourth byte, as
// AlphaBlend expects.
HBITMAP BitmapFromArgb(cairo_surface_t* s, UINT flags)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_flush(s);
    const auto* src = cairo_image_surface_get_data(s);
    int ss = cairo_image_surface_get_stride(s);
    // Becomes true as soon as one pixel is not fully opaque. Such a picture needs a DIB section to
    // keep its alpha, unless LR_MONOCHROME is asked for.
    bool anyAlpha = false;
    for (int y = 0; y < h && !anyAlpha; ++y)
        for (int x = 0; x < w; ++x)
            if ((reinterpret_cast<const uint32_t*>(src + y * ss)[x] >> 24) != 0xFF) {
                anyAlpha = true;
                break;
            }
    std::shared_ptr<Bitmap> bmp;
    if (flags & LR_MONOCHROME) bmp = Bitmap::Create(w, h, true);
    else if ((flags & LR_CREATEDIBSECTION) || anyAlpha) {
        BITMAPINFO bi {};
        // The negative height makes the DIB top-down, matching the row order of the surface.
        bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bmp = Bitmap::CreateDib(&bi, DIB_RGB_COLORS, nullptr);
    } else bmp = Bitmap::Create(w, h, false);
    if (!bmp) return nullptr;
    cairo_surface_flush(bmp->surface);
    // LR_LOADTRANSPARENT takes the top left pixel as the transparent colour; pixels of that colour
    // get the window colour.
    uint32_t first = reinterpret_cast<const uint32_t*>(src)[0];
    COLORREF window = SysColor(COLOR_WINDOW);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src + y * ss);
        uint32_t* out = bmp->Row(y);
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            if (!anyAlpha) p &= 0xFFFFFF;
            if ((flags & LR_LOADTRANSPARENT) && (in[x] & 0xFFFFFF) == (first & 0xFFFFFF))
                p = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
            if (flags & LR_LOADMAP3DCOLORS) {
                uint32_t rgb = p & 0xFFFFFF;
                COLORREF to = CLR_INVALID;
                if (rgb == 0x808080) to = SysColor(COLOR_3DSHADOW);
                else if (rgb == 0xC0C0C0) to = SysColor(COLOR_3DFACE);
                else if (rgb == 0xDFDFDF) to = SysColor(COLOR_3DLIGHT);
                // A COLORREF has red in the low byte and a pixel has it in bits 16 to 23, so the
                // channels are moved one by one. The alpha byte stays.
                if (to != CLR_INVALID) p = (p & 0xFF000000u) | (GetRValue(to) << 16) | (GetGValue(to) << 8) | GetBValue(to);
            }
            if (bmp->Mono()) p = IsWhiteOnMono(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) ? 0xFFFFFF : 0;
            out[x] = p;
        }
    }
    cairo_surface_mark_dirty(bmp->surface);
    // The pixels were written through the surface, so they are passed on to the bitmap's own bits
    // before the handle goes out.
    bmp->PushToBits();
    return static_cast<HBITMAP>(RegisterObject(bmp));
}

// The hot spot of a w0 x h0 picture shown at w1 x h1, kept on the picture.
POINT ScaledHotSpot(POINT hot, int w0, int h0, int w1, int h1)
{
    auto scale = [](LONG v, int from, int to) {
        // Hot spot 10 in a 32-pixel picture shown at 64 becomes 20. Results are held to 0 to to -
        // 1, so a 40 in an unscaled 32-pixel picture becomes 31. The max avoids a division by
        // zero.
        const long long scaled = static_cast<long long>(v) * to / std::max(from, 1);
        return static_cast<LONG>(std::clamp<long long>(scaled, 0, std::max(to - 1, 0)));
    };
    return POINT {scale(hot.x, w0, w1), scale(hot.y, h0, h1)};
}

// Identifies a shared image. The requested size is part of the key, so one picture asked for at
// two sizes is kept twice.
struct SharedKey {
    HINSTANCE inst;
    std::u16string name;
    UINT type;
    int cx, cy;
    bool operator<(const SharedKey& o) const
    {
        return std::tie(inst, name, type, cx, cy) < std::tie(o.inst, o.name, o.type, o.cx, o.cy);
    }
};

} // namespace

void SetImageResourceLookup(ImageResourceLookup lookup)
{
    g_lookup.store(lookup);
}

// Decodes, scales and wraps an image without touching the shared cache; LoadImage does that around
// this call.
HANDLE LoadImageFromBytes(const std::vector<BYTE>& bytes, UINT type, int cx, int cy, UINT flags)
{
    if (type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Default size fills in 32 for icons and cursors just where the caller gave 0; bitmaps keep
    // their own size.
    if ((flags & LR_DEFAULTSIZE) && type != IMAGE_BITMAP) {
        if (!cx) cx = 32;
        if (!cy) cy = 32;
    }
    POINT hot {0, 0};
    cairo_surface_t* s = DecodeFile(bytes, cx, cy, &hot);
    if (!s) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HANDLE result;
    if (type == IMAGE_BITMAP) {
        s = Scaled(s, cx, cy);
        result = BitmapFromArgb(s, flags);
        // BitmapFromArgb copied the pixels, so the surface is released here. On the icon path
        // IconObject::Create takes it over instead.
        cairo_surface_destroy(s);
    } else {
        int w0 = cairo_image_surface_get_width(s), h0 = cairo_image_surface_get_height(s);
        s = Scaled(s, cx, cy);
        // The hot spot moves with the picture when it is scaled.
        int w1 = cairo_image_surface_get_width(s), h1 = cairo_image_surface_get_height(s);
        hot = ScaledHotSpot(hot, w0, h0, w1, h1);
        result = IconObject::Create(s, type == IMAGE_ICON, hot);
    }
    return result;
}

} // namespace vesk::gdi

using namespace vesk::gdi;

HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (!name || type > IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool fromFile = (flags & LR_LOADFROMFILE) != 0;
    // No instance and a numeric name mean a standard image, which is served without file or cache.
    if (!fromFile && !instance && IS_INTRESOURCE(name)) {
        int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
        if (type == IMAGE_BITMAP) return StockBitmap(id);
        return StockIcon(id, type == IMAGE_CURSOR);
    }
    // Shared images are loaded once and handed out again.
    static std::mutex lock;
    static std::map<SharedKey, HANDLE> shared;
    // A numeric name is not a pointer to text, so it is stored as "#" plus the id as one
    // character.
    SharedKey key {instance, IS_INTRESOURCE(name) ? std::u16string(u"#") + std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name))) : std::u16string(name), type, cx, cy};
    if (flags & LR_SHARED) {
        std::lock_guard<std::mutex> g(lock);
        auto it = shared.find(key);
        // A cached handle counts just while it still resolves to an object. A stale entry is
        // passed over and overwritten after the image has been loaded again.
        if (it != shared.end() && LookupObject(it->second)) return it->second;
    }
    std::string path;
    if (fromFile) {
        if (IS_INTRESOURCE(name) || !vesk::ResolvePath(name, path)) {
            if (IS_INTRESOURCE(name)) SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    } else if (ImageResourceLookup lookup = g_lookup.load()) {
        path = lookup(instance, name, type);
    }
    // Reached when no callback is registered or when it returned no path for the name.
    if (path.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::vector<BYTE> bytes;
    if (!ReadFile(path, bytes)) {
        SetLastError(fromFile ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    HANDLE result = vesk::gdi::LoadImageFromBytes(bytes, type, cx, cy, flags);
    if (result && (flags & LR_SHARED)) {
        // The mark makes the icon survive DestroyIcon, so one user cannot destroy a handle that
        // others got from the cache.
        if (type != IMAGE_BITMAP)
            if (auto i = LookupIcon(static_cast<HICON>(result))) i->shared = true;
        std::lock_guard<std::mutex> g(lock);
        shared[key] = result;
    }
    return result;
}

// Not shared, so a bitmap loaded from an instance belongs to the caller.
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HBITMAP>(LoadImage(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

// Loaded at 32 x 32 and shared: asking again for the same name returns the same handle.
HICON LoadIcon(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HICON>(LoadImage(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursor(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HCURSOR>(LoadImage(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Not shared, so each call decodes the file again and gives a handle of its own.
HCURSOR LoadCursorFromFile(LPCWSTR path)
{
    return static_cast<HCURSOR>(LoadImage(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

// Takes one image without a directory: a PNG or an icon-style DIB with doubled height. A cursor
// has four bytes in front, x then y, so the bytes 5, 0, 9, 0 mean (5, 9). The minimum of 8 bytes
// covers reading and skipping them.
HICON CreateIconFromResourceEx(const BYTE* data, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT)
{
    if (!data || size < 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    POINT hot {0, 0};
    const BYTE* d = data;
    DWORD n = size;
    if (!icon) {
        // Cursor resources start with the hot spot.
        hot = POINT {d[0] | (d[1] << 8), d[2] | (d[3] << 8)};
        d += 4;
        n -= 4;
    }
    cairo_surface_t* s = IsPng(d, n) ? DecodePng(d, n) : DecodeDib(d, n, true);
    if (!s) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // With cx and cy 0, as CreateIconFromResource passes them, the picture keeps its stored size.
    s = Scaled(s, cx, cy);
    return IconObject::Create(s, icon, hot);
}

HICON CreateIconFromResource(const BYTE* data, DWORD size, BOOL icon, DWORD version)
{
    return CreateIconFromResourceEx(data, size, icon, version, 0, 0, 0);
}

// Loads a bitmap and recolours it in place. The caller gets the handle, or null if loading failed.
HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR id, UINT flags, const COLORMAP* colorMap, int mapSize)
{
    HBITMAP bmp = LoadBitmap(instance, MAKEINTRESOURCE(id));
    auto b = Lookup<Bitmap>(bmp);
    if (!b) return nullptr;
    // Without a map: black, grey, light grey and white become the button colours.
    COLORMAP defaults[4] = {{RGB(0, 0, 0), SysColor(COLOR_BTNTEXT)},
                            {RGB(128, 128, 128), SysColor(COLOR_BTNSHADOW)},
                            {RGB(192, 192, 192), SysColor(COLOR_BTNFACE)},
                            {RGB(255, 255, 255), SysColor(COLOR_BTNHIGHLIGHT)}};
    if (!colorMap) {
        colorMap = defaults;
        mapSize = 4;
    }
    (void)flags;
    // Fetches the bits before the pixels are edited; PushToBits below returns the result, so both
    // views of the bitmap agree.
    b->PullFromBits();
    cairo_surface_flush(b->surface);
    for (int y = 0; y < b->height; ++y) {
        uint32_t* row = b->Row(y);
        for (int x = 0; x < b->width; ++x) {
            COLORREF c = RGB((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF);
            // The first matching entry wins and the loop stops, so a colour just mapped is not
            // mapped again by a later entry. Colours not in the map stay as they are.
            for (int i = 0; i < mapSize; ++i)
                if ((colorMap[i].from & 0xFFFFFF) == c) {
                    COLORREF t = colorMap[i].to;
                    row[x] = (row[x] & 0xFF000000u) | (GetRValue(t) << 16) | (GetGValue(t) << 8) | GetBValue(t);
                    break;
                }
        }
    }
    cairo_surface_mark_dirty(b->surface);
    b->PushToBits();
    return bmp;
}
