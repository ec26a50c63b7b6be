#include "platform/mfc/CListView.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/win/commctrl/commctrl.h"

IMPLEMENT_DYNCREATE(CListView, CCtrlView)

CListView::CListView() : CCtrlView(WC_LISTVIEW, AFX_WS_DEFAULT_VIEW) {}

// The wrapper never owned the window: let it go before CWnd's destructor
// would take it for an attached window.
CListView::~CListView() { m_ctrl.m_hWnd = nullptr; }

CListCtrl& CListView::GetListCtrl() const
{
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The list view class exists only once the common controls are set up.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CCtrlView::PreCreateWindow(cs);
}
