/*
 * Implements a view's life between its frame and its document. Creation attaches it to the
 * document from the create context, and the first update invalidates it so that painting runs
 * OnPrepareDC and then OnDraw. Mouse activation makes it the frame's active view, and commands it
 * does not handle are passed to the document. On destruction it first leaves the frame, then
 * deletes itself, and the destructor leaves the document.
 */
#include "platform/mfc/CView.h"

#include "platform/com/oleidl.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CPrintInfo.h"
#include "platform/mfc/CSplitterWnd.h"
#include "platform/mfc/afxres.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

namespace vesk::afx {
LPCTSTR DeferRegisterClass(LPCTSTR name);
}

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE_VOID(WM_INITIALUPDATE, OnInitialUpdate)
    ON_COMMAND_EX(ID_WINDOW_SPLIT, OnSplitCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_SPLIT, OnUpdateSplitCmd)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Otherwise the document would keep a pointer to a deleted view.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = vesk::afx::DeferRegisterClass(_afxWndFrameOrView);
    // A plain border is exchanged for the sunken client edge, so the two are not drawn together.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~static_cast<LONG>(WS_BORDER);
    }
    return TRUE;
}

// Views must therefore be created with new, and nothing may touch the object after this call.
void CView::PostNcDestroy() { delete this; }

CScrollBar* CView::GetScrollBarCtrl(int bar) const
{
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    // A view with the bar's own style keeps its own bar.
    if (GetStyle() & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) return nullptr;
    CSplitterWnd* splitter = CSplitterWnd::GetParentSplitter(this);
    if (!splitter) return nullptr;
    const int id = GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    // Pane ids count 16 to a row from AFX_IDW_PANE_FIRST: an offset of 18 is row 1, column 2.
    return splitter->GetPaneScrollBar(bar, id / 16, id % 16);
}

BOOL CView::OnSplitCmd(UINT)
{
    CSplitterWnd* splitter = CSplitterWnd::GetParentSplitter(this);
    // FALSE leaves the command unhandled, so routing goes on.
    if (!splitter) return FALSE;
    splitter->DoKeyboardSplit();
    return TRUE;
}

void CView::OnUpdateSplitCmd(CCmdUI* pCmdUI)
{
    CSplitterWnd* splitter = CSplitterWnd::GetParentSplitter(this);
    // Offered only for a dynamic splitter that is not being dragged and still has room for another
    // row or column.
    pCmdUI->Enable(splitter && (splitter->GetStyle() & SPLS_DYNAMIC_SPLIT) && !splitter->IsTracking() &&
                   (splitter->GetRowCount() < splitter->GetMaxRowCount() ||
                    splitter->GetColumnCount() < splitter->GetMaxColumnCount()));
}

void CView::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) { CWnd::CalcWindowRect(lpClientRect, nAdjustType); }

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // A view created without a context or document is allowed and simply stays unattached.
    if (pContext && pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    CFrameWnd* pFrame = GetParentFrame();
    // Must happen while the view still exists, or the frame would be left with a dangling active
    // view.
    if (pFrame && pFrame->GetActiveView() == this) pFrame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    if (CFrameWnd* pParentFrame = GetParentFrame()) {
        CView* active = pParentFrame->GetActiveView();
        HWND focus = ::GetFocus();
        // If this view is already active but the focus is outside it and its children, it is
        // activated directly to take the focus back. In the other cases the frame is told to make
        // it active.
        if (active == this && m_hWnd != focus && !::IsChild(m_hWnd, focus)) OnActivateView(TRUE, this, this);
        else pParentFrame->SetActiveView(this);
    }
    return result;
}

// pInfo is null when painting, and nothing is done then. With the maximum still at 0xFFFF, page 1
// continues and page 2 stops the job.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // A view that never said how many pages it has prints just one.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

// The null sender differs from this view, so the default OnUpdate repaints it.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    // The sender is skipped, as it is expected to have shown its own change already.
    if (pSender != this) Invalidate(TRUE);
}

BOOL CView::IsTopParentActive() const
{
    CWnd* top = GetTopLevelParent();
    // Comparing with the last active popup lets a dialog owned by the top window count as active
    // too.
    return top && ::GetForegroundWindow() == ::GetLastActivePopup(top->m_hWnd);
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    // The check keeps a view from taking the focus while another top-level window is in front.
    if (bActivate && IsTopParentActive()) SetFocus();
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (!m_pDocument) return FALSE;
    // The document's handlers can ask which view the command came through.
    auto& st = vesk::afx::State();
    // Saved and put back rather than cleared, so that nested routing through another view restores
    // the outer one. No member is read after the document's handler returns.
    CView* saved = st.pRoutingView;
    st.pRoutingView = this;
    const BOOL handled = m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    st.pRoutingView = saved;
    return handled;
}

DROPEFFECT CView::OnDragEnter(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT CView::OnDragOver(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void CView::OnDragLeave() {}
BOOL CView::OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
// DROPEFFECT is unsigned, so -1 becomes 0xFFFFFFFF, which cannot be confused with DROPEFFECT_NONE,
// a real answer of 0.
DROPEFFECT CView::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return static_cast<DROPEFFECT>(-1); }
DROPEFFECT CView::OnDragScroll(DWORD, CPoint) { return DROPEFFECT_NONE; }
