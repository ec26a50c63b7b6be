/*
 * Runs the colour chooser over a CHOOSECOLOR record that the constructor fills and DoModal
 * completes with owner and hook.
 */
#include "platform/mfc/CColorDialog.h"

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

COLORREF* CColorDialog::GetSavedCustomColors()
{
    // One static array for all dialogs, so custom colours changed in one show up in the next.
    static COLORREF custom[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return custom;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd), m_cc{}
{
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    // 0, which is also RGB(0, 0, 0), counts as no initial colour: CC_RGBINIT stays unset.
    if (clrInit != 0) {
        m_cc.rgbResult = clrInit;
        m_cc.Flags |= CC_RGBINIT;
    }
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = OwnerForModal();
    m_cc.Flags |= CC_ENABLEHOOK;
    m_cc.lpfnHook = &CCommonDialog::HookProc;
    const ModalState modal;
    // Must precede the call, as HookProc looks for this object during WM_INITDIALOG.
    BeginHook();
    const BOOL ok = ::ChooseColor(&m_cc);
    EndHook();
    return ResultOf(ok);
}
