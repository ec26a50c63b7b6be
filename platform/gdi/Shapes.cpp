// Lines and shapes. One-pixel pens are drawn pixel by pixel on bitmaps and
// window surfaces (the last point of a line left out, styles and raster
// operations exact); wider pens and fills go through cairo, and through a
// coverage mask when a raster operation other than R2_COPYPEN is selected.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/shapes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace vesk::gdi;

namespace {

// On/off run lengths of the cosmetic styles.
std::vector<int> StylePattern(const Pen& pen)
{
    // Entries alternate between drawn and skipped pixels, starting with drawn. An empty result
    // means a solid line, which is what PS_SOLID and PS_INSIDEFRAME get.
    switch (pen.Style()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
        std::vector<int> v;
        // Each run is at least one pixel, so a user style of zeros still has a period above zero.
        for (DWORD d : pen.userStyle) v.push_back(std::max<int>(1, static_cast<int>(d)));
        return v;
    }
    default: return {};
    }
}

bool Cosmetic(const DeviceContext& dc, const Pen& pen)
{
    // An extended cosmetic pen is one pixel wide whatever its width field says. Other pens qualify
    // when their scaled width comes to one pixel or less, which takes in width 0.
    if (pen.extended && (pen.style & PS_TYPE_MASK) == PS_COSMETIC) return true;
    return dc.ScaleX(pen.width) <= 1;
}

// A pixel run of one-pixel lines, kept with the position in the style.
class PixelLine {
public:
    // Colours are turned into pixel values once here, so a DC colour changed later does not affect
    // this object. The period stays 0 for a solid pen, which Plot takes as always on.
    PixelLine(DeviceContext& dc, const Pen& pen)
        : dc_(dc), pattern_(StylePattern(pen)), color_(ToPixel(dc.PenColor())), bk_(ToPixel(dc.MapColor(dc.st.bkColor)))
    {
        for (int v : pattern_) period_ += v;
    }

    // From a to b (surface coordinates), b itself left out. A long line
    // is first cut to the visible box so that only pixels that can show are
    // walked (the style keeps its phase).
    void Line(POINT a, POINT b)
    {
        // The longer axis gives the number of pixels Walk would plot, since it moves along that
        // axis on every step. The 64-bit arithmetic keeps distant coordinates from overflowing.
        long long len = std::max(std::llabs(static_cast<long long>(b.x) - a.x), std::llabs(static_cast<long long>(b.y) - a.y));
        RECT box = dc_.EffectiveClip().Box();
        // The box is widened by one pixel on each side so that rounding a cut point does not lose
        // a visible pixel. Right and bottom need no extra, being already one past the last pixel.
        auto inside = [&](POINT p) { return p.x >= box.left - 1 && p.x <= box.right && p.y >= box.top - 1 && p.y <= box.bottom; };
        // Short lines are walked whole even when partly hidden, as Flush drops what is not
        // visible.
        if (len > 1024 && (!inside(a) || !inside(b))) {
            double t0 = 0, t1 = 1;
            double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            // One step of Liang-Barsky clipping. t0 and t1 bound the part of the line still
            // inside, and each call tightens one of them for one edge; false means nothing is
            // left. When p is 0 the line runs parallel to the edge, and only the side it lies on
            // counts.
            auto clip = [&](double p, double q) {
                if (p == 0) return q >= 0;
                double r = q / p;
                if (p < 0) {
                    if (r > t1) return false;
                    t0 = std::max(t0, r);
                } else {
                    if (r < t0) return false;
                    t1 = std::min(t1, r);
                }
                return true;
            };
            double l = box.left - 1.0, r = box.right + 0.0, t = box.top - 1.0, bt = box.bottom + 0.0;
            // The four calls stand for the left, right, top and bottom edges. For a line from x =
            // -1000 to x = 3000 and a box from 0 to 800, l is -1, which gives t0 = 999/4000, and r
            // is 800, which gives t1 = 1800/4000.
            if (!clip(-dx, a.x - l) || !clip(dx, r - a.x) || !clip(-dy, a.y - t) || !clip(dy, bt - a.y)) {
                // A wholly hidden line plots nothing but still moves the style on, so the next
                // segment does not restart the dashes.
                step_ += static_cast<int>(len % 1000000);
                return;
            }
            POINT a2 {static_cast<LONG>(std::lround(a.x + t0 * dx)), static_cast<LONG>(std::lround(a.y + t0 * dy))};
            POINT b2 {static_cast<LONG>(std::lround(a.x + t1 * dx)), static_cast<LONG>(std::lround(a.y + t1 * dy))};
            // The pixels skipped before the visible part count as walked, so the first dash shown
            // falls where it would have without the cut.
            step_ += static_cast<int>(std::llround(t0 * len) % 1000000);
            Walk(a2, b2);
            // Walk leaves out its last point, but a cut end is not the real end of the line, so
            // that pixel is added here.
            if (t1 < 1) Plot(b2.x, b2.y);
            return;
        }
        Walk(a, b);
    }

