// Vector stand-ins for the glyphs of the symbol faces controls draw with
// (arrows, check marks, caption buttons, bullets), so they look right without
// those fonts.
#pragma once

#include "platform/gdi/Font.h"

typedef struct _cairo cairo_t;

namespace vesk::gdi {

bool HasSymbolGlyph(SymbolFace face, char16_t c);
// Draws the glyph with the current source into the square cell at (x, top).
void DrawSymbolGlyph(cairo_t* cr, SymbolFace face, char16_t c, double x, double top, double cell);

// Shapes shared with the frame controls.
enum class Arrow { Up, Down, Left, Right };
void FillArrow(cairo_t* cr, Arrow dir, double x, double y, double w, double h);
void FillCheckMark(cairo_t* cr, double x, double y, double w, double h);

} // namespace vesk::gdi
