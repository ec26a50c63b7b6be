// Bitmap creation, DIB conversion and block transfers. Transfers work on
// pixels: the source rectangle is read (stretched by nearest sample and
// converted between monochrome and colour as Windows does), then combined with
// the pattern and the destination by the ternary raster operation.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/bitmaps.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace vesk::gdi;

namespace {

// Layouts the pixel converters read: uncompressed rows of 1, 4, 8, 16, 24 or
// 32 bits, or bit fields at 16 and 32. Compressed (RLE) data is refused
// rather than read as rows it does not have.
bool ReadableDib(const BITMAPINFO* info)
{
    // A height of INT_MIN has no positive counterpart, so refusing it lets callers take the
    // absolute value afterwards.
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0 || info->bmiHeader.biHeight == INT_MIN)
        return false;
    int bpp = info->bmiHeader.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    DWORD c = info->bmiHeader.biCompression;
    return c == BI_RGB || (c == BI_BITFIELDS && (bpp == 16 || bpp == 32));
}

HBITMAP Register(std::shared_ptr<Bitmap> b)
{
    // Accepts null, so that creators can pass on a failed result directly and the caller gets an
    // error code with the null handle.
    if (!b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBITMAP>(RegisterObject(std::move(b)));
}

bool RopUsesSource(DWORD rop)
{
    int code = (rop >> 16) & 0xFF;
    // The operation's index is a truth table whose bit number is made of pattern (4), source (2)
    // and destination (1). This compares the results for source 1 with those for source 0.
    // SRCCOPY, 0xCC, gives 0x33 against 0, so it uses the source; PATCOPY, 0xF0, gives 0x30 twice,
    // so it does not.
    return ((code >> 2) & 0x33) != (code & 0x33);
}

bool RopUsesPattern(DWORD rop)
{
    int code = (rop >> 16) & 0xFF;
    // The high half of the table holds the results for pattern 1 and the low half those for
    // pattern 0. PATCOPY, 0xF0, differs between them, while SRCCOPY, 0xCC, has C in both.
    return (code >> 4) != (code & 0xF);
}

// Pixels of a source: a surface plus how to read them.
struct SourceView {
    // Borrowed: the view takes no reference, so the bitmap or device context behind it must stay
    // alive while the view is used.
    cairo_surface_t* surface = nullptr;
    int width = 0, height = 0;
    bool mono = false;
    // Used when a colour source goes to a monochrome destination: pixels of this colour become
    // white and the others black.
    COLORREF bkColor = RGB(255, 255, 255);
    const uint32_t* Row(int y) const
    {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 y * cairo_image_surface_get_stride(surface));
    }
};

std::optional<SourceView> ViewOf(DeviceContext& dc)
{
    // Only an image target has pixels to read back. Callers must handle the empty result, as a
    // vector target cannot be a source.
    if (!dc.TargetIsImage()) return std::nullopt;
    // The program may have written to its own bits since the last transfer, so a separate surface
    // is refreshed before it is read.
    if (dc.st.bitmap && dc.st.bitmap->Shadowed()) dc.st.bitmap->PullFromBits();
    SourceView v;
    v.surface = dc.Target();
    // The pixels are read directly from memory, so cairo must finish its pending drawing first.
    cairo_surface_flush(v.surface);
    v.width = dc.TargetWidth();
    v.height = dc.TargetHeight();
    v.mono = dc.MonoTarget();
    v.bkColor = dc.st.bkColor;
    return v;
}

// Tells Blit how to combine the pixels. A transparent key or a blend takes the place of the raster
// operation for each pixel. The blend and mask pointers are borrowed and must stay valid until
// Blit returns.
struct Transfer {
    DWORD rop = SRCCOPY;
    std::optional<uint32_t> transparentKey; // TransparentBlt
    const BLENDFUNCTION* blend = nullptr;  // AlphaBlend
    const SourceView* mask = nullptr;      // MaskBlt: 1 = foreground rop, 0 = background
    POINT maskOrg {0, 0};
    // Has an effect only together with a mask.
    DWORD backRop = 0;
};

