/*
 * Holds the CEdit calls that must prepare a buffer or unpack a result around their message, along
 * with creation of the control.
 */
#include "platform/mfc/CEdit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(u"Edit", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD start = 0, end = 0;
    // The pointers receive full 32-bit positions; the packed return value has only 16 bits for
    // each.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
}

int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    if (!lpszBuffer || nMaxLength <= 0) return 0;
    // The control reads the buffer's size from its first character.
    lpszBuffer[0] = static_cast<TCHAR>(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    const LRESULT r = SendMessage(EM_POSFROMCHAR, nChar);
    // The signed casts matter for characters scrolled out of view to the left or above: 0xFFF6
    // must become -10, not 65526.
    return CPoint(static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r)));
}
