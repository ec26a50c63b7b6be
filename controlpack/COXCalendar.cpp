/*
 * Keeps a date in two forms, the text in the edit and m_current. GetDate parses the text back into
 * m_current, and FormatDate writes m_current out again. Losing the edit's focus or pressing the
 * drop button parses what was typed and clamps it with AdjustToRange before any text is rewritten.
 * Edit notifications arrive in OnCommand and go on to the parent under the field's own id.
 * Weekdays count from Monday as 0 inside, and the name lists are shared by all live fields.
 */
#include "controlpack/COXCalendar.h"

#include "framework/hooks/ControlPackGlobals.h"
#include "platform/base/locale.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXCalendar, CWnd)

BEGIN_MESSAGE_MAP(COXCalendar, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETFOCUS()
    ON_WM_PAINT()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

int g_liveCalendars = 0;
CStringArray* g_filling = nullptr;

BOOL CALLBACK TakeName(LPWSTR text)
{
    if (g_filling && text) g_filling->Add(CString(text));
    return FALSE; // one value each
}

// Index 0 is Monday in the day list and January in the month list; the weekday arithmetic of the
// field and the popup rests on that order. Clearing first keeps a refill from appending a second
// set.
void FillNames()
{
    CStringArray& days = OXCalendarDayNames();
    CStringArray& months = OXCalendarMonthNames();
    days.RemoveAll();
    months.RemoveAll();
    g_filling = &days;
    for (CALTYPE t = CAL_SDAYNAME1; t < CAL_SDAYNAME1 + 7; ++t) ::EnumCalendarInfo(TakeName, LOCALE_SYSTEM_DEFAULT, CAL_GREGORIAN, t);
    g_filling = &months;
    for (CALTYPE t = CAL_SMONTHNAME1; t < CAL_SMONTHNAME1 + 12; ++t)
        ::EnumCalendarInfo(TakeName, LOCALE_SYSTEM_DEFAULT, CAL_GREGORIAN, t);
    g_filling = nullptr;
}

bool IsValid(const COleDateTime& d) { return d.GetStatus() == COleDateTime::valid; }

} // namespace

COXCalendar::COXCalendar()
    : m_latest(9999, 12, 31, 0, 0, 0), m_earliest(100, 1, 1, 0, 0, 0)
{
    m_current.SetStatus(COleDateTime::null);
    TCHAR first[8] = {};
    ::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, first, 8);
    m_firstDay = first[0] >= u'0' && first[0] <= u'6' ? first[0] - u'0' : 0;
    m_popup.SetFirstDayOfWeek(m_firstDay);
    if (g_liveCalendars++ == 0) FillNames();
}

COXCalendar::~COXCalendar()
{
    // The window has to go while the object is still a COXCalendar, so that its own PostNcDestroy
    // runs and destroys the popup.
    if (m_hWnd) DestroyWindow();
    if (--g_liveCalendars == 0) {
        OXCalendarDayNames().RemoveAll();
        OXCalendarMonthNames().RemoveAll();
    }
}

BOOL COXCalendar::Create(const RECT& rect, CWnd* parent)
{
    // PreSubclassWindow runs inside CWnd::Create. The flag stops it from calling InitCalendar
    // there, so the edit is made once, after creation has succeeded.
    m_creating = TRUE;
    const BOOL made = CWnd::Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, parent, kFieldId);
    m_creating = FALSE;
    return made && InitCalendar();
}

void COXCalendar::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (!m_creating) InitCalendar();
}

BOOL COXCalendar::InitCalendar()
{
    CRect client;
    GetClientRect(&client);
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, client, this, kEditId)) return FALSE;
    if (CWnd* parent = GetParent())
        if (CFont* font = parent->GetFont()) {
            LOGFONT lf{};
            font->GetLogFont(&lf);
            m_font.DeleteObject();
            m_font.CreateFontIndirect(&lf);
            SetFont(&m_font, TRUE);
            m_edit.SetFont(&m_font, TRUE);
        }
    m_dropWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_popup.m_hWnd) return TRUE;
    return m_popup.CreatePopup(this);
}

// Null is accepted and shows as None. A refused date leaves both m_current and the text unchanged.
BOOL COXCalendar::SetDate(const COleDateTime& date)
{
    if (date.GetStatus() == COleDateTime::invalid) return FALSE;
    if (IsValid(date) && ((IsValid(m_earliest) && date < m_earliest) || (IsValid(m_latest) && date > m_latest)))
        return FALSE;
    m_current = date;
    if (m_edit.m_hWnd) {
        CString text;
        FormatDate(text);
        m_edit.SetWindowText(text);
    }
    return TRUE;
}

// While the edit exists, its text replaces m_current. Parsing starts at the first digit, to skip
// the weekday name that FormatDate puts in front. Text without a digit, such as None, or text that
// fails to parse gives null.
COleDateTime COXCalendar::GetDate()
{
    if (m_edit.m_hWnd) {
        m_current = COleDateTime();
        m_current.SetStatus(COleDateTime::null);
        CString text;
        m_edit.GetWindowText(text);
        int from = 0;
        while (from < text.GetLength() && !(text[from] >= u'0' && text[from] <= u'9')) ++from;
        COleDateTime parsed;
        if (from < text.GetLength() && parsed.ParseDateTime(text.Mid(from), 0, LOCALE_USER_DEFAULT)) m_current = parsed;
    }
    return m_current;
}

