// DrawFrameControl and DrawState: buttons, caption buttons, scroll arrows,
// size grips and menu marks as vectors; disabled (embossed) images.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Edges.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/SymbolGlyphs.h"
#include "platform/gdi/TextOutput.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace vesk::gdi;

namespace {

// Runs `draw` (cairo, logical coordinates, antialiased) with the colour.
// The rectangle of the frame control being drawn: vector parts stay inside it.
thread_local RECT t_controlArea {0, 0, 0, 0};

// Wraps one Begin/End pair around the callback, which only has to build and fill its path. When
// Begin yields no context, nothing is drawn and End is not called. The whole control rectangle is
// marked as drawn rather than the path's own extent, so t_controlArea must be set before the first
// call.
void Vector(DeviceContext& dc, COLORREF color, const std::function<void(cairo_t*)>& draw)
{
    cairo_t* cr = dc.Begin();
    if (!cr) return;
    dc.MarkDrawn(dc.LpToSp(t_controlArea));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    SetCairoColor(cr, dc.MapColor(color));
    draw(cr);
    dc.End();
}

// A glyph drawn normally, or embossed (highlight one pixel down-right, then
// shadow) when inactive.
void Glyph(DeviceContext& dc, UINT state, COLORREF color, const std::function<void(cairo_t*, double, double)>& draw)
{
    // A pushed control shifts its glyph one pixel right and down, and the embossed pair shifts
    // along with it.
    double off = (state & DFCS_PUSHED) ? 1 : 0;
    if (state & DFCS_INACTIVE) {
        // The highlight goes first because the shadow copy has to cover it where the two overlap.
        Vector(dc, SysColor(COLOR_3DHILIGHT), [&](cairo_t* cr) { draw(cr, off + 1, off + 1); });
        Vector(dc, SysColor(COLOR_3DSHADOW), [&](cairo_t* cr) { draw(cr, off, off); });
        return;
    }
    Vector(dc, color, [&](cairo_t* cr) { draw(cr, off, off); });
}

// Takes the shorter side and centres it along the longer one. A 20 by 13 rectangle at the origin
// gives s = 13 and x = 3, hence {3, 0, 16, 13}.
RECT Square(const RECT& r)
{
    int w = r.right - r.left, h = r.bottom - r.top, s = std::min(w, h);
    int x = r.left + (w - s) / 2, y = r.top + (h - s) / 2;
    return RECT {x, y, x + s, y + s};
}

// The edge style is chosen in order: flat, mono, pushed or checked, then plain raised. BF_ADJUST
// shrinks the local box to the interior, and the caller's rectangle receives it only when
// DFCS_ADJUSTRECT is set.
void PushButton(DeviceContext& dc, RECT* r, UINT state)
{
    RECT box = *r;
    if (state & DFCS_FLAT) DrawEdgeRect(dc, &box, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_ADJUST);
    else if (state & DFCS_MONO) DrawEdgeRect(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_MONO | BF_ADJUST);
    else if (state & (DFCS_PUSHED | DFCS_CHECKED)) DrawEdgeRect(dc, &box, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
    else DrawEdgeRect(dc, &box, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST);
    // A button that is both checked and pushed gets the sunken edge without the dither.
    if ((state & DFCS_CHECKED) && !(state & DFCS_PUSHED)) {
        // A checked (latched) button shows a light dither.
        static const std::shared_ptr<Brush> dither = MakeHalftoneBrush();
        // The dither is painted with the DC's text and background colours, so these are borrowed
        // for the one call and put back afterwards.
        COLORREF t = dc.st.textColor, b = dc.st.bkColor;
        dc.st.textColor = SysColor(COLOR_3DHILIGHT);
        dc.st.bkColor = SysColor(COLOR_3DFACE);
        dc.PatRect(dc.LpToSp(box), PATCOPY, dither.get());
        dc.st.textColor = t;
        dc.st.bkColor = b;
    }
    if (state & DFCS_ADJUSTRECT) *r = box;
}

// Draws the border, then the interior, then the mark, each inside what the previous step left:
// BF_ADJUST reduces box to the area within the edge.
void CheckBox(DeviceContext& dc, const RECT& r0, UINT state)
{
    RECT r = Square(r0);
    // Larger squares are cut to 13 pixels around their centre, while smaller ones keep their size.
    // For a 20-pixel square at the origin c and m are 10, giving {4, 4, 17, 17}.
    if (r.right - r.left > 13) {
        int c = (r.left + r.right) / 2, m = (r.top + r.bottom) / 2;
        r = RECT {c - 6, m - 6, c + 7, m + 7};
    }
    RECT box = r;
    bool flat = (state & (DFCS_FLAT | DFCS_MONO)) != 0;
    if (flat) DrawEdgeRect(dc, &box, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else DrawEdgeRect(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    FillSolid(dc, box, grey ? SysColor(COLOR_3DFACE) : SysColor(COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        // A checked three-state box uses the same grey ink as an inactive one, which sets it apart
        // from a plain check.
        COLORREF ink = (state & DFCS_INACTIVE) || ((state & DFCS_BUTTON3STATE) == DFCS_BUTTON3STATE) ? SysColor(COLOR_3DSHADOW) : SysColor(COLOR_WINDOWTEXT);
        Vector(dc, ink, [&](cairo_t* cr) {
            FillCheckMark(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
        });
    }
}

// Builds the ring from discs painted over one another, so their order matters. For a 13-pixel
// square rad is 6: a shadow disc of radius 6, a highlight disc of 5.5 moved half a pixel
// down-right, and the face of radius 4.5. What stays visible is a dark rim at the upper left and a
// light one at the lower right.
void RadioButton(DeviceContext& dc, const RECT& r0, UINT state)
{
    RECT r = Square(r0);
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rad = (r.right - r.left) / 2.0 - 0.5;
    if (state & DFCS_BUTTONRADIOMASK) {
        // The shape's mask: black disc on white.
        FillSolid(dc, r, RGB(255, 255, 255));
        // The mask disc has radius rad + 0.5, half the square's side, so it reaches the square's
        // edges.
        Vector(dc, RGB(0, 0, 0), [&](cairo_t* cr) {
            cairo_arc(cr, cx, cy, rad + 0.5, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        return;
    }
    bool grey = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    Vector(dc, SysColor(COLOR_3DSHADOW), [&](cairo_t* cr) {
        cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    Vector(dc, SysColor(COLOR_3DHILIGHT), [&](cairo_t* cr) {
        cairo_arc(cr, cx + 0.5, cy + 0.5, rad - 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    Vector(dc, grey ? SysColor(COLOR_3DFACE) : SysColor(COLOR_WINDOW), [&](cairo_t* cr) {
        cairo_arc(cr, cx, cy, rad - 1.5, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    if (state & DFCS_CHECKED) {
        Vector(dc, (state & DFCS_INACTIVE) ? SysColor(COLOR_3DSHADOW) : SysColor(COLOR_WINDOWTEXT), [&](cairo_t* cr) {
            // The dot is about a third of the radius but at least 1.5 pixels, so that it stays
            // visible in tiny controls.
            cairo_arc(cr, cx, cy, std::max(1.5, rad * 0.35), 0, 2 * M_PI);
            cairo_fill(cr);
        });
    }
}

} // namespace

// Clamps the rectangle, writes it back to the caller and dispatches on the control type. The cases
// leave through break, not return, because the pen mode changed below has to be restored at the
// end. An unknown type draws nothing and fails with ERROR_INVALID_PARAMETER.
BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DeviceContext& d = *dc;
    RECT r = ClampRect(*rect);
    *rect = r;
    // Vector reads this to mark the drawn area, so it is set before anything is painted.
    t_controlArea = r;
    int oldMode = d.st.rop2;
    d.st.rop2 = R2_COPYPEN;
    BOOL ok = TRUE;
    switch (type) {
    case DFC_BUTTON:
        // The radio bits are tested first, then push, and the check box is the fallback, since
        // DFCS_BUTTONCHECK is zero and cannot be tested for. PushButton receives the caller's own
        // rectangle so that DFCS_ADJUSTRECT can update it.
        if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOMASK | DFCS_BUTTONRADIOIMAGE)) {
            if ((state & 0xFF) == DFCS_BUTTONRADIOIMAGE) {
                RadioButton(d, r, state & ~DFCS_BUTTONRADIOMASK);
            } else RadioButton(d, r, state);
        } else if (state & DFCS_BUTTONPUSH) PushButton(d, rect, state);
        else CheckBox(d, r, state);
        break;
    case DFC_CAPTION:
    case DFC_SCROLL: {
        // The low byte names the part to draw; the flags for pushed, inactive, flat and so on lie
        // above it.
        UINT part = state & 0xFF;
        if (type == DFC_SCROLL && (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT)) {
            FillSolid(d, r, SysColor(COLOR_3DFACE));
            // Three pairs of diagonal lines in the bottom-right corner.
            int s = std::min(r.right - r.left, r.bottom - r.top);
            // The pairs lie at distances 2 and 3, 6 and 7, 10 and 11 from the corner, highlight
            // first and shadow second.
            for (int k = 0; k < 3; ++k) {
                int d0 = 2 + 4 * k; // distance of the line from the corner
                for (int j = 0; j < 2; ++j) {
                    COLORREF c = j == 0 ? SysColor(COLOR_3DHILIGHT) : SysColor(COLOR_3DSHADOW);
                    int dd = d0 + j;
                    // Each line climbs from the bottom row (t = 0) to the rightmost column (t =
                    // dd), pixel by pixel. The bounds check below drops pixels that fall outside a
                    // small rectangle.
                    for (int t = 0; t <= dd && t < s; ++t) {
                        int x = r.right - 1 - (dd - t), y = r.bottom - 1 - t;
                        if (x >= r.left && y >= r.top) FillSolid(d, RECT {x, y, x + 1, y + 1}, c);
                    }
                }
            }
            break;
        }
        RECT face = *rect;
        // DFCS_CHECKED is removed so that these buttons never get the latched dither.
        // DFCS_ADJUSTRECT is forced because the glyph needs the interior; the caller's rectangle
        // changes only if the caller asked for it.
        PushButton(d, &face, (state & ~DFCS_CHECKED) | DFCS_ADJUSTRECT);
        if (state & DFCS_ADJUSTRECT) *rect = face;
        RECT g = Square(face);
        // A scroll arrow leaves an eighth of the square free on each side, and at least one pixel.
        // With a 16-pixel square the inset is 2 and the glyph size 12.
        double inset = type == DFC_CAPTION ? 1.0 : std::max(1.0, (g.right - g.left) / 8.0);
        double gx = g.left + inset, gy = g.top + inset, gs = g.right - g.left - 2 * inset;
        COLORREF ink = SysColor(COLOR_BTNTEXT);
        Glyph(d, state, ink, [&](cairo_t* cr, double ox, double oy) {
            if (type == DFC_CAPTION) {
                // The characters are Marlett's codes for the caption symbols; a part not listed
                // here gets 'r', the close cross.
                char16_t c = part == DFCS_CAPTIONMIN ? u'0' : part == DFCS_CAPTIONMAX ? u'1'
                           : part == DFCS_CAPTIONRESTORE ? u'2' : part == DFCS_CAPTIONHELP ? u's' : u'r';
                DrawSymbolGlyph(cr, SymbolFace::Marlett, c, gx + ox, gy + oy, gs);
            } else {
                Arrow a = part == DFCS_SCROLLUP ? Arrow::Up : part == DFCS_SCROLLLEFT ? Arrow::Left
                        : part == DFCS_SCROLLRIGHT ? Arrow::Right : Arrow::Down;
                FillArrow(cr, a, gx + ox, gy + oy, gs, gs);
            }
        });
        break;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
        // Menu marks are drawn black on white, for the caller to blit as a mask.
        FillSolid(d, r, RGB(255, 255, 255));
        RECT g = Square(r);
        UINT part = state & 0xFF;
        Vector(d, RGB(0, 0, 0), [&](cairo_t* cr) {
            // The marks scale with the square. At s = 20 the check mark fills 14 pixels starting
            // at 3, the bullet has a radius of 3.6 and the arrow spans 5 to 15.
            double s = g.right - g.left;
            if (part == DFCS_MENUCHECK) FillCheckMark(cr, g.left + s * 0.15, g.top + s * 0.15, s * 0.7, s * 0.7);
            else if (part == DFCS_MENUBULLET) {
                cairo_arc(cr, g.left + s / 2, g.top + s / 2, s * 0.18, 0, 2 * M_PI);
                cairo_fill(cr);
            } else {
                // DFCS_MENUARROWRIGHT is the submenu mark of right-to-left menus, hence the arrow
                // pointing left.
                FillArrow(cr, part == DFCS_MENUARROWRIGHT ? Arrow::Left : Arrow::Right, g.left + s * 0.25, g.top + s * 0.25, s * 0.5, s * 0.5);
            }
        });
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        ok = FALSE;
        break;
    }
    d.st.rop2 = oldMode;
    return ok;
}

namespace {

// Draws the content of a DrawState call at (x, y) into `target`.
void DrawContent(HDC target, UINT type, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
                 UINT flags)
{
    switch (type) {
    case DST_TEXT:
    case DST_PREFIXTEXT: {
        auto* s = reinterpret_cast<LPCWSTR>(data);
        int n = static_cast<int>(wdata);
        if (!s) return;
        // A length of zero or less means the string is terminated by a null, so its units are
        // counted here.
        if (n <= 0) {
            n = 0;
            while (s[n]) ++n;
        }
        RECT r = RectOf(x, y, cx, cy);
        UINT fmt = DT_SINGLELINE | DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0);
        if (flags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
        if (flags & DSS_PREFIXONLY) fmt |= DT_PREFIXONLY;
        if (flags & DSS_RIGHT) fmt |= DT_RIGHT;
        DrawText(target, s, n, &r, fmt);
        break;
    }
    case DST_ICON: DrawIconEx(target, x, y, reinterpret_cast<HICON>(data), cx, cy, 0, nullptr, DI_NORMAL); break;
    case DST_BITMAP: {
        HDC mem = CreateCompatibleDC(target);
        HGDIOBJ old = SelectObject(mem, reinterpret_cast<HBITMAP>(data));
        // A null result means the bitmap could not be selected, in which case nothing is copied
        // and only the memory DC is cleaned up.
        if (old) {
            BitBlt(target, x, y, cx, cy, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
        }
        DeleteDC(mem);
        break;
    }
    default:
        if (proc) {
            SetViewportOrgEx(target, x, y, nullptr);
            proc(target, data, wdata, cx, cy);
            SetViewportOrgEx(target, 0, 0, nullptr);
        }
        break;
    }
}

} // namespace

// An image without a state flag is drawn straight into the DC. For DSS_DISABLED, DSS_MONO and
// DSS_UNION the content is rendered off-screen, reduced to a yes/no ink map and painted from that
// map in the state's colours.
BOOL DrawState(HDC hdc, HBRUSH hbrush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy,
               UINT flags)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    UINT type = flags & 0xF;
    if (type == DST_COMPLEX && !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size from the object when not given.
    if (cx == 0 || cy == 0) {
        if (type == DST_TEXT || type == DST_PREFIXTEXT) {
            auto* s = reinterpret_cast<LPCWSTR>(data);
            RECT r {0, 0, 0, 0};
            // Measures only, because of DT_CALCRECT. A wdata of zero turns into -1, DrawText's
            // sign for a null-terminated string. Afterwards only the dimension given as zero is
            // replaced.
            if (s) DrawText(hdc, s, wdata ? static_cast<int>(wdata) : -1, &r, DT_SINGLELINE | DT_CALCRECT | (type == DST_TEXT ? DT_NOPREFIX : 0));
            if (!cx) cx = r.right;
            if (!cy) cy = r.bottom;
        } else if (type == DST_ICON) {
            auto i = LookupIcon(reinterpret_cast<HICON>(data));
            if (!i) return FALSE;
            if (!cx) cx = i->width;
            if (!cy) cy = i->height;
        } else if (type == DST_BITMAP) {
            BITMAP bm;
            if (!GetObject(reinterpret_cast<HBITMAP>(data), sizeof(bm), &bm)) return FALSE;
            if (!cx) cx = bm.bmWidth;
            if (!cy) cy = bm.bmHeight;
        }
    }
    if (!(flags & (DSS_DISABLED | DSS_UNION | DSS_MONO))) {
        // Text must not paint its background box, so the mode is switched for this call and then
        // restored.
        int mode = SetBkMode(hdc, TRANSPARENT);
        DrawContent(hdc, type, proc, data, wdata, x, y, cx, cy, flags);
        SetBkMode(hdc, mode);
        return TRUE;
    }
    // An empty image counts as success; it also keeps zero or negative sizes away from the bitmap
    // and the ink vector below.
    if (cx <= 0 || cy <= 0) return TRUE;
    // Render black on white off-screen, then paint the dark pixels in the
    // state's colours.
    BITMAPINFO bi {};
    // The negative height makes the bitmap top-down, and 32-bit rows have no padding, so pixel (x,
    // y) is found at y * cx + x.
    bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bitsPtr = nullptr;
    HBITMAP scratch = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bitsPtr, nullptr, 0);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ oldBmp = SelectObject(mem, scratch);
    // A new memory DC has its own default font, so the caller's is selected to give the text the
    // same shape and size.
    HGDIOBJ oldFont = SelectObject(mem, dc->st.font->handle);
    RECT all {0, 0, cx, cy};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    DrawContent(mem, type, proc, data, wdata, 0, 0, cx, cy, flags);
    // Pending drawing has to reach the bitmap before its bits are read directly.
    GdiFlush();
    auto* px = static_cast<uint32_t*>(bitsPtr);
    std::vector<uint8_t> ink(static_cast<size_t>(cx) * cy);
    for (int i = 0; i < cx * cy; ++i) {
        uint32_t p = px[i];
        // Weighs red, green and blue 3:6:1. Pure green gives 1530 / 10 = 153 and counts as ink,
        // while yellow gives 229 and does not.
        int lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        ink[i] = lum < 160;
    }
    // The ink map is complete, so the bitmap can go. It is deselected first, because a bitmap
    // still selected into a DC refuses deletion.
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBmp);
    DeleteDC(mem);
    DeleteObject(scratch);
    // Paints the ink map in one colour, moved by (ox, oy). The visible runs come in surface
    // coordinates, so s.left and s.top are subtracted to index the map.
    auto paint = [&](int ox, int oy, COLORREF c, bool dither) {
        uint32_t pixel = ToPixel(dc->MapColor(c));
        RECT s = dc->LpToSp(RectOf(static_cast<long long>(x) + ox, static_cast<long long>(y) + oy, cx, cy));
        dc->ForEachVisibleRun(s, [&](uint32_t* row, int x0, int x1, int yAbs) {
            int yy = yAbs - s.top;
            for (int xAbs = x0; xAbs < x1; ++xAbs) {
                int xx = xAbs - s.left;
                // The dither keeps pixels whose xx + yy is even, a checkerboard that is fixed to
                // the image and not to the surface.
                if (ink[static_cast<size_t>(yy) * cx + xx] && (!dither || ((xx + yy) & 1) == 0)) row[xAbs] = pixel;
            }
        });
    };
    // As in Glyph, the offset highlight goes under the shadow copy. DSS_DISABLED takes precedence
    // over DSS_MONO, and DSS_UNION is what remains.
    if (flags & DSS_DISABLED) {
        paint(1, 1, SysColor(COLOR_3DHILIGHT), false);
        paint(0, 0, SysColor(COLOR_3DSHADOW), false);
    } else if (flags & DSS_MONO) {
        // Without a usable brush the mono image takes the DC's text colour.
        auto b = hbrush ? ResolveBrush(hbrush) : nullptr;
        paint(0, 0, b ? dc->BrushColor(*b) : dc->st.textColor, false);
    } else {
        paint(0, 0, SysColor(COLOR_3DSHADOW), true);
    }
    return TRUE;
}
