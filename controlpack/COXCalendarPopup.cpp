/*
 * Runs the month calendar as a modal pick. Pick cuts the dates to whole days, shows the window,
 * takes the mouse capture and pumps messages until a choice, a cancel or the loss of the capture.
 * WindowProc passes presses to OnButtonDown, which arms a target in m_tracking, and releases to
 * OnButtonUp, which confirms it by posting UM_CALENDARPOPUP_END. m_month decides what the grid
 * shows, m_highlight which day is marked and m_picked what is handed back. CreatePopup has to
 * succeed before Pick can do anything.
 */
#include "controlpack/COXCalendarPopup.h"

#include "controlpack/COXCalendar.h"
#include "framework/hooks/ControlPackGlobals.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(COXCalendarPopup, CWnd)

namespace {

constexpr TCHAR kPopupClass[] = u"OXCalendarPopup";

bool RegisterPopupClass()
{
    WNDCLASS existing{};
    if (::GetClassInfo(AfxGetInstanceHandle(), kPopupClass, &existing)) return true;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPopupClass;
    return ::RegisterClass(&wc) != 0;
}

// Dates during a pick are whole days.
COleDateTime WholeDay(const COleDateTime& d)
{
    // Truncation toward zero matters for dates below zero, where the fraction still counts forward
    // within the day: -1.25 is 06:00 on day -1, and rounding down would give day -2. The status is
    // copied so that a null date stays null.
    COleDateTime w(std::trunc(d.m_dt));
    w.m_status = d.m_status;
    return w;
}

COleDateTime FirstOfMonth(const COleDateTime& d)
{
    return COleDateTime(d.GetYear(), d.GetMonth(), 1, 0, 0, 0);
}

// Monday = 0 ... Sunday = 6.
int MondayBased(const COleDateTime& d) { return (d.GetDayOfWeek() + 5) % 7; }

} // namespace

COXCalendarPopup::~COXCalendarPopup()
{
    if (m_hWnd) DestroyWindow();
}

// Succeeds or fails as a whole: if one button cannot be made, the window is destroyed again, and
// Pick then returns FALSE because m_hWnd is null.
BOOL COXCalendarPopup::CreatePopup(COXCalendar* field)
{
    if (!RegisterPopupClass()) return FALSE;
    if (!CreateEx(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME,
                  kPopupClass, u"", WS_POPUP | WS_BORDER, CRect(0, 0, 0, 0), nullptr, 0))
        return FALSE;
    if (field && field->GetFont()) {
        LOGFONT lf{};
        field->GetFont()->GetLogFont(&lf);
        m_font.CreateFontIndirect(&lf);
    }
    Layout();
    const BOOL made = m_today.Create(m_todayText, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTodayId) &&
                      m_none.Create(m_noneText, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kNoneId) &&
                      m_title.Create(m_noneText, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTitleId);
    if (!made) {
        DestroyWindow();
        return FALSE;
    }
    // Run again to place the buttons, which did not exist during the first pass.
    Layout();
    if (m_font.m_hObject)
        for (CButton* b : {&m_today, &m_none, &m_title}) b->SetFont(&m_font, TRUE);
    return TRUE;
}

// Derives all sizes from the font. The measured text is ten digits long, so a fifth of its width
// is two digits and a twentieth is half a digit of spare room: 70 pixels give a cell 14 + 3 = 17
// wide. The window takes the larger of seven cells and the longest month title, each with room for
// both arrows.
void COXCalendarPopup::Layout()
{
    CClientDC dc(this);
    HGDIOBJ old = m_font.m_hObject ? ::SelectObject(dc.GetSafeHdc(), m_font.m_hObject) : nullptr;
    const CSize digits = dc.GetTextExtent(CString(u"0123456789"));
    m_cellH = digits.cy + digits.cy / 5;
    m_cellW = digits.cx / 5 + digits.cx / 20;
    int header = 0;
    CStringArray& months = OXCalendarMonthNames();
    for (INT_PTR i = 0; i < months.GetSize(); ++i)
        header = std::max<int>(header, dc.GetTextExtent(u" " + months[i] + u" 1997 ").cx);
    header += 2 * ::GetSystemMetrics(SM_CXHSCROLL);
    if (old) ::SelectObject(dc.GetSafeHdc(), old);
    m_width = std::max(7 * m_cellW + 2 * ::GetSystemMetrics(SM_CXHSCROLL), header) + 2 * ::GetSystemMetrics(SM_CXEDGE);
    // Of the ten rows, one is the title, one the weekday letters, six the days and one the
    // buttons; half a row separates grid and buttons.
    m_height = 10 * m_cellH + 2 * ::GetSystemMetrics(SM_CYEDGE);
    SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    m_grid.left = (w - 7 * m_cellW) / 2;
    m_grid.right = m_grid.left + 7 * m_cellW;
    m_grid.top = 2 * m_cellH + 2;
    m_grid.bottom = m_grid.top + 6 * m_cellH;
    const int arrow = ::GetSystemMetrics(SM_CXHSCROLL);
    m_prevArrow.SetRect(0, 0, arrow, m_cellH);
    m_nextArrow.SetRect(w - arrow, 0, w, m_cellH);
    const int y = m_grid.bottom + m_cellH / 2;
    if (m_today.m_hWnd) m_today.MoveWindow(m_grid.left, y, 3 * m_cellW, m_cellH, FALSE);
    if (m_none.m_hWnd) m_none.MoveWindow(m_grid.right - 3 * m_cellW, y, 3 * m_cellW, m_cellH, FALSE);
    if (m_title.m_hWnd) m_title.MoveWindow(m_prevArrow.right, 0, m_nextArrow.left - m_prevArrow.right, m_cellH, FALSE);
}

