/*
 * Supplies stock icons, cursors and OBM_ bitmaps by drawing them at run time. StockIcon checks the
 * id, looks in a cache guarded by a mutex, and on a miss draws on a 32x32 cairo surface through
 * DrawIconShape or DrawCursorShape before wrapping the result in an IconObject. StockBitmap goes
 * another way: it selects a fresh bitmap into a temporary DC, lets DrawFrameControl paint it and
 * hands over a new handle on each call. The drawing helpers share one cairo context, and each
 * shape ends in a fill or stroke that empties the path, so the next shape starts clean.
 */
#include "platform/gdi/StockImages.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Edges.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/IconObject.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/SymbolGlyphs.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"

#include <cairo.h>

#include <cmath>
#include <map>
#include <mutex>

namespace vesk::gdi {

namespace {

void Rgb(cairo_t* cr, int r, int g, int b)
{
    // Callers pass channels as 0 to 255, while cairo wants 0.0 to 1.0. Dividing by the double
    // 255.0 avoids integer division, which would turn every value below 255 into 0.
    cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
}

void Disc(cairo_t* cr, int r, int g, int b)
{
    // The arc would be joined by a line to any current point, so the path must be empty on entry.
    // The circle spans 2 to 30 on both axes, leaving a margin of 2 inside the 32x32 image.
    cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
    Rgb(cr, r, g, b);
    // Preserving the path lets the stroke below outline the same circle. The rim uses halved
    // channels, so a fill of 220, 40, 40 gets a rim of 110, 20, 20.
    cairo_fill_preserve(cr);
    Rgb(cr, r / 2, g / 2, b / 2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Label(cairo_t* cr, const char* text, double size)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    // Centres the inked box of the text, not its advance, on (16, 16). The bearings lead from the
    // text origin to the top left of the ink and must be subtracted. With width 10 and x_bearing 1
    // the origin is 16 - 5 - 1 = 10, so the ink runs from 11 to 21; with height 14 and y_bearing
    // -14 the baseline lands at 16 - 7 + 14 = 23.
    cairo_move_to(cr, 16 - e.width / 2 - e.x_bearing, 16 - e.height / 2 - e.y_bearing);
    Rgb(cr, 255, 255, 255);
    cairo_show_text(cr, text);
}

// Standard icons, 32x32.
void DrawIconShape(cairo_t* cr, int id)
{
    switch (id) {
    case 32513: // error
        Disc(cr, 220, 40, 40);
        // Has to follow Disc, which leaves the line width at 1 and its darker rim colour as the
        // source.
        cairo_set_line_width(cr, 3.5);
        Rgb(cr, 255, 255, 255);
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
        break;
    case 32514: Disc(cr, 40, 100, 210); Label(cr, "?", 20); break;
    case 32516: Disc(cr, 40, 100, 210); Label(cr, "i", 20); break;
    case 32515: // warning
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 30, 29);
        cairo_line_to(cr, 2, 29);
        cairo_close_path(cr);
        Rgb(cr, 250, 200, 30);
        cairo_fill_preserve(cr);
        Rgb(cr, 120, 90, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The bar and the dot of the exclamation mark go into one path and are filled together.
        cairo_rectangle(cr, 14.5, 10, 3, 11);
        cairo_rectangle(cr, 14.5, 23, 3, 3);
        Rgb(cr, 0, 0, 0);
        cairo_fill(cr);
        break;
    case 32517: // logo: four panes
        Rgb(cr, 230, 60, 30);
        // Each pane is 12 wide; the first column ends at 15 and the second starts at 17, which
        // leaves a transparent gap of 2.
        cairo_rectangle(cr, 3, 3, 12, 12);
        cairo_fill(cr);
        Rgb(cr, 60, 170, 50);
        cairo_rectangle(cr, 17, 3, 12, 12);
        cairo_fill(cr);
        Rgb(cr, 30, 120, 220);
        cairo_rectangle(cr, 3, 17, 12, 12);
        cairo_fill(cr);
        Rgb(cr, 250, 190, 20);
        cairo_rectangle(cr, 17, 17, 12, 12);
        cairo_fill(cr);
        break;
    case 32518: // shield
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 28, 7);
        cairo_curve_to(cr, 28, 20, 22, 27, 16, 30);
        cairo_curve_to(cr, 10, 27, 4, 20, 4, 7);
        cairo_close_path(cr);
        Rgb(cr, 40, 100, 210);
        cairo_fill(cr);
        break;
    default: // application: a window
        Rgb(cr, 255, 255, 255);
        cairo_rectangle(cr, 3, 5, 26, 22);
        cairo_fill(cr);
        Rgb(cr, 40, 80, 170);
        cairo_rectangle(cr, 3, 5, 26, 5);
        cairo_fill(cr);
        Rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        // The half-pixel offset puts a line of width 1 exactly on whole pixels. The frame's outer
        // edge runs from 3 to 29 and from 5 to 27, the same bounds as the white rectangle filled
        // above.
        cairo_rectangle(cr, 3.5, 5.5, 25, 21);
        cairo_stroke(cr);
        break;
    }
}

// Standard cursors, 32x32, with their hot spots.
POINT DrawCursorShape(cairo_t* cr, int id)
{
    // Paints the current path white with a black border, so the cursor shows on both dark and
    // light backgrounds. The path has to be complete beforehand and is used up here.
    auto outline = [&] {
        Rgb(cr, 255, 255, 255);
        cairo_fill_preserve(cr);
        Rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    auto twoWay = [&](double x0, double y0, double x1, double y1) {
        cairo_set_line_width(cr, 2);
        Rgb(cr, 0, 0, 0);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
        // The angle of the line gives the direction of the head at the second end; the first end
        // adds half a turn so that its head points the other way.
        double a = std::atan2(y1 - y0, x1 - x0);
        for (int end = 0; end < 2; ++end) {
            double x = end ? x1 : x0, y = end ? y1 : y0, d = end ? a : a + M_PI;
            // The tip lies 5 beyond the line's end, and the two back corners sit 2.5 radians to
            // either side, about 4 behind the end and 3 off the axis. For the line from (6, 6) to
            // (26, 26) the angle is 45 degrees and the second tip falls near (29.5, 29.5).
            cairo_move_to(cr, x + 5 * std::cos(d), y + 5 * std::sin(d));
            cairo_line_to(cr, x + 5 * std::cos(d + 2.5), y + 5 * std::sin(d + 2.5));
            cairo_line_to(cr, x + 5 * std::cos(d - 2.5), y + 5 * std::sin(d - 2.5));
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    };
    switch (id) {
    case 32513: // I-beam
        Rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 12, 4.5);
        cairo_line_to(cr, 20, 4.5);
        cairo_move_to(cr, 16.5, 4.5);
        cairo_line_to(cr, 16.5, 27.5);
        cairo_move_to(cr, 12, 27.5);
        cairo_line_to(cr, 20, 27.5);
        cairo_stroke(cr);
        return POINT {16, 16};
    case 32515: // cross
        Rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, 16.5, 4);
        cairo_line_to(cr, 16.5, 29);
        cairo_move_to(cr, 4, 16.5);
        cairo_line_to(cr, 29, 16.5);
        cairo_stroke(cr);
        return POINT {16, 16};
    case 32644: twoWay(4, 16, 28, 16); return POINT {16, 16};
    case 32645: twoWay(16, 4, 16, 28); return POINT {16, 16};
    case 32642: twoWay(6, 6, 26, 26); return POINT {16, 16};
    case 32643: twoWay(26, 6, 6, 26); return POINT {16, 16};
    case 32640:
    case 32646:
        twoWay(4, 16, 28, 16);
        twoWay(16, 4, 16, 28);
        return POINT {16, 16};
    case 32648: // no
        cairo_set_line_width(cr, 3);
        Rgb(cr, 200, 0, 0);
        cairo_arc(cr, 16, 16, 10, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The slash ends about 9.9 from the centre, so it meets the ring of radius 10. The stroke
        // before it has already emptied the path, which keeps the ring and slash unconnected.
        cairo_move_to(cr, 9, 9);
        cairo_line_to(cr, 23, 23);
        cairo_stroke(cr);
        return POINT {16, 16};
    case 32514: // wait: an hourglass
        cairo_move_to(cr, 9, 4);
        cairo_line_to(cr, 23, 4);
        cairo_line_to(cr, 16, 16);
        cairo_line_to(cr, 23, 28);
        cairo_line_to(cr, 9, 28);
        cairo_line_to(cr, 16, 16);
        cairo_close_path(cr);
        outline();
        return POINT {16, 16};
    case 32649: // hand: a pointing finger
        cairo_rectangle(cr, 11.5, 2.5, 4, 14);
        outline();
        // The palm is painted after the finger, so its white fill covers the finger's lower end
        // where they overlap between 14.5 and 16.5.
        cairo_rectangle(cr, 8.5, 14.5, 14, 12);
        outline();
        // The hot spot is the fingertip, not the image centre.
        return POINT {13, 2};
    case 32516: // up arrow
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 24, 12);
        cairo_line_to(cr, 19, 12);
        cairo_line_to(cr, 19, 28);
        cairo_line_to(cr, 13, 28);
        cairo_line_to(cr, 13, 12);
        cairo_line_to(cr, 8, 12);
        cairo_close_path(cr);
        outline();
        return POINT {16, 2};
    default: // arrow (also starting and help)
        cairo_move_to(cr, 1.5, 1.5);
        cairo_line_to(cr, 1.5, 22.5);
        cairo_line_to(cr, 6.5, 17.5);
        cairo_line_to(cr, 10.5, 26.5);
        cairo_line_to(cr, 13.5, 25.5);
        cairo_line_to(cr, 9.5, 16.5);
        cairo_line_to(cr, 16.5, 16.5);
        cairo_close_path(cr);
        outline();
        return POINT {1, 1};
    }
}

bool KnownIcon(int id)
{
    // Ids accepted here without a case of their own in DrawIconShape, such as 32512, get the
    // application window.
    return id >= 32512 && id <= 32518;
}

bool KnownCursor(int id)
{
    // Accepted ids without a case in DrawCursorShape, such as 32512 and 32651, are drawn as the
    // plain arrow.
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

} // namespace

HICON StockIcon(int id, bool cursor)
{
    if (cursor ? !KnownCursor(id) : !KnownIcon(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    static std::mutex lock;
    static std::map<int, HICON> made;
    // Held through lookup, drawing and insertion, so two threads asking for the same image get one
    // handle instead of drawing it twice.
    std::lock_guard<std::mutex> g(lock);
    // Icon and cursor ids overlap: 32513 is the error icon and also the I-beam. Negating cursor
    // ids keeps both in one map.
    int key = cursor ? -id : id;
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    POINT hot {16, 16};
    if (cursor) hot = DrawCursorShape(cr, id);
    else DrawIconShape(cr, id);
    cairo_destroy(cr);
    HICON icon = IconObject::Create(s, !cursor, hot, id);
    made[key] = icon;
    return icon;
}

HBITMAP StockBitmap(int id)
{
    int w = 16, h = 16;
    switch (id) {
    case OBM_CHECKBOXES: w = 13 * 4; h = 13 * 3; break;
    case OBM_CHECK: w = h = 16; break;
    case OBM_SIZE: w = h = 16; break;
    case OBM_MNARROW: w = h = 16; break;
    case OBM_COMBO: w = 16; h = 16; break;
    case OBM_CLOSE: w = 16 * 2; h = 16; break;
    case OBM_UPARROW:
    case OBM_DNARROW:
    case OBM_LFARROW:
    case OBM_RGARROW: w = h = 16; break;
    // Unknown ids leave before the DC and bitmap are created, so there is nothing to release.
    default: SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); return nullptr;
    }
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bmp = static_cast<HBITMAP>(RegisterObject(Bitmap::Create(w, h, false)));
    HGDIOBJ old = SelectObject(screen, bmp);
    RECT all {0, 0, w, h};
    // A system colour passed as a brush is its index plus one, so that index 0 does not look like
    // a null brush.
    FillRect(screen, &all, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    switch (id) {
    case OBM_CHECKBOXES:
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                // A sheet of 13x13 cells: the row picks the control kind, bit 0 of the column
                // means checked and bit 1 pushed. Row 1, column 3 covers (39, 13) to (52, 26) and
                // shows a radio button that is both checked and pushed.
                RECT r {col * 13, row * 13, col * 13 + 13, row * 13 + 13};
                UINT state = row == 1 ? DFCS_BUTTONRADIO : row == 2 ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
                if (col & 1) state |= DFCS_CHECKED;
                if (col & 2) state |= DFCS_PUSHED;
                DrawFrameControl(screen, &r, DFC_BUTTON, state);
            }
        break;
    case OBM_CHECK: DrawFrameControl(screen, &all, DFC_MENU, DFCS_MENUCHECK); break;
    case OBM_MNARROW: DrawFrameControl(screen, &all, DFC_MENU, DFCS_MENUARROW); break;
    case OBM_SIZE: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLSIZEGRIP); break;
    case OBM_COMBO: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLCOMBOBOX); break;
    case OBM_UPARROW: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLUP); break;
    case OBM_DNARROW: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLDOWN); break;
    case OBM_LFARROW: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLLEFT); break;
    case OBM_RGARROW: DrawFrameControl(screen, &all, DFC_SCROLL, DFCS_SCROLLRIGHT); break;
    case OBM_CLOSE: {
        RECT a {0, 0, 16, 16}, b {16, 0, 32, 16};
        DrawFrameControl(screen, &a, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        DrawFrameControl(screen, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED);
        break;
    }
    default: break;
    }
    // The bitmap is taken out of the DC before the DC is deleted, so the caller receives it
    // unselected.
    SelectObject(screen, old);
    DeleteDC(screen);
    return bmp;
}

} // namespace vesk::gdi
