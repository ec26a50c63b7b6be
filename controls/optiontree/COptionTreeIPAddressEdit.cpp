/*
 * Sends the report window a message when the field loses the focus or reaches its text limit. The
 * sending is synchronous, so a focus loss is handled there before Default runs, and a report
 * window that is unset or already destroyed is skipped.
 */
#include "controls/optiontree/COptionTreeIPAddressEdit.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COptionTreeIPAddressEdit, CEdit)

BEGIN_MESSAGE_MAP(COptionTreeIPAddressEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT(EN_MAXTEXT, OnMaxText)
END_MESSAGE_MAP()

COptionTreeIPAddressEdit::~COptionTreeIPAddressEdit()
{
    // The field belongs to the address control: it is handed back, not destroyed.
    if (m_hWnd) UnsubclassWindow();
}

void COptionTreeIPAddressEdit::OnKillFocus(CWnd* next)
{
    // With no window to name as the new focus, wParam is 0.
    if (CanReport()) ::SendMessage(m_report, OTREEIP_KILLFOCUS, reinterpret_cast<WPARAM>(next ? next->m_hWnd : nullptr), 0);
    Default();
}

void COptionTreeIPAddressEdit::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_DELETE && m_hWnd && CanReport()) ::SendMessage(m_report, OTREEIP_NEXTFIELD, reinterpret_cast<WPARAM>(m_hWnd), 0);
    Default();
}

void COptionTreeIPAddressEdit::OnMaxText()
{
    if (CanReport()) ::SendMessage(m_report, OTREEIP_NEXTFIELD, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
