/*
 * Implements the row shared by all item kinds: layout and drawing, the edit cycle and the tree
 * links. DrawItem walks an item and its expanded children, recording the rectangles that the hit
 * tests and the editing windows use later, so these are only as fresh as the last drawing.
 * StartEdit opens an edit and FinishEdit commits it once, both through virtual hooks that do
 * nothing here. Most work needs the owner tree, which supplies the divider column, scroll offset
 * and notifications.
 */
#include "controls/optiontree/COptionTreeItem.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/win/winuser.h"

#include <algorithm>

// The colours are read once, so an existing item keeps them when the system colours change later.
COptionTreeItem::COptionTreeItem()
    : m_backColor(::GetSysColor(COLOR_WINDOW)),
      m_textColor(::GetSysColor(COLOR_BTNTEXT)),
      m_faceColor(::GetSysColor(COLOR_BTNFACE)),
      m_labelTextColor(::GetSysColor(COLOR_BTNTEXT)),
      m_windowColor(::GetSysColor(COLOR_WINDOW))
{
}

// The links are plain pointers: deleting an item neither frees its children nor unlinks it from
// its parent or siblings.
COptionTreeItem::~COptionTreeItem() = default;

void COptionTreeItem::DrawValueArea(CDC*, const RECT*) {}
void COptionTreeItem::ShowEditWindow() {}
void COptionTreeItem::MoveEditWindow() {}
void COptionTreeItem::RefreshEditWindow() {}
void COptionTreeItem::StoreEditValue() {}
void COptionTreeItem::DestroyEditWindow() {}
void COptionTreeItem::HandleDeselected() {}
void COptionTreeItem::HandleSelected() {}
void COptionTreeItem::HandleExpanded(BOOL) {}

CString COptionTreeItem::GetLabelText()
{
    return m_label;
}

int COptionTreeItem::ValueLeft(int) const
{
    return m_owner->GetColumn() + 5;
}

COLORREF COptionTreeItem::ValueTextColor() const
{
    if (m_readOnly || (m_owner && !m_owner->IsWindowEnabled())) return ::GetSysColor(COLOR_GRAYTEXT);
    return m_textColor;
}

// m_valueRect has the scroll offset taken off, so the point must be in client coordinates.
BOOL COptionTreeItem::HitValueRect(POINT point) const
{
    return ::PtInRect(&m_valueRect, point);
}

// Unlike the value rectangle, m_expandBox is stored without the scroll offset, so the point must
// be in content coordinates. A childless row has an empty box, which no point hits.
BOOL COptionTreeItem::HitExpandBox(POINT point) const
{
    return ::PtInRect(&m_expandBox, point);
}

void COptionTreeItem::StartEdit()
{
    m_activated = TRUE;
    // Cleared before the window is shown, so that a FinishEdit set off by the showing still
    // commits.
    m_committed = FALSE;
    ShowEditWindow();
}

void COptionTreeItem::FinishEdit()
{
    m_activated = FALSE;
    if (m_committed) return;
    // Set before the hooks run: hiding an editing window can move the focus and call FinishEdit
    // again, and that nested call must return above. The value is stored before the notification
    // so that the receiver sees the new one.
    m_committed = TRUE;
    if (!m_owner) return;
    StoreEditValue();
    m_owner->SendNotify(OTREEN_ITEMCHANGED, this);
    m_owner->RefreshItems(this);
}

void COptionTreeItem::Expand(BOOL expand)
{
    if (!m_owner) return;
    // Set before the enumeration, so code run by it already reads the new state from IsExpanded.
    // Without an owner the flag stays as it was.
    m_expanded = expand;
    m_owner->EnumItems(this, COptionTree::CallItemHookCallback, expand);
}

// Counts rows as DrawItem does: an expanded item with two leaf children, each 21 high, gives 63,
// and collapsed it gives 21.
int COptionTreeItem::GetSubtreeHeight() const
{
    int height = m_height;
    if (m_expanded) {
        for (COptionTreeItem* child = m_firstChild; child; child = child->GetNextSibling())
            height += child->GetSubtreeHeight();
    }
    return height;
}

