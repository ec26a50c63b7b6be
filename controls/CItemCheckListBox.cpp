/*
 * Adds a change report and its own text drawing to the check list. A mouse press is judged by
 * comparing the entry's check before and after the base class has handled it, so a click that
 * merely selects reports nothing. Drawing lets the base class go first and then paints the label
 * over its text.
 */
#include "controls/CItemCheckListBox.h"

#include "platform/win/controls/stdctrls.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CItemCheckListBox, CCheckListBox)

LRESULT CItemCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
        return CCheckListBox::WindowProc(message, wParam, lParam);
    // The casts keep the sign: a coordinate left of or above the client area is negative, and
    // would otherwise read as a large positive number.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    BOOL outside = TRUE;
    const int index = ItemFromPoint(point, outside);
    const bool exists = !outside && index >= 0 && index < GetCount();
    const int before = exists ? GetCheck(index) : 0;
    const LRESULT result = CCheckListBox::WindowProc(message, wParam, lParam);
    // The window is tested again, because handlers run by the base call may have destroyed it.
    if (exists && m_hWnd && GetCheck(index) != before)
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, UM_CHOOSE_OPTION_CHANGED, index, 0);
    return result;
}

void CItemCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An empty list asks for its focus to be drawn with item -1, which has no text.
    if (!dis || static_cast<int>(dis->itemID) < 0) return;
    if (!(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    // The box and the focus come from the check list; the text is ours.
    CCheckListBox::DrawItem(dis);
    const int index = static_cast<int>(dis->itemID);
    const HDC dc = dis->hDC;
    const int itemHeight = GetItemHeight(0);
    // The check box is taken to be as wide as the row is high, so a row of 20 starts its text 23
    // pixels in; a height of 2 or less falls back to 13.
    const int box = itemHeight > 2 ? itemHeight : 13;
    RECT rc = dis->rcItem;
    rc.left += box + 3;
    const bool enabled = IsWindowEnabled() && IsEnabled(index);
    const bool selected = enabled && (dis->itemState & ODS_SELECTED);
    COLORREF text = enabled ? ::GetSysColor(COLOR_WINDOWTEXT) : RGB(128, 128, 128);
    COLORREF back = ::GetSysColor(COLOR_WINDOW);
    if (selected) {
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        back = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    const COLORREF oldText = ::SetTextColor(dc, text);
    const COLORREF oldBack = ::SetBkColor(dc, back);
    CString label;
    GetText(index, label);
    SIZE extent{};
    ::GetTextExtentPoint32(dc, u"Ay", 2, &extent);
    // Centres the line: text 14 high in a row of 20 starts 3 down. Taller text starts at the row's
    // top, not above it.
    const int y = rc.top + std::max(0, static_cast<int>((rc.bottom - rc.top - extent.cy) / 2));
    ::ExtTextOut(dc, rc.left, y, ETO_OPAQUE, &rc, label, static_cast<UINT>(label.GetLength()), nullptr);
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}
