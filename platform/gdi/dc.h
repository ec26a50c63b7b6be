// Device contexts and the objects selected into them.
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/gdi/region.h"

// Objects
HGDIOBJ GetStockObject(int index);
// By GDI convention the result is the object selected before, which callers keep so that they can
// select it back before deleting their own.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// `buffer` is untyped, so the compiler cannot check that the record fits the object: LOGFONTW for
// a font, LOGBRUSH for a brush, BITMAP or DIBSECTION for a bitmap.
int GetObject(HGDIOBJ object, int size, void* buffer);
// A plain token replacement that ignores scope: a member or method spelled GetObjectW after this
// include is renamed too.
#define GetObjectW GetObject

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// "Packed" means that header, colour table and pixels follow one another in a single block, with
// no separate pixel pointer.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The 8x8 50% grey checker drawing code uses for disabled and dragged things.
HBRUSH CreateHalftoneBrush();
HFONT CreateFontIndirect(const LOGFONTW* font);
// Takes the LOGFONTW fields as separate arguments in the order of the record; the byte fields are
// passed as DWORD.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
#define CreateFontW CreateFont
#define CreateFontIndirectW CreateFontIndirect

// DCs
HDC CreateCompatibleDC(HDC dc);
HDC CreateDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* mode);
HDC CreateIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* mode);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// `saved` is a value SaveDC returned; by GDI convention a negative one counts back from the latest
// save, so -1 undoes that one.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
BOOL GdiFlush();

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int rop);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCPenColor(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetBrushOrgEx(HDC dc, POINT* org);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
// `extra` is the total to spread over `breaks` break characters, unlike SetTextCharacterExtra,
// whose amount is added to each character.
BOOL SetTextJustification(HDC dc, int extra, int breaks);

// Coordinates
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// GDI maps device = (logical - window origin) * viewport extent / window extent + viewport origin.
// With window origin 100 and extent 1000, viewport origin 20 and extent 500, logical 300 becomes
// 200 * 500 / 1000 + 20 = 120.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* org);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* org);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetViewportExtEx(HDC dc, SIZE* ext);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
BOOL GetWindowExtEx(HDC dc, SIZE* ext);
// Converts in place: `points` is both input and output.
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);
BOOL GetCurrentPositionEx(HDC dc, POINT* pos);

// Clipping
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, RECT* rect);
// 1 with the DC's clip region copied into rgn, 0 when it has none, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// Palettes: bookkeeping only (every DC is true colour).
struct PALETTEENTRY {
    // Red comes first here but blue comes first in RGBQUAD, so colour tables must be converted
    // entry by entry, not copied as bytes.
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
// The one-element array marks the start of palNumEntries entries, so the block is allocated larger
// than sizeof: 256 entries need 4 + 256 * 4 = 1028 bytes.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
COLORREF GetNearestColor(HDC dc, COLORREF color);
UINT RealizePalette(HDC dc);
