// The seam through which the window layer paints: window surfaces and the
// DCs that draw into them.
//
// Every top-level window owns one surface; a child window's DC draws into its
// top-level window's surface at the child's offset, clipped to the visible
// region the window layer computes. Coordinates of the DC (what program code
// passes to TextOut, FillRect, ...) start at the device origin; the visible
// region is in surface coordinates.
#pragma once

#include "platform/gdi/gdidefs.h"

typedef struct _cairo_surface cairo_surface_t;

namespace vesk::gdi {

// An opaque image surface (cairo RGB24: 32 bits per pixel, blue in the low
// byte) filled white. The caller owns the reference (cairo_surface_destroy).
// Null for a size below 1x1 or above 32767 on a side.
cairo_surface_t* CreateWindowSurface(int width, int height);

// A DC drawing into `surface` with its (0,0) at `deviceOrigin` of the surface,
// clipped to `visible` (surface coordinates; null = the whole surface). The
// region is copied; the caller keeps its handle. The DC holds a reference to
// the surface. It starts with the default state of a window DC (stock black
// pen, white brush, system font, black text on white, opaque, MM_TEXT).
HDC CreateSurfaceDC(cairo_surface_t* surface, POINT deviceOrigin, HRGN visible);
// Ends a DC made by CreateSurfaceDC (flushing its drawing into the surface).
// FALSE with ERROR_INVALID_HANDLE for anything else.
BOOL DestroySurfaceDC(HDC dc);
// Moves an existing surface DC (a class or own DC reused across paints):
// new origin and visible region (null = whole surface); selected objects,
// colours and the program's clip region stay.
BOOL SetSurfaceDCOrigin(HDC dc, POINT deviceOrigin, HRGN visible);
// The surface a DC draws into (no new reference), null for a bad handle.
cairo_surface_t* SurfaceOfDC(HDC dc);
// True for a DC made by CreateSurfaceDC.
bool IsSurfaceDC(HDC dc);

// Colours of the system palette for brushes given as (HBRUSH)(COLOR_x + 1)
// and for the 3D edges and frame controls drawn here. The window layer
// installs its GetSysColor; until then a built-in classic palette answers.
using SysColorFunction = COLORREF (*)(int index);
void SetSysColorFunction(SysColorFunction function);
COLORREF SysColor(int index);

// Marks an object as a stock object: DeleteObject then succeeds without
// deleting it (for GetSysColorBrush and the like).
void MakeStockObject(HGDIOBJ object);

// Desktop look: what a display back end sets from the desktop's theme.
// A stock brush painting with the system colour of the moment (the brushes
// of GetSysColorBrush, which keep their handles when the colours change).
HBRUSH CreateSysColorBrush(int index);
// The font DEFAULT_GUI_FONT gives from now on (a new handle; the old one stays valid).
void SetDefaultGuiFont(const LOGFONTW& lf);
// The logical resolution of screen DCs (LOGPIXELSX/Y), 96 until set.
void SetScreenDpi(int dpi);
int ScreenDpi();
// Desktop look end

} // namespace vesk::gdi
