/*
 * Hosts a browser control in a view and forwards the view's size, focus and editing calls to it.
 * OnCreate makes the control once the base view exists, and OnDestroy drops it before the base
 * class finishes. In between, m_pControl is the single state the methods share, and each one tests
 * it, so calls outside that span do nothing or report failure.
 */
#include "platform/mfc/CHtmlEditView.h"

#include "platform/html/EditCommandTarget.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CHtmlEditView, CView)

BEGIN_MESSAGE_MAP(CHtmlEditView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CHtmlEditView::OnDraw(CDC*) {}

int CHtmlEditView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    // A null result does not fail the creation; the view then exists without a page.
    m_pControl = vesk::html::WebBrowserControl::Create(m_hWnd, rc, kControlId, this);
    return 0;
}

void CHtmlEditView::OnDestroy()
{
    // The control goes with the window; its events stop first.
    if (m_pControl) {
        // Events are cut off before hiding, so that the view hears none while it is being torn
        // down.
        m_pControl->SetEvents(nullptr);
        ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
        m_pControl = nullptr;
    }
    CView::OnDestroy();
}

void CHtmlEditView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_pControl) ::MoveWindow(m_pControl->GetHwnd(), 0, 0, cx, cy, TRUE);
}

void CHtmlEditView::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pControl && ::IsWindow(m_pControl->GetHwnd())) ::SetFocus(m_pControl->GetHwnd());
    else CView::OnSetFocus(pOldWnd);
}

// The page paints the whole client area while it is shown.
BOOL CHtmlEditView::OnEraseBkgnd(CDC* pDC)
{
    return m_pControl && ::IsWindowVisible(m_pControl->GetHwnd()) ? TRUE : CView::OnEraseBkgnd(pDC);
}

void CHtmlEditView::SetDocumentHTML(std::u16string_view html, std::u16string_view path)
{
    if (m_pControl) m_pControl->LoadEditablePage(html, path);
}

bool CHtmlEditView::GetDocumentHTML(std::u16string* html) { return m_pControl && m_pControl->GetDocumentHTML(html); }

bool CHtmlEditView::SetDesignMode(bool on) { return m_pControl && m_pControl->SetDesignMode(on); }

long CHtmlEditView::ExecCommand(unsigned id)
{
    // The command target is a temporary built around the control for this one call.
    return m_pControl ? vesk::html::EditCommandTarget(*m_pControl).Exec(id) : E_FAIL;
}

unsigned CHtmlEditView::QueryStatus(unsigned id)
{
    return m_pControl ? vesk::html::EditCommandTarget(*m_pControl).QueryStatus(id) : 0;
}
