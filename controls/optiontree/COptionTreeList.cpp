/*
 * Paints the rows of the tree and turns mouse, wheel and key messages into changes of its state.
 * The focused item, scroll offset and column live in the owner; handlers change them there and
 * then repaint, and OnPaint draws everything anew. When rows expand or collapse, UpdateScrollRange
 * has to follow, and DropHiddenFocus then gives up a focus that is no longer visible. Starting an
 * edit may destroy the tree, so a handler returns at once, touching no member, when
 * StartEditAndSurvive answers false.
 */
#include "controls/optiontree/COptionTreeList.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COptionTreeList, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeList, CWnd)
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// The framework's horizontal split-bar cursor, the system's sizing cursor
// where the program has none.
constexpr UINT kDividerCursor = 30980;

// Editable rows are those that are not categories.
bool Editable(COptionTreeItem* item)
{
    return item && !item->IsCategory();
}

} // namespace

COptionTreeList::~COptionTreeList()
{
    // Cursors loaded from resources or the system are shared: nothing to free.
    m_dividerCursor = nullptr;
    m_handCursor = nullptr;
}

BOOL COptionTreeList::Create(const RECT& rect, COptionTree* owner)
{
    // Stored first, because messages sent during the window's creation, such as WM_SIZE, already
    // use it.
    m_owner = owner;
    if (!m_dividerCursor) {
        m_dividerCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDividerCursor));
        if (!m_dividerCursor) m_dividerCursor = ::LoadCursor(nullptr, IDC_SIZEWE);
    }
    m_handCursor = ::LoadCursor(nullptr, IDC_HAND);
    LPCTSTR windowClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL,
                        rect, owner, kControlId);
}

bool COptionTreeList::StartEditAndSurvive(COptionTreeItem* item)
{
    // Token and handle are copied to locals because this object may be gone after StartEdit.
    const auto alive = m_owner->GetAliveToken();
    const HWND self = m_hWnd;
    item->StartEdit();
    // The order matters: m_hWnd may be read only once the token says the tree still lives.
    // Comparing it with the old handle also catches a window that was made anew meanwhile.
    return *alive && ::IsWindow(self) && m_hWnd == self;
}

bool COptionTreeList::TakesInput() const
{
    return m_owner && !m_owner->IsInputDisabled() && m_owner->IsWindowEnabled();
}

void COptionTreeList::DrawHorzLine(int y, int width, CDC* dc)
{
    const COLORREF old = dc->SetBkColor(::GetSysColor(COLOR_BTNSHADOW));
    CRect line(16, y, 16 + width, y + 1);
    // An opaque, empty text output fills the rectangle with the background colour, so no pen or
    // brush is needed.
    dc->ExtTextOut(0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    dc->SetBkColor(old);
}

void COptionTreeList::DrawVertLine(int y, int x, CDC* dc, int height)
{
    const COLORREF old = dc->SetBkColor(::GetSysColor(COLOR_BTNSHADOW));
    // Note the parameter order, y before x. The line is one pixel wide and covers y up to y +
    // height - 1.
    CRect line(x, y, x + 1, y + height);
    dc->ExtTextOut(0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    dc->SetBkColor(old);
}

CString COptionTreeList::FitTextToWidth(CDC* dc, const CString& text, int width)
{
    const int length = text.GetLength();
    if (length == 0 || dc->GetTextExtent(text).cx + 1 <= width) return text;
    const int dots = dc->GetTextExtent(u"...", 3).cx;
    // The longest head (at most length - 1 characters, at least one) that
    // fits with the dots. Widths grow with the head, so a binary search finds
    // what trimming one character at a time would, even for very long labels;
    // the result is a string of its own.
    int fits = 1, over = length; // fits: a head known to fit (or the minimum); over: known not to
    // Not even one character fits with the dots, so the result is wider than asked for; a label
    // never vanishes completely.
    if (dc->GetTextExtent(text, 1).cx + dots + 1 > width) return text.Left(1) + u"...";
    // Say each letter is 10 pixels, the dots 12, the width 60 and the text 10 letters long. Head 5
    // needs 63, so over = 5; head 3 needs 43 and head 4 needs 53, so fits = 4 and the loop ends
    // with four letters and the dots.
    while (over - fits > 1) {
        const int mid = fits + (over - fits) / 2;
        if (dc->GetTextExtent(text, mid).cx + dots + 1 <= width) fits = mid;
        else over = mid;
    }
    return text.Left(fits) + u"...";
}

void COptionTreeList::OnSize(UINT, int, int)
{
    // The range comes first, since it may reset the scroll offset, and the edit windows are moved
    // after that.
    UpdateScrollRange();
    if (m_owner) m_owner->MoveAllItems();
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
    Default();
}

void COptionTreeList::OnSizing(UINT, LPRECT)
{
    UpdateScrollRange();
    if (m_owner) m_owner->MoveAllItems();
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
    Default();
}

BOOL COptionTreeList::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area from a buffer, so erasing first would only flicker.
    return FALSE;
}

void COptionTreeList::OnPaint()
{
    CPaintDC paint(this);
    if (!m_owner) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;

    // Everything is drawn into a memory bitmap and copied in one go at the end.
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);

    // What an earlier paint recorded is dropped before the rows draw, so nothing stale remains for
    // rows this pass does not reach.
    m_owner->ResetVisibleRows();
    m_owner->EnumItems(m_owner->GetRootItem(), COptionTree::ClearLabelRectCallback, 0);

    const bool enabled = m_owner->IsWindowEnabled() != FALSE;
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect inner = client;
    inner.DeflateRect(2, 2);
    dc.FillSolidRect(&inner, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    CRect column(0, 0, 16, client.bottom);
    dc.FillSolidRect(&column, ::GetSysColor(m_owner->GetShadeExpandColumn() || !enabled ? COLOR_BTNFACE
                                                                                           : COLOR_WINDOW));

    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc.SelectClipRgn(&clip);
    int y = 0;
    for (COptionTreeItem* item = m_owner->GetRootItem()->GetFirstChild(); item; item = item->GetNextSibling())
        y += item->DrawItem(&dc, &client, 0, y);
    dc.SelectClipRgn(nullptr);

    // Drawn after the rows, so that the line and the frame lie on top of them.
    DrawVertLine(0, 16, &dc, client.bottom);
    CRect frame = client;
    dc.DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);

    if (m_dragging) {
        static const WORD pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        CBitmap patternBitmap;
        patternBitmap.CreateBitmap(8, 8, 1, 1, pattern);
        CBrush band;
        band.CreatePatternBrush(&patternBitmap);
        CBrush* oldBrush = dc.SelectObject(&band);
        // The band is four pixels wide around the pointer: at 100 it covers 98 to 101. It inverts
        // what is below, so it shows on any background.
        dc.PatBlt(m_dragPos - 2, 0, 4, client.Height(), PATINVERT);
        dc.SelectObject(oldBrush);
    }

    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // A bitmap still selected into a DC cannot be deleted, so it is taken out before the
    // destructors run.
    dc.SelectObject(oldBitmap);
}

