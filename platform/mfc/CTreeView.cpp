/*
 * Makes a view whose window is itself a tree view, and lends its handle to an embedded CTreeCtrl.
 */
#include "platform/mfc/CTreeView.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/win/commctrl/commctrl.h"

IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEW, AFX_WS_DEFAULT_VIEW) {}

// The handle is only borrowed, so it is dropped before the member's own destructor runs.
CTreeView::~CTreeView() { m_ctrl.m_hWnd = nullptr; }

CTreeCtrl& CTreeView::GetTreeCtrl() const
{
    // Copied on every call, so the wrapper follows the view's current handle.
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs)
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CCtrlView::PreCreateWindow(cs);
}
