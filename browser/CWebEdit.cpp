/*
 * Keeps the address a web-edit view was sent to and a list of the popup frames opened over its
 * page. Frames enter and leave that list through AddPopupFrame and RemovePopupFrame, and two
 * window messages act on it as a whole: one shows or hides the frames, the other closes them. The
 * list holds plain pointers and deletes nothing, so a frame must be taken out before it is
 * destroyed.
 */
#include "browser/CWebEdit.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxmsg.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_viewsMade{0};
} // namespace

IMPLEMENT_DYNCREATE(CWebEdit, CView)

BEGIN_MESSAGE_MAP(CWebEdit, CView)
    // Popups
    ON_MESSAGE(UM_WEBEDIT_SHOW_CHILDREN, OnShowChildren)
    ON_MESSAGE(UM_WEBEDIT_UPDATE, OnUpdate)
    // Popups end
END_MESSAGE_MAP()

CWebEdit::CWebEdit() : m_nSerial(++g_viewsMade) {}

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

LRESULT CWebEdit::OnShowChildren(WPARAM, LPARAM lParam)
{
    for (CFrameWnd* frame : m_popupFrames)
        if (frame && frame->GetSafeHwnd()) frame->ShowWindow(lParam ? SW_SHOW : SW_HIDE);
    return 0;
}

LRESULT CWebEdit::OnUpdate(WPARAM, LPARAM)
{
    // Each frame leaves the list as it goes.
    const std::vector<CFrameWnd*> frames = m_popupFrames;
    // The loop walks the copy because a frame removed during the SendMessage below would
    // invalidate iterators into the member list.
    for (CFrameWnd* frame : frames) {
        // One that closed with an earlier one is gone from the list, and gone.
        if (std::find(m_popupFrames.begin(), m_popupFrames.end(), frame) == m_popupFrames.end()) continue;
        const HWND window = frame ? frame->GetSafeHwnd() : nullptr;
        if (window && ::IsWindow(window)) ::SendMessage(window, WM_CLOSE, 0, 0);
    }
    return 0;
}
// Popups end
