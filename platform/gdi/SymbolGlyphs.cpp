/*
 * Draws the symbols of Marlett and Wingdings character codes as cairo shapes, so no symbol font is
 * needed to show them. HasSymbolGlyph tells whether a code has a shape, and DrawSymbolGlyph paints
 * it into a square cell, in the source colour already set on the context. The two cover the same
 * codes, and a new symbol has to be added to both. Arrows and check marks come from FillArrow and
 * FillCheckMark, which place themselves in a given box, and frames come from Box.
 */
#include "platform/gdi/SymbolGlyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vesk::gdi {

void FillArrow(cairo_t* cr, Arrow dir, double x, double y, double w, double h)
{
    // A solid triangle centred in the box, half as deep as it is wide.
    double cx = x + w / 2, cy = y + h / 2;
    // Half the base, rounded down to a whole number; the depth equals s as well. A 16x16 box gives
    // s = 8, a triangle 16 wide and 8 deep, and a 15x15 box gives s = 7.
    double s = std::floor(std::min(w, h) / 2);
    // Keeps the arrow visible in tiny boxes: it stays 4 wide and 2 deep, even if that reaches past
    // the box.
    if (s < 2) s = 2;
    double half = s / 2;
    // Discards any path left on the context, which the fill would otherwise paint as well.
    cairo_new_path(cr);
    switch (dir) {
    case Arrow::Up:
        cairo_move_to(cr, cx - s, cy + half / 1.0);
        cairo_line_to(cr, cx + s, cy + half);
        cairo_line_to(cr, cx, cy - half);
        break;
    case Arrow::Down:
        cairo_move_to(cr, cx - s, cy - half);
        cairo_line_to(cr, cx + s, cy - half);
        cairo_line_to(cr, cx, cy + half);
        break;
    case Arrow::Left:
        cairo_move_to(cr, cx + half, cy - s);
        cairo_line_to(cr, cx + half, cy + s);
        cairo_line_to(cr, cx - half, cy);
        break;
    case Arrow::Right:
        cairo_move_to(cr, cx - half, cy - s);
        cairo_line_to(cr, cx - half, cy + s);
        cairo_line_to(cr, cx + half, cy);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void FillCheckMark(cairo_t* cr, double x, double y, double w, double h)
{
    // Works in the largest square that fits, centred along the longer side. A box of 20x10 gives s
    // = 10 and shifts the mark right by 5, so its corners are at (6.5, 5), (9, 7.5) and (13.5,
    // 2.5) from the box's corner.
    double s = std::min(w, h);
    double ox = x + (w - s) / 2, oy = y + (h - s) / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, ox + s * 0.15, oy + s * 0.50);
    cairo_line_to(cr, ox + s * 0.40, oy + s * 0.75);
    cairo_line_to(cr, ox + s * 0.85, oy + s * 0.25);
    // The width and cap set here stay on the context afterwards; DrawSymbolGlyph undoes them with
    // its save and restore.
    cairo_set_line_width(cr, std::max(1.5, s * 0.14));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_stroke(cr);
}

namespace {

void Box(cairo_t* cr, double x, double y, double w, double h, double t, double top)
{
    // A hollow frame made of four filled bars, with its own thickness for the top edge so that it
    // can look like a title bar. The bars overlap at the corners, which cairo's default winding
    // rule fills solid because all of them run the same way round. They are added to the current
    // path, so that must be empty.
    cairo_rectangle(cr, x, y, w, top);
    cairo_rectangle(cr, x, y, t, h);
    cairo_rectangle(cr, x + w - t, y, t, h);
    cairo_rectangle(cr, x, y + h - t, w, t);
    cairo_fill(cr);
}

} // namespace

bool HasSymbolGlyph(SymbolFace face, char16_t c)
{
    if (face == SymbolFace::Marlett)
        return (c >= u'0' && c <= u'8') || c == u'a' || c == u'b' || c == u'h' || c == u'i' || c == u'j' ||
               c == u'k' || c == u'l' || c == u'm' || c == u'n' || c == u'o' || c == u'p' || c == u'q' ||
               c == u'r' || c == u's' || c == u't' || c == u'u' || c == u'v' || c == u'w' || c == u'x' || c == u'y';
    if (face == SymbolFace::Wingdings)
        return c == 0xFC || c == 0xFB || c == 0xFE || c == 0xFD || c == 0xA8 || c == 0x6C || c == 0x6E ||
               c == 0x9F || (c >= 0xE7 && c <= 0xEA) || (c >= 0xDF && c <= 0xE2);
    return false;
}

void DrawSymbolGlyph(cairo_t* cr, SymbolFace face, char16_t c, double x, double top, double cell)
{
    double s = cell;
    // Grows with the cell but never drops below one pixel: a cell of 16 gives 1, a cell of 24
    // gives 2.
    double t = std::max(1.0, std::round(s / 12)); // stroke thickness
    // Protects the caller's line width, cap and antialiasing. The save must be matched on both
    // ways out, which is why the Wingdings branch restores before it returns.
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    if (face == SymbolFace::Wingdings) {
        switch (c) {
        case 0xFC: FillCheckMark(cr, x, top, s, s); break;
        case 0xFB:
        case 0xFD:
            cairo_set_line_width(cr, std::max(1.5, s * 0.12));
            cairo_move_to(cr, x + s * 0.25, top + s * 0.25);
            cairo_line_to(cr, x + s * 0.75, top + s * 0.75);
            cairo_move_to(cr, x + s * 0.75, top + s * 0.25);
            cairo_line_to(cr, x + s * 0.25, top + s * 0.75);
            cairo_stroke(cr);
            if (c == 0xFD) Box(cr, x + s * 0.1, top + s * 0.1, s * 0.8, s * 0.8, t, t);
            break;
        case 0xFE:
            Box(cr, x + s * 0.1, top + s * 0.1, s * 0.8, s * 0.8, t, t);
            FillCheckMark(cr, x + s * 0.15, top + s * 0.15, s * 0.7, s * 0.7);
            break;
        case 0xA8: Box(cr, x + s * 0.15, top + s * 0.15, s * 0.7, s * 0.7, t, t); break;
        case 0x6E: cairo_rectangle(cr, x + s * 0.2, top + s * 0.2, s * 0.6, s * 0.6); cairo_fill(cr); break;
        case 0x6C:
        // One shape at two sizes: 0x6C has twice the radius of 0x9F.
        case 0x9F: cairo_arc(cr, x + s / 2, top + s / 2, s * (c == 0x6C ? 0.3 : 0.15), 0, 2 * M_PI); cairo_fill(cr); break;
        case 0xDF: case 0xE7: FillArrow(cr, Arrow::Left, x, top, s, s); break;
        case 0xE0: case 0xE8: FillArrow(cr, Arrow::Right, x, top, s, s); break;
        case 0xE1: case 0xE9: FillArrow(cr, Arrow::Up, x, top, s, s); break;
        case 0xE2: case 0xEA: FillArrow(cr, Arrow::Down, x, top, s, s); break;
        default: break;
        }
        cairo_restore(cr);
        return;
    }
    double m = std::round(s * 0.12); // margin of caption glyphs
    // From here on the cell is snapped to whole pixels, which the caption glyphs need because they
    // are drawn without antialiasing. Wingdings shapes have already returned and keep their
    // fractional position.
    x = std::round(x);
    top = std::round(top);
    s = std::round(s);
    if (c == u'0' || c == u'1' || c == u'2') cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    switch (c) {
    case u'0': // minimise
        // In a cell of 16, with m = 2 and t = 1, the bar starts 3 from the left and 12 from the
        // top and is 7 wide and 2 high.
        cairo_rectangle(cr, x + m + t, top + s - m - 2 * t, std::round((s - 2 * m) * 0.6), 2 * t);
        cairo_fill(cr);
        break;
    case u'1': // maximise
        Box(cr, x + m, top + m, s - 2 * m, s - 2 * m, t, 2 * t);
        break;
    case u'2': { // restore: a window in front of another
        // In a cell of 16 each window is 9 wide; the back one sits at (5, 2) and the front one at
        // (2, 5).
        double w = std::round((s - 2 * m) * 0.75);
        double bx = x + s - m - w, by = top + m;  // back
        double fx = x + m, fy = top + s - m - w;  // front
        // The back window shows only where the front one does not cover it.
        cairo_rectangle(cr, bx, by, w, 2 * t);
        cairo_rectangle(cr, bx + w - t, by, t, w);
        // Only the part of the left edge above the front window is drawn, and below only the part
        // of the bottom edge to its right. With the numbers above both are 3 long. The max keeps a
        // length from turning negative.
        cairo_rectangle(cr, bx, by, t, std::max(0.0, fy - by));
        cairo_rectangle(cr, fx + w, by + w - t, std::max(0.0, bx + w - fx - w), t);
        cairo_fill(cr);
        Box(cr, fx, fy, w, w, t, 2 * t);
        break;
    }
    case u'r': // close
    case u'x':
        cairo_set_line_width(cr, std::max(1.5, t * 1.6));
        cairo_move_to(cr, x + m, top + m);
        cairo_line_to(cr, x + s - m, top + s - m);
        cairo_move_to(cr, x + s - m, top + m);
        cairo_line_to(cr, x + m, top + s - m);
        cairo_stroke(cr);
        break;
    case u's': { // help: a question mark
        cairo_set_line_width(cr, std::max(1.5, t * 1.5));
        // Angles grow clockwise on screen, so the arc starts at the left, passes over the top and
        // ends 54 degrees beyond the right side. The line then joins it to the stem's lower end,
        // above the separate dot.
        cairo_arc(cr, x + s / 2, top + s * 0.35, s * 0.17, M_PI, 2.3 * M_PI);
        cairo_line_to(cr, x + s / 2, top + s * 0.62);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + s / 2 - t, top + s * 0.72, 2 * t, 2 * t);
        cairo_fill(cr);
        break;
    }
    case u'3': FillArrow(cr, Arrow::Left, x, top, s, s); break;
    case u'4': FillArrow(cr, Arrow::Right, x, top, s, s); break;
    case u'5': FillArrow(cr, Arrow::Up, x, top, s, s); break;
    case u'6': FillArrow(cr, Arrow::Down, x, top, s, s); break;
    // The same arrows as '3' and '4' in a box of 0.6 of the cell, centred by the inset of 0.2.
    case u'7': FillArrow(cr, Arrow::Left, x + s * 0.2, top + s * 0.2, s * 0.6, s * 0.6); break;
    case u'8': FillArrow(cr, Arrow::Right, x + s * 0.2, top + s * 0.2, s * 0.6, s * 0.6); break;
    case u'a':
    case u'b': FillCheckMark(cr, x, top, s, s); break;
    case u'h': cairo_arc(cr, x + s / 2, top + s / 2, s * 0.18, 0, 2 * M_PI); cairo_fill(cr); break;
    case u'i': cairo_arc(cr, x + s / 2, top + s / 2, s * 0.12, 0, 2 * M_PI); cairo_fill(cr); break;
    case u'j': case u'k': case u'l': case u'm': case u'n': // parts of a radio button
        // 'n' gives the filled dot, while 'j' to 'm' all give the same ring.
        if (c == u'n' || c == u'i') {
            cairo_arc(cr, x + s / 2, top + s / 2, s * 0.2, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, t);
            cairo_arc(cr, x + s / 2, top + s / 2, s * 0.4, 0, 2 * M_PI);
            cairo_stroke(cr);
        }
        break;
    case u'o': case u'p': case u'q': case u'y': { // size grip diagonals
        cairo_set_line_width(cr, t);
        for (int k = 1; k <= 3; ++k) {
            // Three parallel diagonals across the bottom right corner, each cutting off d on both
            // edges: 4, 8 and 12 in a cell of 16.
            double d = s * k / 4.0;
            cairo_move_to(cr, x + s - d, top + s);
            cairo_line_to(cr, x + s, top + s - d);
        }
        cairo_stroke(cr);
        break;
    }
    case u't': case u'u': case u'v': case u'w': // small arrows of tree and menu items
        // Half the cell, inset by a quarter: a cell of 16 leaves a box of 8 and an arrow 8 wide
        // and 4 deep.
        FillArrow(cr, c == u't' ? Arrow::Up : c == u'u' ? Arrow::Down : c == u'v' ? Arrow::Left : Arrow::Right,
                  x + s * 0.25, top + s * 0.25, s * 0.5, s * 0.5);
        break;
    default: break;
    }
    cairo_restore(cr);
}

} // namespace vesk::gdi
