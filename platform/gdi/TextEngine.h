// Text through Pango: one Pango context per thread at 96 dpi, cached layouts,
// measurement and painting of one line of UTF-16 text.
#pragma once

#include "platform/gdi/gdidefs.h"

#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _cairo cairo_t;

namespace vesk::gdi {

class Font;
struct CellMetrics;

PangoContext* ThreadPangoContext();
CellMetrics MeasureCell(PangoFontDescription* desc);

// One line of text laid out in a font. Advances are whole pixels per UTF-16
// unit (the second unit of a surrogate pair gets 0), so extents and caret
// positions add up as on Windows.
// Printable ASCII in a font that gives each of those characters its own
// glyph needs no shaping: its glyphs come from a per-font table and `layout`
// stays null; everything else is a Pango layout.
struct LineLayout {
    PangoLayout* layout = nullptr;      // owned by the cache
    PangoGlyphString* glyphs = nullptr; // owned by the cache
    PangoFont* glyphFont = nullptr;     // owned by the font's glyph table
    std::vector<int> advances;          // per UTF-16 unit
    int width = 0;
};

// Lays out text (control characters shown as spaces) in the font; the result
// stays valid until the next call on this thread.
const LineLayout& LayoutLine(Font& font, const char16_t* text, int count);
// The advances LayoutLine would give printable ASCII text, read from the
// font's glyph table without laying anything out; false (and `advances`
// untouched) for other text or a font without such a table.
bool PrintableAsciiAdvances(Font& font, const char16_t* text, int count, int* advances);
// Paints a laid-out line with its left baseline point at (x, y) of `cr`
// (user space); when dx is given, glyphs are placed at those advances.
void ShowLine(cairo_t* cr, const LineLayout& line, double x, double y, const double* dx, int count);

} // namespace vesk::gdi
