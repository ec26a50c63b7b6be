// Pens, brushes, fonts and the object calls common to all of them.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/dc.h"

#include <cairo.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace vesk::gdi;

namespace {

// Returns an unregistered pen with no usable handle yet; callers pass it to RegisterObject before
// handing it out. The mask keeps the three colour bytes and drops the top one, so 0x02FF0000 is
// stored as 0xFF0000.
std::shared_ptr<Pen> MakePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<Pen>();
    p->style = static_cast<DWORD>(style);
    p->width = width;
    p->color = color & 0xFFFFFF;
    return p;
}

std::shared_ptr<Brush> MakeBrush(UINT style, COLORREF color, int hatch = 0)
{
    auto b = std::make_shared<Brush>();
    b->style = style;
    b->color = color & 0xFFFFFF;
    b->hatch = hatch;
    return b;
}

// Copies at most LF_FACESIZE - 1 characters, so a longer name is cut and the last element of
// lfFaceName is left alone for the terminator.
std::shared_ptr<Font> MakeFont(const char16_t* face, LONG height, LONG weight, BYTE pitch)
{
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = pitch;
    f->lf.lfCharSet = ANSI_CHARSET;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
    return f;
}

// Slots are indexed directly by the stock constants, DC_PEN being the highest. Indices that get no
// object, such as DEFAULT_PALETTE, stay null and must be tested before use.
struct Stock {
    std::array<std::shared_ptr<GdiObject>, DC_PEN + 1> objects;
    std::shared_ptr<Bitmap> bitmap; // the 1x1 monochrome bitmap of fresh memory DCs
};

