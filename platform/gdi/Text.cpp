// Text output and font measurement calls.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/SymbolGlyphs.h"
#include "platform/gdi/TextEngine.h"
#include "platform/gdi/TextOutput.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"

#include "platform/base/utf.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk::gdi {

namespace {

// The result of Description() is dropped: it is called because symbol is read only after it has
// run, so keep the two lines in this order.
bool SymbolFont(Font& f)
{
    f.Description();
    return f.symbol != SymbolFace::None;
}

} // namespace

// Fills one advance per UTF-16 unit, and width is their sum after all extras. The line pointer
// refers to an entry in this thread's text cache, so it must be used before the next layout call,
// which may release that entry. It stays null for an empty string, a symbol font, or a measurement
// answered from the ASCII table.
MeasuredText MeasureText(DeviceContext& dc, const char16_t* text, int count, bool forDrawing)
{
    MeasuredText out;
    Font& font = *dc.st.font;
    if (count <= 0) return out;
    if (SymbolFont(font)) {
        // A symbol glyph fills a square cell as wide as the font is high, and WidthScale() is not
        // applied to it.
        int cell = font.Metrics().height;
        out.advances.assign(static_cast<size_t>(count), cell);
    } else {
        // Measuring alone needs no layout where the font's table gives the widths.
        out.advances.resize(static_cast<size_t>(count));
        // Drawing skips the table even for plain ASCII, because PaintText and GetCharABCWidths
        // take a null line to mean a symbol font.
        if (forDrawing || !PrintableAsciiAdvances(font, text, count, out.advances.data())) {
            const LineLayout& line = LayoutLine(font, text, count);
            out.advances = line.advances;
            out.line = &line;
        }
        // A width given in the LOGFONT stretches or squeezes every character.
        double scale = font.WidthScale();
        // Rounding happens per character rather than on the total, so prefix sums still agree with
        // the full width. An advance of 7 at scale 1.5 becomes 11.
        if (scale != 1.0)
            for (int& a : out.advances) a = static_cast<int>(std::lround(a * scale));
    }
    // The character extra is added after the stretch, so it is not scaled with the glyphs.
    int extra = dc.st.charExtra;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        out.advances[i] += extra;
        width += out.advances[i];
    }
    // SetTextJustification spreads its extra over the break characters.
    if (dc.st.textJustBreaks > 0 && dc.st.textJustExtra) {
        int breaks = dc.st.textJustBreaks, extraLeft = dc.st.textJustExtra;
        for (int i = 0; i < count && breaks > 0; ++i)
            if (text[i] == u' ') {
                // Dividing what is left by the breaks left hands out the remainder without loss:
                // an extra of 10 over 3 breaks gives 3, 3 and 4. If the text has fewer spaces than
                // breaks, the rest is not used in this call.
                int add = extraLeft / breaks;
                out.advances[i] += add;
                width += add;
                extraLeft -= add;
                --breaks;
            }
    }
    out.width = width;
    return out;
}

