#include "browser/CWebEdit.h"

IMPLEMENT_DYNCREATE(CWebEdit, CView)

void CWebEdit::NavigateTo(LPCTSTR address)
{
    m_strPageAddress = address ? address : u"";
    ++m_nNavigations;
}

void CWebEdit::OnDraw(CDC*) {}
