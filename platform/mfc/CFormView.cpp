/*
 * Makes a scrolling view out of a dialog template. Create finds the template, builds it as a child
 * window and takes its natural size as the scroll area before fitting the window to the frame's
 * rectangle. The creation context reaches OnCreate through a member, because the dialog call has
 * no way to pass it. Once the form is up, PreTranslateMessage shares input between the frames and
 * the dialog keyboard handling, and UpdateData moves values between controls and members through
 * DoDataExchange.
 */
#include "platform/mfc/CFormView.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CFormView, CScrollView)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)) {}
CFormView::CFormView(LPCTSTR lpszTemplateName) : m_lpszTemplateName(lpszTemplateName) {}

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwRequestedStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                       CCreateContext* pContext)
{
    if (m_hWnd || !m_lpszTemplateName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LPCDLGTEMPLATE found = ::FindDialogTemplate(AfxGetResourceHandle(), m_lpszTemplateName);
    if (!found) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // A form lives inside its frame: whatever the template says about
    // captions and popups, the window is a child, shown as the frame asks.
    DLGTEMPLATE child = *found;
    // The styles are changed in a copy, not in the template found. WS_VISIBLE goes too, so the
    // form stays hidden until it has been sized and placed below.
    child.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE);
    child.style |= WS_CHILD | (dwRequestedStyle & (WS_BORDER | WS_HSCROLL | WS_VSCROLL));
    child.x = child.y = 0;

    // Must be set before the dialog is created: OnCreate runs inside that call and reads it.
    m_pCreateContext = pContext;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &child, AfxHwndOf(pParentWnd), &AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    m_pCreateContext = nullptr;
    if (!hWnd) return FALSE;

    // The template's size in pixels is the area to scroll over.
    CRect templ;
    // Measured while the window still has the template's size. After MoveWindow it would give the
    // frame's rectangle, and a form larger than its frame could not be scrolled fully into view.
    GetWindowRect(&templ);
    SetScrollSizes(MM_TEXT, templ.Size());
    // The template gives the form itself no identifier, so the one asked for is set afterwards.
    SetDlgCtrlID(static_cast<int>(nID));
    MoveWindow(&rect, FALSE);
    if (dwRequestedStyle & WS_VISIBLE) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

int CFormView::OnCreate(LPCREATESTRUCT lpcs)
{
    CREATESTRUCT cs = *lpcs;
    // Replaced in a copy, so the system's own structure stays unchanged while the base class
    // receives the context as if it had been passed at creation.
    cs.lpCreateParams = m_pCreateContext;
    return CScrollView::OnCreate(&cs);
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg)
{
    if (CScrollView::PreTranslateMessage(pMsg)) return TRUE;
    const bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                       (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    // Only keyboard and mouse messages for the form or a window inside it go further; the rest is
    // left to normal dispatch.
    if (!input || (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))) return FALSE;
    // The dialog manager would take keys such as Enter or Ctrl+Tab that the
    // frames translate: the frames come first.
    for (CFrameWnd* frame = GetParentFrame(); frame; frame = frame->GetParentFrame())
        if (frame->PreTranslateMessage(pMsg)) return TRUE;
    // Last in line: handles dialog navigation such as Tab and the arrow keys, and TRUE means the
    // message is already dispatched and must not be dispatched again.
    return ::IsDialogMessage(m_hWnd, pMsg);
}

void CFormView::OnInitialUpdate()
{
    // FALSE copies members to controls, so the form shows its data before the base class does its
    // first update.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

// Moves nothing by itself; a derived form overrides it to list its fields, and one without fields
// can leave it.
void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::UpdateData(BOOL bSaveAndValidate)
{
    // The lambda calls the virtual DoDataExchange, so the derived form's version runs within the
    // exchange that Run sets up, for both directions.
    return CDataExchange::Run(this, bSaveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}