// The core of every transfer. Destination given in logical units, source in
// surface pixels of `src` (widths may be negative for mirroring).
BOOL Blit(DeviceContext& dst, int x, int y, int w, int h, const SourceView* src, int sx, int sy, int sw, int sh,
          const Transfer& t)
{
    // The rectangle is mapped twice: to device units, whose signs show mirroring, and to surface
    // pixels, where the work is done. After clipping, each visible pixel gets its source column
    // and row, and one of three paths writes the result: an image for vector targets, a row copy,
    // or the general loop.
    RECT logical = RectOf(x, y, w, h);
    RECT d = dst.LpToDp(logical);
    // The image is flipped only when one side runs backwards. If destination and source are both
    // reversed, the two cancel out.
    bool mirrorX = (d.right < d.left) != (sw < 0);
    bool mirrorY = (d.bottom < d.top) != (sh < 0);
    // A mirrored rectangle covers the pixels from x + w + 1 to x inclusive, as
    // the usual "StretchBlt(dc, width - 1, 0, -width, ...)" expects.
    RECT ds = dst.LpToSp(logical);
    // With one pixel per unit, x = 9 and w = -10 must cover columns 0 to 9, one further right than
    // the plain edges -1 and 9 would give.
    if (d.right < d.left) {
        ++ds.left;
        ++ds.right;
    }
    if (d.bottom < d.top) {
        ++ds.top;
        ++ds.bottom;
    }
    // Turns a reversed source into its left edge and a positive width: sx = 10 with sw = -10
    // becomes sx = 0 with sw = 10. The mirror flags were taken from the sign above, so this must
    // come after them.
    if (sw < 0) {
        sx = ClampCoord(static_cast<long long>(sx) + sw);
        sw = -sw;
    }
    if (sh < 0) {
        sy = ClampCoord(static_cast<long long>(sy) + sh);
        sh = -sh;
    }
    long long dw = static_cast<long long>(ds.right) - ds.left, dh = static_cast<long long>(ds.bottom) - ds.top;
    // A destination without area is not an error; there is just nothing to draw.
    if (dw <= 0 || dh <= 0) return TRUE;
    // Only the visible part of the destination is worked on.
    RECT vb = IntersectRects(ds, dst.EffectiveClip().Box());
    // Fully clipped output also counts as success.
    if (RectEmpty(vb)) return TRUE;
    int vw = vb.right - vb.left, vh = vb.bottom - vb.top;
    // A source may be given and still not matter. With a mask, either of the two operations may
    // need it, so both are checked.
    bool useSrc = src && (RopUsesSource(t.rop) || (t.mask && RopUsesSource(t.backRop)) || t.transparentKey || t.blend);
    // Keyed and blended transfers never read the brush.
    bool usePat = (RopUsesPattern(t.rop) || (t.mask && RopUsesPattern(t.backRop))) && !t.transparentKey && !t.blend;
    bool dstMono = dst.MonoTarget();
    // Destination colours used when a monochrome source is drawn in colour: bit 0 takes the text
    // colour, bit 1 the background colour.
    uint32_t fore = ToPixel(dst.MapColor(dst.st.textColor)), back = ToPixel(dst.MapColor(dst.st.bkColor));
    // Source column and row of each visible destination column and row (-1
    // when outside the source), by nearest sample.
    std::vector<int> colSrc, rowSrc;
    if (src) {
        colSrc.resize(static_cast<size_t>(vw));
        rowSrc.resize(static_cast<size_t>(vh));
        for (int i = 0; i < vw; ++i) {
            // Counts from the full rectangle's left edge, not from the clipped one, so clipping
            // does not shift the picture. Stretching 2 source columns over 4 gives 0, 0, 1, 1, and
            // 1, 1, 0, 0 when mirrored.
            long long ix = (static_cast<long long>(vb.left - ds.left + i) * sw) / dw;
            if (mirrorX) ix = sw - 1 - ix;
            long long px = sx + ix;
            // Columns outside the source are marked instead of clamped, so that they leave the
            // destination alone and do not repeat the edge pixel.
            colSrc[i] = px >= 0 && px < src->width ? static_cast<int>(px) : -1;
        }
        for (int i = 0; i < vh; ++i) {
            long long iy = (static_cast<long long>(vb.top - ds.top + i) * sh) / dh;
            if (mirrorY) iy = sh - 1 - iy;
            long long py = sy + iy;
            rowSrc[i] = py >= 0 && py < src->height ? static_cast<int>(py) : -1;
        }
    }
    // When both sides are of the same kind, pixels can be taken over without translating colours.
    bool convert = src && src->mono != dstMono;
    uint32_t srcBack = src ? ToPixel(src->bkColor) : 0;
    // The source pixel for a visible destination pixel, after conversion;
    // false when it falls outside the source.
    auto sample = [&](int xx, int yy, uint32_t& out, uint32_t& raw) -> bool {
        int px = colSrc[xx], py = rowSrc[yy];
        // Leaves out and raw unset; callers must check the result before using them.
        if (px < 0 || py < 0) return false;
        // raw keeps the unconverted pixel with its fourth byte, which blending reads as alpha.
        raw = src->Row(py)[px];
        uint32_t p = raw & 0xFFFFFF;
        if (src->mono && !dstMono) p = p ? back : fore;                  // 0 -> text colour, 1 -> background
        else if (!src->mono && dstMono) p = p == srcBack ? 0xFFFFFF : 0; // background -> white
        else p = raw; // a plain copy keeps all four bytes, as between 32-bit DIBs
        out = p;
        return true;
    };
    std::vector<uint32_t> pattern;
    uint32_t solidPattern = 0;
    bool solid = true;
    if (usePat) {
        const Brush* b = dst.st.brush.get();
        // Without a brush, the pattern operand is 0 in the operations below.
        if (!b || b->Null()) usePat = false;
        else if (b->style == BS_SOLID || (b->style != BS_HATCHED && !b->pattern)) solidPattern = ToPixel(dst.BrushColor(*b));
        else {
            // One brush pixel for each visible destination pixel, stored row by row and indexed
            // like the source block.
            pattern = dst.BrushPixels(*b, vb);
            solid = false;
        }
    }
    if (!dst.TargetIsImage()) {
        // Vector targets: draw the converted source (or pattern) as an image.
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, vw, vh);
        cairo_surface_flush(img);
        auto* data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        for (int yy = 0; yy < vh; ++yy) {
            auto* row = reinterpret_cast<uint32_t*>(data + yy * stride);
            for (int xx = 0; xx < vw; ++xx) {
                uint32_t s = 0, raw = 0;
                bool have = useSrc ? sample(xx, yy, s, raw) : true;
                // A vector target cannot be read back, so an operation without a source is worked
                // out as if the destination were white.
                if (!useSrc) s = Rop3(t.rop, 0xFFFFFF, 0, usePat ? (solid ? solidPattern : pattern[static_cast<size_t>(yy) * vw + xx]) : 0);
                bool keyed = t.transparentKey && (s & 0xFFFFFF) == *t.transparentKey;
                // Covered pixels get full alpha. The others stay fully transparent, so what was
                // drawn there before shows through.
                row[xx] = have && !keyed ? 0xFF000000u | s : 0;
            }
        }
        cairo_surface_mark_dirty(img);
        cairo_t* cr = dst.Begin();
        if (cr) {
            // vb is already in surface coordinates, so the context's own transformation must not
            // be applied a second time.
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, img, vb.left, vb.top);
            cairo_paint(cr);
            dst.End();
        }
        // Runs whether or not drawing could begin, so the temporary image is always released.
        cairo_surface_destroy(img);
        return TRUE;
    }
    // The shortcut needs a plain, unscaled copy between surfaces of the same kind, where source
    // columns run on without gaps. It also needs two different surfaces, because memcpy must not
    // be given overlapping memory.
    if (useSrc && !convert && !usePat && t.rop == SRCCOPY && !t.transparentKey && !t.blend && !t.mask && sw == dw &&
        sh == dh && !mirrorX && !mirrorY && src->surface != dst.Target()) {
        // Straight copy between different surfaces: row by row.
        dst.ForEachVisibleRun(vb, [&](uint32_t* row, int x0, int x1, int yAbs) {
            int py = rowSrc[yAbs - vb.top];
            // Rows that fall outside the source keep what the destination had.
            if (py < 0) return;
            const uint32_t* in = src->Row(py);
            int x = x0;
            while (x < x1) {
                int px = colSrc[x - vb.left];
                if (px < 0) {
                    ++x;
                    continue;
                }
                // Extends the run while the source columns follow one another, so a stretch inside
                // the source is copied in one go.
                int run = 1;
                while (x + run < x1 && colSrc[x + run - vb.left] == px + run) ++run;
                std::memcpy(row + x, in + px, static_cast<size_t>(run) * sizeof(uint32_t));
                x += run;
            }
        });
        return TRUE;
    }
    // Read the whole source block first: source and destination may overlap.
    std::vector<uint32_t> block;
    std::vector<uint32_t> rawBlock;
    std::vector<uint8_t> valid;
    if (useSrc) {
        block.resize(static_cast<size_t>(vw) * vh);
        // Marks which pixels came from inside the source; the others are skipped later and leave
        // the destination as it was.
        valid.assign(static_cast<size_t>(vw) * vh, 0);
        // The unconverted pixels are kept only for blending, which takes the alpha from their
        // fourth byte.
        if (t.blend) rawBlock.resize(block.size());
        for (int yy = 0; yy < vh; ++yy)
            for (int xx = 0; xx < vw; ++xx) {
                uint32_t s, raw;
                size_t i = static_cast<size_t>(yy) * vw + xx;
                if (sample(xx, yy, s, raw)) {
                    block[i] = s;
                    valid[i] = 1;
                    if (t.blend) rawBlock[i] = raw;
                }
            }
    }
    uint32_t key = t.transparentKey.value_or(0);
    dst.ForEachVisibleRun(vb, [&](uint32_t* row, int x0, int x1, int yAbs) {
        int yy = yAbs - vb.top;
        for (int xAbs = x0; xAbs < x1; ++xAbs) {
            int xx = xAbs - vb.left;
            size_t i = static_cast<size_t>(yy) * vw + xx;
            uint32_t s = 0;
            if (useSrc) {
                // A pixel without a source is left untouched even when the operation would also
                // combine pattern and destination.
                if (!valid[i]) continue;
                s = block[i];
            }
            uint32_t& dpx = row[xAbs];
            if (t.transparentKey) {
                // The fourth byte is ignored in the comparison, but copied along with pixels that
                // differ from the key.
                if ((s & 0xFFFFFF) != key) dpx = s;
                continue;
            }
            if (t.blend) {
                uint32_t raw = rawBlock[i];
                unsigned sca = t.blend->SourceConstantAlpha;
                // Without AC_SRC_ALPHA the fourth byte has no meaning, and only the constant alpha
                // counts.
                unsigned sa = (t.blend->AlphaFormat & AC_SRC_ALPHA) ? (raw >> 24) & 0xFF : 255;
                // Both alphas run from 0 to 255, so their product is scaled back: a pixel alpha of
                // 128 with a constant of 128 gives 64.
                unsigned a = sa * sca / 255; // weight of the source over what is below
                uint32_t out = 0;
                // Handles blue, green and red in turn. With pixel alpha 128 and constant 255, a
                // premultiplied 100 over 200 gives 100 + 200 * 127 / 255 = 199. With constant
                // alpha 128 alone, 200 over 100 gives (25600 + 12700) / 255 = 150.
                for (int shift = 0; shift < 24; shift += 8) {
                    unsigned sc = (raw >> shift) & 0xFF, dc2 = (dpx >> shift) & 0xFF;
                    unsigned v;
                    if (t.blend->AlphaFormat & AC_SRC_ALPHA) v = (sc * sca) / 255 + dc2 * (255 - a) / 255; // premultiplied
                    else v = (sc * sca + dc2 * (255 - sca)) / 255;
                    // A source whose channel is larger than its alpha could pass 255 and spill
                    // into the next channel, so the value is capped.
                    out |= std::min(v, 255u) << shift;
                }
                dpx = out;
                continue;
            }
            uint32_t p = usePat ? (solid ? solidPattern : pattern[i]) : 0;
            DWORD rop = t.rop;
            if (t.mask) {
                // The mask moves with the destination, one mask pixel to each destination pixel,
                // and is not stretched with the source. Counting from the unclipped corner keeps
                // it in place when the left or top is cut off.
                long long mx = t.maskOrg.x + (static_cast<long long>(xAbs) - ds.left);
                long long my = t.maskOrg.y + (static_cast<long long>(yAbs) - ds.top);
                // Pixels beyond the mask's edge take the background operation, just like mask bits
                // of 0.
                bool fg = mx >= 0 && my >= 0 && mx < t.mask->width && my < t.mask->height &&
                          (t.mask->Row(static_cast<int>(my))[mx] & 0xFFFFFF);
                rop = fg ? t.rop : t.backRop;
            }
            // A plain copy keeps the fourth byte, while the general operation works on the three
            // colour bytes.
            if (rop == SRCCOPY) dpx = s;
            else dpx = Rop3(rop, dpx & 0xFFFFFF, s & 0xFFFFFF, p);
            // Combining with a brush or converting may leave other colours, and a monochrome
            // surface must hold only pure black and white.
            if (dstMono) dpx = IsWhiteOnMono(FromPixel(dpx)) ? 0xFFFFFF : 0;
        }
    });
    return TRUE;
}

