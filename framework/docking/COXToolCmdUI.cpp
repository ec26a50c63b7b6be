/*
 * Turns command updates into button states: ChangeState reads the button's state, swaps the bits
 * it is given and writes back only a difference.
 */
#include "framework/docking/COXToolCmdUI.h"

#include "framework/docking/COXToolBarCtrl.h"

namespace {

void ChangeState(CCmdUI* ui, UINT clear, UINT set)
{
    auto* ctrl = static_cast<CToolBarCtrl*>(ui->m_pOther);
    if (!ctrl || !ctrl->m_hWnd) return;
    const int old = ctrl->GetState(static_cast<int>(ui->m_nID));
    // Negative when the control has no button with this id.
    if (old < 0) return;
    const UINT state = (static_cast<UINT>(old) & ~clear) | set;
    if (state != static_cast<UINT>(old)) ctrl->SetState(static_cast<int>(ui->m_nID), state);
}

} // namespace

void COXToolCmdUI::Enable(BOOL bOn)
{
    // Set even when the state stays the same, as it tells CCmdUI that a handler has decided.
    m_bEnableChanged = TRUE;
    ChangeState(this, TBSTATE_ENABLED, bOn ? TBSTATE_ENABLED : 0);
}

void COXToolCmdUI::SetCheck(int nCheck)
{
    const UINT set = nCheck == 1 ? TBSTATE_CHECKED : (nCheck == 2 ? TBSTATE_INDETERMINATE : 0);
    ChangeState(this, TBSTATE_CHECKED | TBSTATE_INDETERMINATE, set);
}

void COXToolCmdUI::SetText(LPCTSTR) {}