void COptionTreeItem::DrawPlusMinus(CDC* dc, int left, int top, BOOL collapsed, BOOL filled)
{
    CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc->SelectObject(&frame);
    HGDIOBJ oldBrush = dc->SelectObject(filled ? static_cast<HGDIOBJ>(::GetSysColorBrush(COLOR_WINDOW))
                                               : ::GetStockObject(HOLLOW_BRUSH));
    dc->Rectangle(left, top, left + 9, top + 9);
    dc->SelectObject(::GetStockObject(BLACK_PEN));
    // LineTo leaves out its end point, so the stroke covers left + 2 to left + 6, five pixels
    // centred in the box of nine.
    dc->MoveTo(left + 2, top + 4);
    dc->LineTo(left + 7, top + 4);
    if (collapsed) {
        dc->MoveTo(left + 4, top + 2);
        dc->LineTo(left + 4, top + 7);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

int COptionTreeItem::DrawItem(CDC* dc, const RECT* client, int x, int y)
{
    if (!m_owner) return 0;
    // Comes before the clipping test, so rows scrolled out of view are appended too, each parent
    // ahead of its children.
    m_owner->AppendVisibleRow(this);
    m_location = POINT{x, y};
    const int scroll = m_owner->GetScrollOffset();
    const int column = m_owner->GetColumn();

    // With y 42, height 21 and scroll 10 the value spans 32 to 52; pixel row 52 is left for the
    // separating line.
    m_valueRect = RECT{ValueLeft(x), y - scroll, client->right, y + m_height - 1 - scroll};
    RECT visible{};
    if (::IntersectRect(&visible, &m_valueRect, client)) {
        const bool category = IsCategory() != FALSE;
        dc->FillSolidRect(CRect(column, y - scroll, client->right - 2, y + m_height - 1 - scroll), m_backColor);
        if (m_firstChild) {
            m_expandBox = RECT{4, y + 5, 12, y + 13};
            DrawPlusMinus(dc, 4, y + 5 - scroll, !m_expanded, !category);
        } else {
            m_expandBox = RECT{};
        }
        RECT label{x + 16, y - scroll, category ? client->right : column, y - scroll + m_height};
        DrawLabel(dc, &label);

        COptionTreeList::DrawHorzLine(y - scroll + m_height - 1, client->right, dc);
        if (category) COptionTreeList::DrawHorzLine(y - scroll - 1, client->right, dc);
        COptionTreeList::DrawVertLine(client->top, 16, dc, client->bottom);
        if (!m_label.IsEmpty() && !category)
            COptionTreeList::DrawVertLine(label.top, column, dc, label.bottom - label.top);

        if (!category) {
            CRgn clip;
            clip.CreateRectRgnIndirect(&m_valueRect);
            // The clip keeps a kind's drawing inside its value area; passing nullptr afterwards
            // removes clipping altogether instead of restoring an earlier region.
            dc->SelectClipRgn(&clip);
            DrawValueArea(dc, &m_valueRect);
            dc->SelectClipRgn(nullptr);
        }
    }

    // Runs for undrawn rows too, since the caller places the next row by the returned height.
    // Children start below this row, 16 further right.
    int height = m_height;
    if (m_firstChild && m_expanded) {
        for (COptionTreeItem* child = m_firstChild; child; child = child->GetNextSibling())
            height += child->DrawItem(dc, client, x + 16, y + height);
    }
    return height;
}

void COptionTreeItem::DrawLabel(CDC* dc, const RECT* rect)
{
    const bool category = IsCategory() != FALSE;
    CRgn clip;
    if (!category) {
        clip.CreateRectRgnIndirect(rect);
        dc->SelectClipRgn(&clip);
    }
    CRect text = *rect;
    text.left += 5;
    // A blank label leaves m_labelRect untouched, and the clip has to be removed on this path as
    // well.
    if (CString(m_label).Trim().IsEmpty()) {
        if (!category) dc->SelectClipRgn(nullptr);
        return;
    }
    CFont* oldFont = dc->SelectObject(category ? COptionTree::GetBoldFont() : COptionTree::GetNormalFont());
    COLORREF color = m_labelTextColor;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    if (m_selected) {
        HGDIOBJ oldPen = dc->SelectObject(::GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = dc->SelectObject(::GetSysColorBrush(COLOR_HIGHLIGHT));
        // With the null pen the rectangle ends one pixel short at the right and bottom. The extra
        // 5 on the right is cut off by the clip, except in a category row, which has none.
        dc->Rectangle(16, rect->top, rect->right + 5, rect->bottom);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        color = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // Comes after the selection test so that grey also replaces the highlight text colour.
    // DrawItem has already checked m_owner.
    if (!m_owner->IsWindowEnabled()) color = ::GetSysColor(COLOR_GRAYTEXT);
    const COLORREF oldColor = dc->SetTextColor(color);

    const CString shown = COptionTreeList::FitTextToWidth(dc, m_label, text.Width());
    UINT format = DT_SINGLELINE | DT_NOPREFIX;
    if (m_labelAtTop) text.top += 5;
    else format |= DT_VCENTER;
    dc->DrawText(shown, &text, format);
    // Measures the string actually drawn, so m_labelRect bounds the visible text and not the whole
    // label cell.
    CRect measured = text;
    dc->DrawText(shown, &measured, format | DT_CALCRECT);
    m_labelRect = measured;

    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
    if (!category) dc->SelectClipRgn(nullptr);
}
