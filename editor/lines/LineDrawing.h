// Drawing one line of the editor: its background, its text range by range
// with tabs expanded and optional white-space marks, a selected range and the
// cell after the line's end. The view decides where each line goes; these
// routines draw at the coordinates and into the DC they are given (text
// aligned at its top-left corner), and leave the DC's colours and
// background mode as they found them unless stated.
//
// CLineData::DrawLine and CLineData::DrawRange (CLineDataDrawing.cpp) draw a
// line's colour ranges with these.
#pragma once

#include "platform/base/windef.h"

class CBookmark;
class CLineData;
class ILineDrawView;
struct ColorRange;

// The "Highlight current line" preference: the caret's row gets the
// "background current line" colour.
extern bool g_bHighlightCurrentLine;

// No single system call draws more than 256 characters or measures more than
// 512, and drawing stops at x 28000, so that a long line costs no more than
// the part of it that can be seen.
constexpr int kMaxDrawnPerCall = 256;
constexpr int kMaxMeasuredPerCall = 512;
constexpr int kDrawStopX = 28000;
// The control-character mark.
constexpr TCHAR kControlCharMark = 0xB7;

// Width and height of the characters [from, to) of a line (to -1: the line
// end) with tabs expanded to the view's tab stops, where the stops are those
// of the line's column 0: the width is the distance between where `from` and
// `to` are drawn. The range is clamped to the line; an empty range has width
// 0 and the height of a space.
SIZE MeasureTabbedText(int from, int to, const ILineDrawView* view, HDC dc, const CLineData* line);

// Draws the characters [from, from + count) of the line at (x, y) in the
// DC's text colour and background mode, tab stops every tab width from the
// view's column 0, stopping when x reaches 28000. With white space shown,
// marks follow in the "comment" colour: the tab and space marks of the
// settings, a middle dot for other control characters and, when the span
// reaches the end of the line's text, the end-of-line mark after it.
// Answers the width drawn and the text height (a space's height when
// nothing was drawn).
SIZE DrawTabbedTextWithMarks(const ILineDrawView* view, HDC dc, const CLineData* line, int x, int y, int from,
                             int count);

// How many of the first `count` characters of `text` fit `width` pixels with
// tabs expanded (the text starting on a tab stop): steps up 10 characters at
// a time to bound the answer, then down one at a time until the extent fits.
// 0 when not even one character fits; a width of 0 or less tries only the
// first 10.
int FitChars(const ILineDrawView* view, const TCHAR* text, int width, HDC dc, int count);

// Sets the DC's text colour for a colour range: the range's element, the
// "de-emphasis" element for comments (and text on coloured blocks) in a view
// that de-emphasises them, the system window-text colour without syntax
// colouring.
void SetRangeTextColor(const ColorRange* range, const ILineDrawView* view, HDC dc, const CLineData* line);

// Draws [from, to) of the line in the selection colours, opaque; with
// `withLineEnd` one selected space after it (the selected line end).
// Re-colours the line first when needed. Answers the x after the drawing.
int DrawSelectedRange(ILineDrawView* view, HDC dc, CLineData* line, int x, int y, int from, int to, bool withLineEnd);

// The cell after the line's last character at (x, y), a space wide plus one
// pixel: the row's background, then the end-of-line mark when white space is
// shown. `carriedBlock` is the block start carried into this row (see
// PaintLineBackground); it is not changed. Answers x + the space width.
int DrawLineEnd(CLineData* line, int x, int y, ILineDrawView* view, HDC dc, bool currentLine,
                CBookmark* carriedBlock);

// Paints behind one row within `paint`: the current-line colour on the
// caret's row (`currentLine`) when highlighted, else the line's background
// ranges, then the marked blocks. `carriedBlock` holds the block-start
// bookmark of an earlier row whose block is still open; it is updated for
// the next row (null when no block stays open).
void PaintLineBackground(const RECT& paint, CLineData* line, HDC dc, bool currentLine, CBookmark** carriedBlock,
                         ILineDrawView* view);
