/*
 * Shows a link as a small child window of the tree's list, laid over the row's value area and
 * moved with it. OnPaint measures the drawn text into m_textRect, and the mouse and timer handlers
 * test the pointer against that rectangle, so nothing can be hit before the first paint. Hovering
 * starts with a mouse move over the text and ends by a further move or by a timer that polls the
 * pointer. A click on the text and activation of the row both end in Open.
 */
#include "controls/optiontree/COptionTreeItemHyperLink.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/base/shellexec.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemHyperLink, CWnd)

BEGIN_MESSAGE_MAP(COptionTreeItemHyperLink, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

COptionTreeItemHyperLink::COptionTreeItemHyperLink()
{
    SetKind(kPlain);
}

COptionTreeItemHyperLink::~COptionTreeItemHyperLink()
{
    // Destroyed here, while the members and the message map of this class still exist for the
    // messages that destruction sends.
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemHyperLink::CreateHyperLinkItem(DWORD options, const CString& link, COLORREF normal,
                                                   COLORREF hover, COLORREF visited)
{
    COptionTree* owner = GetOwnerTree();
    // Refuses a second call as well, since the item is itself the window and can hold only one
    // handle.
    if (!owner || m_hWnd) return FALSE;
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    const BOOL created = CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                      m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    m_options = options;
    m_link = link;
    SetColors(normal, hover, visited);
    // The underlined font is the tree's normal font with that one attribute changed, so switching
    // between them keeps face and size.
    LOGFONT font{};
    COptionTree::GetNormalFont()->GetLogFont(&font);
    font.lfUnderline = 1;
    m_underlined.CreateFontIndirect(&font);
    // No help viewer here: the system's hand is the link cursor.
    if (!m_cursor) SetLinkCursor(nullptr);
    Place();
    // Starts hidden; HandleExpanded shows the window when the row becomes visible.
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemHyperLink::SetOption(DWORD options, BOOL set)
{
    if (set == 1) m_options |= options;
    else m_options &= ~options;
}

void COptionTreeItemHyperLink::SetColors(COLORREF normal, COLORREF hover, COLORREF visited)
{
    m_normal = normal;
    m_hoverColor = hover;
    m_visitedColor = visited;
}

void COptionTreeItemHyperLink::SetLinkCursor(HCURSOR cursor)
{
    m_cursor = cursor ? cursor : ::LoadCursor(nullptr, IDC_HAND);
}

// The first match wins: grey for read-only, then hover, then visited. A visited link under the
// pointer keeps the visited colour if OTREE_LINK_HOVERCOLOR is not set.
COLORREF COptionTreeItemHyperLink::GetShownColor() const
{
    if (IsItemReadOnly()) return ::GetSysColor(COLOR_GRAYTEXT);
    if (m_hover && (m_options & OTREE_LINK_HOVERCOLOR)) return m_hoverColor;
    if (m_visited && (m_options & OTREE_LINK_VISITED)) return m_visitedColor;
    return m_normal;
}

void COptionTreeItemHyperLink::Place()
{
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void COptionTreeItemHyperLink::DrawValueArea(CDC*, const RECT*)
{
    // The link paints itself; the row only moves it along.
    if (GetOwnerTree() && m_hWnd) Place();
}

void COptionTreeItemHyperLink::ShowEditWindow()
{
    if (!m_hWnd) return;
    Place();
    SetFocus();
    // Activating the row counts as a click, but a read-only link only takes the focus.
    if (!IsItemReadOnly()) Open();
}

void COptionTreeItemHyperLink::MoveEditWindow()
{
    if (m_hWnd) Place();
}

void COptionTreeItemHyperLink::RefreshEditWindow()
{
    if (m_hWnd) Place();
}

void COptionTreeItemHyperLink::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemHyperLink::HandleExpanded(BOOL expanded)
{
    if (m_hWnd) ShowWindow(expanded ? SW_SHOW : SW_HIDE);
}

// The link counts as visited once opening is tried; the result of ShellExecute is not looked at.
void COptionTreeItemHyperLink::Open()
{
    // The link is the program's own text, handed over as one argument.
    m_visited = TRUE;
    ::ShellExecute(nullptr, u"open", m_link, nullptr, nullptr, SW_SHOWNORMAL);
}

BOOL COptionTreeItemHyperLink::OnEraseBkgnd(CDC*)
{
    // No erasing, because OnPaint covers the whole client area in one copy; erasing first would
    // flicker.
    return FALSE;
}

void COptionTreeItemHyperLink::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Tested only after the CPaintDC exists: its construction validates the window, without which
    // WM_PAINT would keep coming.
    if (client.IsRectEmpty()) return;
    CDC dc;
    dc.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    dc.FillRect(&client, CBrush::FromHandle(::GetSysColorBrush(COLOR_WINDOW)));
    const bool underline = (m_options & OTREE_LINK_UNDERLINE) || (m_hover && (m_options & OTREE_LINK_UNDERLINEHOVER));
    // Falls back to the normal font if the underlined one could not be made.
    CFont* oldFont = dc.SelectObject(underline && m_underlined.GetSafeHandle() ? &m_underlined
                                                                                : COptionTree::GetNormalFont());
    dc.SetTextColor(GetShownColor());
    dc.SetBkMode(TRANSPARENT);
    CRect text = client;
    dc.DrawText(m_link, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // DT_CALCRECT draws nothing and fits the rectangle to the text in the font now selected. The
    // result limits hovering and clicks to the text instead of the full row width.
    CRect measured = client;
    dc.DrawText(m_link, &measured, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
    m_textRect = measured;
    dc.SelectObject(oldFont);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
    // The bitmap stays selected until it has been copied, and is released before its destructor
    // runs.
    dc.SelectObject(oldBitmap);
}

void COptionTreeItemHyperLink::OnMouseMove(UINT, CPoint point)
{
    if (!IsItemReadOnly()) {
        // Hovering is decided afresh on each move. The timer restarts too, so it fires only once
        // the pointer has rested for 100 ms or left the window, where no more moves arrive.
        m_hover = FALSE;
        KillTimer(kHoverTimer);
        if (m_textRect.PtInRect(point)) {
            m_hover = TRUE;
            ::SetCursor(m_cursor);
            SetTimer(kHoverTimer, 100, nullptr);
        }
        Invalidate(FALSE);
    }
    Default();
}

BOOL COptionTreeItemHyperLink::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Returning TRUE keeps the window class's arrow from coming back. WM_SETCURSOR arrives before
    // the matching mouse move, so on entering the text m_hover is still off and OnMouseMove sets
    // the cursor itself.
    if (m_hover && m_cursor) {
        ::SetCursor(m_cursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void COptionTreeItemHyperLink::OnTimer(UINT_PTR id)
{
    if (id != kHoverTimer) {
        Default();
        return;
    }
    CPoint at;
    ::GetCursorPos(&at);
    ScreenToClient(&at);
    // While the pointer stays on the text the timer keeps running; once it is off, polling stops
    // and the hover look is removed.
    if (!m_textRect.PtInRect(at)) {
        KillTimer(kHoverTimer);
        m_hover = FALSE;
        Invalidate(FALSE);
    }
}

void COptionTreeItemHyperLink::OnLButtonUp(UINT, CPoint point)
{
    if (!IsItemReadOnly()) {
        // The timer rests while the link is opened and starts again afterwards, so a pointer that
        // has left meanwhile is still noticed.
        KillTimer(kHoverTimer);
        if (m_textRect.PtInRect(point)) {
            Open();
            SetTimer(kHoverTimer, 100, nullptr);
        }
        Invalidate(FALSE);
    }
    Default();
}
