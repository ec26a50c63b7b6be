// A line's text as the caret and the mouse see it: tabs expanded to spaces
// up to the next multiple of the tab size (counted from column 0), measured in
// the DC's font. A line is measured a piece at a time, so that no step copies
// or lays out a whole line of millions of characters at once; for the last
// long line measured, the extent at each piece's end is remembered until an
// edit before it, so that the caret at the end of such a line costs one piece
// and not the whole line.
#pragma once

#include "platform/base/windef.h"

class CLineData;

// The width of the first `count` characters of the line.
int ShownTextExtent(HDC dc, const CLineData* line, int count, int tabSize);

// The character boundary of the line nearest to `x` (x > 0): the first
// boundary at or right of x, or the one before it when that is nearer (right
// on a tie); the line's length when x lies at or past the end.
int ShownTextHit(HDC dc, const CLineData* line, int tabSize, int x);

// The display column of character `index` (tabs to the next multiple of the
// tab size).
int ShownTextColumn(const CLineData* line, int index, int tabSize);

// For drawing a long line scrolled far to the right: the last remembered
// piece end of the line whose x (from column 0, tab stops every tab width in
// pixels) lies left of `limit`, with that x in *x; 0 (and x 0) for a short
// line or none.
int LineTextMarkLeftOf(HDC dc, const CLineData* line, int tabWidthPixels, int limit, int* x);

// The lines whose measurements are remembered (null: none), one per way of
// measuring tabs; read by every edit of every line, so kept plain.
extern const CLineData* g_pRememberedShownLines[2];
void ForgetRememberedShownText(const CLineData* line, int position);

// The line's text changed from `position` on (0: all of it, or the record
// went or was reused): what was remembered of it past there is forgotten.
inline void ForgetShownTextFrom(const CLineData* line, int position)
{
    if (line == g_pRememberedShownLines[0] || line == g_pRememberedShownLines[1])
        ForgetRememberedShownText(line, position);
}