// Works in two stages: the text box is placed in logical units relative to the reference point,
// then cairo is given a matrix that maps those units to the surface. Background, glyphs and lines
// are all drawn in that one text space, so they rotate and scale together.
BOOL PaintText(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
               const INT* dxIn)
{
    if (count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Font& font = *dc.st.font;
    const FontMetrics& fm = font.Metrics();
    MeasuredText mt = MeasureText(dc, text, count);
    std::vector<INT> dxPairs;
    const INT* dx = dxIn;
    if (dx && (options & ETO_PDY)) {
        dxPairs.resize(static_cast<size_t>(count));
        // With ETO_PDY the array holds x,y pairs, and the horizontal advances are the even
        // entries: {8,1,9,2} becomes {8,9}.
        for (int i = 0; i < count; ++i) dxPairs[i] = dx[2 * i];
        dx = dxPairs.data();
    }
    int width = mt.width;
    if (dx) {
        // The caller's advances can add up past the int range, so they are summed in 64 bits and
        // clamped afterwards.
        long long sum = 0;
        for (int i = 0; i < count; ++i) sum += dx[i];
        width = ClampCoord(sum);
    }
    UINT align = dc.st.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
    // position.
    if (align & TA_UPDATECP) {
        x = dc.st.current.x;
        y = dc.st.current.y;
    }
    x = ClampCoord(x);
    y = ClampCoord(y);
    width = ClampCoord(width);
    // Offsets of the text box from the reference point along the text
    // direction (u) and across it (v).
    int u0 = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it serves as the mask for the whole horizontal field
    // and the cases compare complete values. A centred width of 50 gives u0 = -25.
    switch (align & TA_CENTER) {
    case TA_RIGHT: u0 = -width; break;
    case TA_CENTER: u0 = -width / 2; break;
    default: break;
    }
    int v0 = 0;
    // TA_BASELINE likewise covers the TA_BOTTOM bit. v0 is the top of the cell, so with
    // TA_BASELINE the later v0 + ascent comes to 0 and the baseline passes through the reference
    // point.
    switch (align & TA_BASELINE) {
    case TA_BASELINE: v0 = -fm.ascent; break;
    case TA_BOTTOM: v0 = -fm.height; break;
    default: break;
    }
    // This comes before the early returns below, so the current position advances even when the
    // text is clipped away. Centred text leaves it unchanged.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_RIGHT) dc.st.current.x = x - width;
        else if ((align & TA_CENTER) == TA_LEFT) dc.st.current.x = x + width;
    }

    // Escapement is in tenths of a degree counterclockwise: 900 gives -90 degrees, or -pi/2.
    double angle = -font.Escapement() / 10.0 * M_PI / 180.0; // cairo turns clockwise
    bool rotated = font.Escapement() % 3600 != 0;
    POINT dev = dc.LpToDp(POINT {x, y});
    POINT surf = dc.DpToSp(dev);
    // Absolute values keep the glyphs upright when an axis of the mapping is flipped; the flip
    // affects just the reference point. A zero window extent falls back to 1 to avoid dividing by
    // zero.
    double sx = dc.st.windowExt.cx ? std::abs(double(dc.st.viewportExt.cx) / dc.st.windowExt.cx) : 1;
    double sy = dc.st.windowExt.cy ? std::abs(double(dc.st.viewportExt.cy) / dc.st.windowExt.cy) : 1;
    COLORREF textColor = dc.MapColor(dc.st.textColor);
    COLORREF bkColor = dc.MapColor(dc.st.bkColor);

    Brush bk;
    bk.color = bkColor;
    // This fill comes before the visibility test on the text, so a call with no characters still
    // paints the rectangle.
    if ((options & ETO_OPAQUE) && rect) dc.PatRect(dc.LpToSp(*rect), PATCOPY, &bk);

    // The cell, with room for overhanging glyphs. Text wholly outside the
    // visible area is not drawn: cairo could not even place it.
    RECT box = RectOf(static_cast<long long>(surf.x) + u0 - fm.height, static_cast<long long>(surf.y) + v0 - 2,
                      static_cast<long long>(width) + 2 * fm.height, fm.height + 4);
    // Rotated text gets a square around the reference point reaching width + height each way, so
    // the box does not depend on the angle.
    if (rotated) box = RectOf(static_cast<long long>(surf.x) - width - fm.height, static_cast<long long>(surf.y) - width - fm.height,
                              2 * (static_cast<long long>(width) + fm.height), 2 * (static_cast<long long>(width) + fm.height));
    if (RectEmpty(IntersectRects(box, dc.EffectiveClip().Box()))) return TRUE;

    cairo_t* cr = dc.Begin();
    if (!cr) return TRUE;
    if ((options & ETO_CLIPPED) && rect) {
        RECT r = dc.LpToSp(*rect);
        // The clip rectangle is in surface pixels, so it is set under the identity matrix. cairo
        // keeps the clip in place when the matrix changes below, so it does not turn with the
        // text.
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr);
    }
    // Text space: origin at the reference point, logical units, along the
    // escapement.
    cairo_identity_matrix(cr);
    // cairo applies the last transform to points first: text is scaled, then rotated, then moved
    // to the reference point. Another order would rotate or scale the offset as well.
    cairo_translate(cr, surf.x, surf.y);
    if (rotated) cairo_rotate(cr, angle);
    cairo_scale(cr, sx, sy);
    // The background mode fills the text cell itself, independently of the ETO_OPAQUE rectangle
    // above.
    if (dc.st.bkMode == OPAQUE && count > 0) {
        SetCairoColor(cr, bkColor);
        cairo_rectangle(cr, u0, v0, width, fm.height);
        cairo_fill(cr);
    }
    SetCairoColor(cr, textColor);
    double baseline = v0 + fm.ascent;
    if (count > 0) {
        // MeasureText was asked for a drawable line and count is positive, so a null line here
        // means a symbol font.
        if (!mt.line) {
            double pen = u0;
            for (int i = 0; i < count; ++i) {
                int adv = dx ? dx[i] : mt.advances[i];
                DrawSymbolGlyph(cr, font.symbol, text[i], pen, v0, fm.height);
                pen += adv;
            }
        } else {
            double scale = font.WidthScale();
            std::vector<double> spacing;
            if (dx || dc.st.charExtra || dc.st.textJustBreaks || scale != 1.0) {
                // Explicit positions, in the glyphs' own (unstretched) units.
                spacing.resize(static_cast<size_t>(count));
                // The matrix below stretches x by scale, so positions are divided by it first: an
                // advance of 15 at scale 1.5 is passed as 10 and lands at 15 again. This keeps the
                // painted glyphs on the rounded advances that were measured.
                for (int i = 0; i < count; ++i) spacing[i] = (dx ? dx[i] : mt.advances[i]) / scale;
            }
            cairo_save(cr);
            cairo_scale(cr, scale, 1);
            ShowLine(cr, *mt.line, u0 / scale, baseline, spacing.empty() ? nullptr : spacing.data(), count);
            // The stretch is undone before the underline and strikeout, since width already
            // includes it.
            cairo_restore(cr);
        }
        if (font.lf.lfUnderline) {
            cairo_rectangle(cr, u0, baseline + fm.underlinePos, width, fm.underlineThickness);
            cairo_fill(cr);
        }
        if (font.lf.lfStrikeOut) {
            cairo_rectangle(cr, u0, baseline - fm.strikePos, width, fm.underlineThickness);
            cairo_fill(cr);
        }
    }
    if (count > 0) dc.MarkDrawn(box);
    dc.End();
    if (dc.MonoTarget() && count > 0) {
        // Monochrome bitmaps hold black and white only.
        dc.ForEachVisibleRun(box, [](uint32_t* row, int x0, int x1, int) {
            // Glyphs are drawn with gray antialiasing, so their edges leave intermediate colours
            // that must be forced to one of the two values.
            for (int i = x0; i < x1; ++i) row[i] = IsWhiteOnMono(FromPixel(row[i])) ? 0xFFFFFF : 0;
        });
    }
    return TRUE;
}

} // namespace vesk::gdi

