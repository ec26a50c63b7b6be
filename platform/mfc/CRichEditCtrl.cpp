/*
 * Creates the control and reads its selection through edit messages; GetSelText cuts the selected
 * part out of the whole window text.
 */
#include "platform/mfc/CRichEditCtrl.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
    DWORD start = 0, end = 0;
    // The message's return value holds the two ends in 16 bits each, so the full positions come
    // back through the pointers.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<long>(start);
    nEndChar = static_cast<long>(end);
}

CString CRichEditCtrl::GetSelText() const
{
    long start = 0, end = 0;
    GetSel(start, end);
    CString all;
    GetWindowText(all);
    if (end < start || start < 0) return CString();
    return all.Mid(static_cast<int>(start), static_cast<int>(end - start));
}
