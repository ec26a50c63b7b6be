#include "platform/mfc/CCmdUI.h"

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"

namespace {
constexpr UINT BM_SETCHECK_ = 0x00F1;
constexpr UINT DLGC_BUTTON_ = 0x2000;
constexpr UINT DLGC_RADIOBUTTON_ = 0x0040;
} // namespace

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) vesk::afx::MenuCmdUIEnable(this, bOn);
    if (m_pOther) {
        HWND h = AfxHwndOf(m_pOther);
        // A control losing its enabled state must not keep the focus, or the
        // keyboard would go nowhere.
        if (!bOn && h && ::GetFocus() == h) {
            HWND parent = ::GetParent(h);
            if (parent) ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        if (h) ::EnableWindow(h, bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) vesk::afx::MenuCmdUISetCheck(this, nCheck);
    if (m_pOther) {
        HWND h = AfxHwndOf(m_pOther);
        if (h && (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON_))
            ::SendMessage(h, BM_SETCHECK_, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu) {
        vesk::afx::MenuCmdUISetRadio(this, bOn);
        return;
    }
    if (m_pOther) {
        HWND h = AfxHwndOf(m_pOther);
        if (h && (::SendMessage(h, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON_ | DLGC_RADIOBUTTON_)))
            ::SendMessage(h, BM_SETCHECK_, bOn ? 1 : 0, 0);
        return;
    }
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu) vesk::afx::MenuCmdUISetText(this, lpszText);
    if (m_pOther && AfxHwndOf(m_pOther)) {
        // Unchanged text is not set again: it would repaint the control on
        // every idle pass.
        CString current;
        m_pOther->GetWindowText(current);
        if (current != (lpszText ? lpszText : u"")) m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || !pTarget) return TRUE;  // separators and the like
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        // Enabled exactly when some target serves the command: an item
        // disabled on an earlier pass comes back once a handler appears.
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
    }
    return bResult;
}

void CTestCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
}

void CTestCmdUI::SetCheck(int nCheck) { m_nCheck = nCheck; }
void CTestCmdUI::SetRadio(BOOL bOn) { m_nCheck = bOn ? 1 : 0; }

void CTestCmdUI::SetText(LPCTSTR lpszText)
{
    m_bTextSet = TRUE;
    m_strText = lpszText ? lpszText : u"";
}
