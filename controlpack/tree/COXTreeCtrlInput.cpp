// Mouse, keyboard, focus and timers of the tree: expanding by click and
// double click, incremental search by typing, and label editing.
#include "controlpack/tree/COXTreeCtrl.h"

#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

#include <cwctype>

namespace {

// GetKeyState sets the top bit of its signed 16-bit result while the key is down, which makes the
// value negative.
bool KeyHeld(int vk) { return ::GetKeyState(vk) < 0; }

// The character a key adds to the search; 0 for a key that types none
// (arrows, Shift, function keys), which neither extends nor searches.
char16_t TypedCharacter(UINT vk)
{
    // The virtual key codes of letters and digits equal their character codes, so they can be used
    // directly. Letters come out in upper case whatever the Shift state.
    if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(vk);
    if (vk >= '0' && vk <= '9') return static_cast<char16_t>(vk);
    if (vk >= static_cast<UINT>(VK_NUMPAD0) && vk <= static_cast<UINT>(VK_NUMPAD0) + 9)
        return static_cast<char16_t>(u'0' + (vk - VK_NUMPAD0));
    // The mapping marks dead keys in its top bit, which the mask removes, leaving the plain
    // character. Backspace, Enter and Escape map to codes below 0x20 and so count as typing
    // nothing.
    const UINT ch = ::MapVirtualKey(vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
    return ch >= 0x20 ? static_cast<char16_t>(ch) : 0;
}

// Upper case as the C run time makes it for the process's locale.
CString UpperCased(const CString& text)
{
    std::u16string out;
    // Converts one character at a time, so the length stays the same. TypeAhead relies on that
    // when it compares as many characters as were typed.
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char16_t>(std::towupper(static_cast<wint_t>(text[i]))));
    return CString(out.c_str());
}

} // namespace

void COXTreeCtrl::TakeFocus()
{
    if (!HasFocus()) SetFocus();
}

void COXTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    TakeFocus();
    // Stored before the list sees the click, because GetEditColumn later uses this point to find
    // the column being edited.
    m_lastClick = point;
    UINT flags = 0;
    const int row = HitTest(point, &flags);
    if (row < 0) {
        // A click beside the rows reaches the list only with multiple selection. In the other case
        // the list does not see it and leaves its selection as it is.
        if (m_exStyle & TVOXS_MULTISEL) Default();
        return;
    }
    COXTreeItem* item = GetRowItem(row);
    if (!item) return;
    // Tested before TVHT_ONITEM, which is set for button hits too. The click is not passed on, so
    // working the button does not select the row. A disabled item swallows it without toggling.
    if ((flags & TVHT_ONITEMBUTTON) && item->firstChild) {
        if (!item->IsDisabled()) Expand(item->Handle(), TVE_TOGGLE);
        return;
    }
    if (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) {
        Default();
        CRect rect;
        // The list may send notifications during Default, and a handler could delete the item. The
        // pointer is looked up among the live items before it is used again.
        if (g_liveTreeItems.PLookup(item)) GetEditColumn(item, rect);
    }
    (void)nFlags;
}

void COXTreeCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    TakeFocus();
    UINT flags = 0;
    const int row = HitTest(point, &flags);
    COXTreeItem* item = GetRowItem(row);
    // With TVOXS_PICKANYWHERE a double click outside the row parts counts as well, unless the hit
    // test says nowhere. This can hold without an item, so the expanding below still checks for
    // one.
    const bool anywhere = (m_exStyle & TVOXS_PICKANYWHERE) && !(flags & TVHT_NOWHERE);
    if (item && ((flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) || anywhere)) Expand(item->Handle(), TVE_TOGGLE);
    if ((m_exStyle & TVOXS_MULTISEL) || (item && (flags & TVHT_ONITEMBUTTON)) || anywhere) Default();
    (void)nFlags;
}

void COXTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    UINT flags = 0;
    const int row = HitTest(point, &flags);
    // The list gets the right button with multiple selection, on an item's button, or on a row
    // when picking anywhere is on. Other right clicks end here and leave the selection alone.
    if ((m_exStyle & TVOXS_MULTISEL) ||
        (row >= 0 && ((flags & TVHT_ONITEMBUTTON) || ((m_exStyle & TVOXS_PICKANYWHERE) && !(flags & TVHT_NOWHERE)))))
        Default();
    (void)nFlags;
}

