/*
 * Ties a C++ object to a common dialog for the length of one modal call. BeginHook puts the object
 * in a per-thread slot, HookProc takes it out at WM_INITDIALOG and subclasses the window, and
 * EndHook clears what is left, so they must surround the call in that order.
 */
#include "platform/mfc/CCommonDialog.h"

#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

HWND CCommonDialog::OwnerForModal()
{
    HWND top = nullptr;
    CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd, &top);
    return AfxHwndOf(owner);
}

namespace {
// The dialog being started on this thread, for the hook's WM_INITDIALOG.
thread_local CCommonDialog* g_starting = nullptr;
} // namespace

UINT_PTR CALLBACK CCommonDialog::HookProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    CCommonDialog* dlg = g_starting;
    // Emptied at once, so a dialog started from OnInitDialog cannot pick up this object.
    g_starting = nullptr;
    if (!dlg || dlg->m_hWnd || !dlg->SubclassWindow(hWnd)) return TRUE;
    return dlg->OnInitDialog();
}

void CCommonDialog::BeginHook() { g_starting = this; }

CCommonDialog::ModalState::ModalState()
{
    if (CWinApp* app = AfxGetApp()) app->EnableModeless(FALSE);
}

CCommonDialog::ModalState::~ModalState()
{
    if (CWinApp* app = AfxGetApp()) app->EnableModeless(TRUE);
}

void CCommonDialog::EndHook()
{
    // Still set when the call failed before WM_INITDIALOG.
    if (g_starting == this) g_starting = nullptr;
    if (m_hWnd) Detach();  // the dialog is gone
}

void CCommonDialog::OnOK()
{
    // When the exchange fails, Default is not reached and the dialog stays open.
    if (!UpdateData(TRUE)) return;
    Default();  // the common dialog ends itself, with its results
}

void CCommonDialog::OnCancel() { Default(); }
