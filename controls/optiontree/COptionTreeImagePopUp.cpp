/*
 * Runs a picker window whose constructor already creates it, lays out the grid and takes the mouse
 * capture and the focus. Painting and hit testing share m_cells, where cell i belongs to image i;
 * mouse and keys change m_pointer and m_selected and ask for a repaint. The choice leaves through
 * Report, which sends the current m_selected. Closing runs from Close through OnDestroy to
 * PostNcDestroy, where the object ends.
 */
#include "controls/optiontree/COptionTreeImagePopUp.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeImagePopUp, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeImagePopUp, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_ACTIVATEAPP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionTreeImagePopUp::COptionTreeImagePopUp(int columns, CImageList* images, COptionTree* owner,
                                             const std::vector<CString>& texts, int selected, CWnd* notify, int x,
                                             int y, int cellWidth, int cellHeight)
    : m_owner(owner), m_images(images), m_notify(notify ? notify->GetSafeHwnd() : nullptr), m_cellWidth(cellWidth),
      m_cellHeight(cellHeight), m_columns(columns > 0 ? columns : 3), m_selected(selected)
{
    // One text per image; a caller that gave fewer leaves the rest empty.
    m_texts = texts;
    // Gives every image index a text and cuts off surplus ones. This has to come before Create,
    // which reads m_texts for the tooltips.
    m_texts.resize(static_cast<size_t>(ImageCount()));
    Create(x, y);
}

COptionTreeImagePopUp::~COptionTreeImagePopUp() = default;

// The object must come from new, and no pointer to it may be used once its window is destroyed.
void COptionTreeImagePopUp::PostNcDestroy()
{
    delete this;
}

int COptionTreeImagePopUp::ImageCount() const
{
    return m_images && m_images->GetSafeHandle() ? m_images->GetImageCount() : 0;
}

BOOL COptionTreeImagePopUp::Create(int x, int y)
{
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr,
                                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    if (!CWnd::CreateEx(0, windowClass, u"", WS_POPUP, x, y, 100, 100, m_notify, nullptr)) return FALSE;
    ShowWindow(SW_SHOWNA);
    const int count = ImageCount();
    // Rounds up: 7 images in 3 columns give (7 + 2) / 3 = 3 rows, so the 9 cells cover every image
    // index. An empty list gets as many rows as columns, which leaves room for the message.
    m_rows = count > 0 ? (count + m_columns - 1) / m_columns : m_columns;
    // Three columns of 16 pixels take 10 + 48 + 20 + 10 = 88: a margin at both edges and one
    // between neighbours.
    const int width = kMargin + m_columns * m_cellWidth + (m_columns - 1) * kMargin + kMargin;
    const int height = kMargin + m_rows * m_cellHeight + (m_rows - 1) * kMargin + kMargin;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_cells.clear();
    for (int row = 0, top = kMargin; row < m_rows; ++row, top += m_cellHeight + kMargin) {
        for (int column = 0, left = kMargin; column < m_columns; ++column, left += m_cellWidth + kMargin)
            m_cells.emplace_back(left, top, left + m_cellWidth, top + m_cellHeight);
    }
    if (m_tips.Create(this)) {
        for (int i = 0; i < count; ++i) m_tips.AddTool(this, m_texts[static_cast<size_t>(i)], &m_cells[static_cast<size_t>(i)], 1);
        m_tips.Activate(TRUE);
    }
    // With the capture, clicks outside the window arrive here too, and OnLButtonUp closes on them.
    SetCapture();
    // The keys of the picker come to it while it is open.
    SetFocus();
    return TRUE;
}

BOOL COptionTreeImagePopUp::PreTranslateMessage(MSG* msg)
{
    if (m_tips.m_hWnd) m_tips.RelayEvent(msg);
    // Takes a lost capture back with the next message, as outside clicks would otherwise go
    // unnoticed.
    if (::GetCapture() != m_hWnd) SetCapture();
    return CWnd::PreTranslateMessage(msg);
}

// One picker can report more than once: Enter or a click reports before closing, and OnDestroy
// reports again. The receiver has to accept repeats.
void COptionTreeImagePopUp::Report()
{
    if (m_notify && ::IsWindow(m_notify)) ::SendMessage(m_notify, OTREEIMG_SELECTED, 0, m_selected);
}

// m_closing is set first because destroying the window takes the focus away, and OnKillFocus would
// then add its own report. The object is deleted by the time DestroyWindow returns, so callers
// must return without touching a member.
void COptionTreeImagePopUp::Close()
{
    m_closing = true;
    ReleaseCapture();
    DestroyWindow();
}

