/*
 * Passes the request that lParam points to on to the popup classes, answering 1 for success and 0
 * for failure or a null request.
 */
#include "mainframe/CMainFrame.h"

#include "languages/views/popup/CPopupFrameWnd.h"
#include "languages/views/popup/CPopupListBox.h"
#include "mainframe/MainFrameMessages.h"

LRESULT CMainFrame::OnShowPopupList(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<CPopupListBox::Request*>(lParam);
    if (!request) return 0;
    // Written into the sender's own request, so any parent set there is replaced.
    request->parent = this;
    return CPopupListBox::ShowFor(*request) ? 1 : 0;
}

LRESULT CMainFrame::OnOpenPopupEditor(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<CPopupFrameWnd::OpenRequest*>(lParam);
    return request && CPopupFrameWnd::OpenFor(*request) ? 1 : 0;
}
