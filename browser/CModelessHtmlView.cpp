/*
 * Builds a tool window in two steps, the frame first and its page view second, then keeps the view
 * as large as the client area. m_pDialog links the handlers: it is set once the view's window
 * exists and cleared on close before the base class acts, so size messages outside that span skip
 * the view.
 */
#include "browser/CModelessHtmlView.h"

#include "browser/CHtmlModelessDialog.h"
#include "browser/CKernoViewFrameWindow.h"
#include "browser/webedit/CWebEditFrameWnd.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CModelessHtmlView, CFrameWnd)

BEGIN_MESSAGE_MAP(CModelessHtmlView, CFrameWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CModelessHtmlView* CModelessHtmlView::Open(const RECT& rect, LPCTSTR url, LPCTSTR title)
{
    CWnd* main = AfxGetMainWnd();
    auto* frame = new CModelessHtmlView;
    if (frame->CreateFrame(rect, url, title, main && ::IsWindow(main->m_hWnd) ? main : nullptr)) return frame;
    // A frame whose window was never made is not deleted by its window.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
}

BOOL CModelessHtmlView::CreateFrame(const RECT& rect, LPCTSTR url, LPCTSTR title, CWnd* owner)
{
    m_strTitle = title ? title : u"";
    CWebEditFrameWnd::RegisterWindowClass();
    if (!CreateEx(WS_EX_TOOLWINDOW, CWebEditFrameWnd::kWindowClass, m_strTitle, kFrameStyle, rect, owner, 0,
                  nullptr))
        return FALSE;
    auto* dialog = static_cast<CHtmlModelessDialog*>(RUNTIME_CLASS(CHtmlModelessDialog)->CreateObject());
    CRect client;
    GetClientRect(&client);
    // An empty client area, say 0 by 0, becomes 1 by 1 for creation; OnSize later gives the view
    // its real size.
    if (client.Width() <= 0 || client.Height() <= 0) client = CRect(0, 0, 1, 1);
    if (!dialog->Create(nullptr, nullptr, kViewStyle, client, this, CKernoViewFrameWindow::kViewId, nullptr)) {
        DestroyWindow();
        return FALSE;
    }
    m_pDialog = dialog;
    SetActiveView(dialog, FALSE);
    // Made hidden: the view shows the frame when it comes forward.
    dialog->OpenUrl(url);
    return TRUE;
}

void CModelessHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // Minimizing reports 0 by 0, which leaves the view at its last size. Sizing during CreateEx
    // finds m_pDialog still null.
    if (cx > 0 && cy > 0 && m_pDialog && ::IsWindow(m_pDialog->m_hWnd))
        m_pDialog->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CModelessHtmlView::OnClose()
{
    // The view leaves first, while its window still exists.
    if (m_pDialog) m_pDialog->LeaveForClose();
    m_pDialog = nullptr;
    CFrameWnd::OnClose();
}