// Counts back from the 1st to the start of its week. With Sunday first (6) and a month starting on
// Wednesday (2), lead is (2 - 6 + 7) % 7 = 3. A lead of 0 becomes 7, so at least one day of the
// previous month is shown; even then 7 + 31 = 38 days fit the 42 cells.
COleDateTime COXCalendarPopup::GetFirstGridDate() const
{
    const COleDateTime first = FirstOfMonth(m_month);
    int lead = (MondayBased(first) - m_firstDay + 7) % 7;
    if (lead == 0) lead = 7;
    return COleDateTime(first.m_dt - lead);
}

CRect COXCalendarPopup::GetCellRect(int i) const
{
    const int x = m_grid.left + (i % 7) * m_cellW;
    const int y = m_grid.top + (i / 7) * m_cellH;
    return CRect(x, y, x + m_cellW, y + m_cellH);
}

bool COXCalendarPopup::Selectable(const COleDateTime& day) const
{
    if (m_earliest.GetStatus() == COleDateTime::valid && day < m_earliest) return false;
    if (m_latest.GetStatus() == COleDateTime::valid && day > m_latest) return false;
    return true;
}

// Returns the cell index, 0 to 41, or -1 off the grid or on a day out of range; date is written
// only on a hit. With cells 17 wide and 19 high, a point 20 right of and 40 below the grid corner
// is column 1, row 2, index 15.
int COXCalendarPopup::HitTestDay(CPoint p, COleDateTime* date) const
{
    if (!m_grid.PtInRect(p)) return -1;
    const int i = (p.y - m_grid.top) / m_cellH * 7 + (p.x - m_grid.left) / m_cellW;
    const COleDateTime day(GetFirstGridDate().m_dt + i);
    if (!Selectable(day)) return -1;
    if (date) *date = day;
    return i;
}

// Walks day by day until the month changes, so month lengths and year ends need no special case.
// Forward it lands on the 1st, backward on the last day of the previous month, so m_month can be
// any day of its month.
bool COXCalendarPopup::StepMonth(int direction)
{
    COleDateTime candidate = m_month;
    const int month = m_month.GetMonth();
    while (candidate.GetMonth() == month) candidate = COleDateTime(candidate.m_dt + (direction < 0 ? -1 : 1));
    const COleDateTime saved = m_month;
    // GetFirstGridDate reads m_month, so the candidate is put in place for the test and taken back
    // on refusal. The test covers all 42 days shown, so a month is allowed even if only its
    // leading or trailing days touch the range.
    m_month = candidate;
    const COleDateTime first = GetFirstGridDate();
    const COleDateTime last(first.m_dt + 41);
    const bool allowed = !(m_latest.GetStatus() == COleDateTime::valid && first > m_latest) &&
                         !(m_earliest.GetStatus() == COleDateTime::valid && last < m_earliest);
    if (!allowed) m_month = saved;
    Invalidate(TRUE);
    return allowed;
}