void COptionTreeList::UpdateScrollRange()
{
    if (!m_owner || !m_hWnd) return;
    int content = 0;
    for (COptionTreeItem* item = m_owner->GetRootItem()->GetFirstChild(); item; item = item->GetNextSibling()) {
        content += item->GetHeight();
        // Children count only under an expanded item, in step with what is visible.
        if (item->IsExpanded()) {
            for (COptionTreeItem* child = item->GetFirstChild(); child; child = child->GetNextSibling())
                content += child->GetSubtreeHeight();
        }
    }
    CRect client;
    GetClientRect(&client);
    // The extra pixel makes the scroll bar vanish exactly when everything fits: with content and
    // client both 300 high, the page of 301 exceeds the range of 300.
    const int page = client.Height() + 1;
    if (content < page) m_owner->SetScrollOffset(0);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The position is not among the fields set, so the bar keeps its own unless the new range
    // forces it lower.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = content;
    si.nPage = static_cast<UINT>(page);
    SetScrollInfo(SB_VERT, &si, TRUE);
    m_owner->SetColumn(m_owner->GetColumn());
}

void COptionTreeList::ScrollTo(int offset)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    offset = std::max(offset, si.nMin);
    // With content 500 and a client height of 300 the page is 301 and the limit 199, so a request
    // for 220 ends at 199; a request for -5 was already raised to 0.
    if (offset > si.nMax - page) offset = si.nMax - page;
    // Owner and scroll bar have to get the same clamped offset: the bar only displays it.
    m_owner->SetScrollOffset(offset);
    SetScrollPos(SB_VERT, offset, TRUE);
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

void COptionTreeList::OnVScroll(UINT code, UINT, CScrollBar*)
{
    if (!m_owner) {
        Default();
        return;
    }
    // Taking the focus ends an edit open in a row before the rows move.
    SetFocus();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    int offset = m_owner->GetScrollOffset();
    switch (code) {
    case SB_LINEUP: offset -= kLine; break;
    case SB_LINEDOWN: offset += kLine; break;
    case SB_PAGEUP: offset -= page; break;
    case SB_PAGEDOWN: offset += page; break;
    // nTrackPos holds the full 32-bit position during a drag, unlike the 16 bits carried by the
    // message.
    case SB_THUMBTRACK: offset = si.nTrackPos; break;
    default: break;
    }
    ScrollTo(offset);
}

