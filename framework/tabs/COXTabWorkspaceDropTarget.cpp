/*
 * Brings the child under a dragged object forward by sending WM_MDIACTIVATE to the MDI client,
 * while the answer is DROPEFFECT_NONE on every path. m_nLastDragTab carries over between drag
 * messages, so that resting on one tab doesn't activate its child again and again; leaving the
 * control clears it.
 */
#include "framework/tabs/COXTabWorkspaceDropTarget.h"

#include "framework/tabs/COXTabClientWnd.h"
#include "platform/mfc/CMDIFrameWnd.h"

namespace {

int HitTabOf(COXTabWorkspace* workspace, CPoint point)
{
    TCHITTESTINFO hit{};
    hit.pt = point;
    const int index = workspace->HitTest(&hit);
    return index < workspace->GetEntryCount() ? index : -1;
}

} // namespace

DROPEFFECT COXTabWorkspaceDropTarget::OnDragOver(CWnd* pWnd, COleDataObject*, DWORD, CPoint point)
{
    auto* workspace = dynamic_cast<COXTabWorkspace*>(pWnd);
    if (!workspace || !::IsWindow(workspace->m_hWnd)) return DROPEFFECT_NONE;
    const int index = HitTabOf(workspace, point);
    // A spot without a tab gives -1 and keeps the last index, so going from tab 2 to a gap and
    // back sends nothing.
    if (index >= 0 && index != m_nLastDragTab) {
        CWnd* window = workspace->WindowAt(index);
        CMDIFrameWnd* frame = workspace->m_pClient ? workspace->m_pClient->m_pFrame : nullptr;
        if (window && ::IsWindow(window->m_hWnd) && frame && frame->m_hWndMDIClient) {
            ::SendMessage(frame->m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->m_hWnd), 0);
            // The activation may have moved the tabs.
            m_nLastDragTab = HitTabOf(workspace, point);
        }
    }
    return DROPEFFECT_NONE;
}

void COXTabWorkspaceDropTarget::OnDragLeave(CWnd* pWnd)
{
    m_nLastDragTab = -1;
    COleDropTarget::OnDragLeave(pWnd);
}