// Returns TRUE only for a confirmed choice, and only then writes current, which becomes null when
// None was chosen.
BOOL COXCalendarPopup::Pick(COleDateTime& current, const COleDateTime& latest, const CRect& fieldRect,
                            const COleDateTime& earliest)
{
    if (!m_hWnd) return FALSE;
    if (latest.GetStatus() == COleDateTime::valid && earliest.GetStatus() == COleDateTime::valid && !(earliest < latest))
        return FALSE;
    m_todayDate = WholeDay(COleDateTime::GetCurrentTime());
    m_earliest = WholeDay(earliest);
    m_latest = WholeDay(latest);
    m_picked = WholeDay(current);
    m_highlight = m_picked;
    const bool todayAllowed = earliest.GetStatus() == COleDateTime::valid && latest.GetStatus() == COleDateTime::valid &&
                              !(m_earliest > m_todayDate) && !(m_latest < m_todayDate);
    m_today.EnableWindow(todayAllowed);
    if (current.GetStatus() == COleDateTime::valid) {
        m_month = m_picked;
    } else {
        m_month = m_todayDate;
        if (m_earliest.GetStatus() == COleDateTime::valid && m_month < m_earliest) m_month = m_earliest;
        if (m_latest.GetStatus() == COleDateTime::valid && m_month > m_latest) m_month = m_latest;
    }
    // Lines up the right edges without going past the left of the screen: a field ending at 300
    // and a popup 250 wide give 50, a field ending at 200 gives 0. Vertically the popup goes above
    // the field when it would not fit below.
    const int x = std::max(0, fieldRect.right - m_width);
    const int y = fieldRect.bottom + m_height < ::GetSystemMetrics(SM_CYSCREEN) ? fieldRect.bottom : fieldRect.top - m_height;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOSIZE);
    ShowWindow(SW_SHOW);
    // The capture brings mouse messages here instead of to the child buttons or the windows
    // around, which is why OnButtonDown tests the buttons itself and can see presses outside.
    // Losing the capture ends the loop as a cancel.
    SetCapture();
    m_picking = TRUE;
    int answer = 0;
    MSG msg;
    while (::GetCapture() == m_hWnd) {
        // A quit read here ends the pick as cancelled and goes back on the
        // queue for the loop that owns it.
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE) break;
            // Other keys are swallowed, so typing does not reach the edit behind the popup.
            continue;
        }
        if (msg.message == WM_RBUTTONDOWN) break;
        if (msg.message == UM_CALENDARPOPUP_END && msg.hwnd == m_hWnd) {
            answer = static_cast<int>(msg.wParam);
            break;
        }
        ::DispatchMessage(&msg);
    }
    m_picking = FALSE;
    if (m_autoRepeat) {
        KillTimer(0);
        m_autoRepeat = 0;
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ShowWindow(SW_HIDE);
    // A press on Today or None already changes m_picked, so it is copied out only after a release
    // has confirmed it.
    if (answer) current = m_picked;
    return answer != 0;
}

void COXCalendarPopup::OnButtonDown(CPoint p)
{
    CPoint screen = p;
    ClientToScreen(&screen);
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(screen)) {
        PostMessage(UM_CALENDARPOPUP_END, FALSE, 0);
        return;
    }
    COleDateTime day;
    CRect today, none;
    m_today.GetWindowRect(&today);
    ScreenToClient(&today);
    m_none.GetWindowRect(&none);
    ScreenToClient(&none);
    if (HitTestDay(p, &day) >= 0) {
        // A press only arms a target: 1 for Today, 2 for None, 3 for a day. OnButtonUp decides
        // what comes of it.
        m_tracking = 3;
        m_highlight = day;
        Invalidate(FALSE);
    } else if (today.PtInRect(p) && m_today.IsWindowEnabled()) {
        m_picked = m_todayDate;
        m_today.SetState(TRUE);
        m_tracking = 1;
    } else if (none.PtInRect(p)) {
        m_picked.m_status = COleDateTime::null;
        m_none.SetState(TRUE);
        m_tracking = 2;
    } else if (m_prevArrow.PtInRect(p) || m_nextArrow.PtInRect(p)) {
        // Held down, the arrow goes on stepping every 200 ms.
        const int arrow = m_prevArrow.PtInRect(p) ? 1 : 2;
        if (StepMonth(arrow == 1 ? -1 : 1)) {
            m_autoRepeat = arrow;
            SetTimer(0, 200, nullptr);
        }
    }
}

// A release with nothing armed confirms nothing, which covers the one belonging to the click that
// opened the calendar. Releasing off the pressed button, or off the selectable days, leaves the
// pick running. For a day, the one under the release counts, not the one pressed.
void COXCalendarPopup::OnButtonUp(CPoint p)
{
    if (m_autoRepeat) {
        KillTimer(0);
        m_autoRepeat = 0;
    }
    CRect r;
    if (m_tracking == 1 || m_tracking == 2) {
        CButton& b = m_tracking == 1 ? m_today : m_none;
        b.SetState(FALSE);
        b.GetWindowRect(&r);
        ScreenToClient(&r);
        if (r.PtInRect(p)) {
            if (m_tracking == 1) m_picked = m_todayDate;
            else m_picked.m_status = COleDateTime::null;
            PostMessage(UM_CALENDARPOPUP_END, TRUE, 0);
        }
    } else if (m_tracking == 3) {
        COleDateTime day;
        if (HitTestDay(p, &day) >= 0) {
            m_picked = day;
            PostMessage(UM_CALENDARPOPUP_END, TRUE, 0);
        }
    }
    m_tracking = 0;
}