BOOL COptionTreeList::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_owner) return static_cast<BOOL>(Default());
    int lo = 0, hi = 0;
    GetScrollRange(SB_VERT, &lo, &hi);
    CRect client;
    GetClientRect(&client);
    // Turning the wheel does nothing when the content is lower than the window. Otherwise each
    // message moves one line of 21 pixels, however large delta is: from 42, an upward turn goes to
    // 21.
    if (hi - lo >= client.Height()) {
        SetFocus();
        ScrollTo(m_owner->GetScrollOffset() + (delta > 0 ? -kLine : kLine));
    }
    return TRUE;
}

BOOL COptionTreeList::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_owner && hitTest == HTCLIENT) {
        CPoint at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        const int hit = m_owner->HitTest(at);
        // During a drag the divider cursor stays even where the pointer has left the divider.
        if ((hit == OTREEHT_ONCOLUMN || m_dragging) && m_dividerCursor) {
            ::SetCursor(m_dividerCursor);
            return TRUE;
        }
        if (hit == OTREEHT_ONEXPAND && m_handCursor) {
            ::SetCursor(m_handCursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void COptionTreeList::DropHiddenFocus()
{
    COptionTreeItem* focused = m_owner->GetFocusedItem();
    if (!focused || m_owner->IsItemVisible(focused)) return;
    // Reached after a collapse hid the focused row. The row is deselected and ends any edit before
    // the tree forgets it and reports that nothing is selected.
    focused->Select(FALSE);
    focused->HandleDeselected();
    m_owner->SetFocusedItem(nullptr);
    m_owner->SendNotify(OTREEN_SELCHANGED, nullptr);
    m_owner->Repaint();
}

void COptionTreeList::ToggleExpand(COptionTreeItem* item)
{
    // A nonzero answer to the notification vetoes the change.
    if (m_owner->SendNotify(OTREEN_ITEMEXPANDING, item)) return;
    item->Expand(!item->IsExpanded());
    UpdateScrollRange();
    m_owner->Repaint();
    DropHiddenFocus();
}

void COptionTreeList::OnLButtonDown(UINT, CPoint point)
{
    if (!TakesInput()) {
        Default();
        return;
    }
    // Ends an edit open in another row through its kill-focus handler, before the selection
    // changes.
    SetFocus();
    const int hit = m_owner->HitTest(point);
    COptionTreeItem* row = m_owner->ItemFromPoint(point);
    if (hit == OTREEHT_ONCOLUMN) {
        if (!m_owner->SendNotify(OTREEN_COLUMNDRAG, nullptr)) {
            m_dragging = TRUE;
            // With the mouse captured, the drag goes on and the button-up arrives even outside the
            // window.
            SetCapture();
            m_dragPos = m_owner->GetColumn();
            m_owner->Repaint();
        }
    } else if (hit == OTREEHT_ONEXPAND) {
        if (row && row->GetFirstChild() && !m_owner->SendNotify(OTREEN_ITEMEXPANDING, row)) {
            row->Expand(!row->IsExpanded());
            UpdateScrollRange();
            m_owner->Repaint();
            DropHiddenFocus();
        }
    } else if (row) {
        COptionTreeItem* before = m_owner->GetFocusedItem();
        m_owner->DeselectAllItems();
        row->Select(TRUE);
        row->HandleSelected();
        // A repeated click on the same row reports no selection change, though it can still start
        // the edit.
        if (row != before) m_owner->SendNotify(OTREEN_SELCHANGED, row);
        if (!row->IsCategory()) {
            // The tests run in this order on purpose: a vetoed click or a read-only row never
            // starts an edit but still gets the focus below. Only a tree lost during the edit
            // leaves the handler, without even calling Default.
            if (!m_owner->SendNotify(OTREEN_ITEMCLICK, row) && !row->IsItemReadOnly() && !StartEditAndSurvive(row))
                return;
        }
        m_owner->SetFocusedItem(row);
        m_owner->Repaint();
    } else {
        m_owner->DeselectAllItems();
        m_owner->SetFocusedItem(nullptr);
        m_owner->SendNotify(OTREEN_SELCHANGED, nullptr);
        m_owner->Repaint();
    }
    Default();
}

void COptionTreeList::OnMouseMove(UINT, CPoint point)
{
    if (m_owner && m_dragging) {
        // Only the band follows the pointer; the column itself changes when the button is
        // released.
        m_dragPos = point.x;
        InvalidateRect(nullptr, FALSE);
        UpdateWindow();
    }
    Default();
}

void COptionTreeList::OnLButtonUp(UINT, CPoint point)
{
    if (m_dragging && TakesInput()) {
        m_dragging = FALSE;
        ReleaseCapture();
        CRect client;
        GetClientRect(&client);
        int x = point.x;
        // Keeps both columns usable. In a client 300 wide, releasing at 30 gives 41 and releasing
        // at 290 gives 275.
        if (x <= 40) x = 41;
        else if (x > client.right - 25) x = client.right - 25;
        m_owner->SetColumn(x);
        m_owner->MoveAllItems();
        m_owner->Repaint();
    }
    Default();
}

void COptionTreeList::AutoFitColumn()
{
    int widest = 0;
    // The callback reports through the pointer to widest, which stays 0 when there are no rows.
    m_owner->EnumItems(m_owner->GetRootItem(), COptionTree::WidestLabelCallback, reinterpret_cast<LPARAM>(&widest));
    CRect client;
    GetClientRect(&client);
    // A widest label of 120 in a client 300 wide gives 125; one of 400 is cut to 275, the same
    // right limit as for dragging.
    m_owner->SetColumn(std::min<int>(widest + 5, client.right - 25));
    m_owner->MoveAllItems();
    m_owner->Repaint();
}

void COptionTreeList::OnLButtonDblClk(UINT, CPoint point)
{
    if (!TakesInput()) {
        Default();
        return;
    }
    COptionTreeItem* row = m_owner->ItemFromPoint(point);
    const int hit = m_owner->HitTest(point);
    if (row && row->GetFirstChild()) {
        if (hit == OTREEHT_ONCOLUMN) {
            AutoFitColumn();
        } else if (hit == OTREEHT_ONEXPAND) {
            // The second press of a quick pair arrives here and not in OnLButtonDown, so it has to
            // toggle as well or it would be lost.
            ToggleExpand(row);
        } else if (hit == OTREEHT_ONVALUE && !row->IsCategory()) {
            // The value of an editable row is for editing, not for expanding.
        } else {
            COptionTreeItem* before = m_owner->GetFocusedItem();
            m_owner->DeselectAllItems();
            m_owner->SetFocusedItem(row);
            row->Select(TRUE);
            row->HandleSelected();
            // The focused item was read before it was replaced, so the change is reported only if
            // the row differs.
            if (row != before) m_owner->SendNotify(OTREEN_SELCHANGED, row);
            ToggleExpand(row);
        }
    } else if (hit == OTREEHT_ONCOLUMN) {
        AutoFitColumn();
    }
    Default();
}

void COptionTreeList::OnKeyDown(UINT key, UINT, UINT)
{
    if (TakesInput()) {
        COptionTreeItem* focused = m_owner->GetFocusedItem();
        switch (key) {
        case VK_TAB: {
            const bool shift = ::GetKeyState(VK_SHIFT) < 0;
            // From a category Tab does not move the focus.
            if (Editable(focused)) {
                if (shift) m_owner->FocusPrevious();
                else m_owner->FocusNext();
            }
            // Read again because the move may have changed it. Landing on an editable row that is
            // not read-only opens its editor at once, so Tab goes from value to value.
            COptionTreeItem* now = m_owner->GetFocusedItem();
            if (Editable(now) && !now->IsItemReadOnly() && !StartEditAndSurvive(now)) return;
            m_owner->Repaint();
            break;
        }
        case VK_RETURN:
            if (Editable(focused) && !focused->IsItemReadOnly() && !StartEditAndSurvive(focused)) return;
            break;
        case VK_HOME:
            if (m_owner->FocusFirst()) m_owner->Repaint();
            break;
        case VK_END:
            if (m_owner->FocusLast()) m_owner->Repaint();
            break;
        case VK_UP:
            if (m_owner->FocusPrevious()) m_owner->Repaint();
            break;
        case VK_DOWN:
            if (m_owner->FocusNext()) m_owner->Repaint();
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            const bool expand = key == VK_RIGHT;
            bool toggled = false;
            if (focused && !m_owner->SendNotify(OTREEN_ITEMEXPANDING, focused) && focused->GetFirstChild() &&
                (focused->IsExpanded() != FALSE) != expand) {
                focused->Expand(expand);
                UpdateScrollRange();
                m_owner->Repaint();
                DropHiddenFocus();
                toggled = true;
            }
            if (!toggled) {
                if (expand ? m_owner->FocusNext() : m_owner->FocusPrevious()) m_owner->Repaint();
            }
            break;
        }
        default: break;
        }
    }
    Default();
}

UINT COptionTreeList::OnGetDlgCode()
{
    // Inside a dialog Tab, Enter and the arrows would otherwise go to the dialog's own navigation
    // and not reach OnKeyDown.
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void COptionTreeList::OnSetFocus(CWnd*)
{
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
    Default();
}

void COptionTreeList::OnKillFocus(CWnd*)
{
    Default();
}
