// Items of the list and combo boxes that take their looks from the editor's
// colour scheme: plain text on the window background, a selected item in the
// selection colours, one line vertically centred.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/winuser.h"

// An element's colour, or the system colour when the scheme lacks it.
COLORREF SchemeColor(LPCTSTR element, int sysColor);
// A new font of a text element ("$controls text", "$workspace text"), or
// null when the scheme lacks it; the caller deletes it.
HFONT CreateSchemeFont(LPCTSTR element);
// Draws one item with `font` (the device context's own when null).
void DrawSchemeItem(const DRAWITEMSTRUCT& item, const CString& text, HFONT font);
// The size of an item's text on the window's device context; an empty text
// is as big as one space.
void MeasureSchemeItem(HWND hwnd, const CString& text, HFONT font, MEASUREITEMSTRUCT& item);
// Fills a window's client area with a colour (the boxes' background).
void FillClientArea(HWND hwnd, HDC dc, COLORREF color);
