// Drawing calls that live beside the window functions on Windows (filling,
// framing, text layout, edges, frame controls, icons) but only need a DC.
#pragma once

#include "platform/gdi/gdidefs.h"

// Declares painting helpers that take a DC plus a rectangle, region or position, with their look
// chosen by flag groups from gdidefs.h: BDR_ and BF_ for edges, DFC_ and DFCS_ for frame controls,
// DT_ for text, DST_ and DSS_ for DrawState. Fills and frames take a const RECT, while edges,
// frame controls and DrawText take a writable one, through which a result can come back.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL DrawFocusRect(HDC dc, const RECT* rect);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);
// `flags` carries one DST_ kind combined with DSS_ state bits.
BOOL DrawState(HDC dc, HBRUSH brush, DRAWSTATEPROC proc, LPARAM data, WPARAM wdata, int x, int y, int cx,
               int cy, UINT flags);
#define DrawStateW DrawState

int DrawText(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
// `text` is writable, unlike in DrawText, because DT_MODIFYSTRING asks for the shortened string to
// be stored back.
int DrawTextEx(HDC dc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
#define DrawTextW DrawText
#define DrawTextExW DrawTextEx
LONG TabbedTextOut(HDC dc, int x, int y, LPCWSTR text, int count, int tabCount, const INT* tabStops,
                   int tabOrigin);
DWORD GetTabbedTextExtent(HDC dc, LPCWSTR text, int count, int tabCount, const INT* tabStops);
#define TabbedTextOutW TabbedTextOut
#define GetTabbedTextExtentW GetTabbedTextExtent
BOOL GrayString(HDC dc, HBRUSH brush, BOOL (*proc)(HDC, LPARAM, int), LPARAM data, int count, int x, int y,
                int cx, int cy);

BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
