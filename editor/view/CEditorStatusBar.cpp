/*
 * Draws the owner-drawn panes of the status bar from the text, colour and font the bar stores for
 * them, and forwards a left click to the main window as a request for the line-end menu.
 */
#include "editor/view/CEditorStatusBar.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/seams/MainWindowMessages.h"
#include "platform/gdi/wingdi.h"

IMPLEMENT_DYNAMIC(CEditorStatusBar, COXStatusBar)

BEGIN_MESSAGE_MAP(CEditorStatusBar, COXStatusBar)
    ON_WM_SYSCOLORCHANGE()
    ON_WM_CONTEXTMENU()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CEditorStatusBar::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->hDC) return;
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    if (index < 0 || index >= GetCount()) return;
    UINT id = 0, style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    // The bar keeps the text also while the pane is disabled (the control
    // is given none then); a text shows up to its first line end.
    CString text = GetPaneText(index);
    // "Ready\r\nmore" has its first line end at 5 and is drawn as "Ready".
    const int end = text.FindOneOf(u"\r\n");
    if (end >= 0) text = text.Left(end);
    HDC dc = lpDrawItemStruct->hDC;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF color = (style & SBPS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT) : GetPaneTextColor(index);
    const COLORREF oldColor = ::SetTextColor(dc, color);
    HFONT font = GetPaneFont(index);
    // A pane without a font of its own is drawn in the one already selected; the null oldFont then
    // skips the restore below.
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    RECT rect = lpDrawItemStruct->rcItem;
    ::DrawText(dc, text, text.GetLength(), &rect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
}

void CEditorStatusBar::OnSysColorChange()
{
    COXStatusBar::OnSysColorChange();
    // The grey of disabled panes is read from the system while drawing, so a repaint is enough to
    // pick up the new colour.
    Invalidate();
}

void CEditorStatusBar::OnContextMenu(CWnd*, CPoint)
{
    // The bar offers no menu of its own.
    Default();
}

void CEditorStatusBar::OnLButtonDown(UINT, CPoint point)
{
    // The main window receives screen coordinates, which do not depend on where the bar lies.
    ClientToScreen(&point);
    if (HWND main = GetMainFrameWindow())
        ::SendMessage(main, UM_LINE_END_MENU, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
}