    // Bresenham from a to b, b left out.
    void Walk(POINT a, POINT b)
    {
        // dy is kept negative so that one error term serves both axes and every direction.
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        int x = a.x, y = a.y;
        // From (0,0) to (3,1) err starts at 2, and the pixels are (0,0), (1,0) and (2,1); the loop
        // stops on reaching (3,1) without plotting it. Equal ends plot nothing.
        while (x != b.x || y != b.y) {
            Plot(x, y);
            int e2 = 2 * err;
            // Both tests use the e2 taken before err changes, so a single pass can move in x and
            // in y, which makes a diagonal step.
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // Decides whether the pixel is drawn and queues it; nothing reaches the target before Flush.
    void Plot(int x, int y)
    {
        bool on = true;
        if (period_) {
            // Finds the run that holds this position. For PS_DASH with runs 18 and 6, step 44
            // gives 44 % 24 = 20, which is past the first 18, so it falls in run 1, a gap.
            int pos = step_ % period_;
            for (size_t i = 0; i < pattern_.size(); ++i) {
                if (pos < pattern_[i]) {
                    on = (i % 2) == 0;
                    break;
                }
                pos -= pattern_[i];
            }
        }
        // Gaps advance the position too; the pattern would otherwise never leave one.
        ++step_;
        // In opaque mode a gap is painted in the background colour, otherwise the pixel is left
        // alone.
        if (!on && dc_.st.bkMode != OPAQUE) return;
        points_.push_back(Px {x, y, on ? color_ : bk_});
    }

    // Writes the queued pixels to the visible parts of the target and empties the queue. It must
    // be called after the last Line, since nothing else does so.
    void Flush()
    {
        if (points_.empty()) return;
        // Right and bottom are exclusive, hence the added one.
        RECT box {points_[0].x, points_[0].y, points_[0].x + 1, points_[0].y + 1};
        for (const Px& p : points_) {
            box.left = std::min<LONG>(box.left, p.x);
            box.top = std::min<LONG>(box.top, p.y);
            box.right = std::max<LONG>(box.right, p.x + 1);
            box.bottom = std::max<LONG>(box.bottom, p.y + 1);
        }
        // Sorted by row and then by column, the same order the search below uses, so each visible
        // run finds its points with a binary search. Without the sort lower_bound would not work.
        std::sort(points_.begin(), points_.end(), [](const Px& a, const Px& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        int rop = dc_.st.rop2;
        size_t i = 0;
        dc_.ForEachVisibleRun(box, [&](uint32_t* row, int x0, int x1, int y) {
            // Runs come in row order; walk the sorted points alongside.
            size_t k = std::lower_bound(points_.begin(), points_.end(), Px {x0, y, 0},
                                        [](const Px& a, const Px& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }) -
                       points_.begin();
            // Takes the points from x0 up to but not including x1 in this row. A pixel queued
            // twice is combined twice, so with R2_XORPEN it returns to what it was.
            for (; k < points_.size() && points_[k].y == y && points_[k].x < x1; ++k) {
                uint32_t& d = row[points_[k].x];
                d = rop == R2_COPYPEN ? points_[k].c : Rop2(rop, d, points_[k].c);
            }
            (void)i;
        });
        points_.clear();
    }

private:
    // One queued pixel in surface coordinates with its final colour, so the style is already
    // settled when Flush runs.
    struct Px {
        int x, y;
        uint32_t c;
    };
    DeviceContext& dc_;
    std::vector<int> pattern_;
    // Sum of the run lengths, or 0 for a solid line.
    int period_ = 0;
    // Position in the style. It carries on from one Line call to the next, so dashes run around
    // the corners of a polyline.
    int step_ = 0;
    uint32_t color_, bk_;
    std::vector<Px> points_;
};

// Runs `draw` (which builds a path and fills or strokes it with the current
// source) so that its coverage lands on the target with the DC's ROP2 and
// the colour given.
void WithRop(DeviceContext& dc, COLORREF color, const std::function<void(cairo_t*)>& draw)
{
    int rop = dc.st.rop2;
    // Plain copying needs no look at the old pixels, and a target that is not an image has no
    // pixel rows to combine with, so both draw directly.
    if (rop == R2_COPYPEN || !dc.TargetIsImage()) {
        cairo_t* cr = dc.Begin();
        if (!cr) return;
        SetCairoColor(cr, color);
        draw(cr);
        dc.End();
        return;
    }
    if (rop == R2_NOP) return;
    int w = dc.TargetWidth(), h = dc.TargetHeight();
    // The mask is as large as the target, so its pixels match those of the target one to one and
    // no offset is needed below.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // Without antialiasing a pixel is either covered or not, which a raster operation needs, as it
    // has no notion of partly applying.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Same transform as the DC's own context.
    cairo_t* dcr = dc.Begin();
    cairo_matrix_t m;
    // Begin is called only to read the matrix and is closed again before the pixels are touched.
    // With that matrix the callback's logical coordinates land in the same place on the mask.
    cairo_get_matrix(dcr, &m);
    dc.End();
    cairo_set_matrix(cr, &m);
    // Only alpha is stored in an A8 surface, so the colour does not matter here; it comes in
    // through Rop2 below.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    draw(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach memory before the data pointer is read.
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    uint32_t pen = ToPixel(color);
    // The mask itself is not clipped; going through the visible runs keeps the result inside the
    // clip.
    dc.ForEachVisibleRun(RECT {0, 0, w, h}, [&](uint32_t* row, int x0, int x1, int y) {
        const unsigned char* mrow = data + y * stride;
        for (int x = x0; x < x1; ++x)
            if (mrow[x] >= 128) row[x] = Rop2(rop, row[x], pen);
    });
    cairo_surface_destroy(mask);
}

void Fill(DeviceContext& dc, const std::function<void(cairo_t*)>& path)
{
    const Brush& b = *dc.st.brush;
    if (b.Null()) return;
    // The direct way uses the brush as the cairo source. The other way goes through WithRop, which
    // combines one colour with the pixels the mask covers.
    if (dc.st.rop2 == R2_COPYPEN || !dc.TargetIsImage()) {
        cairo_t* cr = dc.Begin();
        if (!cr) return;
        dc.SetBrushSource(cr, b);
        path(cr);
        dc.MarkPath(cr, false);
        cairo_fill(cr);
        dc.End();
        return;
    }
    WithRop(dc, dc.BrushColor(b), [&](cairo_t* cr) {
        path(cr);
        cairo_fill(cr);
    });
}

// Strokes a path with a wide (or vector-target) pen.
void Stroke(DeviceContext& dc, const std::function<void(cairo_t*)>& path)
{
    const Pen& pen = *dc.st.pen;
    if (pen.Null()) return;
    WithRop(dc, dc.PenColor(), [&](cairo_t* cr) {
        path(cr);
        // The width is in logical units and is scaled by the context's matrix. Width 0 is drawn as
        // 1.
        double w = std::max(1, pen.width);
        cairo_set_line_width(cr, w);
        int cap = pen.style & PS_ENDCAP_MASK, join = pen.style & PS_JOIN_MASK;
        // Whatever is neither flat nor square gets a round cap, and the joins below likewise fall
        // back to round.
        cairo_set_line_cap(cr, cap == PS_ENDCAP_FLAT ? CAIRO_LINE_CAP_BUTT
                               : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
        // Dashes and dots belong to one-pixel pens; CreatePen makes wider
        // ones solid.
        std::vector<int> style = pen.extended || pen.width <= 1 ? StylePattern(pen) : std::vector<int> {};
        if (!style.empty()) {
            std::vector<double> dashes(style.begin(), style.end());
            // Runs grow with the pen: PS_DOT on an extended pen of width 3 gives dashes and gaps
            // of 9.
            for (double& d : dashes) d *= pen.width > 1 ? pen.width : 1;
            cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
        }
        dc.MarkPath(cr, true);
        cairo_stroke(cr);
    });
}

// Outlines through points (surface coordinates after LpToDp) with a
// one-pixel pen, or through cairo for wide pens and vector targets.
void Outline(DeviceContext& dc, const std::vector<POINT>& logical, bool closed)
{
    const Pen& pen = *dc.st.pen;
    // A null pen draws nothing, and fewer than two points make no line.
    if (pen.Null() || logical.size() < 2) return;
    if (Cosmetic(dc, pen) && dc.TargetIsImage()) {
        PixelLine line(dc, pen);
        std::vector<POINT> pts;
        // The points go to surface pixels before walking, so the line stays one pixel wide under
        // any mapping.
        for (const POINT& p : logical) pts.push_back(dc.DpToSp(dc.LpToDp(p)));
        for (size_t i = 0; i + 1 < pts.size(); ++i) line.Line(pts[i], pts[i + 1]);
        // Each segment leaves out its end, which the next one draws as its start, so a closed
        // outline plots each corner once and raster operations do not hit it twice.
        if (closed) line.Line(pts.back(), pts.front());
        line.Flush();
        return;
    }
    Stroke(dc, [&](cairo_t* cr) {
        // An odd width is centred on the pixel so that its edges fall on pixel borders: width 3 at
        // x = 10 is centred on 10.5 and covers 9 to 12. An even width of 2 covers 9 to 11 without
        // the shift.
        double off = dc.st.pen->width % 2 ? 0.5 : 0;
        cairo_move_to(cr, logical[0].x + off, logical[0].y + off);
        for (size_t i = 1; i < logical.size(); ++i) cairo_line_to(cr, logical[i].x + off, logical[i].y + off);
        if (closed) cairo_close_path(cr);
    });
}

void EllipsePath(cairo_t* cr, double l, double t, double r, double b)
{
    double w = r - l, h = b - t;
    // A zero size must not reach cairo_scale, as a matrix that cannot be inverted puts the context
    // into an error state.
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, l + w / 2, t + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is undone before the caller strokes; the path keeps its shape, while the pen would
    // otherwise be stretched along with the ellipse.
    cairo_restore(cr);
    cairo_close_path(cr);
}

void RoundRectPath(cairo_t* cr, double l, double t, double r, double b, double ew, double eh)
{
    // ew and eh are full diameters, so they are halved, and they are held to half the box so that
    // opposite corners do not overlap: ew = 20 in a box 12 wide gives a radius of 6.
    double rx = std::min(ew / 2, (r - l) / 2), ry = std::min(eh / 2, (b - t) / 2);
    // Without a radius in both directions there is no curve, and the shape is a plain rectangle.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    // Keeps the first arc from being joined by a line to an earlier current point.
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right, with y pointing down. Cairo joins each arc to
    // the end of the previous one, and these joins form the straight sides.
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

RECT Normalized(int l, int t, int r, int b)
{
    // Callers may give the corners in any order; the shapes rely on left not exceeding right and
    // top not exceeding bottom.
    return ClampRect(RECT {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
}

// Inset of the outline path from the shape's box: the path runs through the
// centres of the border pixels, so a wide pen spreads to both sides of it;
// PS_INSIDEFRAME keeps the whole pen inside the box.
double PenInset(const DeviceContext& dc)
{
    const Pen& p = *dc.st.pen;
    if (p.Null()) return 0;
    // Half the pen width moves the whole stroke inside: at scale 1 a pen of width 4 is inset by 2,
    // so its outer edge lies on the box.
    if (p.Style() == PS_INSIDEFRAME) return std::max(1, dc.ScaleX(p.width)) / 2.0;
    return 0.5;
}

} // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // The old position is stored before it is replaced.
    if (old) *old = dc->st.current;
    dc->st.current = POINT {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // The line starts at the current position, so that is updated only after drawing. It moves
    // even when a null pen draws nothing.
    Outline(*dc, {dc->st.current, POINT {x, y}}, false);
    dc->st.current = POINT {x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Unlike PolylineTo, this neither reads nor moves the current position.
    Outline(*dc, std::vector<POINT>(points, points + count), false);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points || count == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The current position becomes the first point, which is why a single given point is enough
    // here.
    std::vector<POINT> pts {dc->st.current};
    pts.insert(pts.end(), points, points + count);
    Outline(*dc, pts, false);
    dc->st.current = points[count - 1];
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points || !counts) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (DWORD i = 0; i < polylines; ++i) {
        // A polyline of fewer than two points is skipped, but the pointer still moves past it so
        // that the next one starts in the right place.
        if (counts[i] >= 2) Outline(*dc, std::vector<POINT>(points, points + counts[i]), false);
        points += counts[i];
    }
    return TRUE;
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points || !counts || polygons <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // All counts are checked before anything is drawn, so a bad one leaves the target untouched.
    for (int k = 0; k < polygons; ++k)
        if (counts[k] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    Fill(*dc, [&](cairo_t* cr) {
        // All polygons go into one path, so the fill rule works across them: with the alternate
        // rule a square inside another one leaves a hole.
        cairo_set_fill_rule(cr, dc->st.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        const POINT* p = points;
        for (int k = 0; k < polygons; ++k) {
            for (int i = 0; i < counts[k]; ++i) {
                if (i == 0) cairo_move_to(cr, p[i].x, p[i].y);
                else cairo_line_to(cr, p[i].x, p[i].y);
            }
            cairo_close_path(cr);
            p += counts[k];
        }
    });
    const POINT* p = points;
    for (int k = 0; k < polygons; ++k) {
        // The outlines are drawn one polygon at a time after the fill, so the borders lie on top
        // and no line joins two polygons.
        if (counts[k] >= 2) Outline(*dc, std::vector<POINT>(p, p + counts[k]), true);
        p += counts[k];
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    if (count < 2) {
        // The handle is tried first, so with a bad DC the call returns without setting
        // ERROR_INVALID_PARAMETER, in the same order as PolyPolygon.
        if (!LookupDC(hdc)) return FALSE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PolyPolygon(hdc, points, &count, 1);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    // An empty box is no error; there is just nothing to draw.
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    const Pen& pen = *dc->st.pen;
    bool cosmetic = Cosmetic(*dc, pen);
    // Right and bottom edges are excluded: the box covers [left, right-1].
    Fill(*dc, [&](cairo_t* cr) {
        // For a box from 0 to 10 a one-pixel pen fills 10 by 10 and the outline then covers the
        // border pixels 0 and 9. A null pen fills 9 by 9, since no border covers the last row and
        // column.
        if (pen.Null() || cosmetic) cairo_rectangle(cr, r.left, r.top, r.right - r.left - (pen.Null() ? 1 : 0), r.bottom - r.top - (pen.Null() ? 1 : 0));
        else {
            double in = PenInset(*dc);
            cairo_rectangle(cr, r.left + in, r.top + in, r.right - r.left - 2 * in, r.bottom - r.top - 2 * in);
        }
    });
    if (pen.Null()) return TRUE;
    if (cosmetic) {
        // The corners lie on the last pixels inside the box, hence the minus one.
        Outline(*dc, {POINT {r.left, r.top}, POINT {r.right - 1, r.top}, POINT {r.right - 1, r.bottom - 1}, POINT {r.left, r.bottom - 1}}, true);
    } else {
        double in = PenInset(*dc);
        // The stroke follows the same inset path as the fill, so no gap shows between the two.
        Stroke(*dc, [&](cairo_t* cr) { cairo_rectangle(cr, r.left + in, r.top + in, r.right - r.left - 2 * in, r.bottom - r.top - 2 * in); });
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    // The fill and the stroke have insets of their own: the fill runs to the centres of the border
    // pixels, while the stroke moves further in for PS_INSIDEFRAME.
    double in = dc->st.pen->Null() ? 0 : 0.5;
    double inW = dc->st.pen->Null() ? 0 : PenInset(*dc);
    // In a box from 0 to 10 the fill spans 0.5 to 9.5 with a pen, and 0 to 9 with a null pen.
    Fill(*dc, [&](cairo_t* cr) { RoundRectPath(cr, r.left + in, r.top + in, r.right - in - (in ? 0 : 1), r.bottom - in - (in ? 0 : 1), width, height); });
    Stroke(*dc, [&](cairo_t* cr) { RoundRectPath(cr, r.left + inW, r.top + inW, r.right - inW, r.bottom - inW, width, height); });
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
    double in = dc->st.pen->Null() ? 0 : PenInset(*dc);
    // Fill and stroke use the same path, and the stroke comes second so that the pen covers the
    // edge of the fill.
    Fill(*dc, [&](cairo_t* cr) { EllipsePath(cr, r.left + in, r.top + in, r.right - in, r.bottom - in); });
    Stroke(*dc, [&](cairo_t* cr) { EllipsePath(cr, r.left + in, r.top + in, r.right - in, r.bottom - in); });
    return TRUE;
}

namespace {

// Arcs run counter-clockwise (on screen) from the ray through (x1,y1) to
// the ray through (x2,y2).
void ArcPath(cairo_t* cr, RECT r, int x1, int y1, int x2, int y2, bool pie)
{
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // The radius is half a pixel short so that the curve runs through the centres of the border
    // pixels: a box from 0 to 10 gives a radius of 4.5, from 0.5 to 9.5. A box one pixel wide has
    // no radius and yields no path.
    double rx = (r.right - r.left) / 2.0 - 0.5, ry = (r.bottom - r.top) / 2.0 - 0.5;
    if (rx <= 0 || ry <= 0) return;
    // Dividing by the radii turns each ray into an angle on the unit circle that the scale below
    // stretches into the ellipse. The points only give directions and need not lie on the curve.
    double a1 = std::atan2((y1 - cy) / ry, (x1 - cx) / rx);
    double a2 = std::atan2((y2 - cy) / ry, (x2 - cx) / rx);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Starting at the centre makes cairo draw the first straight edge to the arc; closing the path
    // draws the second.
    if (pie) cairo_move_to(cr, 0, 0);
    // With y pointing down, falling angles run counter-clockwise on screen. In a box from 0 to
    // 100, rays through (100,50) and (50,0) give 0 and -pi/2, the upper right quarter.
    cairo_arc_negative(cr, 0, 0, 1, a1, a2);
    if (pie) cairo_close_path(cr);
    cairo_restore(cr);
}

} // namespace

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    Fill(*dc, [&](cairo_t* cr) { ArcPath(cr, r, xr1, yr1, xr2, yr2, true); });
    Stroke(*dc, [&](cairo_t* cr) { ArcPath(cr, r, xr1, yr1, xr2, yr2, true); });
    return TRUE;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    RECT r = Normalized(left, top, right, bottom);
    // An arc is an open curve, so the brush is not used.
    Stroke(*dc, [&](cairo_t* cr) { ArcPath(cr, r, xr1, yr1, xr2, yr2, false); });
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->DpToSp(dc->LpToDp(POINT {x, y}));
    COLORREF mapped = dc->MapColor(color);
    // A pixel outside the clip is not written, and the caller learns of it through CLR_INVALID.
    if (!dc->TargetIsImage() || !dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
    // The colour is stored directly, without regard to the selected raster operation. The result
    // is the mapped colour, which may differ from the one passed in.
    dc->ForEachVisibleRun(RECT {p.x, p.y, p.x + 1, p.y + 1}, [&](uint32_t* row, int x0, int, int) { row[x0] = ToPixel(mapped); });
    return mapped;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    POINT p = dc->DpToSp(dc->LpToDp(POINT {x, y}));
    if (!dc->TargetIsImage() || !dc->EffectiveClip().Contains(p.x, p.y)) return CLR_INVALID;
    // Stays CLR_INVALID when no visible run covers the pixel.
    COLORREF c = CLR_INVALID;
    dc->ForEachVisibleRun(RECT {p.x, p.y, p.x + 1, p.y + 1}, [&](uint32_t* row, int x0, int, int) { c = FromPixel(row[x0]); });
    return c;
}