// Default passes on the message being handled, so the list still receives a middle click although
// the test is shared.
void COXTreeCtrl::OnMButtonDown(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }

void COXTreeCtrl::OnHScroll(UINT, UINT, CScrollBar*)
{
    // Taking the focus first means that a cell editor holding it loses it before the cells move
    // underneath.
    TakeFocus();
    Default();
}

void COXTreeCtrl::OnVScroll(UINT, UINT, CScrollBar*)
{
    TakeFocus();
    Default();
}

// DrawItem picks the colours of selected rows by whether the tree has the focus, so these rows
// must be repainted each time it comes or goes.
void COXTreeCtrl::RedrawSelectedRows()
{
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED)) RedrawItems(row, row);
}

BOOL COXTreeCtrl::OnSetFocusNotify(NMHDR*, LRESULT* result)
{
    RedrawSelectedRows();
    if (result) *result = 0;
    return FALSE;
}

BOOL COXTreeCtrl::OnKillFocusNotify(NMHDR*, LRESULT* result)
{
    RedrawSelectedRows();
    if (result) *result = 0;
    return FALSE;
}

BOOL COXTreeCtrl::OnKeyDownNotify(NMHDR* hdr, LRESULT* result)
{
    if (result) *result = 0;
    auto* key = reinterpret_cast<NMLVKEYDOWN*>(hdr);
    // Keys held with Ctrl or Alt are left to shortcuts, and with fewer than two rows there is
    // nowhere to move.
    if (!key || KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU) || GetItemCount() < 2) return FALSE;
    TypeAhead(key->wVKey);
    return FALSE;
}

// Adds the key to the text typed so far and moves to the next row whose first column begins with
// it, ignoring case. Each typed character restarts the timer; when it runs out, OnTimer empties
// the text and a new search begins.
void COXTreeCtrl::TypeAhead(UINT vk)
{
    const char16_t typed = TypedCharacter(vk);
    if (!typed) return;
    if (m_typeAheadTimer) KillTimer(m_typeAheadTimer);
    m_typeAheadTimer = 0;
    m_typeAhead += CString(typed);
    const CString search = UpperCased(m_typeAhead);
    const int rows = GetItemCount();
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    // A first letter looks from the row after the focused one, so it moves on; longer text starts
    // at the focused row, which may still match. With 10 rows and focus on 4, one letter tries 5
    // to 9, then 0 to 3.
    int start = focused < 0 ? 0 : (search.GetLength() >= 2 ? focused : focused + 1);
    for (int k = 0; k < rows; ++k) {
        int row = start + k;
        if (row >= rows) {
            // Without a focused row the search started at 0 and has seen all rows, so there is
            // nothing to wrap round to.
            if (focused < 0) break;
            row -= rows;
        }
        if (focused >= 0 && k > 0 && row == focused) break;
        if (focused >= 0 && start != focused && row == focused) break;
        COXTreeItem* item = GetRowItem(row);
        if (!item) continue;
        const CString text = UpperCased(GetItemText(item->Handle(), 0));
        if (text.IsEmpty() || text.Left(search.GetLength()) != search) continue;
        SelectItem(nullptr, TVGN_CARET);
        // In single selection, rows that are still selected are cleared before the match becomes
        // the caret item.
        if (!(m_exStyle & TVOXS_MULTISEL))
            for (int r = GetNextItem(-1, LVNI_SELECTED); r >= 0; r = GetNextItem(r, LVNI_SELECTED))
                CListCtrl::SetItemState(r, 0, LVIS_SELECTED);
        SelectItem(item->Handle(), TVGN_CARET);
        EnsureVisible(item->Handle());
        break;
    }
    // Reached with or without a match, so text that found nothing also expires after the pause.
    m_typeAheadTimer = SetTimer(kTypeAheadTimer, kTypeAheadMs, nullptr);
}