using namespace vesk::gdi;

BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    return PaintText(*dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // The count is unsigned here but an int in PaintText, so a value that would turn negative in
    // the cast is refused first.
    if (count > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PaintText(*dc, x, y, options, rect, text, static_cast<int>(count), dx);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, SIZE* size)
{
    return GetTextExtentExPoint(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentPoint(HDC hdc, LPCWSTR text, int count, SIZE* size)
{
    return GetTextExtentPoint32(hdc, text, count, size);
}

// dx receives running totals, not single widths, and is filled for the whole string even past
// maxExtent. Advances 7, 7, 7 with maxExtent 15 give dx 7, 14, 21 and fit 2, while size still
// covers all three characters.
BOOL GetTextExtentExPoint(HDC hdc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!size || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MeasuredText mt = MeasureText(*dc, text, count, false);
    int pos = 0, fitted = 0;
    for (int i = 0; i < count; ++i) {
        pos += mt.advances[i];
        if (dx) dx[i] = pos;
        if (pos <= maxExtent) fitted = i + 1;
    }
    if (fit) *fit = fitted;
    size->cx = mt.width;
    size->cy = dc->st.font->Metrics().height;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* tm)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!tm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Font& f = *dc->st.font;
    const FontMetrics& m = f.Metrics();
    std::memset(tm, 0, sizeof(*tm));
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    // A weight of 0 means "don't care" in a LOGFONT, so the normal weight is reported in its
    // place.
    tm->tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = f.lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = f.lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = f.lf.lfStrikeOut ? 1 : 0;
    // The "fixed pitch" bit is set for variable-pitch fonts.
    BYTE family = f.lf.lfPitchAndFamily & 0xF0;
    if (!family) family = m.fixedPitch ? FF_MODERN : FF_SWISS;
    // A proportional swiss font yields 0x27 and a fixed-pitch modern one 0x36.
    tm->tmPitchAndFamily = static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    // DEFAULT_CHARSET is a request rather than a real character set, so it is reported as
    // ANSI_CHARSET.
    tm->tmCharSet = f.symbol != SymbolFace::None ? SYMBOL_CHARSET : (f.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : f.lf.lfCharSet);
    return TRUE;
}

BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, INT* widths)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!widths || last < first || last > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (UINT c = first; c <= last; ++c) {
        char16_t ch = static_cast<char16_t>(c);
        // Measured as a string of one character, so the DC's character extra is part of the
        // result. The caller's array needs last - first + 1 entries.
        widths[c - first] = MeasureText(*dc, &ch, 1, false).width;
    }
    return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, INT* widths)
{
    return GetCharWidth32(hdc, first, last, widths);
}

