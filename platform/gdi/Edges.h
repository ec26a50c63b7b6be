// The drawing behind DrawEdge, shared with the frame controls.
#pragma once

#include "platform/gdi/gdidefs.h"

namespace vesk::gdi {

class DeviceContext;

void DrawEdgeRect(DeviceContext& dc, RECT* rect, UINT edge, UINT flags);
// Fills a logical rectangle with a colour (no brush object needed).
void FillSolid(DeviceContext& dc, const RECT& logical, COLORREF color);

} // namespace vesk::gdi
