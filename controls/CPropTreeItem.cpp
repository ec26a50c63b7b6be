/*
 * Lays out and draws a row with its descendants, hit-tests the parts of a row, and runs the edit
 * cycle that derived kinds fill in. DrawRow walks the rows depth-first and stores their
 * rectangles, so hit tests and editors work from the last drawing. An edit goes from Activate to
 * BeginEdit and later through CommitChanges to EndEdit, after which the tree is notified and
 * refreshed. The row owns one reference to its script object, whose state flags come from the
 * installed bridge and decide the marker picture and the read-only state.
 */
#include "controls/CPropTreeItem.h"

#include "app/shared/MainWndMessaging.h"
#include "controls/CPropTree.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/com/oaidl.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/winuser.h"

namespace {

// One marker menu at a time, whichever row opened it.
bool g_markerMenuOpen = false;

void DrawGlyph(CDC* dc, int id, int x, int y)
{
    // The bitmap is borrowed: it is selected out again before the memory DC goes and is not
    // deleted here. An id without a picture draws nothing.
    HBITMAP glyph = CPropTree::GetGlyph(id);
    if (!glyph) return;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory.m_hDC, glyph);
    // The pictures' white is the ground they stand on: a grey (disabled or
    // read-only) row shows through.
    ::TransparentBlt(dc->m_hDC, x, y, 15, 11, memory.m_hDC, 0, 0, 15, 11, RGB(255, 255, 255));
    ::SelectObject(memory.m_hDC, old);
}

BOOL Inside(const RECT& r, POINT p)
{
    return ::PtInRect(&r, p);
}

} // namespace

CPropTreeItem::CPropTreeItem(BOOL hasButton) : m_hasButton(hasButton) {}

CPropTreeItem::~CPropTreeItem()
{
    if (m_scriptObject) m_scriptObject->Release();
    m_scriptObject = nullptr;
}

void CPropTreeItem::DrawValue(CDC*, const RECT&) {}

int CPropTreeItem::GetRowHeight() const
{
    return kRowHeight;
}

IDispatch* CPropTreeItem::GetScriptObject() const
{
    return m_scriptObject;
}

// Takes over the reference without AddRef. The old object is released first, so passing the
// pointer already held needs a further reference of the caller's own. Null just drops the object.
void CPropTreeItem::SetScriptObject(IDispatch* object)
{
    if (m_scriptObject) m_scriptObject->Release();
    m_scriptObject = object;
}

void CPropTreeItem::PlaceEditor() {}
void CPropTreeItem::ReloadValue() {}
void CPropTreeItem::EndEdit() {}
void CPropTreeItem::BeginEdit() {}
void CPropTreeItem::PressButton() {}

void CPropTreeItem::ReleaseScriptObject()
{
    if (m_scriptObject) m_scriptObject->Release();
    m_scriptObject = nullptr;
}

void CPropTreeItem::ShowMarkerMenu(POINT point)
{
    // Only a row with a script object has a marker rectangle, hence a menu. The flag stays set
    // through the wait below, because messages dispatched there could otherwise open a second
    // menu.
    if (!m_scriptObject || g_markerMenuOpen || !m_tree) return;
    CWnd* list = m_tree->GetListWindow();
    if (!list->m_hWnd) return;
    g_markerMenuOpen = true;
    list->ClientToScreen(&point);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kResetCommand, u"Reset");
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed, in
    // which case no reset is sent.
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, list));
    menu.DestroyMenu();
    // The menu's own messages (the repaint under it) run before the reset.
    WaitWithMessages(100);
    g_markerMenuOpen = false;
    if (chosen == kResetCommand) m_tree->SendNotify(PTREEN_RESETVALUE, this);
}

// Both flags are set before BeginEdit, so a commit that arrives while the editor is still opening
// finds an edit to end.
void CPropTreeItem::Activate()
{
    m_editing = TRUE;
    m_ended = FALSE;
    BeginEdit();
}

void CPropTreeItem::CommitChanges()
{
    if (!m_editing) return;
    // Cleared before EndEdit because hiding an editor that has the focus makes it lose the focus,
    // and its handler calls CommitChanges again. That nested call returns at the test above, so
    // the tree is notified once per edit.
    m_editing = FALSE;
    if (m_ended) return;
    m_ended = TRUE;
    EndEdit();
    if (m_tree) {
        m_tree->SendNotify(PTREEN_ITEMCHANGED, this);
        m_tree->RefreshItems(this);
    }
}

DWORD CPropTreeItem::ScriptFlags() const
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    return m_scriptObject && bridge ? bridge->GetFlags(m_scriptObject) : 0;
}

BOOL CPropTreeItem::IsReadOnly() const
{
    if (m_scriptObject) return (ScriptFlags() & CPropTreeScriptBridge::kReadOnly) != 0;
    return (m_flags & kReadOnly) != 0;
}

