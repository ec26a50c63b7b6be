/*
 * Runs the window that paints a property tree's rows and receives its input. Focus, scroll
 * position and column live in the CPropTree; this class keeps just the back buffer and the state
 * of a splitter drag. An input handler asks the tree what lies under the point, may let the owner
 * refuse through SendNotify, changes the item or the tree, and then repaints at once. Changes of
 * expansion also go through UpdateScrollRange before the repaint, because they alter the height of
 * the content.
 */
#include "controls/CPropTreeList.h"

#include "controls/CPropTree.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPropTreeList, CWnd)

BEGIN_MESSAGE_MAP(CPropTreeList, CWnd)
    ON_WM_SIZE()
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
END_MESSAGE_MAP()

BOOL CPropTreeList::Create(const RECT& rect, CPropTree* tree)
{
    // Set before the window exists, because creating it already sends WM_SIZE and OnSize works on
    // the tree.
    m_tree = tree;
    LPCTSTR windowClass =
        AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, tree, kControlId);
}

void CPropTreeList::Repaint()
{
    InvalidateRect(nullptr, FALSE);
    UpdateWindow();
}

// Each side only grows: a 300 x 200 buffer asked for 250 x 400 becomes 300 x 400. The bitmap must
// not be selected into a device context here, as it is deleted and made anew; OnPaint therefore
// calls this before selecting it.
void CPropTreeList::GrowBackBuffer(int width, int height)
{
    if (width <= m_bufferWidth && height <= m_bufferHeight) return;
    m_bufferWidth = std::max(width, m_bufferWidth);
    m_bufferHeight = std::max(height, m_bufferHeight);
    m_backBuffer.DeleteObject();
    HDC screen = ::GetDC(nullptr);
    m_backBuffer.Attach(::CreateBitmap(m_bufferWidth, m_bufferHeight, static_cast<UINT>(::GetDeviceCaps(screen, PLANES)),
                                       static_cast<UINT>(::GetDeviceCaps(screen, BITSPIXEL)), nullptr));
    ::ReleaseDC(nullptr, screen);
}

void CPropTreeList::OnSize(UINT, int cx, int cy)
{
    GrowBackBuffer(cx, cy);
    if (!m_tree) return;
    UpdateScrollRange();
    // Repaint paints synchronously, and painting places the rows, so the editors are moved after
    // it.
    Repaint();
    m_tree->PlaceAllEditors();
}

BOOL CPropTreeList::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased: OnPaint covers the whole client area, and a separate erase
    // would flicker.
    return TRUE;
}

void CPropTreeList::OnPaint()
{
    // Constructed before the early returns because it validates the update region; without it
    // WM_PAINT would keep coming.
    CPaintDC paint(this);
    if (!m_tree) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    GrowBackBuffer(client.Width(), client.Height());

    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap* oldBitmap = dc.SelectObject(&m_backBuffer);

    m_tree->ResetVisibleRows();
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect inner = client;
    inner.DeflateRect(2, 2);
    if (m_tree->IsWindowEnabled()) dc.PatBlt(inner.left, inner.top, inner.Width(), inner.Height(), WHITENESS);
    else dc.FillSolidRect(&inner, ::GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(0, 0, CPropTree::kGutter, client.Height(), ::GetSysColor(COLOR_BTNFACE));
    CRect edge = client;
    dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);

    const int saved = dc.SaveDC();
    // Keeps the rows from painting over the sunken edge.
    dc.IntersectClipRect(&inner);
    // Rows outside the part being painted are placed but not drawn.
    CRect clipBox;
    paint.GetClipBox(&clipBox);
    CRect area = inner;
    area.top = std::max(area.top, clipBox.top);
    area.bottom = std::min(area.bottom, clipBox.bottom);
    // Full inner width, but only the height being repainted: with inner from 2 to 298 and a clip
    // box from 100 to 150, the rows get 100 to 150.
    RECT rows = inner;
    rows.top = area.top;
    rows.bottom = area.bottom;
    int y = 0;
    // Every top-level item is visited, even outside the painted part, since each DrawRow returns
    // the height that positions the next one.
    for (CPropTreeItem* item = m_tree->GetRootItem()->GetFirstChild(); item; item = item->GetNextSibling())
        y += item->DrawRow(&dc, rows, 0, y);
    dc.RestoreDC(saved);

    paint.BitBlt(clipBox.left, clipBox.top, clipBox.Width(), clipBox.Height(), &dc, clipBox.left, clipBox.top,
                 SRCCOPY);
    // The bitmap outlives this device context and has to leave it, or a later DeleteObject in
    // GrowBackBuffer would fail.
    dc.SelectObject(oldBitmap);
}

