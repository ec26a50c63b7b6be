/*
 * Draws a list box whose rows each have their own font, colours, indent and tip text. The records
 * stand in m_items under the row index: AddString and SetItemInfo fill them, DeleteItem renumbers
 * them, and DrawItem reads them. A change that affects size goes through UpdateItemSize, which
 * sets the row height and the text rectangle used for drawing, and then UpdateToolTips lays the
 * tip areas over the visible rows again. The tooltip window is made by InitListBox, from WM_CREATE
 * or from PreSubclassWindow depending on how the list box came into being.
 */
#include "controlpack/COXListBoxEx.h"

#include "platform/mfc/CDC.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXListBoxEx, CListBox)

BEGIN_MESSAGE_MAP(COXListBoxEx, CListBox)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// The brush an empty list box paints with; one for every list box, made anew
// at each request because each may have its own colour.
HBRUSH g_emptyBrush = nullptr;

// Edges that only touch don't count: a row from 20 to 40 is outside a client area that ends at 20.
bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

COXListBoxEx::COXListBoxEx() : m_clrBackground(::GetSysColor(COLOR_WINDOW)) {}

COXListBoxEx::~COXListBoxEx() { FreeRecords(); }

// The colours are read at each call, so a row without a record follows the system colours, while a
// record keeps those it was given.
OXLISTBOXITEM COXListBoxEx::DefaultItem()
{
    OXLISTBOXITEM item;
    item.textColor = ::GetSysColor(COLOR_WINDOWTEXT);
    item.selectedTextColor = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    item.backgroundColor = ::GetSysColor(COLOR_WINDOW);
    item.selectedBackgroundColor = ::GetSysColor(COLOR_HIGHLIGHT);
    return item;
}

void COXListBoxEx::FreeRecords()
{
    for (auto& entry : m_items) delete entry.second;
    m_items.clear();
}

// The record stays owned by the map; the pointer is good only until the row is deleted or the
// records are freed.
const OXLISTBOXITEM* COXListBoxEx::GetItemInfo(int index) const
{
    const auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second;
}

int COXListBoxEx::AddString(LPCTSTR text)
{
    const OXLISTBOXITEM d = DefaultItem();
    return AddString(text, 0, nullptr, d.textColor, d.backgroundColor, u"", -1, 0, d.selectedTextColor,
                     d.selectedBackgroundColor);
}

int COXListBoxEx::AddString(LPCTSTR text, UINT mask, CFont* font, COLORREF textColor, COLORREF backgroundColor,
                            LPCTSTR tipText, int imageIndex, int indent, COLORREF selectedTextColor,
                            COLORREF selectedBackgroundColor)
{
    // The old count is the index an appended row gets: with 3 rows present it is 3. A sorted list
    // box may insert the row elsewhere.
    const int before = GetCount();
    const int index = CListBox::AddString(text);
    // Only an item that landed at the end gets its record: every record
    // stands at its item's index.
    if (index >= 0 && index == before)
        SetItemInfo(index, mask, font, textColor, backgroundColor, tipText, imageIndex, indent, selectedTextColor,
                    selectedBackgroundColor);
    return index;
}

void COXListBoxEx::ResetContent() { CListBox::ResetContent(); }

