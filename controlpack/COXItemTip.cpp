/*
 * Decides whether the list cell under a point needs a tip with its full text, and where that tip
 * goes. GetItemTipData narrows down from view type to row, column and label, leaving with a result
 * code at the first test that fails, then compares the measured text with the visible cell. The
 * data structure carries input such as the point, font, offset and text limit, and takes the
 * output; rectangle, item and column are filled in only together with ITEMTIP_SHOW.
 */
#include "controlpack/COXItemTip.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CHeaderCtrl.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// A topmost window may lie over the taskbar, so the caller then measures against the whole desktop
// instead of the work area.
bool AnyTopmost(HWND w)
{
    for (; w; w = ::GetParent(w))
        if (::GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_TOPMOST) return true;
    return false;
}

} // namespace

void COXItemTip::GetItemTipData(OXITEMTIPDATA* data)
{
    CListCtrl* list = m_control;
    if (!list || !list->m_hWnd || (list->GetStyle() & LVS_TYPEMASK) != LVS_REPORT) {
        data->result = ITEMTIP_NOTIPS;
        return;
    }
    const int rows = list->GetItemCount();
    if (rows == 0) {
        data->result = ITEMTIP_NOCELL;
        return;
    }
    const int top = list->GetTopIndex();
    // The count per page leaves out a partly visible last row, so one more is tested: top 5 with
    // 10 per page covers rows 5 to 15, if the list has that many.
    const int last = std::min(rows - 1, top + list->GetCountPerPage());
    int item = -1;
    CRect bounds;
    for (int row = top; row <= last; ++row) {
        if (list->GetItemRect(row, &bounds, LVIR_BOUNDS) && bounds.PtInRect(data->point)) {
            item = row;
            break;
        }
    }
    if (item < 0) {
        data->result = ITEMTIP_NOCELL;
        return;
    }
    // Columns in display order from the row's left edge.
    CHeaderCtrl* header = list->GetHeaderCtrl();
    const int headerItems = header ? header->GetItemCount() : 0;
    int subitem = -1;
    CRect cell = bounds;
    int left = bounds.left;
    // Columns can be shown in another order than their indexes, so each position is looked up
    // through iOrder while the widths add up. The row's left edge moves with horizontal scrolling,
    // so the point needs no correction.
    for (int position = 0;; ++position) {
        int column = -1;
        for (int k = 0; k < headerItems && column < 0; ++k) {
            HDITEM hd{};
            hd.mask = HDI_ORDER;
            if (header->GetItem(k, &hd) && hd.iOrder == position) column = k;
        }
        if (column < 0) break;
        const int width = list->GetColumnWidth(column);
        if (width < 0) break;
        if (data->point.x >= left && data->point.x < left + width) {
            subitem = column;
            cell.left = left;
            cell.right = left + width;
            break;
        }
        left += width;
    }
    if (subitem < 0) {
        data->result = ITEMTIP_NOCELL;
        return;
    }
    int margin = data->offset;
    // Column 0 may also hold an icon, so the tip is tied to the label alone, widened by a pixel on
    // each side, and uses half the margin.
    if (subitem == 0) {
        CRect label;
        list->GetItemRect(item, &label, LVIR_LABEL);
        label.InflateRect(1, 0);
        if (!label.PtInRect(data->point)) {
            data->result = ITEMTIP_NOTONLABEL;
            return;
        }
        cell.left = label.left;
        cell.right = label.right;
        margin = data->offset / 2;
    }
    cell.DeflateRect(margin, 0);
    const CString text = list->GetItemText(item, subitem);
    if (text.IsEmpty()) {
        data->result = ITEMTIP_NOTHINGTOSHOW;
        return;
    }
    // One place is kept for the terminator, so a limit of 80 passes 79 characters. The limit must
    // be at least 1.
    const int n = std::min(text.GetLength(), data->maxTextLength - 1);
    for (int i = 0; i < n; ++i) data->text[i] = text[i];
    data->text[n] = 0;
    CClientDC dc(list);
    HGDIOBJ old = data->font ? ::SelectObject(dc.GetSafeHdc(), data->font->m_hObject) : nullptr;
    CRect measured(0, 0, 0, 0);
    dc.DrawText(data->text, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    if (old) ::SelectObject(dc.GetSafeHdc(), old);
    LVCOLUMN lc{};
    lc.mask = LVCF_FMT;
    list->GetColumn(subitem, &lc);
    CRect placed(cell.left, cell.top, cell.left + measured.Width(), cell.bottom);
    data->alignment = 0;
    switch (lc.fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        placed.SetRect(cell.right - measured.Width(), cell.top, cell.right, cell.bottom);
        data->alignment = 2;
        break;
    case LVCFMT_CENTER: {
        const int mid = cell.left + cell.Width() / 2;
        // Adding the full width back keeps an odd width whole: a middle of 130 and a width of 91
        // give 85 to 176.
        placed.SetRect(mid - measured.Width() / 2, cell.top, mid - measured.Width() / 2 + measured.Width(), cell.bottom);
        data->alignment = 1;
        break;
    }
    default: break;
    }
    CRect area;
    if (AnyTopmost(::GetParent(list->m_hWnd))) ::GetWindowRect(::GetDesktopWindow(), &area);
    else ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    CRect client;
    list->GetClientRect(&client);
    CRect screenCell = cell;
    list->ClientToScreen(&screenCell);
    // No tip is needed when the text fits its cell, lies within the list's client width and the
    // cell is horizontally on screen; if one of these fails, the tip is shown.
    if (cell.Width() >= measured.Width() && placed.left >= client.left && placed.right <= client.right &&
        screenCell.left >= area.left && screenCell.right <= area.right) {
        data->result = ITEMTIP_NOTHINGTOSHOW;
        return;
    }
    if (measured.Width() > cell.Width()) cell.right = cell.left + measured.Width();
    cell.InflateRect(margin, 0);
    data->rect = CRect(cell.left, cell.top, cell.left + std::min(cell.Width(), measured.Width()), cell.bottom);
    data->offset = margin;
    const bool selected = list->GetItemState(item, LVIS_SELECTED) == LVIS_SELECTED;
    // CLR_INVALID means the caller left the colour open. For an unselected row the background
    // stays CLR_INVALID.
    if (data->textColor == CLR_INVALID)
        data->textColor = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : list->GetTextColor();
    if (data->backgroundColor == CLR_INVALID && selected) data->backgroundColor = ::GetSysColor(COLOR_HIGHLIGHT);
    data->item = item;
    data->subitem = subitem;
    data->result = ITEMTIP_SHOW;
}
