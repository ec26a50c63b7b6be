/*
 * Runs dialogs built from templates, modeless through Create and modal through DoModal. Both reach
 * CreateDlgIndirect, which ties the new window to this object before WM_INITDIALOG arrives, so
 * AfxDlgProc can call OnInitDialog on it. DoModal wraps that in PreModal and PostModal, which
 * disable and re-enable the windows around the dialog, and runs a message loop until EndDialog.
 * Member values go to the controls in OnInitDialog and come back in OnOK, both through UpdateData.
 */
#include "platform/mfc/CDialog.h"

#include "platform/base/wstring.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        // The result goes back to the dialog manager: TRUE lets it place the initial focus, FALSE
        // means OnInitDialog has set it.
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CDialog))) return static_cast<CDialog*>(pWnd)->OnInitDialog();
        return TRUE;
    }
    return FALSE;
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    // A numeric id travels inside the pointer value and can serve as help id; a template with a
    // real name has no number to offer.
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
}

CDialog::~CDialog() = default;

LPCDLGTEMPLATE CDialog::FindTemplate(LPCTSTR lpszTemplateName) const
{
    if (!lpszTemplateName) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return ::FindDialogTemplate(AfxGetResourceHandle(), lpszTemplateName);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // A help id that is already set is kept.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    LPCDLGTEMPLATE t = FindTemplate(lpszTemplateName);
    return t ? CreateIndirect(t, pParentWnd) : FALSE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // A modeless dialog without a parent belongs to the main window.
    if (!pParentWnd) pParentWnd = AfxGetMainWnd();
    // DoModal prefers a stored template over the name.
    m_lpDialogTemplate = lpDialogTemplate;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd);
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!lpDialogTemplate) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);  // one window per object
        return FALSE;
    }
    // Has to be paired with AfxUnhookWindowCreate right after the creation, or the next window
    // created could be taken for this object.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpDialogTemplate, AfxHwndOf(pParentWnd),
                                            &AfxDlgProc, 0);
    // The hook was not used, so no window was attached and no WM_NCDESTROY will come; the final
    // cleanup has to be started here.
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    if (!hWnd && m_hWnd) {
        // Refused in WM_INITDIALOG after the window existed.
        DestroyWindow();
        return FALSE;
    }
    return hWnd != nullptr;
}

// Just records the template and the parent; the window is made when DoModal runs.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

HWND CDialog::PreModal()
{
    if (CWinApp* app = AfxGetApp()) app->EnableModeless(FALSE);
    HWND hWndTop = nullptr;
    CWnd* pOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop);
    const HWND owner = AfxHwndOf(pOwner);
    // Over a popup of the main window (a modeless dialog), the main window is
    // disabled too while the dialog runs: when the dialog goes, nothing but
    // its owner can take the activation.
    m_hWndTop = hWndTop && hWndTop != owner && ::IsWindowEnabled(hWndTop) ? hWndTop : nullptr;
    // m_hWndTop holds a window that was enabled before, so PostModal does not enable one that
    // somebody else had disabled.
    if (m_hWndTop) ::EnableWindow(m_hWndTop, FALSE);
    return owner;
}

void CDialog::PostModal()
{
    if (m_hWndTop) ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = nullptr;
    if (CWinApp* app = AfxGetApp()) app->EnableModeless(TRUE);
}

// Answers the value given to EndDialog, or -1 when there is no template or the creation fails.
INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATE t = m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_lpszTemplateName);
    if (!t) return -1;
    HWND hWndParent = PreModal();
    BOOL bEnableParent = FALSE;
    // Remembers whether the owner was disabled here; an owner that was already disabled stays so
    // afterwards.
    if (hWndParent && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }
    m_nModalResult = -1;
    // Set before the creation so that EndDialog already works inside OnInitDialog: it clears the
    // flag, and the loop below is not entered.
    m_nFlags |= WF_CONTINUEMODAL;
    try {
        if (CreateDlgIndirect(t, CWnd::FromHandle(hWndParent))) {
            if (m_nFlags & WF_CONTINUEMODAL) {
                DWORD dwFlags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
                RunModalLoop(dwFlags);
            }
            if (m_hWnd)
                ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
    } catch (CException* e) {
        e->Delete();
        // The cleanup below runs after an exception too, otherwise the owner would stay disabled.
        m_nModalResult = -1;
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // The owner comes back before the dialog goes, so activation returns to it.
    if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
    // Done just when the dialog is the active window, so that closing it does not pull the
    // activation away from another one.
    if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
    DestroyWindow();
    PostModal();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    // WF_CONTINUEMODAL covers the time before the loop starts, WF_MODALLOOP the loop itself. A
    // modeless dialog has neither and skips this.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(nResult);
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    // The controls show the members' values; a failure there was reported.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;  // a check failed: the dialog stays, the control has the focus
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    // Run answers FALSE before the window exists. The lambda calls the virtual DoDataExchange, so
    // the override of the derived dialog does the work.
    return CDataExchange::Run(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // WM_NEXTDLGCTL also moves the default button, which SetFocus would not; the 1 says that the
    // first argument is a window handle.
    if (m_hWnd && pWndCtrl && pWndCtrl->m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

// With a zero last argument the first one is a direction: 0 for the next control, 1 for the
// previous.
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }
// The id is in the low word; the high word is DC_HASDEFID when there is a default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Commands (not control notifications) go on to the owner, then the thread.
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000) return FALSE;
    // Ids from 0x8000 to 0xEFFF get this far. IDOK and IDCANCEL lie below, so a button of this
    // dialog cannot close its owner.
    if (CWnd* pOwner = GetParent()) {
        if (pOwner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
    return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    // Escape in a multi-line edit would be eaten by the edit: it cancels.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) &&
        (::GetWindowLong(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE) && ::IsChild(m_hWnd, pMsg->hwnd)) {
        TCHAR cls[16]{};
        ::GetClassName(pMsg->hwnd, cls, 16);
        if (::lstrcmpi(cls, u"Edit") == 0) {
            HWND hItem = ::GetDlgItem(m_hWnd, IDCANCEL);
            // A dialog without a Cancel button can still be cancelled, while a disabled one blocks
            // it and the key goes on to the code below.
            if (!hItem || ::IsWindowEnabled(hItem)) {
                SendMessage(WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    // Keyboard and mouse input of the dialog and its controls goes through
    // the dialog manager (Tab, arrows, Enter, Escape, mnemonics).
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!input) return FALSE;
    // Input for windows outside this dialog is left to the normal dispatch.
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
    // TRUE means the message has been processed, so the caller must not translate or dispatch it
    // again.
    return ::IsDialogMessage(m_hWnd, pMsg);
}
