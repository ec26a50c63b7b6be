#include "browser/CKernoView.h"

IMPLEMENT_DYNCREATE(CKernoView, CView)

void CKernoView::Navigate(LPCTSTR address, LPCTSTR /*target*/)
{
    m_strAddress = address ? address : u"";
    m_strDisplayPath = m_strAddress;
    m_bNavigationPending = m_hWnd == nullptr;
    ++m_nNavigations;
}

void CKernoView::NavigateFile(LPCTSTR path, LPCTSTR displayPath)
{
    Navigate(path);
    m_strDisplayPath = displayPath ? displayPath : m_strAddress.GetString();
}

void CKernoView::OnDraw(CDC*) {}