// Built on the first call by the static's initialiser, which C++ runs once even when threads race
// for it. The Stock is never freed, so it outlives static destruction at exit.
Stock& stock()
{
    static Stock* s = [] {
        auto* st = new Stock;
        auto& o = st->objects;
        o[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        o[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192));
        o[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128));
        o[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64));
        o[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0));
        o[NULL_BRUSH] = MakeBrush(BS_NULL, 0);
        o[WHITE_PEN] = MakePen(PS_SOLID, 0, RGB(255, 255, 255));
        o[BLACK_PEN] = MakePen(PS_SOLID, 0, RGB(0, 0, 0));
        o[NULL_PEN] = MakePen(PS_NULL, 0, 0);
        o[OEM_FIXED_FONT] = MakeFont(u"Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        o[ANSI_FIXED_FONT] = MakeFont(u"Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        o[ANSI_VAR_FONT] = MakeFont(u"MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        o[SYSTEM_FONT] = MakeFont(u"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
        o[DEVICE_DEFAULT_FONT] = MakeFont(u"System", 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        o[SYSTEM_FIXED_FONT] = MakeFont(u"Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
        o[DEFAULT_GUI_FONT] = MakeFont(u"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
        auto dcBrush = MakeBrush(BS_SOLID, RGB(255, 255, 255));
        dcBrush->dcBrush = true;
        o[DC_BRUSH] = dcBrush;
        auto dcPen = MakePen(PS_SOLID, 0, 0);
        dcPen->dcPen = true;
        o[DC_PEN] = dcPen;
        for (auto& obj : o) {
            if (!obj) continue;
            // The flag makes DeleteObject report success and leave the object registered, so a
            // program deleting a stock handle cannot take it from others.
            obj->stock = true;
            RegisterObject(obj);
        }
        st->bitmap = Bitmap::Create(1, 1, true);
        // For the bitmap the flag also lifts the one-DC limit in SelectObject, since several
        // memory DCs may hold this same 1x1 bitmap.
        st->bitmap->stock = true;
        RegisterObject(st->bitmap);
        return st;
    }();
    return *s;
}

// The cast is unchecked and so is the index: T has to match what stock() put in that slot.
template <class T>
std::shared_ptr<T> StockAs(int index)
{
    return std::static_pointer_cast<T>(stock().objects[index]);
}

} // namespace

namespace vesk::gdi {

std::shared_ptr<Pen> DefaultPen() { return StockAs<Pen>(BLACK_PEN); }
std::shared_ptr<Brush> DefaultBrush() { return StockAs<Brush>(WHITE_BRUSH); }
std::shared_ptr<Font> DefaultFont() { return StockAs<Font>(SYSTEM_FONT); }
std::shared_ptr<Bitmap> DefaultBitmap() { return stock().bitmap; }

// A brush owns one reference to its pattern surface, so whoever fills in pattern must hand over a
// reference of its own.
Brush::~Brush()
{
    if (pattern) cairo_surface_destroy(pattern);
}

// Accepts both real handles and the small integers programs pass as system colour brushes. With
// COLOR_WINDOW equal to 5, (HBRUSH)6 gives v = 6 and a brush whose sysColorIndex is 5. Null and
// values above the range go to the normal lookup.
std::shared_ptr<Brush> ResolveBrush(HBRUSH h)
{
    auto v = reinterpret_cast<std::uintptr_t>(h);
    if (v >= 1 && v <= COLOR_MENUBAR + 1) {
        // (HBRUSH)(COLOR_x + 1): one brush object per index, made on demand.
        static std::mutex lock;
        // Indexed by v itself, which reaches COLOR_MENUBAR + 1, hence the size of COLOR_MENUBAR +
        // 2; slot 0 is never used.
        static std::array<std::shared_ptr<Brush>, COLOR_MENUBAR + 2> brushes;
        std::lock_guard<std::mutex> g(lock);
        auto& b = brushes[v];
        if (!b) {
            b = std::make_shared<Brush>();
            // Only the index is stored, not a colour, so the colour has to be fetched through
            // SysColor when needed, as GetObject does.
            b->sysColorIndex = static_cast<int>(v - 1);
        }
        return b;
    }
    return Lookup<Brush>(h);
}

// From here on DeleteObject on this handle returns TRUE but keeps the object. An unknown handle is
// ignored.
void MakeStockObject(HGDIOBJ object)
{
    if (auto o = LookupObject(object)) o->stock = true;
}

// Desktop look
HBRUSH CreateSysColorBrush(int index)
{
    // Each call registers a further brush, and the stock flag keeps DeleteObject from removing it.
    // The colour stored is the one at creation; GetObject prefers the index and asks SysColor
    // again.
    auto b = std::make_shared<Brush>();
    b->sysColorIndex = index;
    b->color = SysColor(index) & 0xFFFFFF;
    b->stock = true;
    return static_cast<HBRUSH>(RegisterObject(b));
}

void SetDefaultGuiFont(const LOGFONTW& lf)
{
    // A new object under a new handle: fonts already selected or set on
    // windows keep what they measured with; the old handle stays valid.
    auto f = std::make_shared<Font>();
    f->lf = lf;
    f->stock = true;
    // Registration comes before the slot is replaced because GetStockObject returns the handle of
    // whatever object it finds there.
    RegisterObject(f);
    static std::mutex lock;
    std::lock_guard<std::mutex> g(lock);
    stock().objects[DEFAULT_GUI_FONT] = f;
}

namespace {
std::atomic<int> g_screenDpi {96};
}

// Zero or a negative value falls back to 96, so ScreenDpi() never returns less than 1 and can be
// used as a divisor.
void SetScreenDpi(int dpi) { g_screenDpi.store(dpi > 0 ? dpi : 96); }
int ScreenDpi() { return g_screenDpi.load(); }
// Desktop look end

} // namespace vesk::gdi

HGDIOBJ GetStockObject(int index)
{
    // The range test has to come first, as it guards the array access after it. An empty slot
    // fails the same way as an index out of range.
    if (index < 0 || index > DC_PEN || !stock().objects[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return stock().objects[index]->handle;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only the style bits count here; styles above PS_INSIDEFRAME, such as PS_USERSTYLE, need the
    // data ExtCreatePen takes and are drawn solid instead. A negative width becomes 0.
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME) s = PS_SOLID;
    return static_cast<HPEN>(RegisterObject(MakePen(s, width < 0 ? 0 : width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x part of lopnWidth is the pen width; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    // A user style needs 1 to 16 dash entries, and a cosmetic pen must be exactly 1 wide.
    // PS_COSMETIC is 0, so a style without type bits falls under the width rule too.
    if (!brush || ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!styles || styleCount == 0 || styleCount > 16)) ||
        ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = MakePen(0, static_cast<int>(width), brush->lbColor);
    // Replaces the placeholder style given to MakePen with the full value, including type, end cap
    // and join bits, which GetObject later reports unchanged.
    p->style = style;
    p->extended = true;
    p->brushStyle = brush->lbStyle;
    p->hatch = brush->lbHatch;
    // The entries are copied, so the caller's array need not outlive the call. For other styles
    // the array is ignored.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE) p->userStyle.assign(styles, styles + styleCount);
    return static_cast<HPEN>(RegisterObject(p));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(RegisterObject(MakeBrush(BS_SOLID, color)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<HBRUSH>(RegisterObject(MakeBrush(BS_HATCHED, color, hatch)));
}

namespace {

// A pattern brush over a copy of the bitmap's pixels: the program may delete
// the bitmap at once.
std::shared_ptr<Brush> PatternOf(const Bitmap& bmp, UINT style)
{
    // Painting through cairo converts the source to RGB24, and the SOURCE operator overwrites the
    // new surface instead of blending with it. The brush takes over the reference from
    // cairo_image_surface_create.
    auto b = MakeBrush(style, 0);
    b->pattern = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bmp.width, bmp.height);
    cairo_t* cr = cairo_create(b->pattern);
    cairo_set_source_surface(cr, bmp.surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return b;
}

} // namespace

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bmp = Lookup<Bitmap>(bitmap);
    if (!bmp) return nullptr;
    // Has to run before PatternOf, which reads only the cairo surface and never the bitmap's bits.
    bmp->PullFromBits();
    auto b = PatternOf(*bmp, BS_PATTERN);
    // A monochrome device bitmap takes the DC's text and background colours;
    // a DIB keeps its own.
    b->monoPattern = bmp->Mono() && !bmp->dib;
    return static_cast<HBRUSH>(RegisterObject(b));
}

// Decodes the DIB into a temporary bitmap and copies that into the brush, so neither the packed
// data nor the bitmap is needed after the call.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage)
{
    // A packed DIB: header, colour table, then the rows.
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || info->bmiHeader.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bmp = Bitmap::CreateDib(info, usage, nullptr);
    if (!bmp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int bpp = info->bmiHeader.biBitCount;
    // Finds where the rows start. A 4 bpp DIB with biClrUsed 0 has 16 colours: 64 bytes of
    // RGBQUAD, so with a 40-byte header the rows begin at offset 104. With DIB_PAL_COLORS the
    // table holds WORD indices, 32 bytes, and they begin at 72. Above 8 bpp no table is counted.
    size_t colors = bpp <= 8 ? (info->bmiHeader.biClrUsed ? info->bmiHeader.biClrUsed : (1u << bpp)) : 0;
    size_t colorBytes = colors * (usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD));
    const auto* rows = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize + colorBytes;
    bmp->FromDibBits(rows, info, 0, bmp->height);
    return static_cast<HBRUSH>(RegisterObject(PatternOf(*bmp, BS_DIBPATTERNPT)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // Hands back the shared stock brush instead of a new one; deleting it is harmless because of
    // its stock flag.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    // For this style lbHatch carries a bitmap handle, not a hatch number.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

std::shared_ptr<Brush> vesk::gdi::MakeHalftoneBrush()
{
    // One WORD per row. 0xAA is 10101010 and 0x55 is 01010101, so neighbouring rows are shifted by
    // one pixel and form a checkerboard.
    static const WORD kChecker[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    auto bmp = Bitmap::Create(8, 8, true);
    bmp->FromDdbBits(kChecker);
    auto b = MakeBrush(BS_PATTERN, 0);
    // Shares the bitmap's surface instead of copying it; the extra reference taken here is the one
    // ~Brush gives back.
    b->pattern = cairo_surface_reference(bmp->surface);
    // Set as CreatePatternBrush does for a monochrome device bitmap, so the checker takes its two
    // colours from the DC.
    b->monoPattern = true;
    return b;
}

HBRUSH CreateHalftoneBrush()
{
    return static_cast<HBRUSH>(RegisterObject(MakeHalftoneBrush()));
}

namespace {

class Palette : public GdiObject {
public:
    DWORD ObjectType() const override { return OBJ_PAL; }
    std::vector<PALETTEENTRY> entries;
};

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // The limit of 1024 entries also lets GetObject report the count in a WORD.
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<Palette>();
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(RegisterObject(p));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto p = Lookup<Palette>(palette);
    if (!p) return 0;
    // Without a buffer the answer is the full palette size, whatever start and count say.
    if (!entries) return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    // Stops at the end of the palette or at count, whichever comes first: with 16 entries, start
    // 10 and count 20 it copies 6 and returns 6. A start past the end returns 0.
    for (UINT i = start; i < p->entries.size() && n < count; ++i) entries[n++] = p->entries[i];
    return n;
}

HFONT CreateFontIndirect(const LOGFONTW* lf)
{
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    // The caller may have filled all LF_FACESIZE characters, so the name is terminated here before
    // anything reads it as a string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(RegisterObject(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with zero before narrowing, since a plain cast to BYTE would turn a true value such
    // as 0x100 into 0.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

DWORD GetObjectType(HGDIOBJ object)
{
    auto o = LookupObject(object);
    return o ? o->ObjectType() : 0;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto o = LookupObject(object);
    // Device contexts share the handle lookup but are not deleted through this call.
    if (!o || o->ObjectType() == 0 || o->ObjectType() == OBJ_DC || o->ObjectType() == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before the selection count, so a stock bitmap reports success even while DCs hold it.
    if (o->stock) return TRUE;
    // A bitmap selected into a DC cannot go; pens, brushes and fonts live on
    // in the DCs they are selected into until they are deselected.
    if (o->ObjectType() == OBJ_BITMAP && o->selectCount > 0) return FALSE;
    UnregisterObject(object);
    return TRUE;
}

// Returns the handle of the object replaced, which callers select again to restore the DC. Regions
// differ: they return the result code of SelectClipRgn cast to a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    auto o = LookupObject(object);
    if (!o) return nullptr;
    DCState& st = dc->st;
    switch (o->ObjectType()) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
        // prev keeps the old pen alive until its handle is read, as a pen already deleted may have
        // no owner but this DC. The code relies on a DC always holding a pen, brush and font; only
        // the bitmap may be null.
        auto prev = st.pen;
        st.pen = std::static_pointer_cast<Pen>(o);
        return prev->handle;
    }
    case OBJ_BRUSH: {
        auto prev = st.brush;
        st.brush = std::static_pointer_cast<Brush>(o);
        return prev->handle;
    }
    case OBJ_FONT: {
        auto prev = st.font;
        st.font = std::static_pointer_cast<Font>(o);
        return prev->handle;
    }
    case OBJ_REGION: {
        int r = SelectClipRgn(hdc, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    case OBJ_BITMAP: {
        if (dc->kind != DeviceContext::Kind::Memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto bmp = std::static_pointer_cast<Bitmap>(o);
        auto prev = st.bitmap;
        // Selecting the current bitmap again changes nothing. Without this early return the count
        // test below would refuse it, as this DC already accounts for its selectCount.
        if (bmp == prev) return prev->handle;
        // A bitmap can be selected into one memory DC at a time.
        if (bmp->selectCount > 0 && !bmp->stock) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The counts move together with st.bitmap: the test above and DeleteObject both depend on
        // them to tell whether a bitmap is in use.
        if (prev) --prev->selectCount;
        ++bmp->selectCount;
        st.bitmap = bmp;
        st.clip.reset(); // the clip region resets to the new bitmap's area
        dc->SetTarget(bmp->surface, POINT {0, 0}, nullptr);
        return prev ? prev->handle : nullptr;
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
    // An extended pen sits in the same slot, so it is also asked for with OBJ_PEN; OBJ_EXTPEN ends
    // in the default case.
    case OBJ_PEN: return dc->st.pen->handle;
    case OBJ_BRUSH: return dc->st.brush->handle;
    case OBJ_FONT: return dc->st.font->handle;
    case OBJ_BITMAP: return dc->st.bitmap ? dc->st.bitmap->handle : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

int GetObject(HGDIOBJ object, int size, void* buffer)
{
    auto o = LookupObject(object);
    if (!o) return 0;
    // With no buffer this returns the size needed, otherwise the number of bytes written, cut to
    // the buffer. A LOGPEN is 16 bytes, so a size of 10 copies 10 and returns 10.
    auto copy = [&](const void* data, int n) {
        if (!buffer) return n;
        if (size <= 0) return 0;
        int k = std::min(size, n);
        std::memcpy(buffer, data, static_cast<size_t>(k));
        return k;
    };
    switch (o->ObjectType()) {
    case OBJ_PEN: {
        auto p = std::static_pointer_cast<Pen>(o);
        LOGPEN lp {p->style, POINT {p->width, 0}, p->color};
        return copy(&lp, sizeof(lp));
    }
    case OBJ_EXTPEN: {
        auto p = std::static_pointer_cast<Pen>(o);
        EXTLOGPEN ep {};
        ep.elpPenStyle = p->style;
        ep.elpWidth = static_cast<DWORD>(p->width);
        ep.elpBrushStyle = p->brushStyle;
        ep.elpColor = p->color;
        ep.elpHatch = p->hatch;
        ep.elpNumEntries = static_cast<DWORD>(p->userStyle.size());
        return copy(&ep, static_cast<int>(sizeof(ep)));
    }
    case OBJ_BRUSH: {
        auto b = std::static_pointer_cast<Brush>(o);
        // A non-negative index marks a system colour brush, whose colour is looked up now instead
        // of taken from the stored field.
        COLORREF color = b->sysColorIndex >= 0 ? SysColor(b->sysColorIndex) : b->color;
        LOGBRUSH lb {b->style, color, static_cast<ULONG_PTR>(b->hatch)};
        return copy(&lb, sizeof(lb));
    }
    case OBJ_FONT: {
        auto f = std::static_pointer_cast<Font>(o);
        return copy(&f->lf, sizeof(LOGFONTW));
    }
    case OBJ_BITMAP: {
        auto b = std::static_pointer_cast<Bitmap>(o);
        BITMAP bm {};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->dib ? b->dibBpp : b->bpp);
        // Device bitmap rows are rounded up to whole WORDs: 17 pixels at 1 bpp give (17 + 15) / 16
        // = 2 WORDs, or 4 bytes. A DIB reports its own stride.
        bm.bmWidthBytes = b->dib ? b->dibStride : ((b->width * b->bpp + 15) / 16) * 2;
        bm.bmBits = b->dib ? b->bits : nullptr;
        // The larger structure is given only when the buffer can hold all of it. A smaller buffer
        // gets the BITMAP part, and a size query with a null buffer returns sizeof(BITMAP) even
        // for a DIB.
        if (b->dib && buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds {};
            ds.dsBm = bm;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = b->width;
            // A negative height is how a DIB header marks rows stored top to bottom.
            ds.dsBmih.biHeight = b->topDown ? -b->height : b->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(b->dibBpp);
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(b->dibStride * b->height);
            ds.dsBmih.biClrUsed = static_cast<DWORD>(b->colors.size());
            return copy(&ds, sizeof(ds));
        }
        return copy(&bm, sizeof(bm));
    }
    case OBJ_PAL: {
        WORD n = static_cast<WORD>(std::static_pointer_cast<Palette>(o)->entries.size());
        return copy(&n, sizeof(n));
    }
    case OBJ_REGION: SetLastError(ERROR_INVALID_HANDLE); return 0;
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
    }
}
