// Row drawing: indentation with tree lines and buttons, images and the cell
// texts of every column, all read from the items; and the hit test that maps
// a point to the parts of a row.
#include "controlpack/tree/COXTreeCtrl.h"

#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// The list control keeps its image lists under the LVSIL_ numbers passed as which. The handle may
// be null when no list is set, so callers test it before use.
HIMAGELIST ListOf(const CListCtrl* list, int which)
{
    return reinterpret_cast<HIMAGELIST>(list->SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

} // namespace

BOOL COXTreeCtrl::HasFocus() const { return m_hWnd && ::GetFocus() == m_hWnd; }

// Gives a zero size for a missing list, which lets callers add image widths to a position without
// a separate check.
CSize COXTreeCtrl::ImageSize(int which) const
{
    HIMAGELIST list = ListOf(this, which);
    int cx = 0, cy = 0;
    if (!list || !ImageList_GetIconSize(list, &cx, &cy)) return CSize(0, 0);
    return CSize(cx, cy);
}

int COXTreeCtrl::ImageWidth(int which) const { return ImageSize(which).cx; }

COLORREF COXTreeCtrl::RowBackground() const
{
    // A disabled tree takes the button face colour. Images, tree lines and unselected cells all
    // fill from here, so a row keeps one background.
    return IsWindowEnabled() ? GetTextBkColor() : ::GetSysColor(COLOR_BTNFACE);
}

COLORREF COXTreeCtrl::CellTextColor(COXTreeItem* item, int column) const
{
    // The order matters: a disabled item turns grey even if it has a colour of its own, and the
    // column's own colour comes before the control's text colour.
    if (item->IsDisabled()) return ::GetSysColor(COLOR_BTNSHADOW);
    if (item->HasColor(column)) return item->GetColor(column);
    return GetTextColor();
}

// Returns the pixels between the row's left edge and the first image or text. Drawing, hit
// testing, editing and tips all start from this value, so a change here moves all of them
// together. A null item counts as depth 0.
int COXTreeCtrl::GetItemIndent(const COXTreeItem* item) const
{
    int depth = item ? item->Depth() : 0;
    // The root style counts only together with lines or buttons; otherwise one level is taken off.
    // With m_indent 20 and a depth of 3 the indent is 60 with it and 40 without. The clamp below
    // keeps depth 0 from going negative.
    const bool atRoot = (m_treeStyle & TVS_LINESATROOT) && (m_treeStyle & (TVS_HASLINES | TVS_HASBUTTONS));
    if (!atRoot) --depth;
    return std::max(0, depth) * m_indent;
}

CRect COXTreeCtrl::GetButtonRect(const CRect& cell) const
{
    // The side is half the cell height but at least 9 pixels. A cell 20 wide and 17 high gives
    // max(8, 9) = 9, placed 6 pixels from the left and 4 from the top.
    const int side = std::max(cell.Height() * 5 / 10, 9);
    CRect r;
    r.left = cell.left + (cell.Width() - side + 1) / 2;
    r.top = cell.top + (cell.Height() - side + 1) / 2;
    r.right = r.left + side;
    r.bottom = r.top + side;
    return r;
}

// Paints a framed box with a minus when expanded and a plus when not. The frame and the signs use
// whatever pen the caller has selected into the DC.
void COXTreeCtrl::DrawButton(CDC* dc, const CRect& square, BOOL isExpanded, COLORREF background)
{
    dc->Rectangle(&square);
    CRect inner = square;
    inner.DeflateRect(1, 1);
    if (!inner.IsRectEmpty()) dc->FillSolidRect(&inner, background);
    const int midY = square.top + (square.bottom - square.top) / 2;
    const int midX = square.left + (square.right - square.left) / 2;
    // LineTo leaves out its end pixel, so a 9 pixel square starting at 0 gets pixels 2 to 6,
    // evenly around the middle at 4.
    dc->MoveTo(square.left + 2, midY);
    dc->LineTo(square.right - 2, midY);
    if (!isExpanded) {
        dc->MoveTo(midX, square.top + 2);
        dc->LineTo(midX, square.bottom - 2);
    }
}

// Draws one cell of the tree lines. Shape 0 is a branch to the right alone, 1 a vertical line
// passing through, 2 a corner from above, 3 a vertical line with a branch, and 4 a corner leading
// downwards. Other values draw nothing.
void COXTreeCtrl::DrawLine(CPen* pen, int shape, const CRect& cell, CDC* dc)
{
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), pen->m_hObject);
    const int x = cell.left + (cell.right - cell.left) / 2;
    const int mid = cell.top + (cell.bottom - cell.top) / 2;
    switch (shape) {
    case 0: dc->MoveTo(x - 1, mid); break;
    case 1:
        dc->MoveTo(x, cell.top - 1);
        dc->LineTo(x, cell.bottom);
        break;
    case 2:
        dc->MoveTo(x, cell.top - 1);
        dc->LineTo(x, mid);
        break;
    case 3:
        dc->MoveTo(x, cell.top - 1);
        dc->LineTo(x, cell.bottom);
        dc->MoveTo(x, mid);
        break;
    case 4:
        // Drawn from the bottom upwards so that the pen ends in the middle of the cell, where the
        // shared branch line after the switch begins.
        dc->MoveTo(x, cell.bottom + 1);
        dc->LineTo(x, mid);
        break;
    default: break;
    }
    // Each shape but 1 has left the current position at the middle of the cell, so this single
    // call adds the branch to the right edge.
    if (shape != 1 && shape >= 0 && shape <= 4) dc->LineTo(cell.right, mid);
    ::SelectObject(dc->GetSafeHdc(), old);
}

