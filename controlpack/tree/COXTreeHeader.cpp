/*
 * Turns mouse clicks on the column header into sorts and column fits, and paints the sorted
 * column. A press and release on a column asks the tree to sort from its root; the tree calls back
 * into SetSortMark, which records column and order. The marked column is switched to owner
 * drawing, so its paint request reaches DrawItem through OnChildNotify, while the other columns
 * are left to the native control. The recorded order is 1 for ascending, -1 for descending and 0
 * for no mark, and the next click reads it to choose the direction.
 */
#include "controlpack/tree/COXTreeHeader.h"

#include "controlpack/tree/COXTreeCtrl.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXTreeHeader, CHeaderCtrl)

BEGIN_MESSAGE_MAP(COXTreeHeader, CHeaderCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

COXTreeCtrl* TreeOf(CWnd* header)
{
    // The permanent map yields just windows that already have a C++ object, so the cast sees the
    // real type; a parent that is not a tree gives null.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(header->m_hWnd));
    return dynamic_cast<COXTreeCtrl*>(parent);
}

} // namespace

void COXTreeHeader::OnLButtonDown(UINT, CPoint)
{
    if (COXTreeCtrl* tree = TreeOf(this); tree && ::GetFocus() != tree->m_hWnd) tree->SetFocus();
    m_pressed = TRUE;
    Default();
}

void COXTreeHeader::OnLButtonUp(UINT, CPoint point)
{
    // The native control handles the release first, so that its own tracking of the press is
    // finished before a sort changes the header.
    Default();
    // The flag ties a release to a press on this header. The second press of a double click
    // arrives as a double-click message and does not set it, so a double click sorts once.
    const BOOL wasPressed = m_pressed;
    m_pressed = FALSE;
    COXTreeCtrl* tree = TreeOf(this);
    if (!wasPressed || !tree || ::GetFocus() != tree->m_hWnd) return;
    const DWORD ex = tree->GetExStyle();
    if (!(ex & TVOXS_COLUMNHDR) || (ex & TVOXS_NOSORTHEADER)) return;
    HDHITTESTINFO hit{};
    hit.pt = point;
    HitTest(&hit);
    if (!(hit.flags & HHT_ONHEADER) || (hit.flags & HHT_ONDIVIDER) || hit.iItem < 0) return;
    // Only a column already sorted ascending turns descending. Clicking column 2 three times gives
    // orders 1, -1, 1; moving to column 3 starts at 1 again.
    const BOOL ascending = !(hit.iItem == m_sortColumn && m_sortOrder == 1);
    tree->SortChildren(nullptr, hit.iItem, ascending, nullptr, 0);
}

void COXTreeHeader::OnLButtonDblClk(UINT, CPoint point)
{
    HDHITTESTINFO hit{};
    hit.pt = point;
    HitTest(&hit);
    COXTreeCtrl* tree = TreeOf(this);
    if (tree && (hit.flags & HHT_ONDIVIDER) && hit.iItem >= 0 && hit.iItem < GetItemCount()) {
        tree->SetColumnWidth(hit.iItem, tree->GetOptimalColumnWidth(hit.iItem));
        return;
    }
    Default();
}

void COXTreeHeader::SetSortMark(int column, int order)
{
    if (column == -1) order = 0;
    if (column != m_sortColumn && m_hWnd) {
        HDITEM item{};
        item.mask = HDI_FORMAT;
        if (m_sortColumn >= 0 && GetItem(m_sortColumn, &item)) {
            // The old column goes back to native drawing. Its present format is read first and
            // only these bits change, so its alignment survives.
            item.fmt = (item.fmt & ~HDF_OWNERDRAW) | HDF_STRING;
            SetItem(m_sortColumn, &item);
        }
        item = HDITEM{};
        item.mask = HDI_FORMAT;
        if (order != 0 && column >= 0 && GetItem(column, &item)) {
            // Owner drawing makes the control send WM_DRAWITEM for this column. When only the
            // order flips, the formats are already right and a repaint is enough.
            item.fmt |= HDF_OWNERDRAW;
            SetItem(column, &item);
        }
        Invalidate(TRUE);
    }
    m_sortOrder = order;
    m_sortColumn = column;
    if (m_hWnd) Invalidate(TRUE);
}

