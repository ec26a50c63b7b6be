/*
 * Runs one date edit in a tree cell. Enter, Esc and loss of focus all lead to EndEdit, which
 * reports through SendTreeEditEnd and then destroys the window. BeginEdit clears m_ending, while
 * EndEdit and Abandon set it before destroying, because the focus change this causes can call the
 * handlers again.
 */
#include "controlpack/tree/COXTreeCal.h"

#include "controlpack/tree/COXTreeCombo.h"
#include "controlpack/tree/COXTreeItem.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXTreeCal, COXCalendar)

BEGIN_MESSAGE_MAP(COXTreeCal, COXCalendar)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COXTreeCal::~COXTreeCal() { Abandon(); }

void COXTreeCal::Abandon()
{
    m_ending = TRUE;
    if (m_hWnd) DestroyWindow();
}

// The window must already exist, as the cell text goes straight into its edit. The item is only
// pointed to, not owned.
void COXTreeCal::BeginEdit(int row, int column, COXTreeItem* item)
{
    m_row = row;
    m_column = column;
    m_item = item;
    m_ending = FALSE;
    m_edit.SetWindowText(item->CompareText(column));
    const CStringArray* strings = item->GetComboStrings(column);
    if (strings && strings->GetSize() > 0) {
        // A single string sets just the earliest date and leaves the range open to 31 December
        // 9999; with no strings the range is not touched.
        COleDateTime earliest, latest(9999, 12, 31, 0, 0, 0);
        earliest.ParseDateTime((*strings)[0], 0, LOCALE_USER_DEFAULT);
        if (strings->GetSize() > 1) latest.ParseDateTime((*strings)[1], 0, LOCALE_USER_DEFAULT);
        SetRange(earliest, latest);
    }
}

void COXTreeCal::EndEdit(BOOL keep)
{
    // One end per edit: the focus its own closing moves ends nothing more.
    if (m_ending || !m_hWnd) return;
    m_ending = TRUE;
    // The text the user sees is the edit's.
    SendTreeEditEnd(m_hWnd, kFieldId, keep ? m_row : -1, m_column, m_edit.m_hWnd);
    m_item = nullptr;
    // Tested again because the owner may have destroyed the window while handling the
    // notification.
    if (m_hWnd) DestroyWindow();
}

bool COXTreeCal::FocusStaysHere(HWND to) const
{
    // A null target, as when focus goes to another application, counts as leaving.
    return to && (to == m_hWnd || to == m_edit.m_hWnd || to == m_popup.m_hWnd || ::IsChild(m_popup.m_hWnd, to) ||
                  m_popup.IsPicking());
}

void COXTreeCal::OnKillFocus(CWnd* newWnd)
{
    COXCalendar::OnKillFocus(newWnd);
    if (!FocusStaysHere(newWnd ? newWnd->m_hWnd : nullptr)) EndEdit(TRUE);
}

void COXTreeCal::OnEditKillFocus()
{
    const COleDateTime date = GetDate();
    COXCalendar::OnEditKillFocus();
    // Without a valid date the edit ends as cancelled, with row -1.
    if (!FocusStaysHere(::GetFocus())) EndEdit(date.GetStatus() == COleDateTime::valid);
}

BOOL COXTreeCal::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_edit.m_hWnd) {
        if (pMsg->wParam == VK_RETURN) {
            COXCalendar::OnEditKillFocus();
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            EndEdit(TRUE);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            // The key is dispatched first, while the field still exists; EndEdit destroys it.
            EndEdit(FALSE);
            return TRUE;
        }
    }
    return COXCalendar::PreTranslateMessage(pMsg);
}

void COXTreeCal::PostNcDestroy()
{
    // The popup is a separate window, so it is closed here along with the field.
    if (m_popup.m_hWnd) m_popup.DestroyWindow();
    m_font.DeleteObject();
    CWnd::PostNcDestroy();
}