// Draws the images of one cell from left to right and moves position.left past each one. DrawItem
// then uses position.left as the start of the text, so an image that is skipped must leave
// position alone.
void COXTreeCtrl::DrawItemImages(CDC* dc, COXTreeItem* item, CRect& position, int column, BOOL selected)
{
    HIMAGELIST small = ListOf(this, LVSIL_SMALL);
    const bool lively = HasFocus() && IsWindowEnabled();
    auto draw = [&](HIMAGELIST list, int index, COLORREF fill, UINT style, bool setBk) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        int top = position.top;
        // An image lower than the row is centred: 16 pixels in a row of 20 start 2 pixels down. A
        // taller one starts at the row's top.
        if (cy < position.Height()) top += (position.Height() - cy) / 2;
        CRect box(position.left, position.top, position.left + cx, position.bottom);
        dc->FillSolidRect(&box, fill);
        COLORREF oldBk = CLR_NONE;
        // The background colour belongs to the image list, not to this drawing call, so the old
        // value is put back after the image is drawn.
        if (setBk) oldBk = ImageList_SetBkColor(list, fill);
        ImageList_Draw(list, index, dc->GetSafeHdc(), position.left, top, style);
        if (setBk) ImageList_SetBkColor(list, oldBk);
        position.left += cx;
    };
    if (column > 0) {
        const COXTreeSubItem* sub = item->GetSubItem(column);
        // A column other than the first shows an image only if its record carries the image flag
        // and a non-negative index. Without one, the text begins at the cell's left edge.
        if (!small || !sub || !(sub->flags & COXTreeSubItem::kImage) || sub->image < 0) return;
        if (selected) draw(small, sub->image, lively ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_BTNFACE), ILD_FOCUS, true);
        else draw(small, sub->image, RowBackground(), ILD_TRANSPARENT, false);
        return;
    }
    HIMAGELIST state = ListOf(this, LVSIL_STATE);
    if (state && (item->item.state & TVIS_STATEIMAGEMASK)) {
        // Bits 12 to 15 hold the state image counted from one, with zero for none. A state of
        // 0x2000 gives 2, which becomes index 1 in the image list.
        const int index = static_cast<int>((item->item.state >> 12) & 0xF) - 1;
        draw(state, index, lively ? GetTextBkColor() : ::GetSysColor(COLOR_BTNFACE), ILD_TRANSPARENT, false);
    }
    TVITEM tv{};
    tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item->Handle();
    tv.stateMask = TVIS_SELECTED;
    GetItem(&tv);
    // The image follows the selected state that GetItem has just returned. The state image was
    // drawn before it, so it stands to the left, as GetItemPartRect also assumes.
    const int image = (tv.state & TVIS_SELECTED) ? tv.iSelectedImage : tv.iImage;
    if (small && image >= 0) draw(small, image, RowBackground(), ILD_TRANSPARENT, false);
}

