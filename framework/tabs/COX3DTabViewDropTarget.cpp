/*
 * Brings a tab's page forward while something is dragged over the tab, and refuses the drop
 * itself.
 */
#include "framework/tabs/COX3DTabViewDropTarget.h"

#include "framework/tabs/COX3DTabViewContainer.h"

IMPLEMENT_DYNAMIC(COX3DTabViewDropTarget, COleDropTarget)

DROPEFFECT COX3DTabViewDropTarget::OnDragOver(CWnd* pWnd, COleDataObject*, DWORD, CPoint point)
{
    auto* tabs = dynamic_cast<COX3DTabViewContainer*>(pWnd);
    if (!tabs || !::IsWindow(tabs->m_hWnd)) return DROPEFFECT_NONE;
    TCHITTESTINFO hit{};
    hit.pt = point;
    const int tab = tabs->HitTest(&hit);
    // Passing over no tab keeps the remembered number, so returning to the same tab does nothing
    // until OnDragLeave resets it.
    if (tab >= 0 && tab != m_nLastDragTab) {
        tabs->SetActivePage(tab);
        // The tabs may have moved (rows of a multi-line control change places).
        hit.flags = 0;
        m_nLastDragTab = tabs->HitTest(&hit);
    }
    return DROPEFFECT_NONE;
}

void COX3DTabViewDropTarget::OnDragLeave(CWnd* pWnd)
{
    m_nLastDragTab = -1;
    COleDropTarget::OnDragLeave(pWnd);
}