bool SourceRect(DeviceContext& src, int xs, int ys, int ws, int hs, int& sx, int& sy, int& sw, int& sh)
{
    RECT l = RectOf(xs, ys, ws, hs);
    RECT d = src.LpToDp(l);
    POINT o = src.SurfaceOrigin();
    // Device coordinates are moved by the context's origin to reach surface pixels. Width and
    // height keep their sign, from which Blit works out mirroring.
    sx = d.left + o.x;
    sy = d.top + o.y;
    sw = d.right - d.left;
    sh = d.bottom - d.top;
    return true;
}

} // namespace

// Bitmap objects ----------------------------------------------------------------

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits)
{
    if (width < 0 || height < 0 || planes != 1 || bpp > 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bitmap without area is answered with the shared default bitmap, so no new object is made.
    if (width == 0 || height == 0) return static_cast<HBITMAP>(DefaultBitmap()->handle);
    // Only 1 bit a pixel gives a monochrome bitmap. Other depths are kept at 32 bits, and their
    // initial bits are converted.
    auto b = Bitmap::Create(width, height, bpp == 1);
    if (!b) return Register(nullptr);
    if (bits) {
        if (bpp == 1 || bpp == 32) b->FromDdbBits(bits);
        else {
            // Other depths arrive in DIB-like rows padded to 16 bits.
            std::vector<BYTE> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
            auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
            // The height is negative because the rows given to CreateBitmap run from the top.
            info->bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
            // The two layouts pad differently: 5 pixels at 8 bits take 6 bytes when padded to 16
            // bits and 8 bytes when padded to 32.
            int ddbStride = ((width * static_cast<int>(bpp) + 15) / 16) * 2;
            int dibStride = DibStride(width, static_cast<int>(bpp));
            std::vector<BYTE> rows(static_cast<size_t>(dibStride) * height, 0);
            // Moves each row to its new offset and copies only the shorter length; the remaining
            // padding is already zero.
            for (int y = 0; y < height; ++y)
                std::memcpy(rows.data() + y * dibStride, static_cast<const BYTE*>(bits) + y * ddbStride, static_cast<size_t>(std::min(ddbStride, dibStride)));
            for (int i = 0; i < 256; ++i) info->bmiColors[i] = RGBQUAD {BYTE(i), BYTE(i), BYTE(i), 0};
            b->FromDibBits(rows.data(), info, 0, height);
        }
    }
    return Register(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The structure's own row length is not passed on: rows are taken to be padded to 16 bits.
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) return static_cast<HBITMAP>(DefaultBitmap()->handle);
    // The new bitmap follows what the context draws on, so a context with a monochrome target
    // gives a monochrome bitmap.
    return Register(Bitmap::Create(width, height, dc->MonoTarget()));
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height)
{
    return CreateCompatibleBitmap(hdc, width, height);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // The context is optional, but a handle that is given must be valid.
    if (hdc && !LookupDC(hdc)) return nullptr;
    // Cleared first, so that a later failure does not leave the caller with an old pointer.
    if (bits) *bits = nullptr;
    // Bits placed in a caller's file mapping are not supported; the bitmap always owns its
    // storage.
    if (section) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return Register(Bitmap::CreateDib(info, usage, bits));
}

int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto b = Lookup<Bitmap>(hbm);
    if (!b) return 0;
    if (!bits || !ReadableDib(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const long long h = std::llabs(static_cast<long long>(info->bmiHeader.biHeight));
    // Limits the count to the lines the DIB has from start on: a height of 100 with start 90 and
    // 20 lines gives 10, and a start of 120 gives 0.
    const int n = static_cast<int>(std::clamp<long long>(h - static_cast<long long>(start), 0, lines));
    // PushToBits rewrites the whole image from the surface, so the surface must first take in what
    // the program wrote to the lines that are not replaced here.
    b->PullFromBits();
    b->FromDibBits(bits, info, static_cast<int>(start), n);
    b->PushToBits();
    return n;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    if (!LookupDC(hdc)) return 0;
    auto b = Lookup<Bitmap>(hbm);
    if (!b) return 0;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a buffer this is a query. A bit count of 0 asks for the bitmap's own format;
    // otherwise the size for the caller's format is filled in, and the colour table follows below.
    if (!bits) {
        // Describe the bitmap when the bit count is not given.
        if (h.biBitCount == 0) {
            h.biWidth = b->width;
            h.biHeight = b->height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(b->dib ? b->dibBpp : b->bpp);
            h.biCompression = BI_RGB;
            h.biSizeImage = static_cast<DWORD>(static_cast<long long>(DibStride(b->width, h.biBitCount)) * b->height);
            h.biClrUsed = 0;
            return b->height;
        }
        // The caller's header: its size must be one a DWORD can tell.
        const long long size = static_cast<long long>(DibStride(h.biWidth, h.biBitCount)) *
                               std::llabs(static_cast<long long>(h.biHeight));
        if (size < 0 || size > static_cast<long long>(UINT32_MAX)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        h.biSizeImage = static_cast<DWORD>(size);
    }
    if (!ReadableDib(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int bpp = h.biBitCount;
    // The caller must leave room for the full table of the depth, up to 256 entries at 8 bits, and
    // this holds for a query without a buffer too.
    if (bpp <= 8) {
        // The colour table: black and white for 1 bit, a grey ramp plus a
        // colour cube otherwise (the bitmap itself is true colour).
        int n = 1 << bpp;
        for (int i = 0; i < n; ++i) {
            BYTE v;
            if (bpp == 1) v = i ? 255 : 0;
            else v = static_cast<BYTE>(i * 255 / (n - 1));
            info->bmiColors[i] = RGBQUAD {v, v, v, 0};
        }
        // Six levels of each channel give 216 colours, which replace entries 40 to 255 of the grey
        // ramp. The last one, i = 215, has level 5 in each channel and puts white at entry 255.
        if (bpp == 8)
            for (int i = 0; i < 216; ++i)
                info->bmiColors[i + 40] = RGBQUAD {BYTE((i % 6) * 51), BYTE(((i / 6) % 6) * 51), BYTE((i / 36) * 51), 0};
    }
    if (!bits) return b->height;
    const long long hh = std::llabs(static_cast<long long>(h.biHeight));
    const int n = static_cast<int>(std::clamp<long long>(hh - static_cast<long long>(start), 0, lines));
    // Must come before the read, so that direct writes by the program show up in the result. The
    // table written above is the one ToDibBits matches colours against.
    b->PullFromBits();
    b->ToDibBits(bits, info, static_cast<int>(start), n);
    return n;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    auto dc = LookupDC(hdc);
    if (hdc && !dc) return nullptr;
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The height may be negative for top-down rows. INT_MIN cannot be negated and becomes 0, which
    // Bitmap::Create then refuses.
    int w = header->biWidth, h = header->biHeight == INT_MIN ? 0 : std::abs(header->biHeight);
    // Monochrome is chosen only when the header has 1 bit, the two table entries look black and
    // white by their red values, and the context itself draws in monochrome.
    bool mono = header->biBitCount == 1 && info && info->bmiColors[0].rgbRed == 0 &&
                info->bmiColors[1].rgbRed == 255 && dc && dc->MonoTarget();
    auto b = Bitmap::Create(w, h, mono);
    if (!b) return Register(nullptr);
    if ((init & CBM_INIT) && bits) {
        if (!ReadableDib(info)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // ReadableDib has already refused INT_MIN, so the absolute value is defined here.
        b->FromDibBits(bits, info, 0, std::abs(info->bmiHeader.biHeight));
    }
    (void)usage;
    return Register(b);
}

LONG GetBitmapBits(HBITMAP hbm, LONG size, void* bits)
{
    auto b = Lookup<Bitmap>(hbm);
    if (!b) return 0;
    int stride = ((b->width * b->bpp + 15) / 16) * 2;
    LONG total = stride * b->height;
    // A null buffer asks how many bytes the bits take.
    if (!bits) return total;
    b->PullFromBits();
    cairo_surface_flush(b->surface);
    std::vector<BYTE> buf(static_cast<size_t>(total), 0);
    for (int y = 0; y < b->height; ++y) {
        const uint32_t* row = b->Row(y);
        BYTE* out = buf.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < b->width; ++x) {
            if (b->bpp == 1) {
                if (row[x] & 0xFFFFFF) out[x >> 3] |= 0x80 >> (x & 7);
            } else std::memcpy(out + x * 4, &row[x], 4);
        }
    }
    // The caller's buffer may end in the middle of a row, so the image is assembled in full first
    // and then cut to size.
    LONG n = std::min(size, total);
    if (n > 0) std::memcpy(bits, buf.data(), static_cast<size_t>(n));
    return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD size, const void* bits)
{
    auto b = Lookup<Bitmap>(hbm);
    if (!b || !bits) return 0;
    int stride = ((b->width * b->bpp + 15) / 16) * 2;
    LONG total = stride * b->height;
    // Input shorter than the image leaves the remaining pixels at zero, because the whole bitmap
    // is replaced below.
    std::vector<BYTE> buf(static_cast<size_t>(total), 0);
    std::memcpy(buf.data(), bits, std::min<size_t>(size, static_cast<size_t>(total)));
    b->PullFromBits();
    b->FromDdbBits(buf.data());
    b->PushToBits();
    return std::min<LONG>(static_cast<LONG>(size), total);
}

BOOL GetBitmapDimensionEx(HBITMAP hbm, SIZE* size)
{
    auto b = Lookup<Bitmap>(hbm);
    if (!b || !size) return FALSE;
    *size = b->dimension;
    return TRUE;
}

BOOL SetBitmapDimensionEx(HBITMAP hbm, int width, int height, SIZE* old)
{
    auto b = Lookup<Bitmap>(hbm);
    if (!b) return FALSE;
    if (old) *old = b->dimension;
    // Stores two numbers for the program to read back; the bitmap's real width and height do not
    // change.
    b->dimension = SIZE {width, height};
    return TRUE;
}

// Transfers ------------------------------------------------------------------------

BOOL StretchBlt(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    auto dst = LookupDC(hdest);
    if (!dst) return FALSE;
    // These flags share the value with the operation. Blit compares the code with SRCCOPY exactly,
    // so they have to be removed first.
    rop &= ~(NOMIRRORBITMAP | CAPTUREBLT);
    // Operations such as PATCOPY ignore the source handle, which may then be null or invalid. The
    // 1 by 1 source size only fills the parameters.
    if (!RopUsesSource(rop)) {
        Transfer t;
        t.rop = rop;
        return Blit(*dst, x, y, w, h, nullptr, 0, 0, 1, 1, t);
    }
    auto src = LookupDC(hsrc);
    if (!src) return FALSE;
    std::optional<SourceView> view = ViewOf(*src);
    if (!view) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int sx, sy, sw, sh;
    SourceRect(*src, xs, ys, ws, hs, sx, sy, sw, sh);
    // A source without area has no pixel to sample, so the call succeeds without drawing.
    if (sw == 0 || sh == 0) return TRUE;
    Transfer t;
    t.rop = rop;
    return Blit(*dst, x, y, w, h, &*view, sx, sy, sw, sh, t);
}

BOOL BitBlt(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, DWORD rop)
{
    // A missing source is not an error yet, since the operation may not need one; StretchBlt
    // decides that.
    auto src = hsrc ? LookupDC(hsrc) : nullptr;
    int ws = w, hs = h;
    if (src) {
        // Same size in device pixels on both sides.
        auto dst = LookupDC(hdest);
        if (dst) {
            RECT dd = dst->LpToDp(RectOf(x, y, w, h));
            long long dw = std::llabs(static_cast<long long>(dd.right) - dd.left), dh = std::llabs(static_cast<long long>(dd.bottom) - dd.top);
            RECT sd = src->LpToDp(RectOf(xs, ys, w, h));
            // The two contexts may map units differently, and handing over w and h unchanged would
            // then stretch the image.
            if (std::llabs(static_cast<long long>(sd.right) - sd.left) != dw || std::llabs(static_cast<long long>(sd.bottom) - sd.top) != dh) {
                // Takes the destination's pixel size back into the source's logical units. If the
                // destination draws 2 pixels per unit and the source 1, w = 10 covers 20 pixels
                // and ws becomes 20.
                POINT a = src->DpToLp(POINT {sd.left, sd.top}), b = src->DpToLp(POINT {ClampCoord(sd.left + dw), ClampCoord(sd.top + dh)});
                ws = b.x - a.x;
                hs = b.y - a.y;
            }
        }
    }
    return StretchBlt(hdest, x, y, w, h, hsrc, xs, ys, ws, hs, rop);
}

BOOL MaskBlt(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, HBITMAP hmask, int xm, int ym, DWORD rop)
{
    // Without a mask only the foreground operation is left, so the background index is cut off.
    if (!hmask) return BitBlt(hdest, x, y, w, h, hsrc, xs, ys, rop & 0x00FFFFFF);
    auto dst = LookupDC(hdest);
    if (!dst) return FALSE;
    auto mask = Lookup<Bitmap>(hmask);
    if (!mask) return FALSE;
    if (!mask->Mono()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The high byte of the code is the background operation's index.
    DWORD fore = rop & 0x00FFFFFF;
    // In 0xAACC0020 the foreground is 0x00CC0020, SRCCOPY, and the background index is 0xAA, which
    // leaves the destination as it is. Moving the index to bits 16 to 23 puts it where the
    // operation tests look for it.
    DWORD backIndex = (rop >> 24) & 0xFF;
    DWORD back = backIndex << 16;
    SourceView mv;
    // The local mask pointer keeps the bitmap alive for as long as this view borrows its surface.
    mv.surface = mask->surface;
    mv.width = mask->width;
    mv.height = mask->height;
    mv.mono = true;
    cairo_surface_flush(mask->surface);
    Transfer t;
    t.rop = fore;
    t.backRop = back;
    t.mask = &mv;
    t.maskOrg = POINT {xm, ym};
    // Stays empty when no source handle is given; Blit then uses 0 for the source operand.
    std::optional<SourceView> view;
    int sx = 0, sy = 0, sw = w, sh = h;
    if (hsrc) {
        auto src = LookupDC(hsrc);
        if (!src) return FALSE;
        view = ViewOf(*src);
        if (!view) return FALSE;
        SourceRect(*src, xs, ys, w, h, sx, sy, sw, sh);
    }
    return Blit(*dst, x, y, w, h, view ? &*view : nullptr, sx, sy, sw, sh, t);
}

namespace {

// The common start of TransparentBlt and AlphaBlend: both DCs, sizes that are
// not negative, and the source rectangle in source surface pixels.
struct SourcedTransfer {
    // Holds a reference, so the destination stays alive between preparing and drawing.
    std::shared_ptr<DeviceContext> dst;
    std::optional<SourceView> view;
    int sx = 0, sy = 0, sw = 0, sh = 0;
};

bool PrepareSourced(HDC hdest, HDC hsrc, int w, int h, int xs, int ys, int ws, int hs, SourcedTransfer& out)
{
    out.dst = LookupDC(hdest);
    if (!out.dst) return false;
    auto src = LookupDC(hsrc);
    if (!src) return false;
    // These two calls do not mirror, so negative sizes are an error here, unlike in StretchBlt.
    if (w < 0 || h < 0 || ws < 0 || hs < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out.view = ViewOf(*src);
    if (!out.view) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    SourceRect(*src, xs, ys, ws, hs, out.sx, out.sy, out.sw, out.sh);
    return true;
}

} // namespace

BOOL TransparentBlt(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, UINT transparent)
{
    SourcedTransfer p;
    if (!PrepareSourced(hdest, hsrc, w, h, xs, ys, ws, hs, p)) return FALSE;
    Transfer t;
    // Keeps the pattern out of the transfer; the key below decides which pixels are copied.
    t.rop = SRCCOPY;
    // The key is compared with source pixels after conversion to the
    // destination's format (so a monochrome source keys on text/background).
    t.transparentKey = ToPixel(transparent);
    return Blit(*p.dst, x, y, w, h, &*p.view, p.sx, p.sy, p.sw, p.sh, t);
}

BOOL AlphaBlend(HDC hdest, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws, int hs, BLENDFUNCTION blend)
{
    // Source-over is the only blend Blit works out.
    if (blend.BlendOp != AC_SRC_OVER) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SourcedTransfer p;
    if (!PrepareSourced(hdest, hsrc, w, h, xs, ys, ws, hs, p)) return FALSE;
    // The source rectangle must lie inside the source surface.
    if (p.sx < 0 || p.sy < 0 || p.sx + p.sw > p.view->width || p.sy + p.sh > p.view->height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Transfer t;
    t.rop = SRCCOPY;
    // Points at this function's own copy of the parameter, which lasts until Blit has returned.
    t.blend = &blend;
    return Blit(*p.dst, x, y, w, h, &*p.view, p.sx, p.sy, p.sw, p.sh, t);
}

namespace {

int DibTransfer(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                const BITMAPINFO* info, UINT usage, DWORD rop, int startScan, int lines)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    if (!bits || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Unpacks the DIB into a temporary bitmap, so that the transfer can treat it like any other
    // surface. Formats CreateDib does not accept end the call here.
    auto tmp = Bitmap::CreateDib(info, usage, nullptr);
    if (!tmp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Needed to turn a row counted from the bottom into one counted from the top: with h = 100, ys
    // = 0 and hs = 10, the block starts at row 90.
    int h = tmp->height;
    tmp->FromDibBits(bits, info, startScan, lines);
    // mono stays false even for a 1-bit DIB, because its pixels already have the colours of its
    // table and must not be replaced by the text and background colours.
    SourceView v;
    v.surface = tmp->surface;
    v.width = tmp->width;
    v.height = h;
    cairo_surface_flush(tmp->surface);
    // Source coordinates count from the DIB's first row in memory for a
    // top-down DIB and from its bottom row otherwise.
    int sy = info->bmiHeader.biHeight < 0 ? ys : h - ys - hs;
    Transfer t;
    t.rop = rop;
    Blit(*dc, xd, yd, wd, hd, &v, xs, sy, ws, hs, t);
    return lines;
}

} // namespace

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    // Source and destination get the same size. bits starts at line startScan, not at the DIB's
    // first line, and FromDibBits places the lines accordingly.
    return DibTransfer(hdc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), xSrc, ySrc,
                       static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY,
                       static_cast<int>(startScan), static_cast<int>(lines));
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    // Checked before the absolute value below, which INT_MIN does not have.
    if (!info || info->bmiHeader.biHeight == INT_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int h = std::abs(info->bmiHeader.biHeight);
    int r = DibTransfer(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage,
                        rop, 0, h);
    // Success is reported as the DIB's full height, whatever part of it was drawn; 0 means
    // failure.
    return r ? h : 0;
}