// Paints the cell in two layers: the whole cell in cellBackground, then a box around the text in
// the DC's background colour. That is how a selection without full row covers the label but not
// the rest of the column.
void COXTreeCtrl::DrawCellText(LPCTSTR text, int columnFormat, BOOL focusRect, COLORREF cellBackground, UINT textFormat,
                               const CRect& cell, CDC* dc)
{
    // LPSTR_TEXTCALLBACK is a marker value and not the address of a string, so it must be stopped
    // here before DrawText reads through it.
    if (!dc->RectVisible(&cell) || !text || text == LPSTR_TEXTCALLBACK) return;
    // FillSolidRect changes the DC's background colour. The caller's colour is saved and put back
    // because the text box below is filled with it.
    const COLORREF bk = dc->GetBkColor();
    dc->FillSolidRect(&cell, cellBackground);
    dc->SetBkColor(bk);
    constexpr int kMargin = 2;
    CRect box(cell.left + kMargin, cell.top, cell.right - kMargin, cell.bottom);
    // With DT_CALCRECT nothing is drawn; box shrinks or grows to the width of the text. It changes
    // the height too, so top and bottom are reset to the cell's below.
    dc->DrawText(text, -1, &box, textFormat | DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    box.top = cell.top;
    box.bottom = cell.bottom;
    box.InflateRect(kMargin, 0);
    UINT align = 0;
    switch (columnFormat & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: {
        const int w = box.Width();
        box.right = cell.right;
        // Text of 40 pixels makes a box of 44 with both margins, set against the right edge. If
        // the text is wider than the cell, the box stops at the cell's left edge.
        box.left = std::max(cell.left, cell.right - w);
        align = DT_RIGHT;
        break;
    }
    case LVCFMT_CENTER: {
        const int d = cell.Width() - box.Width();
        box.left = cell.left + d / 2;
        box.right = cell.right - d / 2 + d % 2;
        box.IntersectRect(&box, &cell);
        align = DT_CENTER;
        break;
    }
    default: box.IntersectRect(&box, &cell); break;
    }
    dc->FillSolidRect(&box, dc->GetBkColor());
    // The box already has its colour, so the text is drawn transparently over it. The mode is
    // restored because the caller goes on to use the same DC.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CRect textBox = box;
    textBox.DeflateRect(kMargin, 0);
    dc->DrawText(text, -1, &textBox, textFormat | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | align);
    dc->SetBkMode(oldMode);
    if (focusRect) dc->DrawFocusRect(&box);
}

// Fills the indentation, then draws the item's own line and button in its rightmost step. After
// that it walks up the parents, one step to the left for each, to continue the lines of the
// branches above.
void COXTreeCtrl::DrawTreeLines(CDC* dc, const CRect& indentRect, COXTreeItem* item, int level)
{
    dc->FillSolidRect(&indentRect, RowBackground());
    if (indentRect.Width() <= 0) return;
    CRect cell(indentRect.right - m_indent, indentRect.top, indentRect.right, indentRect.bottom);
    const bool first = GetItemIndex(item) == 0 && item != m_root;
    const bool hasNext = item->HasVisibleNextSibling() != FALSE;
    // The very first row has nothing above to join, so its line starts at its own middle.
    // Elsewhere, an item with a visible next sibling lets the line run on downwards, and the last
    // one ends in a corner.
    const int shape = first ? (hasNext ? 4 : 0) : (hasNext ? 3 : 2);
    const bool topLevel = item->parent == m_root;
    if ((m_treeStyle & TVS_HASLINES) && (!topLevel || DrawsTopLevelLines())) DrawLine(&m_linePen, shape, cell, dc);
    // The button comes after the lines so that its filled square covers the point where they
    // cross.
    if ((m_treeStyle & TVS_HASBUTTONS) && item->HasChildren()) {
        CPen buttonPen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), buttonPen.m_hObject);
        DrawButton(dc, GetButtonRect(cell), item->expanded, RowBackground());
        ::SelectObject(dc->GetSafeHdc(), old);
    }
    if (!(m_treeStyle & TVS_HASLINES)) return;
    COXTreeItem* ancestor = item->parent;
    // An ancestor needs a vertical line in this row only if a visible sibling follows it further
    // down. The walk ends after level steps, at the left edge of the indentation, or at the top
    // level when no lines are drawn there.
    for (int i = 0; i < level && ancestor; ++i, ancestor = ancestor->parent) {
        cell.OffsetRect(-m_indent, 0);
        if (cell.right <= indentRect.left) break;
        if (ancestor->parent == m_root && !DrawsTopLevelLines()) break;
        if (ancestor->HasVisibleNextSibling()) DrawLine(&m_linePen, 1, cell, dc);
    }
}