// Index -1 applies the values to every row, and any other index outside the list gives FALSE. The
// mask limits what changes in an existing record only.
BOOL COXListBoxEx::SetItemInfo(int index, UINT mask, CFont* font, COLORREF textColor, COLORREF backgroundColor,
                               LPCTSTR tipText, int imageIndex, int indent, COLORREF selectedTextColor,
                               COLORREF selectedBackgroundColor)
{
    const int count = GetCount();
    if (index == -1) {
        for (int i = 0; i < count; ++i)
            SetItemInfo(i, mask, font, textColor, backgroundColor, tipText, imageIndex, indent, selectedTextColor,
                        selectedBackgroundColor);
        return TRUE;
    }
    if (index < -1 || index >= count) return FALSE;

    bool resize = false, retip = false;
    auto found = m_items.find(index);
    if (found == m_items.end()) {
        // A new record takes all the values whatever the mask says, so no field is left unset.
        auto* item = new OXLISTBOXITEM;
        item->font = font;
        item->textColor = textColor;
        item->selectedTextColor = selectedTextColor;
        item->backgroundColor = backgroundColor;
        item->selectedBackgroundColor = selectedBackgroundColor;
        item->tipText = tipText ? tipText : u"";
        item->imageIndex = imageIndex;
        item->indent = indent;
        m_items[index] = item;
        resize = retip = true;
    } else {
        OXLISTBOXITEM& item = *found->second;
        if (mask & OXLBI_FONT) {
            // A different font can change the row's height, and with it the place of the tip areas
            // below.
            resize = retip = item.font != font || resize;
            item.font = font;
        }
        if (mask & OXLBI_TEXTCOLOR) item.textColor = textColor;
        if (mask & OXLBI_BKCOLOR) item.backgroundColor = backgroundColor;
        if (mask & OXLBI_TIPTEXT) {
            const CString tip = tipText ? tipText : u"";
            // Compared before the new text is stored; an unchanged tip doesn't cause the tip areas
            // to be rebuilt.
            retip = retip || tip != item.tipText;
            item.tipText = tip;
        }
        if (mask & OXLBI_IMAGE) item.imageIndex = imageIndex;
        if (mask & OXLBI_INDENT) {
            const bool changed = item.indent != indent;
            resize = resize || changed;
            retip = retip || changed;
            item.indent = indent;
        }
        if (mask & OXLBI_SELTEXTCOLOR) item.selectedTextColor = selectedTextColor;
        if (mask & OXLBI_SELBKCOLOR) item.selectedBackgroundColor = selectedBackgroundColor;
    }
    // Sizes come before tips, because UpdateToolTips builds its rectangles from the row heights
    // set here.
    if (resize) UpdateItemSize(index);
    if (retip) UpdateToolTips();
    RECT itemRect{}, client{};
    if (m_hWnd && GetItemRect(index, &itemRect) != LB_ERR) {
        GetClientRect(&client);
        // The whole window is redrawn, not just the row, since a new height shifts the rows below
        // it.
        if (Intersects(itemRect, client)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return TRUE;
}

// Gives 0 by 0 when there is no window yet or the list box doesn't hold strings.
SIZE COXListBoxEx::GetTextSize(int index, CFont* font)
{
    SIZE size{0, 0};
    if (!m_hWnd || !(GetStyle() & LBS_HASSTRINGS)) return size;
    CString text;
    GetText(index, text);
    HDC dc = ::GetDC(m_hWnd);
    // A row without a font of its own is measured in the list box's font.
    HGDIOBJ face = font ? font->GetSafeHandle() : reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ old = face ? ::SelectObject(dc, face) : nullptr;
    RECT r{0, 0, 0, 0};
    ::DrawText(dc, text, text.GetLength(), &r, DT_CALCRECT | DT_SINGLELINE);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    size.cx = r.right - r.left;
    size.cy = r.bottom - r.top;
    return size;
}

// The rectangles are relative to the row's top left corner and leave 2 pixels around the text.
// With indent 10 and a text of 60 by 16 the row is 74 by 20, and the text lies from 12, 2 to 72,
// 18.
void COXListBoxEx::CalcItemRects(int index, OXLISTBOXITEM& item)
{
    const SIZE text = GetTextSize(index, item.font);
    item.itemRect = RECT{0, 0, item.indent + text.cx + 4, text.cy + 4};
    const int height = item.itemRect.bottom;
    item.textRect.left = item.indent + 2;
    item.textRect.top = (height - text.cy) / 2;
    item.textRect.right = item.textRect.left + text.cx;
    item.textRect.bottom = item.textRect.top + text.cy;
}

void COXListBoxEx::UpdateItemSize(int index)
{
    if (index == -1) {
        for (int i = 0; i < GetCount(); ++i) UpdateItemSize(i);
        return;
    }
    const auto found = m_items.find(index);
    if (found == m_items.end() || !m_hWnd) return;
    OXLISTBOXITEM& item = *found->second;
    // The rectangles have to be computed first; the height and the extent below are taken from
    // them.
    CalcItemRects(index, item);
    SetItemHeight(index, static_cast<UINT>(item.itemRect.bottom - item.itemRect.top));
    // The extent grows to the widest item and never shrinks.
    const int width = item.itemRect.right - item.itemRect.left;
    if (width > static_cast<int>(SendMessage(LB_GETHORIZONTALEXTENT))) {
        SetHorizontalExtent(width);
        m_nWidestItem = index;
    }
}

void COXListBoxEx::UpdateToolTips()
{
    // Nothing to do before the tooltip window exists or once the list box has lost its window.
    if (!m_toolTip.m_hWnd || !m_hWnd) return;
    // Every tool of the last walk goes, the last one included, so that no
    // tip is left over a row that lost it.
    for (int id = static_cast<int>(m_toolTip.GetToolCount()); id >= 1; --id) m_toolTip.DelTool(this, static_cast<UINT_PTR>(id));
    const int top = GetTopIndex();
    if (top < 0) return;
    RECT client{};
    GetClientRect(&client);
    // Positions are summed from the first visible row: heights of 20 and 24 give areas from 0 to
    // 20 and from 20 to 44. The walk ends at the first row that starts below the client area, so a
    // partly visible row is still covered.
    int y = 0;
    UINT_PTR id = 1;
    for (int i = top; i < GetCount() && y < client.bottom; ++i) {
        const int height = GetItemHeight(i);
        const RECT row{0, y, client.right, y + height};
        const OXLISTBOXITEM* item = GetItemInfo(i);
        // The id advances only when an area is added, which keeps the ids at 1 to the tool count;
        // the removal above depends on that.
        if (item && !item->tipText.IsEmpty()) m_toolTip.AddTool(this, item->tipText, &row, id++);
        y += height;
    }
}

void COXListBoxEx::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // An empty list box can still be asked to draw, for its focus, but there is no row to draw.
    if (GetCount() == 0) return;
    const int index = static_cast<int>(dis->itemID);
    const OXLISTBOXITEM* record = index >= 0 ? GetItemInfo(index) : nullptr;
    const OXLISTBOXITEM item = record ? *record : DefaultItem();
    RECT itemRect = dis->rcItem;
    // The stored rectangle is relative to the row: a text top of 2 in a row drawn at 40 becomes
    // 42.
    RECT textRect = item.textRect;
    ::OffsetRect(&textRect, dis->rcItem.left, dis->rcItem.top);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    // A pure focus change doesn't repaint the row; it only touches the frame.
    const bool full = (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    const COLORREF back = selected ? item.selectedBackgroundColor : item.backgroundColor;
    CDC* dc = CDC::FromHandle(dis->hDC);
    HBRUSH brush = ::CreateSolidBrush(back);
    // When the focus leaves, a frame in the background colour wipes out the focus rectangle.
    if (full) ::FillRect(dis->hDC, &itemRect, brush);
    else if ((dis->itemAction & ODA_FOCUS) && !(dis->itemState & ODS_FOCUS)) ::FrameRect(dis->hDC, &itemRect, brush);
    ::DeleteObject(brush);
    if (full && index >= 0 && (GetStyle() & LBS_HASSTRINGS)) DrawItemText(dc, index, item, textRect, selected);
    // Drawn last, as the fill would cover it.
    if ((dis->itemAction & (ODA_DRAWENTIRE | ODA_FOCUS)) && (dis->itemState & ODS_FOCUS)) ::DrawFocusRect(dis->hDC, &itemRect);
}

void COXListBoxEx::DrawItemText(CDC* pDC, int index, const OXLISTBOXITEM& item, const RECT& textRect, bool selected)
{
    HDC dc = pDC->GetSafeHdc();
    CString text;
    GetText(index, text);
    // Colour, mode and font are put back at the end, because the device context belongs to the
    // caller.
    const COLORREF oldColour = ::SetTextColor(dc, selected ? item.selectedTextColor : item.textColor);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = item.font ? ::SelectObject(dc, item.font->GetSafeHandle()) : nullptr;
    RECT r = textRect;
    ::DrawText(dc, text, text.GetLength(), &r, DT_SINGLELINE | DT_VCENTER);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
}

// Row heights are set by UpdateItemSize, so there is nothing to answer here.
void COXListBoxEx::MeasureItem(LPMEASUREITEMSTRUCT) {}

// All rows compare as equal, so this gives no order.
int COXListBoxEx::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }

// Drops the row's record and closes the gap in the numbering. When row 2 goes, the records of 3
// and 4 move to 2 and 3, and those of 0 and 1 stay.
void COXListBoxEx::DeleteItem(LPDELETEITEMSTRUCT dis)
{
    const int index = static_cast<int>(dis->itemID);
    const auto found = m_items.find(index);
    if (found != m_items.end()) {
        delete found->second;
        m_items.erase(found);
    }
    // The records above move down one place with their items.
    std::map<int, OXLISTBOXITEM*> moved;
    // The keys of a map can't be changed in place, so the records are moved into a new one; only
    // pointers move.
    for (auto& entry : m_items) moved[entry.first > index ? entry.first - 1 : entry.first] = entry.second;
    m_items.swap(moved);
    // If the widest row went, all rows are measured again; if it stood above the deleted index,
    // its number moves down with it.
    if (index == m_nWidestItem) {
        m_nWidestItem = -1;
        UpdateItemSize(-1);
    } else if (m_nWidestItem > index) {
        --m_nWidestItem;
    }
    UpdateToolTips();
}

BOOL COXListBoxEx::PreCreateWindow(CREATESTRUCT& cs)
{
    // Set before the window exists, because PreSubclassWindow runs during creation, ahead of
    // WM_CREATE. A control that is subclassed later doesn't pass through here, so
    // PreSubclassWindow initializes it at once.
    m_bCreating = true;
    // Rows may have different fonts and so different heights, which the fixed style doesn't allow.
    if (cs.style & LBS_OWNERDRAWFIXED) cs.style = (cs.style & ~static_cast<DWORD>(LBS_OWNERDRAWFIXED)) | LBS_OWNERDRAWVARIABLE;
    return CListBox::PreCreateWindow(cs);
}

void COXListBoxEx::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // A window the framework creates starts at WM_CREATE instead.
    if (!m_bCreating) InitListBox();
}

