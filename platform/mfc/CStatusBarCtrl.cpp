/*
 * Creates the common status bar control and reads a part's text back from it. Each reply carries
 * the length in its low word and the drawing type in its high word.
 */
#include "platform/mfc/CStatusBarCtrl.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

BOOL CStatusBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const
{
    const LRESULT r = SendMessage(SB_GETTEXTLENGTH, static_cast<WPARAM>(nPane));
    if (pType) *pType = HIWORD(r);
    return LOWORD(r);
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const
{
    // The length is asked for first to size the buffer, with one unit more for the terminator.
    const int n = GetTextLength(nPane);
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    const LRESULT r = SendMessage(SB_GETTEXT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(buf.data()));
    if (pType) *pType = HIWORD(r);
    buf.resize(std::min(static_cast<size_t>(LOWORD(r)), static_cast<size_t>(n)));
    return CString(std::u16string_view(buf));
}