void CPropTreeList::UpdateScrollRange()
{
    if (!m_tree || !m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    // The root's own row counts, though it is never drawn: the end of the
    // range leaves one row empty below the last.
    const int maximum = m_tree->GetRootItem()->GetSubtreeHeight();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_POS is left out, so this call does not set a new thumb position.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = maximum;
    si.nPage = static_cast<UINT>(page);
    SetScrollInfo(SB_VERT, &si, TRUE);
    // This is the case in which Windows finds nothing to scroll: with a client height of 199 the
    // page is 200, and content up to 199 fits.
    if (maximum < page) m_tree->SetScrollPosition(0);
    m_tree->SetColumn(m_tree->GetColumn());
}

// The lower bound is applied last because the upper one can be negative: with a page of 200,
// content of 500 allows offsets up to 300, while content of 150 gives -50, raised to 0.
void CPropTreeList::ScrollTo(int offset)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    offset = std::max(offset, si.nMin);
    offset = std::min(offset, si.nMax - page);
    offset = std::max(offset, 0);
    m_tree->SetScrollPosition(offset);
    SetScrollPos(SB_VERT, offset, TRUE);
    Repaint();
}

void CPropTreeList::OnVScroll(UINT code, UINT, CScrollBar*)
{
    if (!m_tree) return;
    // Taking the focus ends an in-place edit before the rows move under it.
    SetFocus();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    CRect client;
    GetClientRect(&client);
    const int page = client.Height() + 1;
    int offset = m_tree->GetScrollPosition();
    switch (code) {
    case SB_LINEUP: offset -= CPropTreeItem::kRowHeight; break;
    case SB_LINEDOWN: offset += CPropTreeItem::kRowHeight; break;
    case SB_PAGEUP: offset -= page; break;
    case SB_PAGEDOWN: offset += page; break;
    // nTrackPos carries the full 32-bit position, where the message itself holds only 16 bits.
    case SB_THUMBTRACK: offset = si.nTrackPos; break;
    // Other codes, such as the end of scrolling, need nothing: the thumb has already been followed
    // while it moved.
    default: return;
    }
    ScrollTo(offset);
}

BOOL CPropTreeList::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_tree) return TRUE;
    int low = 0, high = 0;
    GetScrollRange(SB_VERT, &low, &high);
    CRect client;
    GetClientRect(&client);
    if (high - low >= client.Height()) {
        SetFocus();
        // One row per message whatever the size of `delta`: -120 and -240 both move one row down.
        ScrollTo(m_tree->GetScrollPosition() + (delta < 0 ? CPropTreeItem::kRowHeight : -CPropTreeItem::kRowHeight));
    }
    return TRUE;
}

BOOL CPropTreeList::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_tree && hitTest == HTCLIENT) {
        CPoint at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        if (m_tree->HitTest(at) == PTREEHT_ONSPLITTER) {
            HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kSplitterCursor));
            if (!cursor) cursor = ::LoadCursor(nullptr, IDC_SIZEWE);
            ::SetCursor(cursor);
            // TRUE stops further processing, which would put the class's arrow back.
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CPropTreeList::DrawDragBar(int x)
{
    // Drawn twice at one place it is gone: the band inverts what is there.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A five-pixel band centred on x, so 100 covers 98 to 102. PATINVERT combines it with the
    // default white brush, which inverts the pixels.
    dc.PatBlt(x - 2, 0, 5, client.Height(), PATINVERT);
}

// Collapsing a parent can hide the focused item. The callers here repaint first, and that paint
// starts the tree's visible rows afresh, before this asks whether the item is among them.
void CPropTreeList::DropHiddenFocus()
{
    CPropTreeItem* focused = m_tree->GetFocusedItem();
    if (!focused || m_tree->IsItemVisible(focused)) return;
    focused->Select(FALSE);
    m_tree->SetFocusedItem(nullptr);
    m_tree->SendNotify(PTREEN_SELCHANGED, nullptr);
    Repaint();
}

void CPropTreeList::SelectItem(CPropTreeItem* item)
{
    CPropTreeItem* before = m_tree->GetFocusedItem();
    m_tree->ClearSelection();
    m_tree->SetFocusedItem(item);
    if (item) item->Select(TRUE);
    Repaint();
    // Clicking the row that already has the focus repaints but sends no notification.
    if (m_tree->GetFocusedItem() != before) m_tree->SendNotify(PTREEN_SELCHANGED, item);
}

void CPropTreeList::ActivateByMouse(CPropTreeItem* item)
{
    if (item->IsTopLevel()) return;
    // A nonzero answer from the owner refuses the activation. The owner is asked about read-only
    // rows too, though they do not go on to Activate.
    if (m_tree->SendNotify(PTREEN_ACTIVATEITEM, item) != 0) return;
    if (!item->IsReadOnly()) item->Activate();
}

void CPropTreeList::ToggleExpand(CPropTreeItem* item)
{
    if (!item->GetFirstChild()) return;
    if (m_tree->SendNotify(PTREEN_ITEMEXPANDING, item) != 0) return;
    item->Expand(!item->IsExpanded());
    UpdateScrollRange();
    Repaint();
    DropHiddenFocus();
}

void CPropTreeList::ToggleCheck(CPropTreeItem* item)
{
    item->Check(!item->IsChecked());
    m_tree->SendNotify(PTREEN_CHECKCHANGED, item);
    Repaint();
}