BOOL COXListBoxEx::InitListBox()
{
    if (!m_toolTip.m_hWnd) {
        // The tip of a topmost list box must be topmost too, or it would appear behind it.
        const bool topmost = (GetExStyle() & WS_EX_TOPMOST) != 0;
        if (!m_toolTip.Create(this, topmost ? TTS_ALWAYSTIP : 0)) return FALSE;
        if (topmost) ::SetWindowPos(m_toolTip.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    }
    UpdateToolTips();
    return TRUE;
}

BOOL COXListBoxEx::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.m_hWnd) {
        // Keys and the mouse wheel can scroll without the WM_VSCROLL end that WindowProc waits
        // for, so the first visible row is compared at every message. This comes before
        // RelayEvent, so that the message is tested against the current areas.
        const int top = GetTopIndex();
        if (top != m_nLastTopIndex) {
            m_nLastTopIndex = top;
            UpdateToolTips();
        }
        m_toolTip.Activate(TRUE);
        m_toolTip.RelayEvent(pMsg);
    }
    return CListBox::PreTranslateMessage(pMsg);
}

HBRUSH COXListBoxEx::CtlColor(CDC*, UINT)
{
    // With rows present, null leaves the choice of brush to the default handling.
    if (GetCount() != 0) return nullptr;
    // The brush of the previous request is freed here, so there is at most one at a time.
    if (g_emptyBrush) ::DeleteObject(g_emptyBrush);
    g_emptyBrush = ::CreateSolidBrush(m_clrBackground);
    return g_emptyBrush;
}

