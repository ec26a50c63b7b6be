// DrawEdge: the 3D borders of buttons, fields and panes.
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Edges.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/drawing.h"

#include <algorithm>

namespace vesk::gdi {

void FillSolid(DeviceContext& dc, const RECT& logical, COLORREF c)
{
    Brush b;
    b.color = c;
    dc.PatRect(dc.LpToSp(logical), PATCOPY, &b);
}

namespace {

// One ring of the border: top/left in `tl`, bottom/right in `br`. Top and
// left stop short of the far corners, which belong to bottom and right.
void Ring(DeviceContext& dc, const RECT& r, UINT sides, COLORREF tl, COLORREF br)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (sides & BF_TOP) FillSolid(dc, RECT {r.left, r.top, r.right - ((sides & BF_RIGHT) ? 1 : 0), r.top + 1}, tl);
    if (sides & BF_LEFT) FillSolid(dc, RECT {r.left, r.top, r.left + 1, r.bottom - ((sides & BF_BOTTOM) ? 1 : 0)}, tl);
    if (sides & BF_BOTTOM) FillSolid(dc, RECT {r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (sides & BF_RIGHT) FillSolid(dc, RECT {r.right - 1, r.top, r.right, r.bottom}, br);
}

} // namespace

void DrawEdgeRect(DeviceContext& dc, RECT* rect, UINT edge, UINT flags)
{
    RECT r = *rect;
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    COLORREF light = SysColor(COLOR_3DLIGHT), hilight = SysColor(COLOR_3DHILIGHT);
    COLORREF shadow = SysColor(COLOR_3DSHADOW), dark = SysColor(COLOR_3DDKSHADOW);
    COLORREF face = SysColor(COLOR_3DFACE);
    auto shrink = [&](RECT& x) {
        x = RECT {x.left + ((flags & BF_LEFT) ? 1 : 0), x.top + ((flags & BF_TOP) ? 1 : 0),
                  x.right - ((flags & BF_RIGHT) ? 1 : 0), x.bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
    };
    if (flags & (BF_MONO | BF_FLAT)) {
        // One colour per ring: frame and window (mono) or shadow and face (flat).
        COLORREF outerColor = (flags & BF_MONO) ? SysColor(COLOR_WINDOWFRAME) : shadow;
        COLORREF innerColor = (flags & BF_MONO) ? SysColor(COLOR_WINDOW) : face;
        if (outer) {
            Ring(dc, r, flags, outerColor, outerColor);
            shrink(r);
        }
        if (inner) Ring(dc, r, flags, innerColor, innerColor);
    } else {
        bool soft = (flags & BF_SOFT) != 0;
        // Top-left and bottom-right colours of each ring, raised or sunken.
        struct RingColors {
            COLORREF raisedTl, raisedBr, sunkenTl, sunkenBr;
        };
        const RingColors outerColors {soft ? hilight : light, dark, soft ? dark : shadow, hilight};
        const RingColors innerColors {soft ? light : hilight, shadow, soft ? shadow : dark, light};
        auto ring = [&](UINT bits, UINT raisedBit, const RingColors& c) {
            // The sunken bit of a ring is the raised bit shifted by one.
            bool raised = (bits & raisedBit) && !(bits & (raisedBit << 1));
            Ring(dc, r, flags, raised ? c.raisedTl : c.sunkenTl, raised ? c.raisedBr : c.sunkenBr);
        };
        if (outer) {
            ring(outer, BDR_RAISEDOUTER, outerColors);
            shrink(r);
        }
        if (inner) ring(inner, BDR_RAISEDINNER, innerColors);
    }
    RECT in = *rect;
    int width = (outer ? 1 : 0) + (inner ? 1 : 0);
    if (flags & BF_LEFT) in.left += width;
    if (flags & BF_TOP) in.top += width;
    if (flags & BF_RIGHT) in.right -= width;
    if (flags & BF_BOTTOM) in.bottom -= width;
    if ((flags & BF_MIDDLE) && in.right > in.left && in.bottom > in.top)
        FillSolid(dc, in, (flags & BF_MONO) ? SysColor(COLOR_WINDOW) : face);
    if (flags & BF_ADJUST) *rect = in;
}

} // namespace vesk::gdi

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    auto dc = vesk::gdi::LookupDC(hdc);
    if (!dc) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & BF_DIAGONAL) {
        // A diagonal edge: one line per ring from corner to corner.
        RECT r = vesk::gdi::ClampRect(*rect);
        vesk::gdi::Brush b;
        b.color = (edge & (BDR_SUNKENOUTER | BDR_SUNKENINNER)) ? vesk::gdi::SysColor(COLOR_3DSHADOW) : vesk::gdi::SysColor(COLOR_3DHILIGHT);
        int w = r.right - r.left, h = r.bottom - r.top, n = std::min(w, h);
        for (int i = 0; i < n; ++i) {
            int x = (flags & BF_LEFT) ? r.left + i : r.right - 1 - i;
            int y = (flags & BF_TOP) ? r.top + i : r.bottom - 1 - i;
            dc->PatRect(dc->LpToSp(RECT {x, y, x + 1, y + 1}), PATCOPY, &b);
        }
        return TRUE;
    }
    RECT r = vesk::gdi::ClampRect(*rect);
    vesk::gdi::DrawEdgeRect(*dc, &r, edge, flags);
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}