void COXTreeCtrl::OnTimer(UINT_PTR id)
{
    if (id == kTypeAheadTimer) {
        m_typeAhead.Empty();
        return;
    }
    Default();
}

void COXTreeCtrl::OnDestroy()
{
    // The editors and the timer are given up before the list handles the message, while the window
    // they belong to still exists.
    m_combo.Abandon();
    m_calendar.Abandon();
    if (m_typeAheadTimer) KillTimer(m_typeAheadTimer);
    m_typeAheadTimer = 0;
    Default();
}

// --- Editing in place ----------------------------------------------------------

int COXTreeCtrl::GetEditColumn(COXTreeItem* item, CRect& rect)
{
    // Finds the column under the last click and puts the cell's text area into rect. The answer is
    // -1 for the root, an item without a row, a column without a record, or a click beside the
    // text area.
    const int row = GetItemIndex(item);
    if (!item || item == m_root || row < 0) return -1;
    CRect bounds;
    if (!CListCtrl::GetItemRect(row, &bounds, LVIR_BOUNDS)) return -1;
    const int columns = GetColumnCount();
    int left = bounds.left;
    int column = -1;
    LVCOLUMN lc{};
    for (int col = 0; col < columns; ++col) {
        // Cleared for each column. After the break it still describes the column that was hit, and
        // its width and format are used below.
        lc = LVCOLUMN{};
        lc.mask = LVCF_FMT | LVCF_WIDTH;
        GetColumn(col, &lc);
        if (m_lastClick.x >= left && m_lastClick.x < left + lc.cx) {
            column = col;
            break;
        }
        left += lc.cx;
    }
    if (column < 0 || (column > 0 && !item->GetSubItem(column))) return -1;
    int images = item->GetSubItemImage(column) != -1 ? ImageWidth(LVSIL_SMALL) : 0;
    if (column == 0 && (item->item.state & TVIS_STATEIMAGEMASK)) images += ImageWidth(LVSIL_STATE);
    const int indent = column == 0 ? GetItemIndent(item) : 0;
    // The text gets what is left of the column. With a width of 200, an indent of 40 and a 16
    // pixel image, 144 remain, starting 56 from the column's left.
    const int width = lc.cx - images - indent;
    const int start = left + indent + images;
    const int cellRight = left + lc.cx;
    switch (lc.fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: rect.SetRect(cellRight - width, bounds.top, cellRight, bounds.bottom); break;
    case LVCFMT_CENTER: {
        const int mid = start + (cellRight - start) / 2;
        rect.SetRect(mid - width / 2, bounds.top, mid - width / 2 + width, bounds.bottom);
        break;
    }
    default: rect.SetRect(start, bounds.top, start + width, bounds.bottom); break;
    }
    CRect hit = rect;
    // A very narrow area would be hard to hit, so the test rectangle grows by 4 on each side: 3
    // pixels become 11. The rect handed back is not changed.
    if (hit.Width() < 6) hit.InflateRect(4, 4);
    return hit.PtInRect(m_lastClick) ? column : -1;
}

// StartCellEditor calls this once the edit box is attached and before its text is set. It does
// nothing here.
void COXTreeCtrl::PrepareEditBox(const CRect&) {}

BOOL COXTreeCtrl::OnBeginLabelEdit(NMHDR* hdr, LRESULT* result)
{
    // A result of TRUE tells the list to give up its label edit. It is set first, so each early
    // return refuses unless it changes the result itself.
    auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
    *result = TRUE;
    HWND listEdit = reinterpret_cast<HWND>(SendMessage(LVM_GETEDITCONTROL));
    if (!listEdit) return TRUE;
    if (m_activeEditor && ::IsWindow(m_activeEditor->m_hWnd)) {
        *result = 0;
        return TRUE;
    }
    COXTreeItem* item = GetRowItem(info->item.iItem);
    if (!item || item->IsDisabled()) return TRUE;
    CRect rect;
    const int column = GetEditColumn(item, rect);
    // Edit mode 3 marks a cell that cannot be edited.
    if (column < 0 || item->GetEditMode(column) == 3) return TRUE;
    // The closing notification names the row but not the tree's column, so OnEndLabelEdit reads it
    // from here.
    m_editColumn = column;
    *result = 0;
    m_activeEditor = StartCellEditor(column, rect, listEdit, item, result);
    return TRUE;
}