BOOL COptionTreeImagePopUp::OnEraseBkgnd(CDC*)
{
    // OnPaint copies a complete bitmap over the client area, so erasing first would only flicker.
    return FALSE;
}

void COptionTreeImagePopUp::OnPaint()
{
    CPaintDC paint(this);
    if (!m_owner) return;
    CRect client;
    GetClientRect(&client);
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const int count = ImageCount();
    for (int i = 0; i < count; ++i) {
        CRect cell = m_cells[static_cast<size_t>(i)];
        CRect around = cell;
        around.InflateRect(3, 3);
        // The hover edge takes precedence over the selected look. The initial m_pointer of (-1,
        // -1) lies in no cell, since the first one begins at 10.
        if (cell.PtInRect(m_pointer)) {
            dc.DrawEdge(&around, BDR_RAISEDINNER, BF_RECT);
        } else if (i == m_selected) {
            static const WORD pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
            CBitmap halftone;
            halftone.CreateBitmap(8, 8, 1, 1, pattern);
            CBrush brush;
            brush.CreatePatternBrush(&halftone);
            // A brush made from a one-bit bitmap takes its two colours from the DC's text and
            // background colours, so both are set for this fill and put back.
            const COLORREF oldText = dc.SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
            const COLORREF oldBack = dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
            dc.FillRect(&around, &brush);
            dc.SetTextColor(oldText);
            dc.SetBkColor(oldBack);
            dc.DrawEdge(&around, BDR_SUNKENOUTER, BF_RECT);
        }
        m_images->Draw(&dc, i, cell.TopLeft(), ILD_NORMAL);
    }
    if (count == 0) {
        CFont* oldFont = dc.SelectObject(COptionTree::GetNormalFont());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        CRect text = client;
        dc.DrawText(u"No Images.", &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        dc.SelectObject(oldFont);
    }
    CRect frame = client;
    dc.DrawEdge(&frame, EDGE_RAISED, BF_RECT);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap is destroyed before dc and must not be selected at that point, so the old one
    // goes back in.
    dc.SelectObject(oldBitmap);
}

void COptionTreeImagePopUp::OnMouseMove(UINT, CPoint point)
{
    const int count = ImageCount();
    for (int i = 0; i < count; ++i) {
        if (m_cells[static_cast<size_t>(i)].PtInRect(point)) {
            if (i != m_selected) {
                m_pointer = point;
                Invalidate(FALSE);
            }
            break;
        }
    }
    Default();
}

void COptionTreeImagePopUp::OnLButtonUp(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) {
        const int count = ImageCount();
        int hit = -1;
        for (int i = 0; i < count && hit < 0; ++i) {
            CRect cell = m_cells[static_cast<size_t>(i)];
            // The selected cell also answers on the 3-pixel border painted around it; the margin
            // of 10 keeps that clear of its neighbours.
            if (i == m_selected) cell.InflateRect(3, 3);
            if (cell.PtInRect(point)) hit = i;
        }
        if (hit < 0) return; // between the cells: stays open
        m_selected = hit;
    }
    // A click outside the window gets here as well, with m_selected unchanged.
    Report();
    Close();
}

void COptionTreeImagePopUp::OnKeyDown(UINT key, UINT, UINT)
{
    const int count = ImageCount();
    if (m_selected < 0 || m_selected >= count) {
        Default();
        return;
    }
    int moved = m_selected;
    switch (key) {
    case VK_RETURN:
        Report();
        Close();
        return;
    case VK_ESCAPE: Close(); return;
    case VK_LEFT: if (m_selected > 0) moved = m_selected - 1; break;
    case VK_RIGHT: if (m_selected + 1 < count) moved = m_selected + 1; break;
    case VK_UP: if (m_selected >= m_columns) moved = m_selected - m_columns; break;
    // With 7 images in 3 columns, 3 moves down to 6, but 4 stays, since 4 + 3 = 7 is past the last
    // index.
    case VK_DOWN: if (m_selected + m_columns < count) moved = m_selected + m_columns; break;
    default: Default(); return;
    }
    m_selected = moved;
    Invalidate(FALSE);
}

void COptionTreeImagePopUp::OnKillFocus(CWnd*)
{
    // The focus leaves with the window when it closes; that report is the
    // destruction's own.
    if (!m_closing) Report();
    ReleaseCapture();
    Default();
}

void COptionTreeImagePopUp::OnActivateApp(BOOL, DWORD)
{
    ReleaseCapture();
    Default();
}

void COptionTreeImagePopUp::OnDestroy()
{
    if (m_tips.m_hWnd) m_tips.DestroyWindow();
    Report();
    Default();
}
