/*
 * Creates a window of the ComboBox class and reads the text of one of its items into a CString.
 */
#include "platform/mfc/CComboBox.h"

#include "platform/mfc/AfxText.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(u"ComboBox", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString = vesk::afx::ItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(nIndex));
}
