#include "platform/mfc/CDialogBar.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/dialogs.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {
// The dialog procedure under the bar's own window procedure: the dialog
// manager's defaults, the focus given at creation.
INT_PTR BarDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
} // namespace

CDialogBar::CDialogBar() { m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0; }

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    if (!pParentWnd || !lpszTemplateName) return FALSE;
    m_dwStyle = nStyle & CBRS_ALL;
    LPCDLGTEMPLATE tmpl = FindDialogTemplate(AfxGetResourceHandle(), lpszTemplateName);
    if (!tmpl) tmpl = FindDialogTemplate(nullptr, lpszTemplateName);
    if (!tmpl) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The bar is a child dialog whatever the template says about its frame.
    DLGTEMPLATE child = *tmpl;
    child.style = (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
                  WS_CHILD | DS_CONTROL;
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &child, pParentWnd->m_hWnd, &BarDialogProc, 0);
    if (!AfxUnhookWindowCreate() || !hwnd) {
        if (hwnd) ::DestroyWindow(hwnd);
        return FALSE;
    }
    SetDlgCtrlID(static_cast<int>(nID));
    CRect rect;
    GetWindowRect(&rect);
    m_sizeDefault = rect.Size();
    ModifyStyle(0, WS_CLIPSIBLINGS);
    // Zero size until the frame lays its bars out.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bStretch) return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
