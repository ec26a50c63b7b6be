// Measuring and painting one line of text in a DC's font: the common ground of
// TextOut, ExtTextOut, TabbedTextOut and DrawText.
#pragma once

#include "platform/gdi/gdidefs.h"

#include <vector>

namespace vesk::gdi {

class DeviceContext;
class Font;
struct LineLayout;

struct MeasuredText {
    std::vector<int> advances; // per UTF-16 unit, logical units, extra spacing included
    int width = 0;
    const LineLayout* line = nullptr; // null for symbol faces
};

// Without `forDrawing` the answer may come without a layout (`line` null).
MeasuredText MeasureText(DeviceContext& dc, const char16_t* text, int count, bool forDrawing = true);

// ExtTextOut with the DC's state; `dx` may be null. Returns FALSE only for
// bad arguments.
BOOL PaintText(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
               const INT* dx);

} // namespace vesk::gdi
