// What the line-drawing sources share among themselves.
#pragma once

#include "platform/base/windef.h"

class CLineData;
class ILineDrawView;

namespace linedraw {

// At most `limit` of n characters, not ending inside a surrogate pair.
int PieceLength(const TCHAR* text, int n, int limit);
// The view's tab width in pixels, at least 1.
int TabWidthOf(const ILineDrawView* view);
// The tab origin for text drawn at x: a tab stop of column 0 at or left of x.
int TabOrigin(int x, int columnZeroX, int tabWidth);
SIZE SpaceExtent(HDC dc);
// Lays n characters out from x, tab stops every tabWidth from origin,
// measuring at most 512 characters per call; positions[i] (when given) gets
// the x of character i, *height (when given and 0) the text height. Answers
// the x after the text.
int LayOut(HDC dc, const TCHAR* text, int n, int x, int origin, int tabWidth, int* positions, int* height);
void FillSolid(HDC dc, const RECT& rect, COLORREF color);
// The colour of a scheme element by name (the fallback when there is none).
COLORREF SchemeColor(LPCTSTR name, COLORREF fallback);
// DrawTabbedTextWithMarks, with the end-of-line mark optional; the marks in
// the DC's text colour instead of the "comment" colour when asked (printing
// in black and white).
SIZE DrawSpan(const ILineDrawView* view, HDC dc, const CLineData* line, int x, int y, int from, int count,
              bool endOfLineMark, bool marksInTextColor = false);

} // namespace linedraw
