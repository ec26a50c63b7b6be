/*
 * Fills in the page setup record, runs the system dialog on it with the common hook and keeps the
 * outcome in m_psd.
 */
#include "platform/mfc/CPageSetupDialog.h"

#include "platform/base/globalmem.h"

IMPLEMENT_DYNAMIC(CPageSetupDialog, CCommonDialog)

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd), m_psd{}
{
    m_psd.lStructSize = sizeof m_psd;
    m_psd.Flags = dwFlags;
}

CPageSetupDialog::~CPageSetupDialog()
{
    // m_psd starts zeroed, so these handles are null unless something has filled them in.
    if (m_psd.hDevMode) ::GlobalFree(m_psd.hDevMode);
    if (m_psd.hDevNames) ::GlobalFree(m_psd.hDevNames);
}

INT_PTR CPageSetupDialog::DoModal()
{
    m_psd.hwndOwner = OwnerForModal();
    m_psd.Flags |= PSD_ENABLEPAGESETUPHOOK;
    m_psd.lpfnPageSetupHook = &CCommonDialog::HookProc;
    const ModalState modal;
    // EndHook has to follow, so no return may come between the two.
    BeginHook();
    const BOOL ok = ::PageSetupDlg(&m_psd);
    EndHook();
    return ResultOf(ok);
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const
{
    // Either pointer may be null when the caller wants just the other rectangle.
    if (lpRectMargins) *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins) *lpRectMinMargins = m_psd.rtMinMargin;
}
