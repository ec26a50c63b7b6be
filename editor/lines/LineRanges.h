// Colour questions about a line's ranges that painting asks without a device
// context.
#pragma once

#include "platform/base/windef.h"

class CLineData;
struct ColorRange;

// The colour a background node paints with.
COLORREF GetRangeBackgroundColor(const ColorRange* node);
// Whether a colour range of the line lies (partly) on a background whose
// colour is not the window colour.
bool OverlapsColoredBackground(const ColorRange* range, const CLineData* line);