// Turns the selected state worked out by DrawItem into the parts of the look. Only colours is set
// here; DrawItem also reads outline, to decide on a frame around the row.
COXTreeCtrl::SelectionLook COXTreeCtrl::GetSelectionLook(const DRAWITEMSTRUCT&, bool selected) const
{
    SelectionLook look;
    look.colours = selected;
    return look;
}

// Draws one row in order: indentation, then images and text column by column, then grid lines,
// outline and focus rectangle. The later steps lie on top of the earlier fills, so they must stay
// behind the column loop.
void COXTreeCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // A request that reports nothing but a focus change is ignored. The focus rectangle is painted
    // as part of a full or selection redraw.
    if (!dis || !(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    auto* item = reinterpret_cast<COXTreeItem*>(dis->itemData);
    if (!item) item = GetRowItem(static_cast<int>(dis->itemID));
    if (!item) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect row(dis->rcItem);
    const int level = item->Depth();
    const int indent = GetItemIndent(item);
    const bool focus = HasFocus();
    const SelectionLook look =
        GetSelectionLook(*dis, (focus || (m_treeStyle & TVS_SHOWSELALWAYS)) &&
                                   ((dis->itemState & ODS_SELECTED) || (item->item.state & TVIS_DROPHILITED)));
    const bool selectedLook = look.colours;
    const bool fullRow = (m_exStyle & TVOXS_ROWSEL) != 0;
    const COLORREF rowBk = RowBackground();
    const COLORREF selBk = focus ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_BTNFACE);
    const CRect indentRect(row.left, row.top, row.left + indent, row.bottom);
    // Only the levels that lie inside the indentation get ancestor lines.
    DrawTreeLines(dc, indentRect, item, std::max(0, indent / std::max(1, m_indent) - 1));
    (void)level;
    int left = row.left + indent;
    int right = row.left;
    int textStart = left;
    // Each column is read once, as it is drawn: a page of rows would
    // otherwise ask the list for every column twice per row.
    for (int col = 0;; ++col) {
        LVCOLUMN lc{};
        lc.mask = LVCF_FMT | LVCF_WIDTH;
        // The failing GetColumn call is what ends the loop, so no column count is needed.
        if (!GetColumn(col, &lc)) break;
        // Added before the visibility test below, since a column that is skipped must still push
        // the next ones to the right. Widths 100 and 50 put column 1 at 100 to 150.
        right += lc.cx;
        CRect cell(col == 0 ? left : right - lc.cx, row.top, right, row.bottom);
        // An indentation wider than the first column would turn the rectangle inside out; it is
        // made empty instead.
        if (col == 0 && cell.right < cell.left) cell.right = cell.left;
        if (!dc->RectVisible(&cell)) continue;
        const bool cellSelected = selectedLook && (col == 0 || fullRow);
        CRect position = cell;
        DrawItemImages(dc, item, position, col, selectedLook && fullRow);
        if (col == 0) textStart = position.left;
        CRect textCell(position.left, cell.top, cell.right, cell.bottom);
        const COLORREF oldText = dc->SetTextColor(cellSelected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : CellTextColor(item, col));
        // DrawCellText takes this colour for the box around the text, while its cellBackground
        // argument covers the whole cell. The two differ when only the label is selected.
        const COLORREF oldBk = dc->SetBkColor(cellSelected ? selBk : rowBk);
        HGDIOBJ oldFont = nullptr;
        if (CFont* f = item->GetFont(col)) oldFont = ::SelectObject(dc->GetSafeHdc(), f->m_hObject);
        CString text = GetItemText(item->Handle(), col);
        // In full row mode the label gets no rectangle of its own, because one for the whole row
        // is drawn at the end.
        const BOOL focusRect = (dis->itemState & ODS_FOCUS) && focus && col == 0 && !fullRow;
        DrawCellText(text, lc.fmt, focusRect, (selectedLook && fullRow) ? selBk : rowBk, item->GetTextFormat(col),
                     textCell, dc);
        if (oldFont) ::SelectObject(dc->GetSafeHdc(), oldFont);
        dc->SetTextColor(oldText);
        dc->SetBkColor(oldBk);
        if (m_exStyle & TVOXS_VGRID) {
            dc->MoveTo(cell.right - 1, cell.top);
            dc->LineTo(cell.right - 1, cell.bottom);
        }
    }
    if (m_exStyle & TVOXS_HGRID) {
        CRect client;
        GetClientRect(&client);
        dc->MoveTo((m_exStyle & TVOXS_FLGRID) ? client.left : row.left + indent, row.bottom - 1);
        dc->LineTo(row.right, row.bottom - 1);
    }
    if (look.outline) {
        // Along the row's top and bottom, down the first column's left and
        // the last column's right.
        CPen pen(PS_SOLID, 1, GetTextColor());
        HGDIOBJ oldPen = ::SelectObject(dc->GetSafeHdc(), pen.m_hObject);
        const int last = std::max(row.left, right - 1);
        dc->MoveTo(row.left, row.top);
        dc->LineTo(last, row.top);
        dc->LineTo(last, row.bottom - 1);
        dc->LineTo(row.left, row.bottom - 1);
        dc->LineTo(row.left, row.top);
        ::SelectObject(dc->GetSafeHdc(), oldPen);
    }
    // The rectangle starts where the first column's text does, leaving out the indentation and
    // images, and runs to the end of the row.
    if (fullRow && (dis->itemState & ODS_FOCUS) && focus) {
        CRect f(textStart, row.top, row.right, row.bottom);
        dc->DrawFocusRect(&f);
    }
}