BOOL COXTreeHeader::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The parent reflects its WM_DRAWITEM back to the header here; TRUE tells it that the item has
    // been painted.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult) *pResult = TRUE;
        return TRUE;
    }
    return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void COXTreeHeader::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect itemRect(dis->rcItem);
    const int saved = ::SaveDC(dis->hDC);
    ::IntersectClipRect(dis->hDC, itemRect.left, itemRect.top, itemRect.right, itemRect.bottom);
    dc->FillSolidRect(&itemRect, ::GetSysColor(COLOR_BTNFACE));
    // The width of a space is the unit for padding and arrow, so both scale with the header font.
    const int s = dc->GetTextExtent(u" ", 1).cx;
    char16_t text[255] = {};
    HDITEM hd{};
    hd.mask = HDI_TEXT | HDI_FORMAT;
    hd.pszText = text;
    hd.cchTextMax = 255;
    GetItem(static_cast<int>(dis->itemID), &hd);
    UINT format = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER;
    if (hd.fmt & HDF_CENTER) format |= DT_CENTER;
    else if (hd.fmt & HDF_RIGHT) format |= DT_RIGHT;
    CRect textRect = itemRect;
    if (dis->itemState == ODS_SELECTED) textRect.OffsetRect(1, 2);
    const bool sorted = static_cast<int>(dis->itemID) == m_sortColumn;
    textRect.left += 2 * s;
    // With s = 4 and a cell from 0 to 100, sorted text runs from 8 to 68 and the arrow from 78 to
    // 88, so they do not overlap. Unsorted text may reach 92.
    textRect.right -= 2 * s + (sorted ? 6 * s : 0);
    if (!textRect.IsRectEmpty()) {
        const int mode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldText = dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc->DrawText(text, -1, &textRect, format);
        dc->SetTextColor(oldText);
        dc->SetBkMode(mode);
    }
    if (sorted && m_sortOrder != 0) {
        const int R = itemRect.right;
        const int B = itemRect.bottom;
        CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen dark(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        HDC hdc = dc->GetSafeHdc();
        // The previous pen is kept so that it can be selected again before the two local pens are
        // destroyed at the end of the block; GDI does not delete a pen still in use.
        HGDIOBJ old = ::SelectObject(hdc, light.m_hObject);
        // Ascending points up: for s = 4, R = 100 and B = 20 the tip is at (84, 7) and the base at
        // y = 12. The other branch puts the flat side at the top, y = 7, and the tip near y = 13.
        if (m_sortOrder > 0) {
            dc->MoveTo(R - 4 * s, 2 * s - 1);
            dc->LineTo(R - 3 * s, B - 2 * s);
            dc->LineTo(R - 5 * s - 2, B - 2 * s);
            ::SelectObject(hdc, dark.m_hObject);
            dc->MoveTo(R - 5 * s - 1, B - 2 * s - 1);
            dc->LineTo(R - 4 * s, 2 * s - 2);
        } else {
            dc->MoveTo(R - 3 * s, 2 * s - 1);
            dc->LineTo(R - 4 * s - 1, B - 2 * s + 1);
            ::SelectObject(hdc, dark.m_hObject);
            dc->MoveTo(R - 4 * s - 1, B - 2 * s);
            dc->LineTo(R - 5 * s - 1, 2 * s - 1);
            dc->LineTo(R - 3 * s, 2 * s - 1);
        }
        ::SelectObject(hdc, old);
    }
    ::RestoreDC(dis->hDC, saved);
}