LRESULT COXListBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, so that the list box is set up before the tooltip is attached
        // to it. A result of -1 makes the creation fail.
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        m_bCreating = false;
        if (result == -1 || !InitListBox()) return -1;
        return result;
    }
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(&client);
        const int count = GetCount();
        RECT fill = client;
        // The rows paint their own background, so only the space below the last one is erased,
        // which avoids flicker. With the last row ending at 60 in a client area 200 high, 60 to
        // 200 is filled; when the rows reach the bottom, nothing is.
        if (count > 0) {
            RECT last{};
            GetItemRect(count - 1, &last);
            fill.top = last.bottom;
        }
        if (fill.top < fill.bottom) {
            HBRUSH brush = ::CreateSolidBrush(m_clrBackground);
            ::FillRect(dc, &fill, brush);
            ::DeleteObject(brush);
        }
        return TRUE;
    }
    case WM_SIZE: {
        // The base class handles the new size first; the tip areas then use the resulting client
        // area and first row.
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        UpdateToolTips();
        return result;
    }
    case WM_VSCROLL: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // The areas are rebuilt once when scrolling ends, not at each step.
        if (LOWORD(wParam) == SB_ENDSCROLL) UpdateToolTips();
        return result;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        // The topmost style may have been set after the tooltip was made, so it is applied again
        // on showing.
        if (m_toolTip.m_hWnd && (GetExStyle() & WS_EX_TOPMOST))
            ::SetWindowPos(m_toolTip.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        UpdateToolTips();
        return result;
    }
    case WM_DESTROY:
        // The rows go while the records still exist, so a DeleteItem call made for them can find
        // its record; FreeRecords then takes whatever is left.
        CListBox::ResetContent();
        FreeRecords();
        if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
