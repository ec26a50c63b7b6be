// Regions: HRGN objects and their algebra.
#pragma once

#include "platform/gdi/gdidefs.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
HRGN ExtCreateRegion(const void* xform, DWORD count, const RGNDATA* data);
// Returns NULLREGION, SIMPLEREGION, COMPLEXREGION or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* box);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
// With a null buffer (or a too small size) returns the size needed.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data);

BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);

namespace vesk::gdi {
class BandRegion;
// The region behind a handle (null with ERROR_INVALID_HANDLE), for the
// window layer's update and visible regions.
const BandRegion* RegionOf(HRGN rgn);
} // namespace vesk::gdi