// Finds the rectangle of one part of a row: 0 the button, 1 the small image, 2 the state image, 3
// the label. TRUE with an empty rectangle means that the part is not there, so callers must test
// for both. FALSE means no row, no bounds or an unknown part.
BOOL COXTreeCtrl::GetItemPartRect(COXTreeItem* item, CRect& rect, int part, int indentCache)
{
    rect.SetRectEmpty();
    const int row = GetItemIndex(item);
    if (row < 0) return FALSE;
    CRect bounds;
    if (!CListCtrl::GetItemRect(row, &bounds, LVIR_BOUNDS)) return FALSE;
    // A caller that asks for several parts of one item passes the indent it already has; a
    // negative value makes it be worked out here.
    const int indent = indentCache >= 0 ? indentCache : GetItemIndent(item);
    // The button sits in the last step of the indentation, directly left of the images. With no
    // indentation there is no such step, and the cell is emptied.
    CRect cell(bounds.left + indent - m_indent, bounds.top, bounds.left + indent, bounds.bottom);
    if (indent == 0) cell.SetRectEmpty();
    const CSize smallSize = ImageSize(LVSIL_SMALL);
    const CSize stateSize = ImageSize(LVSIL_STATE);
    const bool hasState = ListOf(this, LVSIL_STATE) && (item->item.state & TVIS_STATEIMAGEMASK);
    switch (part) {
    case 0:
        if ((m_treeStyle & TVS_HASBUTTONS) && !cell.IsRectEmpty()) {
            const int side = cell.Height() * 5 / 10;
            rect = cell;
            rect.DeflateRect((cell.Width() - side) / 2, (cell.Height() - side) / 2);
        }
        return TRUE;
    case 1:
        if (!ListOf(this, LVSIL_SMALL)) return TRUE;
        rect.left = bounds.left + indent + (hasState ? stateSize.cx : 0);
        rect.right = rect.left + smallSize.cx;
        rect.bottom = bounds.bottom;
        rect.top = rect.bottom - smallSize.cy;
        return TRUE;
    case 2:
        if (!ListOf(this, LVSIL_STATE)) return TRUE;
        rect.left = bounds.left + indent;
        rect.right = rect.left + stateSize.cx;
        rect.bottom = bounds.bottom;
        rect.top = rect.bottom - stateSize.cy;
        return TRUE;
    case 3: {
        const int images = (hasState ? stateSize.cx : 0) + (ListOf(this, LVSIL_SMALL) ? smallSize.cx : 0);
        int width = GetLabelExtent(row).cx;
        // The label may take what the indentation and images leave of the first column. A column
        // of 100 with 40 and 16 used leaves 44; a negative rest becomes an empty rectangle through
        // the max below.
        width = std::min(width, GetColumnWidth(0) - indent - images);
        rect.left = bounds.left + indent + images;
        rect.right = rect.left + std::max(0, width);
        rect.top = bounds.top;
        rect.bottom = bounds.bottom;
        return TRUE;
    }
    default: return FALSE;
    }
}

