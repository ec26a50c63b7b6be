/*
 * Draws and measures list and combo box items in the editor's colour scheme. Colours and fonts are
 * found by element name through FindSyntaxColor, with system colours to fall back on. A box should
 * measure and draw with the same font, or the text will not fit its row.
 */
#include "mainframe/SchemeItemDrawing.h"

#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/controls/stdctrls.h"

COLORREF SchemeColor(LPCTSTR element, int sysColor)
{
    const CSyntaxColorItem* item = FindSyntaxColor(element);
    return item ? item->m_color : ::GetSysColor(sysColor);
}

HFONT CreateSchemeFont(LPCTSTR element)
{
    const CSyntaxColorItem* item = FindSyntaxColor(element);
    // An element without a face name counts as having no font; null then makes DrawSchemeItem keep
    // the font of the device context.
    if (!item || item->m_logFont.lfFaceName[0] == 0) return nullptr;
    return ::CreateFontIndirect(&item->m_logFont);
}

void DrawSchemeItem(const DRAWITEMSTRUCT& item, const CString& text, HFONT font)
{
    const HDC dc = item.hDC;
    // Saving first lets RestoreDC undo font, text colour and background mode together. It also
    // deselects the caller's font, which could not be deleted properly while selected.
    const int saved = ::SaveDC(dc);
    if (font) ::SelectObject(dc, font);
    // itemState is a set of bits, and focus or others may be set as well, so the one bit is masked
    // out.
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF back = selected ? g_selectionBackColor : SchemeColor(u"background window", COLOR_WINDOW);
    const COLORREF fore = selected ? g_selectionTextColor : SchemeColor(u"plain text", COLOR_WINDOWTEXT);
    RECT rc = item.rcItem;
    const HBRUSH brush = ::CreateSolidBrush(back);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, fore);
    ::DrawText(dc, text.GetString(), text.GetLength(), &rc, DT_SINGLELINE | DT_VCENTER);
    ::RestoreDC(dc, saved);
}

void MeasureSchemeItem(HWND hwnd, const CString& text, HFONT font, MEASUREITEMSTRUCT& item)
{
    const HDC dc = ::GetWindowDC(hwnd);
    // Without a device context the item keeps the size it came with.
    if (!dc) return;
    const int saved = ::SaveDC(dc);
    // With no font given, the window's own is asked for, because a fresh window DC starts with the
    // system font and would measure wrongly.
    if (font) ::SelectObject(dc, font);
    else if (HFONT own = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0))) ::SelectObject(dc, own);
    // The space gives an empty item the height of a text line, so its row does not collapse.
    const CString measured = text.IsEmpty() ? CString(u" ") : text;
    SIZE size{0, 0};
    ::GetTextExtentPoint32(dc, measured.GetString(), measured.GetLength(), &size);
    item.itemWidth = static_cast<UINT>(size.cx);
    item.itemHeight = static_cast<UINT>(size.cy);
    ::RestoreDC(dc, saved);
    ::ReleaseDC(hwnd, dc);
}

void FillClientArea(HWND hwnd, HDC dc, COLORREF color)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    const HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
}