BOOL CPropTreeItem::IsTopLevel() const
{
    return m_tree && m_parent == m_tree->GetRootItem();
}

// Adds up heights by the same rule as DrawRow, and the two must stay in step. An expanded row with
// two collapsed children of the default height gives 21 + 21 + 21 = 63.
int CPropTreeItem::GetSubtreeHeight() const
{
    int height = GetRowHeight();
    if (IsExpanded()) {
        for (CPropTreeItem* child = m_firstChild; child; child = child->GetNextSibling())
            height += child->GetSubtreeHeight();
    }
    return height;
}

int CPropTreeItem::MeasureLabel(CDC* dc) const
{
    // The indent comes from m_location, which DrawRow sets, so the result is right only after the
    // row has been laid out. The 16 is the same offset at which DrawRow starts the row's
    // rectangle.
    if (m_label.IsEmpty() || !dc) return m_location.x + 16;
    CFont* old = dc->SelectObject(CPropTree::GetSharedFont());
    const int width = dc->GetTextExtent(m_label).cx;
    dc->SelectObject(old);
    return m_location.x + width + 16;
}

BOOL CPropTreeItem::HitMarker(POINT point) const
{
    // The marker, button and value rectangles already have the scroll position subtracted, so the
    // window point is compared as it is.
    return Inside(m_markerRect, point);
}

BOOL CPropTreeItem::HitButton(POINT point) const
{
    return Inside(m_buttonRect, point);
}

BOOL CPropTreeItem::HitValue(POINT point) const
{
    return Inside(m_valueRect, point);
}

// The two boxes are kept in content coordinates.
BOOL CPropTreeItem::HitExpandBox(POINT point) const
{
    // Adding the scroll position turns the window point into a content point. With a scroll of 42,
    // a click at y 10 is tested at 52.
    const int scroll = m_tree ? m_tree->GetScrollPosition() : 0;
    return Inside(m_expandRect, POINT{point.x, point.y + scroll});
}

BOOL CPropTreeItem::HitCheckBox(POINT point) const
{
    const int scroll = m_tree ? m_tree->GetScrollPosition() : 0;
    return Inside(m_checkRect, POINT{point.x, point.y + scroll});
}

