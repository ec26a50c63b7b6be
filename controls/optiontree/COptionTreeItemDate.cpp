/*
 * Edits an option tree value in a date-time picker that is hidden over its row until activated.
 * When the picker lacks the edit focus, DrawValueArea paints its text into the row; ShowEditWindow
 * shows and focuses it. Focus moving elsewhere in the tree commits the value, and HandleDeselected
 * does so for an edit whose focus had left the tree. Both first ask IsOwnCalendar, since opening
 * the month calendar must not count as leaving.
 */
#include "controls/optiontree/COptionTreeItemDate.h"

#include "controls/optiontree/COptionTree.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/datetimepick.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeItemDate, CDateTimeCtrl)

BEGIN_MESSAGE_MAP(COptionTreeItemDate, CDateTimeCtrl)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTreeItemDate::COptionTreeItemDate()
{
    SetKind(kDate);
}

COptionTreeItemDate::~COptionTreeItemDate()
{
    if (m_hWnd) DestroyWindow();
}

BOOL COptionTreeItemDate::CreateDateItem(LPCTSTR format, DWORD extraStyles)
{
    COptionTree* owner = GetOwnerTree();
    if (!owner || m_hWnd) return FALSE;
    const BOOL created =
        CDateTimeCtrl::Create(WS_CHILD | WS_VISIBLE | extraStyles, m_valueRect, owner->GetListWindow(), GetItemId());
    if (!created) return created;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(COptionTree::GetNormalFont()->GetSafeHandle()), TRUE);
    // Set before the item is first drawn, because the drawn text is the picker's own formatted
    // text.
    if (format) SetFormat(format);
    Place();
    ShowWindow(SW_HIDE);
    return created;
}

void COptionTreeItemDate::Place()
{
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void COptionTreeItemDate::DrawValueArea(CDC* dc, const RECT* value)
{
    if (m_hasFocus || !GetOwnerTree() || !m_hWnd) return;
    const RECT& r = m_valueRect;
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    CString text;
    // Returns the date as the picker displays it, so the row reads the same whether the picker is
    // shown or not.
    GetWindowText(text);
    CFont* oldFont = dc->SelectObject(COptionTree::GetNormalFont());
    const COLORREF oldText = dc->SetTextColor(ValueTextColor());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = dc->SetBkColor(GetBackgroundColor());
    CRect area = *value;
    dc->DrawText(text, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
}

void COptionTreeItemDate::ShowEditWindow()
{
    if (!m_hWnd) return;
    ShowWindow(SW_SHOW);
    Place();
    SetFocus();
}

void COptionTreeItemDate::MoveEditWindow()
{
    if (!m_hWnd) return;
    Place();
    if (!m_hasFocus) ShowWindow(SW_HIDE);
}

void COptionTreeItemDate::RefreshEditWindow()
{
    if (m_hWnd) Place();
}

void COptionTreeItemDate::StoreEditValue()
{
    if (m_hWnd) ShowWindow(SW_HIDE);
}

void COptionTreeItemDate::DestroyEditWindow()
{
    if (m_hWnd) DestroyWindow();
}

void COptionTreeItemDate::HandleDeselected()
{
    const HWND focus = ::GetFocus();
    // Four conditions must hold: an edit is open, and the focus is not on the picker, its calendar
    // or one of its children.
    if (m_hasFocus && focus != m_hWnd && !IsOwnCalendar(focus) && !::IsChild(m_hWnd, focus)) {
        m_hasFocus = FALSE;
        if (IsActivated()) FinishEdit();
    }
    if (m_hWnd) ShowWindow(SW_HIDE);
}

bool COptionTreeItemDate::IsOwnCalendar(HWND window) const
{
    // The picker gives its calendar's handle while it is dropped down and null otherwise, so with
    // the calendar closed the answer is false. The calendar is asked for because IsChild on the
    // picker does not find it.
    const HWND calendar = reinterpret_cast<HWND>(::SendMessage(m_hWnd, DTM_GETMONTHCAL, 0, 0));
    return calendar && window && (window == calendar || ::IsChild(calendar, window));
}

void COptionTreeItemDate::OnSetFocus(CWnd*)
{
    m_hasFocus = TRUE;
    Default();
}

void COptionTreeItemDate::OnKillFocus(CWnd* next)
{
    COptionTree* owner = GetOwnerTree();
    const HWND to = next ? next->m_hWnd : nullptr;
    // The picker's own parts (its calendar included) are the picker.
    if (owner && to && !IsOwnCalendar(to) && !::IsChild(m_hWnd, to) && ::IsChild(owner->m_hWnd, to) == TRUE) {
        // Lowered before the commit, so that a redraw during FinishEdit can paint the new date.
        m_hasFocus = FALSE;
        FinishEdit();
    }
    Default();
}