void COXCalendarPopup::Paint(HDC hdc)
{
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ oldFont = m_font.m_hObject ? ::SelectObject(hdc, m_font.m_hObject) : nullptr;
    ::DrawFrameControl(hdc, &m_prevArrow, DFC_SCROLL, DFCS_SCROLLLEFT);
    ::DrawFrameControl(hdc, &m_nextArrow, DFC_SCROLL, DFCS_SCROLLRIGHT);
    CStringArray& months = OXCalendarMonthNames();
    CStringArray& days = OXCalendarDayNames();
    const int month = m_month.GetMonth();
    CString title = month >= 1 && month <= months.GetSize() ? months[month - 1] : CString();
    title += u" ";
    std::u16string year;
    for (char c : std::to_string(m_month.GetYear())) year.push_back(static_cast<char16_t>(c));
    title += year.c_str();
    m_title.SetWindowText(title);
    ::SetBkMode(hdc, TRANSPARENT);
    const UINT flags = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
    for (int i = 0; i < 7 && days.GetSize() == 7; ++i) {
        // The letters go in the row above the grid. With m_firstDay 6, column 0 takes name 6,
        // Sunday, and column 1 takes (1 + 6) % 7 = 0, Monday.
        CRect cell = GetCellRect(i);
        cell.OffsetRect(0, -m_cellH);
        dc->DrawText(days[(i + m_firstDay) % 7].Left(1), &cell, flags);
    }
    HGDIOBJ pen = ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    dc->MoveTo(m_grid.left, m_grid.top - 1);
    dc->LineTo(m_grid.right, m_grid.top - 1);
    dc->MoveTo(m_grid.left, m_grid.bottom + 1);
    dc->LineTo(m_grid.right, m_grid.bottom + 1);
    ::SelectObject(hdc, pen);
    const COleDateTime first = GetFirstGridDate();
    for (int i = 0; i < 42; ++i) {
        const COleDateTime day(first.m_dt + i);
        CRect cell = GetCellRect(i);
        cell.OffsetRect(1, 0);
        COLORREF text = day.GetMonth() == month ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNSHADOW);
        if (m_highlight.GetStatus() == COleDateTime::valid && day == m_highlight) {
            dc->FillSolidRect(&cell, ::GetSysColor(COLOR_HIGHLIGHT));
            text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        }
        ::SetTextColor(hdc, text);
        std::u16string n;
        for (char c : std::to_string(day.GetDay())) n.push_back(static_cast<char16_t>(c));
        dc->DrawText(n.c_str(), -1, &cell, flags);
        // The hollow brush keeps the number already drawn visible inside the frame. The pen is
        // taken out of the device context before it is deleted, since a selected pen must not be
        // deleted.
        if (day == m_todayDate) {
            HPEN red = ::CreatePen(PS_SOLID, 1, RGB(192, 0, 0));
            HGDIOBJ oldPen = ::SelectObject(hdc, red);
            HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
            dc->Rectangle(&cell);
            ::SelectObject(hdc, oldBrush);
            ::SelectObject(hdc, oldPen);
            ::DeleteObject(red);
        }
    }
    if (oldFont) ::SelectObject(hdc, oldFont);
}

LRESULT COXCalendarPopup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Under the capture the mouse can be left of or above the client area; without the signed
    // casts, -5 would arrive as 65531.
    const CPoint p(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Paint(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: OnButtonDown(p); return 0;
    case WM_LBUTTONUP: OnButtonUp(p); return 0;
    case WM_TIMER:
        // A tick already queued when the timer was killed can still arrive; m_autoRepeat is 0 by
        // then, so it does not step the month.
        if (m_autoRepeat && wParam == 0) {
            StepMonth(m_autoRepeat == 1 ? -1 : 1);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_autoRepeat && !(m_autoRepeat == 1 ? m_prevArrow : m_nextArrow).PtInRect(p)) {
            KillTimer(0);
            m_autoRepeat = 0;
        }
        if (m_tracking == 3) {
            COleDateTime day;
            if (HitTestDay(p, &day) >= 0 && day != m_highlight) {
                m_highlight = day;
                Invalidate(FALSE);
            }
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void COXCalendarPopup::PostNcDestroy()
{
    m_font.DeleteObject();
    CWnd::PostNcDestroy();
}