// Measures the first column's text in the item's own font or else the control's, since a different
// font would give a label area that does not match the drawn text. The width is capped at the
// column's.
CSize COXTreeCtrl::GetLabelExtent(int row)
{
    COXTreeItem* item = GetRowItem(row);
    if (!item) return CSize(0, 0);
    CString text = GetItemText(item->Handle(), 0);
    CClientDC dc(this);
    CFont* use = item->GetFont(0) ? item->GetFont(0) : GetFont();
    HGDIOBJ old = use ? ::SelectObject(dc.GetSafeHdc(), use->m_hObject) : nullptr;
    CSize size = dc.GetTextExtent(text);
    if (old) ::SelectObject(dc.GetSafeHdc(), old);
    size.cx = std::min<int>(size.cx, GetColumnWidth(0));
    return size;
}

// The list control finds the row and this method sorts out the part, answering in TVHT_ flags. The
// row is returned even when the flags say TVHT_NOWHERE, so callers have to look at both.
int COXTreeCtrl::HitTest(CPoint point, UINT* flags)
{
    LVHITTESTINFO info{};
    info.pt = point;
    const int row = CListCtrl::HitTest(&info);
    UINT result = 0;
    COXTreeItem* item = GetRowItem(row);
    CRect bounds;
    if (row >= 0 && item && CListCtrl::GetItemRect(row, &bounds, LVIR_BOUNDS)) {
        if (bounds.PtInRect(point)) {
            // A point within the row's bounds starts as TVHT_ONITEM, and the button or right-hand
            // flag is added to it. Callers that treat the button specially must therefore test
            // TVHT_ONITEMBUTTON first.
            result = TVHT_ONITEM;
            const int indent = GetItemIndent(item);
            CRect part;
            bool onPart = false;
            for (int p : {3, 1, 2}) {
                if (GetItemPartRect(item, part, p, indent) && !part.IsRectEmpty() && part.PtInRect(point)) onPart = true;
            }
            if (!onPart) {
                if (GetItemPartRect(item, part, 0, indent) && !part.IsRectEmpty() && part.PtInRect(point))
                    result |= TVHT_ONITEMBUTTON;
                else result |= TVHT_TORIGHT;
            }
        } else {
            result = TVHT_NOWHERE;
        }
    }
    // With no usable row, the list's own flags are translated into the tree's. The first match
    // wins, so a point both above and to the left is reported as above.
    if (!result) {
        if (info.flags & LVHT_ABOVE) result = TVHT_ABOVE;
        else if (info.flags & LVHT_BELOW) result = TVHT_BELOW;
        else if (info.flags & LVHT_TOLEFT) result = TVHT_TOLEFT;
        else if (info.flags & LVHT_TORIGHT) result = TVHT_TORIGHT;
        else if (info.flags & LVHT_NOWHERE) result = TVHT_NOWHERE;
    }
    if (flags) *flags = result;
    return row;
}

