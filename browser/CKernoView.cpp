#include "browser/CKernoView.h"

IMPLEMENT_DYNCREATE(CKernoView, CView)

int g_browserControlChoice = 0;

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

void CKernoView::SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR startPage)
{
    m_strTabTitle = title ? title : u"";
    m_strScript = script ? script : u"";
    m_bTabFlag = flag;
    m_pFrameDocument = document;
    if (startPage && *startPage) Navigate(startPage);
}