// Mode 0 edits in the list's own edit control, mode 1 in a drop-down list and mode 2 in the date
// field. A null return means that no editor was started.
CWnd* COXTreeCtrl::StartCellEditor(int column, const CRect& rect, HWND listEdit, COXTreeItem* item, LRESULT* result)
{
    if (item->GetEditMode(column) == 0) {
        // An object can be attached to one window at a time, so a leftover attachment is dropped
        // before the new edit control is taken over.
        if (m_edit.m_hWnd) m_edit.UnsubclassWindow();
        m_edit.SubclassWindow(listEdit);
        m_edit.SetPosition(rect.left, rect.top);
        m_edit.m_width = rect.Width();
        m_edit.m_height = rect.Height();
        PrepareEditBox(rect);
        m_edit.SetWindowText(GetItemText(item->Handle(), column));
        m_edit.SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return &m_edit;
    }
    // The drop-down list and the date field are the tree's own windows over
    // the cell; the list's own editing stops.
    *result = TRUE;
    const int mode = item->GetEditMode(column);
    if (mode != 1 && mode != 2) return nullptr;
    CRect r(rect);
    int left = -GetScrollPos(SB_HORZ);
    for (int c = 0; c < column; ++c) left += GetColumnWidth(c);
    if (item->GetSubItemImage(column) != -1) left += ImageWidth(LVSIL_SMALL);
    r.left = left;
    r.right = left + GetColumnWidth(column);
    CRect client;
    GetClientRect(&client);
    // A field that sticks out on the right is brought into view: with its right edge at 620 in a
    // client area 600 wide, the list scrolls by 20 and the rectangle moves back by the same
    // amount.
    if (r.right > client.right) {
        const int by = r.right - client.right;
        CListCtrl::Scroll(CSize(by, 0));
        r.OffsetRect(-by, 0);
    }
    const int row = GetItemIndex(item);
    CWnd* editor = nullptr;
    if (mode == 1) {
        // The height given to a drop-down combo box includes its opened list. Five more row
        // heights are added for it, so a row of 20 gives 120.
        r.bottom += 5 * r.Height();
        m_combo.Abandon();
        if (!m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST, r, this,
                            COXTreeCombo::kId))
            return nullptr;
        m_combo.SetFont(GetFont(), TRUE);
        m_combo.BeginEdit(item, row, column);
        editor = &m_combo;
    } else {
        m_calendar.Abandon();
        if (!m_calendar.Create(r, this)) return nullptr;
        m_calendar.BeginEdit(row, column, item);
        editor = &m_calendar;
    }
    if (!editor) return nullptr;
    editor->SetFocus();
    return editor;
}

BOOL COXTreeCtrl::OnEndLabelEdit(NMHDR* hdr, LRESULT* result)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
    if (result) *result = 0;
    // A null text means that the edit was cancelled, and the cell is left as it was.
    if (info->item.pszText && info->item.iItem != -1) {
        if (COXTreeItem* item = GetRowItem(info->item.iItem)) SetCellText(m_editColumn, item, info->item.pszText);
    }
    // Detaching here leaves m_edit free to take over the edit control of the next edit.
    if (m_edit.m_hWnd && hdr->hwndFrom == m_hWnd) m_edit.UnsubclassWindow();
    return FALSE;
}

void COXTreeCtrl::SetCellText(int column, COXTreeItem* item, LPCTSTR text)
{
    if (column < 0 || !item) return;
    // The first column's text belongs to the tree item itself and goes through SetItem; the others
    // are kept in the item's records by column.
    if (column == 0) {
        TVITEM tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item->Handle();
        tv.pszText = const_cast<LPTSTR>(text);
        SetItem(&tv);
    } else {
        item->SetSubItem(column, COXTreeSubItem::kText, text, 0);
    }
    const int row = GetItemIndex(item);
    // An item without a row has nothing on screen to repaint, though its text has been stored.
    if (row >= 0) RedrawItems(row, row);
}