// Returns the width that the widest row needs in this column, and at least 4. It measures the text
// of each row in the list, so the cost grows with the number of rows.
int COXTreeCtrl::GetOptimalColumnWidth(int column)
{
    const int rows = GetItemCount();
    if (rows == 0) return 4;
    CClientDC dc(this);
    CFont* listFont = GetFont();
    HIMAGELIST small = ListOf(this, LVSIL_SMALL);
    const int smallWidth = small && ImageList_GetImageCount(small) > 0 ? ImageWidth(LVSIL_SMALL) : 0;
    const bool hasStateList = ListOf(this, LVSIL_STATE) != nullptr;
    int best = 4;
    for (int row = 0; row < rows; ++row) {
        COXTreeItem* item = GetRowItem(row);
        if (!item) continue;
        CFont* use = item->GetFont(column) ? item->GetFont(column) : listFont;
        HGDIOBJ old = use ? ::SelectObject(dc.GetSafeHdc(), use->m_hObject) : nullptr;
        const int width = dc.GetTextExtent(GetItemText(item->Handle(), column)).cx;
        if (old) ::SelectObject(dc.GetSafeHdc(), old);
        int lead = 0;
        if (column == 0) {
            // Space for the small image is counted on each row of the first column, while other
            // columns count it only where the cell has an image.
            lead = GetItemIndent(item) + smallWidth;
            if (hasStateList && (item->item.state & TVIS_STATEIMAGEMASK)) lead += ImageWidth(LVSIL_STATE);
        } else if (item->GetSubItemImage(column) != -1) {
            lead = smallWidth;
        }
        // The 4 covers the 2 pixel margins that DrawCellText leaves on both sides. Text of 50 with
        // an indent of 20 and an image of 16 needs 90.
        best = std::max(best, 4 + width + lead);
    }
    return best;
}

LRESULT COXTreeCtrl::OnItemTipRequest(WPARAM, LPARAM lParam)
{
    FillItemTip(reinterpret_cast<OXITEMTIPDATA*>(lParam));
    return 0;
}