// Here y is a content coordinate, and y - s is the same place in the window. The tree must be set,
// as it is used without a test.
int CPropTreeItem::DrawRow(CDC* dc, const RECT& paint, int x, int y)
{
    CPropTree* tree = m_tree;
    const int s = tree->GetScrollPosition();
    const int h = GetRowHeight();
    const int column = tree->GetColumn();
    const bool topLevel = IsTopLevel();
    // A row joins the visible chain before its children do, so the chain runs from top to bottom.
    tree->AppendVisibleRow(this);
    m_location = POINT{x, y};

    // The value gives up 20 pixels each for marker and button. With column 100 and paint.right
    // 300, a row that has both gets its value at 105 to 260, the button at 260 to 280 and the
    // marker at 280 to 300.
    m_valueRect = RECT{column + 5, y - s, paint.right, y + h - 1 - s};
    if (m_scriptObject) m_valueRect.right -= 20;
    if (m_hasButton) m_valueRect.right -= 20;
    const RECT row{x + 16, y - s, topLevel ? paint.right : column, y - s + h};
    m_expandRect = m_firstChild ? RECT{4, y + h / 2 - 6, 12, y + h / 2 + 2} : RECT{};
    m_checkRect = IsCheckBox() ? RECT{row.left + 5, y + h / 2 - 6, row.left + 19, y + h / 2 + 8} : RECT{};
    // Without a button the rectangle has no width, so no point hits it, yet its right edge still
    // tells the marker where to start.
    m_buttonRect = m_hasButton ? RECT{m_valueRect.right, m_valueRect.top, m_valueRect.right + 20, m_valueRect.bottom}
                               : RECT{m_valueRect.right, m_valueRect.top, m_valueRect.right, m_valueRect.bottom};
    m_markerRect = m_scriptObject
                       ? RECT{m_buttonRect.right, m_valueRect.top, m_buttonRect.right + 20, m_valueRect.bottom}
                       : RECT{};

    // Rows outside the paint area are placed (hit tests and the chain need
    // them) but not drawn: a long tree costs one page of drawing.
    const bool shown = row.bottom > paint.top && row.top < paint.bottom;
    if (shown) {
        if (topLevel) dc->FillSolidRect(paint.left, row.top, paint.right - paint.left, h, ::GetSysColor(COLOR_BTNFACE));

        if (m_firstChild) {
            const int left = 4, top = y + h / 2 - 6 - s;
            CPen frame(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
            CPen* oldPen = dc->SelectObject(&frame);
            CGdiObject* oldBrush = dc->SelectStockObject(topLevel ? HOLLOW_BRUSH : WHITE_BRUSH);
            dc->Rectangle(left, top, left + 9, top + 9);
            CPen black(PS_SOLID, 1, RGB(0, 0, 0));
            dc->SelectObject(&black);
            dc->MoveTo(left + 2, top + 4);
            dc->LineTo(left + 7, top + 4);
            if (!IsExpanded()) {
                dc->MoveTo(left + 4, top + 2);
                dc->LineTo(left + 4, top + 7);
            }
            // The old pen goes back before the two local pens are destroyed, since GDI does not
            // delete a pen that is still selected in a DC.
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
        }

        const int saved = dc->SaveDC();
        // A nested row's label is cut off at the column so that it cannot run into the value. A
        // top-level row has no value, and its label may use the full width.
        if (!topLevel) dc->IntersectClipRect(&row);
        if (!m_label.IsEmpty()) {
            CRect text = row;
            text.left += IsCheckBox() ? 29 : 5;
            CFont* oldFont = dc->SelectObject(CPropTree::GetSharedFont());
            dc->SetBkMode(TRANSPARENT);
            COLORREF color = ::GetSysColor(COLOR_BTNTEXT);
            CRect measured = text;
            dc->DrawText(m_label, &measured, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
            if (IsSelected()) {
                CBrush highlight(::GetSysColor(COLOR_HIGHLIGHT));
                CRect band(16, row.top, row.right, row.bottom);
                dc->FillRect(&band, &highlight);
                color = ::GetSysColor(COLOR_BTNHIGHLIGHT);
            }
            // Tested last so that a disabled tree shows grey text even on a selected row.
            if (!tree->IsWindowEnabled()) color = ::GetSysColor(COLOR_GRAYTEXT);
            dc->SetTextColor(color);
            dc->DrawText(m_label, &text, DT_SINGLELINE | DT_VCENTER);
            dc->SelectObject(oldFont);
        }
        dc->RestoreDC(saved);

        if (IsCheckBox()) {
            RECT box = m_checkRect;
            ::OffsetRect(&box, 0, -s);
            dc->DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (IsChecked() ? DFCS_CHECKED : 0));
        }

        const COLORREF dots = ::GetSysColor(COLOR_BTNSHADOW);
        // One dot on every second pixel from x 16: a paint.right of 300 gives 143 dots, the last
        // at x 300.
        const int count = (paint.right - 15 + 1) / 2;
        for (int i = 0; i < count; ++i) dc->SetPixel(16 + 2 * i, row.bottom - 1, dots);

        if (!topLevel) {
            CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
            CPen* oldPen = dc->SelectObject(&shadow);
            dc->MoveTo(column, row.top);
            dc->LineTo(column, row.bottom);
            CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            dc->SelectObject(&light);
            dc->MoveTo(column + 1, row.top);
            dc->LineTo(column + 1, row.bottom);
            dc->SelectObject(oldPen);

            if (m_hasButton && IsSelected())
                DrawGlyph(dc, CPropTree::kGlyphButton, m_buttonRect.left + 2, m_buttonRect.top + 6);
            if (m_scriptObject) {
                const DWORD flags = ScriptFlags();
                // A changed value takes precedence over an inherited one when both flags are set.
                const int glyph = (flags & CPropTreeScriptBridge::kModified)    ? CPropTree::kGlyphChanged
                                  : (flags & CPropTreeScriptBridge::kInherited) ? CPropTree::kGlyphInherited
                                                                                : CPropTree::kGlyphDefault;
                DrawGlyph(dc, glyph, m_markerRect.left + 2, m_markerRect.top + 4);
            }
            if (IsReadOnly()) {
                CRect grey = m_valueRect;
                // Undoes the 5 pixel inset of the value rectangle so that the grey begins at the
                // column. It has to be filled before DrawValue, which draws on top of it.
                grey.left -= 5;
                dc->FillSolidRect(&grey, ::GetSysColor(COLOR_BTNFACE));
            }
            // Keeps a derived kind's drawing out of the button and marker areas, and drops the
            // clip afterwards for the rows that follow.
            const int clip = dc->SaveDC();
            dc->IntersectClipRect(&m_valueRect);
            DrawValue(dc, m_valueRect);
            dc->RestoreDC(clip);
        }
    }

    int height = h;
    if (m_firstChild && IsExpanded()) {
        // Children of a top-level row keep its x; deeper levels move in by 16. From a top-level
        // row at x 0, children are at 0 and grandchildren at 16. Rows under a collapsed one are
        // not visited and keep the rectangles of their last drawing.
        const int childX = topLevel ? x : x + 16;
        for (CPropTreeItem* child = m_firstChild; child; child = child->GetNextSibling())
            height += child->DrawRow(dc, paint, childX, y + height);
    }
    return height;
}