BOOL COXCalendar::SetRange(const COleDateTime& earliest, const COleDateTime& latest)
{
    if (earliest.GetStatus() == COleDateTime::invalid || latest.GetStatus() == COleDateTime::invalid) return FALSE;
    if (IsValid(earliest) && IsValid(latest) && earliest > latest) return FALSE;
    m_earliest = earliest;
    m_latest = latest;
    return TRUE;
}

void COXCalendar::GetRange(COleDateTime& earliest, COleDateTime& latest) const
{
    earliest = m_earliest;
    latest = m_latest;
}

BOOL COXCalendar::SetFirstDayOfWeek(int day)
{
    if (day < 0 || day > 6) return FALSE;
    // Turns the Sunday-based day into the Monday-based m_firstDay: Sunday, 0, becomes 6 and
    // Monday, 1, becomes 0.
    m_firstDay = (day + 6) % 7;
    m_popup.SetFirstDayOfWeek(m_firstDay);
    return TRUE;
}

void COXCalendar::AdjustToRange()
{
    if (IsValid(m_current) && IsValid(m_earliest) && m_current < m_earliest) m_current = m_earliest;
    else if (IsValid(m_current) && IsValid(m_latest) && m_current > m_latest) m_current = m_latest;
}

void COXCalendar::FormatDate(CString& text)
{
    if (m_current.GetStatus() == COleDateTime::null) {
        text = u"None";
        return;
    }
    CStringArray& days = OXCalendarDayNames();
    // GetDayOfWeek gives 1 for Sunday, so Sunday becomes (1 + 5) % 7 = 6 and Monday, 2, becomes 0.
    // With an empty list the weekday is left out.
    const int index = (m_current.GetDayOfWeek() + 5) % 7;
    text = index < days.GetSize() ? days[index] + u" " : CString();
    text += m_current.Format(0, LOCALE_USER_DEFAULT);
}

CRect COXCalendar::GetDropButtonRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(client.right - m_dropWidth, client.top, client.right, client.bottom);
}

// Narrowing the edit uncovers the strip where OnPaint draws the button, and lets clicks there
// reach the field instead of the edit.
void COXCalendar::ShowDropButton(BOOL show)
{
    m_dropShown = show;
    CRect client;
    GetClientRect(&client);
    if (show) client.right -= m_dropWidth;
    if (m_edit.m_hWnd) m_edit.MoveWindow(&client, TRUE);
    Invalidate(TRUE);
}

// Puts the field's id and handle in place of the edit's, so the parent can handle the field like a
// plain edit control.
void COXCalendar::Forward(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL COXCalendar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kEditId && reinterpret_cast<HWND>(lParam) == m_edit.m_hWnd) {
        switch (HIWORD(wParam)) {
        case EN_SETFOCUS: OnEditSetFocus(); return TRUE;
        case EN_KILLFOCUS: OnEditKillFocus(); return TRUE;
        case EN_CHANGE:
        case EN_UPDATE: Forward(HIWORD(wParam)); return TRUE;
        default: break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

void COXCalendar::OnEditSetFocus()
{
    Forward(EN_SETFOCUS);
    ShowDropButton(TRUE);
}

void COXCalendar::OnEditKillFocus()
{
    GetDate();
    AdjustToRange();
    if (IsValid(m_current)) {
        CString text;
        FormatDate(text);
        m_edit.SetWindowText(text);
    }
    // The parent is told after the text is rewritten, so it reads the clamped date. Its handler
    // may destroy the field, hence the check on m_hWnd.
    Forward(EN_KILLFOCUS);
    if (m_hWnd) ShowDropButton(FALSE);
}

void COXCalendar::OnLButtonDown(UINT, CPoint point)
{
    if (m_dropShown && GetDropButtonRect().PtInRect(point)) {
        CRect window;
        GetWindowRect(&window);
        GetDate();
        AdjustToRange();
        if (m_popup.Pick(m_current, m_latest, window, m_earliest)) {
            CString text;
            FormatDate(text);
            m_edit.SetWindowText(text);
        }
    }
    // Pick runs its own message loop, during which the field's window can be destroyed, so the
    // handle is tested before each use.
    if (m_hWnd) SetFocus();
    if (m_hWnd) Default();
}

void COXCalendar::OnSetFocus(CWnd*)
{
    if (m_edit.m_hWnd) m_edit.SetFocus();
}

void COXCalendar::OnPaint()
{
    // Needed even when no button is drawn: it validates the update region, without which WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (!m_dropShown) return;
    CRect r = GetDropButtonRect();
    ::DrawFrameControl(dc.GetSafeHdc(), &r, DFC_SCROLL, DFCS_SCROLLDOWN);
}

void COXCalendar::OnClose()
{
    // Stores the typed date while the edit still exists; afterwards GetDate can return only
    // m_current.
    GetDate();
    Default();
}

void COXCalendar::PostNcDestroy()
{
    // The popup is a top-level window without an owner, so destroying the field does not take it
    // along.
    if (m_popup.m_hWnd) m_popup.DestroyWindow();
    m_font.DeleteObject();
    CWnd::PostNcDestroy();
}