LRESULT COXTreeCtrl::FillItemTip(OXITEMTIPDATA* data)
{
    // The caller can settle the request in advance: these two results are left as they are.
    if (!data || data->result == ITEMTIP_NOTIPS || data->result == ITEMTIP_NOCELL) return 0;
    UINT flags = 0;
    const int row = HitTest(CPoint(data->point), &flags);
    COXTreeItem* item = GetRowItem(row);
    if (row < 0 || !item || item == m_root) {
        data->result = ITEMTIP_NOCELL;
        return 0;
    }
    CRect bounds;
    CListCtrl::GetItemRect(row, &bounds, LVIR_BOUNDS);
    const int columns = GetColumnCount();
    int column = -1;
    CRect cell = bounds;
    int left = bounds.left;
    for (int col = 0; col < columns; ++col) {
        const int width = GetColumnWidth(col);
        // The right edge is excluded, so a point on the border of two columns belongs to the right
        // one alone.
        if (data->point.x >= left && data->point.x < left + width) {
            column = col;
            cell.left = left;
            cell.right = left + width;
            break;
        }
        left += width;
    }
    if (column < 0) {
        data->result = ITEMTIP_NOCELL;
        return 0;
    }
    if (column > 0 && !item->GetSubItem(column)) {
        data->result = ITEMTIP_NORECORD;
        return 0;
    }
    data->subitem = column;
    data->item = row;
    // From here cell shrinks to the area of the text, past image, state image and indentation. A
    // point left of it is over something other than the label and gets no tip.
    if (item->GetSubItemImage(column) != -1) cell.left += ImageWidth(LVSIL_SMALL);
    if (column == 0) {
        if (item->item.state & TVIS_STATEIMAGEMASK) cell.left += ImageWidth(LVSIL_STATE);
        cell.left += GetItemIndent(item);
    }
    if (data->point.x < cell.left) {
        data->result = ITEMTIP_NOTONLABEL;
        return 0;
    }
    data->textColor = CellTextColor(item, column);
    data->backgroundColor = CLR_INVALID;
    const CString text = GetItemText(item->Handle(), column);
    if (text.IsEmpty()) {
        data->result = ITEMTIP_NOTHINGTOSHOW;
        return 0;
    }
    // The limit counts the closing zero: with a maxTextLength of 64, at most 63 characters are
    // copied. The width is measured later from this shortened copy.
    const int n = std::min(text.GetLength(), data->maxTextLength - 1);
    for (int i = 0; i < n; ++i) data->text[i] = text[i];
    data->text[n] = 0;
    data->font = item->GetFont(column) ? item->GetFont(column) : GetFont();
    // Takes off the margin used in drawing so that the width comparison is about the text alone.
    // It is added again before the rectangle is returned.
    cell.DeflateRect(2, 0);
    CClientDC dc(this);
    HGDIOBJ old = data->font ? ::SelectObject(dc.GetSafeHdc(), data->font->m_hObject) : nullptr;
    CRect measured(0, 0, 0, 0);
    dc.DrawText(data->text, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    if (old) ::SelectObject(dc.GetSafeHdc(), old);
    LVCOLUMN lc{};
    lc.mask = LVCF_FMT;
    GetColumn(column, &lc);
    // placed is where the text itself lies in the cell, left-aligned until the column format says
    // otherwise. It is used to tell whether the text runs out of the window.
    CRect placed(cell.left, cell.top, cell.left + measured.Width(), cell.bottom);
    data->alignment = 0;
    if ((lc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) {
        placed.SetRect(cell.right - measured.Width(), cell.top, cell.right, cell.bottom);
        data->alignment = 2;
    } else if ((lc.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) {
        data->alignment = 1;
        const int mid = cell.left + cell.Width() / 2;
        placed.SetRect(mid - measured.Width() / 2, cell.top, mid - measured.Width() / 2 + measured.Width(), cell.bottom);
    }
    CRect client;
    GetClientRect(&client);
    // Text wider than its cell gets a tip as wide as the text: 120 pixels in a cell of 80 widen it
    // to 120. Text that fits needs a tip only if part of it lies outside the client area.
    if (cell.Width() < measured.Width()) {
        cell.right = cell.left + measured.Width();
    } else if (placed.left >= client.left && placed.right <= client.right) {
        data->result = ITEMTIP_NOTHINGTOSHOW;
        return 0;
    }
    cell.InflateRect(2, 0);
    data->rect = cell;
    data->offset = 2;
    data->result = ITEMTIP_SHOW;
    return 0;
}
