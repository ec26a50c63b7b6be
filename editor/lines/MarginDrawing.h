// The editor's left margin: a line's fold box and bookmark glyphs, the line
// numbers, and the masked glyph transfer they use.
#pragma once

#include "platform/base/windef.h"

class CLineData;

// The x of the bookmark glyphs: right of the fold box.
int MarginGlyphX();

// Draws the margin glyphs of one line at y (the glyphs' top): with code
// folding on, the fold box of a line with children (expanded or folded) at
// x 2; for each bookmark of the line by its kind, the glyph of kinds 0-9
// (breakpoints, execution line; not the block ends 6 and 8) at MarginGlyphX,
// and for an ordinary bookmark a bar from x 0 to 4 in the "background
// bookmark" colour. Hidden anchors draw nothing.
void DrawLineMargin(HDC dc, CLineData* line, int y, int lineHeight);

// Draws `image` where `mask` is white, leaving the DC's pixels where it is
// black: three block transfers of width x height at (x, y) (image XOR, mask
// AND NOT, image XOR). The DC's colours are restored.
void DrawMaskedBitmap(int height, HDC dc, HBITMAP image, HBITMAP mask, int x, int y, int width);

// The fold box of a printed page, scaled from the fold glyph's size: a box of
// scaleX% of its width by scaleY% of its height at (x, y), outlined in black
// with a pen of scaleX / 150 pixels (at least 1), holding a minus (an
// expanded line) or a plus (a folded line) half the box across. Answers the
// box's width; 0, drawing nothing, when the glyph has no size.
int DrawFoldMinusBox(int scaleX, HDC dc, int x, int y, int scaleY, HBITMAP glyph);
int DrawFoldPlusBox(int scaleX, HDC dc, int x, int y, int scaleY, HBITMAP glyph);

// The width, in characters, of the line-number column for a document whose
// last line number (0-based) is given: the digits of its number plus one,
// at least 3.
int MarginNumberWidth(int lastLineNumber);

// Draws "n:" for the 0-based line number (n = lineNumber + 1) so that the
// colon ends one character width left of the left margin; nothing for a
// negative number. In the DC's text colour, font and background mode.
void DrawMarginLineNumber(HDC dc, int lineNumber, int y, int leftMargin, int charWidth);
