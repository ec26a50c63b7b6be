// A monochrome mask of a bitmap for drawing it with its black pixels left
// out (the font dialog's TrueType mark is drawn through one).
#pragma once

class CBitmap;

// Makes `mask` a monochrome bitmap of the source's size whose bits are set
// where the source is not black. False when the source has no bits or the
// mask cannot be made.
bool CreateInvertedMask(CBitmap& mask, CBitmap& source);
