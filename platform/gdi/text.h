// Text output and font measurement.
#pragma once

#include "platform/gdi/gdidefs.h"

BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
#define TextOutW TextOut
#define ExtTextOutW ExtTextOut
BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint(HDC dc, LPCWSTR text, int count, SIZE* size);
// Fits as many characters as go into maxExtent (when fit is given) and
// answers each prefix's extent in dx.
BOOL GetTextExtentExPoint(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size);
#define GetTextExtentPoint32W GetTextExtentPoint32
#define GetTextExtentExPointW GetTextExtentExPoint
BOOL GetTextMetrics(HDC dc, TEXTMETRICW* tm);
#define GetTextMetricsW GetTextMetrics
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, INT* widths);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, INT* widths);
#define GetCharWidth32W GetCharWidth32
#define GetCharWidthW GetCharWidth
BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, ABC* abc);
#define GetCharABCWidthsW GetCharABCWidths
int GetTextFace(HDC dc, int count, LPWSTR face);
#define GetTextFaceW GetTextFace
int GetTextCharsetInfo(HDC dc, void* signature, DWORD flags);
int GetTextCharset(HDC dc);
BOOL TranslateCharsetInfo(DWORD* src, CHARSETINFO* cs, DWORD flags);
// Calls proc once per family (face null), or once for the named face when a
// font of that name or its stand-in exists; answers the value proc last
// returned, or 1 when proc was never called.
int EnumFontFamilies(HDC dc, LPCWSTR face, FONTENUMPROCW proc, LPARAM data);
int EnumFontFamiliesEx(HDC dc, const LOGFONTW* lf, FONTENUMPROCW proc, LPARAM data, DWORD flags);
#define EnumFontFamiliesW EnumFontFamilies
#define EnumFontFamiliesExW EnumFontFamiliesEx