BOOL GetCharABCWidths(HDC hdc, UINT first, UINT last, ABC* abc)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!abc || last < first || last > 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Font& font = *dc->st.font;
    for (UINT c = first; c <= last; ++c) {
        char16_t ch = static_cast<char16_t>(c);
        // The line is used up within this iteration, before the next MeasureText call can evict it
        // from the cache.
        MeasuredText mt = MeasureText(*dc, &ch, 1);
        ABC& out = abc[c - first];
        if (!mt.line) {
            out = ABC {0, static_cast<UINT>(mt.width), 0};
            continue;
        }
        PangoRectangle ink, logical;
        // LayoutLine yields either a Pango layout or, for printable ASCII, a bare glyph string
        // with its font, so the ink box has two sources.
        if (mt.line->layout) {
            pango_layout_get_pixel_extents(mt.line->layout, &ink, &logical);
        } else {
            pango_glyph_string_extents(mt.line->glyphs, mt.line->glyphFont, &ink, &logical);
            // Glyph string extents are in Pango units, unlike the pixel extents of the other
            // branch. Passing ink as the first argument rounds outward, so no ink is cut off.
            pango_extents_to_pixels(&ink, nullptr);
        }
        (void)font;
        // A character without ink, such as a space, has its whole advance reported in abcC.
        if (ink.width <= 0) {
            out = ABC {0, 0, mt.width};
            continue;
        }
        out.abcA = ink.x;
        out.abcB = static_cast<UINT>(ink.width);
        // The three parts sum to the advance, so abcC turns negative when ink overhangs: an
        // advance of 7 with ink at 1 and 7 wide gives 1, 7, -1.
        out.abcC = mt.width - ink.x - ink.width;
    }
    return TRUE;
}

int GetTextFace(HDC hdc, int count, LPWSTR face)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    const LOGFONTW& lf = dc->st.font->lf;
    int len = 0;
    while (len < LF_FACESIZE && lf.lfFaceName[len]) ++len;
    // A null buffer asks for the size needed, terminator included.
    if (!face) return len + 1;
    if (count <= 0) return 0;
    // One place is kept for the terminator: "Arial" with count 4 copies "Ari" and returns 4.
    int n = std::min(len, count - 1);
    std::memcpy(face, lf.lfFaceName, static_cast<size_t>(n) * sizeof(WCHAR));
    face[n] = 0;
    return n + 1;
}

int GetTextCharsetInfo(HDC hdc, void* signature, DWORD)
{
    auto dc = LookupDC(hdc);
    if (!dc) return DEFAULT_CHARSET;
    // 24 bytes is the size of a FONTSIGNATURE; the caller gets it zeroed, with no ranges or code
    // pages marked.
    if (signature) std::memset(signature, 0, 24);
    TEXTMETRICW tm;
    GetTextMetrics(hdc, &tm);
    return tm.tmCharSet;
}

int GetTextCharset(HDC hdc)
{
    return GetTextCharsetInfo(hdc, nullptr, 0);
}

BOOL TranslateCharsetInfo(DWORD* src, CHARSETINFO* cs, DWORD flags)
{
    if (!cs) return FALSE;
    // TCI_SRCCHARSET (1): src holds a charset value.
    UINT charset = flags == 1 ? static_cast<UINT>(reinterpret_cast<uintptr_t>(src)) : ANSI_CHARSET;
    std::memset(cs, 0, sizeof(*cs));
    // Set before the lookup, so after an unlisted charset returns FALSE the structure holds that
    // charset and zeros elsewhere.
    cs->ciCharset = charset;
    switch (charset) {
    case ANSI_CHARSET: cs->ciACP = 1252; break;
    case EASTEUROPE_CHARSET: cs->ciACP = 1250; break;
    case RUSSIAN_CHARSET: cs->ciACP = 1251; break;
    case GREEK_CHARSET: cs->ciACP = 1253; break;
    case TURKISH_CHARSET: cs->ciACP = 1254; break;
    case HEBREW_CHARSET: cs->ciACP = 1255; break;
    case ARABIC_CHARSET: cs->ciACP = 1256; break;
    case BALTIC_CHARSET: cs->ciACP = 1257; break;
    case SHIFTJIS_CHARSET: cs->ciACP = 932; break;
    case GB2312_CHARSET: cs->ciACP = 936; break;
    case HANGUL_CHARSET: cs->ciACP = 949; break;
    case CHINESEBIG5_CHARSET: cs->ciACP = 950; break;
    default: return FALSE;
    }
    return TRUE;
}