void CPropTreeList::OnLButtonDown(UINT, CPoint point)
{
    if (!m_tree || !m_tree->IsWindowEnabled()) return;
    // The focus moves here first, so an edit in progress ends before the click is interpreted.
    SetFocus();
    const int hit = m_tree->HitTest(point);
    CPropTreeItem* row = m_tree->ItemFromPoint(point);
    switch (hit) {
    case PTREEHT_ONSPLITTER:
        if (m_tree->SendNotify(PTREEN_COLUMNDRAG, nullptr) != 0) return;
        // With the mouse captured, OnMouseMove and OnLButtonUp still arrive when the pointer
        // leaves the window.
        SetCapture();
        m_dragging = TRUE;
        m_dragX = m_tree->GetColumn();
        DrawDragBar(m_dragX);
        return;
    case PTREEHT_ONEXPAND:
        if (row) ToggleExpand(row);
        return;
    case PTREEHT_ONCHECKBOX:
        if (row) ToggleCheck(row);
        return;
    case PTREEHT_ONBUTTON:
        if (!row) return;
        // The first click on a button selects the row and starts its edit; only a click on a row
        // already selected presses the button.
        if (row->IsSelected()) {
            row->PressButton();
            Repaint();
        } else {
            SelectItem(row);
            ActivateByMouse(row);
        }
        return;
    case PTREEHT_ONMARKER:
        if (row) row->ShowMarkerMenu(point);
        return;
    default:
        if (!row) {
            m_tree->ClearSelection();
            m_tree->SetFocusedItem(nullptr);
            m_tree->SendNotify(PTREEN_SELCHANGED, nullptr);
            Repaint();
            return;
        }
        SelectItem(row);
        if (hit == PTREEHT_ONVALUE) ActivateByMouse(row);
        return;
    }
}

// The second press of a fast pair arrives here instead of in OnLButtonDown, so check box, button
// and expand box act again as for a single click. Elsewhere on a row with children the double
// click expands or collapses it.
void CPropTreeList::OnLButtonDblClk(UINT, CPoint point)
{
    if (!m_tree || !m_tree->IsWindowEnabled()) return;
    CPropTreeItem* row = m_tree->ItemFromPoint(point);
    if (!row || !row->GetFirstChild()) return;
    switch (m_tree->HitTest(point)) {
    case PTREEHT_ONSPLITTER:
    case PTREEHT_ONMARKER: return;
    case PTREEHT_ONCHECKBOX: ToggleCheck(row); return;
    case PTREEHT_ONBUTTON: row->PressButton(); return;
    case PTREEHT_ONEXPAND: ToggleExpand(row); return;
    case PTREEHT_ONVALUE:
        // Below the top level, a double click on the value leaves the expansion alone.
        if (!row->IsTopLevel()) return;
        [[fallthrough]];
    default:
        SelectItem(row);
        ToggleExpand(row);
        return;
    }
}

void CPropTreeList::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging) return;
    DrawDragBar(m_dragX);
    m_dragX = point.x;
    DrawDragBar(m_dragX);
}

void CPropTreeList::OnLButtonUp(UINT, CPoint point)
{
    if (!m_dragging) return;
    // Inverting the band once more removes it, which works only while the pixels under it are
    // unchanged, hence before the repaint.
    DrawDragBar(m_dragX);
    m_dragging = FALSE;
    ReleaseCapture();
    m_tree->SetColumn(point.x);
    m_tree->PlaceAllEditors();
    Repaint();
}

void CPropTreeList::OnKeyDown(UINT key, UINT, UINT)
{
    if (!m_tree || !m_tree->IsWindowEnabled()) return;
    CPropTreeItem* focused = m_tree->GetFocusedItem();
    switch (key) {
    case VK_RETURN:
        if (focused && !focused->IsTopLevel() && !focused->IsReadOnly()) focused->Activate();
        break;
    case VK_HOME: m_tree->FocusFirst(); break;
    case VK_END: m_tree->FocusLast(); break;
    case VK_UP: m_tree->FocusPrevious(); break;
    case VK_DOWN: m_tree->FocusNext(); break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool expand = key == VK_RIGHT;
        // Right expands a collapsed row and Left collapses an expanded one. When there is nothing
        // to change, or the owner refuses, the key moves the focus instead: Right on a collapsed
        // parent opens it, and Right again goes to the next row.
        if (focused && focused->GetFirstChild() && (focused->IsExpanded() != FALSE) != expand &&
            m_tree->SendNotify(PTREEN_ITEMEXPANDING, focused) == 0) {
            focused->Expand(expand);
            UpdateScrollRange();
            Repaint();
            DropHiddenFocus();
            break;
        }
        if (expand) m_tree->FocusNext();
        else m_tree->FocusPrevious();
        break;
    }
    default: break;
    }
}

UINT CPropTreeList::OnGetDlgCode()
{
    // Inside a dialog, arrows and Enter would otherwise be used for moving between controls and
    // for the default button.
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}
