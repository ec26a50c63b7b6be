#include "browser/CWebEdit.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CWebEdit, CView)

void CWebEdit::NavigateTo(LPCTSTR address)
{
    m_strPageAddress = address ? address : u"";
    ++m_nNavigations;
}

void CWebEdit::OnDraw(CDC*) {}

// Popups
void CWebEdit::AddPopupFrame(CFrameWnd* frame)
{
    if (frame && std::find(m_popupFrames.begin(), m_popupFrames.end(), frame) == m_popupFrames.end())
        m_popupFrames.push_back(frame);
}

void CWebEdit::RemovePopupFrame(CFrameWnd* frame)
{
    m_popupFrames.erase(std::remove(m_popupFrames.begin(), m_popupFrames.end(), frame), m_popupFrames.end());
}
// Popups end