namespace {

// Reports one face to proc. Its metrics come from a temporary font selected into a temporary
// memory DC, both gone before proc runs. Returns proc's own result, where 0 asks to stop. Names
// are cut to 31 units to leave room for the terminator.
int CallFor(HDC hdc, const std::u16string& face, BYTE charset, FONTENUMPROCW proc, LPARAM data)
{
    LOGFONTW lf {};
    for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    HFONT f = CreateFontIndirect(&lf);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, f);
    TEXTMETRICW tm;
    GetTextMetrics(mem, &tm);
    // The requested height of -12 is replaced by the measured cell height, so the LOGFONT agrees
    // with the metrics passed beside it.
    lf.lfHeight = tm.tmHeight;
    // TMPF_FIXED_PITCH set means variable pitch, hence the seemingly swapped choice.
    lf.lfPitchAndFamily = static_cast<BYTE>((tm.tmPitchAndFamily & TMPF_FIXED_PITCH ? VARIABLE_PITCH : FIXED_PITCH) |
                                            (tm.tmPitchAndFamily & 0xF0));
    // The old font goes back first, so that f is no longer selected when it is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(f);
    ENUMLOGFONTW elf {};
    elf.elfLogFont = lf;
    return proc(&elf.elfLogFont, &tm, TRUETYPE_FONTTYPE, data);
}

bool FamilyExists(const std::string& name)
{
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &families, &n);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name.c_str()) == 0;
    // The array belongs to the caller, but the families in it belong to the font map and must not
    // be released.
    g_free(families);
    return found;
}

} // namespace

int EnumFontFamiliesEx(HDC hdc, const LOGFONTW* lf, FONTENUMPROCW proc, LPARAM data, DWORD)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (hdc && !LookupDC(hdc)) return 0;
    std::u16string face;
    if (lf)
        for (int i = 0; i < LF_FACESIZE && lf->lfFaceName[i]; ++i) face.push_back(lf->lfFaceName[i]);
    BYTE charset = lf ? lf->lfCharSet : DEFAULT_CHARSET;
    if (!face.empty()) {
        // A Windows face we stand in for counts as present.
        std::string family = Font::SubstituteFamily(face, 0);
        std::string name = vesk::Utf16ToUtf8(face);
        bool known = family.rfind(name + ",", 0) != 0 || FamilyExists(name);
        // proc is not called for an unknown face; the return value 1 alone does not tell the
        // caller whether it was found.
        if (!known) return 1;
        return CallFor(hdc, face, charset, proc, data);
    }
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &families, &n);
    std::vector<std::u16string> names;
    for (int i = 0; i < n; ++i) {
        const char* utf8 = pango_font_family_get_name(families[i]);
        glong len = 0;
        gunichar2* w = g_utf8_to_utf16(utf8, -1, nullptr, &len, nullptr);
        if (w) names.emplace_back(reinterpret_cast<char16_t*>(w), static_cast<size_t>(len));
        g_free(w);
    }
    g_free(families);
    // Sorting makes the callback order independent of the order in which the font map lists
    // families.
    std::sort(names.begin(), names.end());
    int result = 1;
    for (const auto& nm : names) {
        result = CallFor(hdc, nm, charset, proc, data);
        // A zero from proc ends the enumeration and becomes the return value; otherwise the last
        // call's result is returned, or 1 if there were no families.
        if (!result) break;
    }
    return result;
}

int EnumFontFamilies(HDC hdc, LPCWSTR face, FONTENUMPROCW proc, LPARAM data)
{
    LOGFONTW lf {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // A null face leaves the name empty, which makes EnumFontFamiliesEx list all families.
    // Stopping at 31 units keeps the zero terminator from the initialisation.
    if (face)
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
    return EnumFontFamiliesEx(hdc, &lf, proc, data, 0);
}
