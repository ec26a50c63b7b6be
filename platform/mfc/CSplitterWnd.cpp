/*
 * Divides a window into a grid of panes with bars that the user drags, and gives each row and
 * column a shared scroll bar where the style asks for one. A pane is found by its control id,
 * which holds its row and column, so deleting a row renumbers those after it. Splits and drags
 * write ideal sizes; RecalcLayout turns them into current sizes and moves the windows. A drag runs
 * from StartTracking through TrackTo to StopTracking, which resizes, splits or deletes. Create or
 * CreateStatic sizes the row and column tables, so one must run first.
 */
#include "platform/mfc/CSplitterWnd.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/afxmsg.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_KEYDOWN()
    ON_WM_CANCELMODE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

// Gives each row (column) its size along an axis of `total` pixels: the
// ideal size while there is room, the rest to the last one, nothing to the
// ones that no longer fit.
void LayoutAxis(std::vector<CSplitterWnd::CRowColInfo>& info, int count, int total, int gap)
{
    // For a total of 200, a gap of 7 and a first ideal size of 120, the first part gets 120 and
    // the last gets the remaining 73. With a first ideal of 300 the first takes all 200 and the
    // last gets 0.
    int left = total;
    for (int i = 0; i < count; ++i) {
        int& cur = info[static_cast<size_t>(i)].nCurSize;
        if (left <= 0) cur = 0;
        else if (i == count - 1) cur = left;
        else cur = std::clamp(info[static_cast<size_t>(i)].nIdealSize, 0, left);
        left -= cur + gap;
    }
}

// The size left for the new row (column) when the last one is split after
// `before` pixels; -1 when either part would be below the minimum.
int SizeAfterSplit(const CSplitterWnd::CRowColInfo& last, int before, int gap)
{
    // The new bar's gap comes out of the old part: 200 split after 80 with a gap of 7 leaves 113.
    const int after = last.nCurSize - before - gap;
    if (before < last.nMinSize || after < last.nMinSize) return -1;
    return after;
}

} // namespace

CSplitterWnd::CSplitterWnd() = default;

// The splitter owns the bar objects, including those whose windows went when a row or column was
// deleted; they stay in the list until here.
CSplitterWnd::~CSplitterWnd()
{
    for (CScrollBar* bar : m_scrollBars) delete bar;
}

// Shared by both kinds of splitter. m_nMaxRows and m_nMaxCols have to be set before the call,
// since they size the tables. It makes the bars of row 0 and column 0; later ones come from
// CreateStatic or from a split.
BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID)
{
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
    // Filled before the window exists, because creating it can bring a size message, and
    // RecalcLayout indexes these tables.
    m_rowInfo.assign(static_cast<size_t>(m_nMaxRows), CRowColInfo{});
    m_colInfo.assign(static_cast<size_t>(m_nMaxCols), CRowColInfo{});
    for (auto& r : m_rowInfo) r.nMinSize = sizeMin.cy;
    for (auto& c : m_colInfo) c.nMinSize = sizeMin.cx;
    // The bars are controls of the splitter, not of its window.
    const DWORD style = (dwStyle & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CLIPCHILDREN;
    CRect rect;
    if (pParentWnd) pParentWnd->GetClientRect(&rect);
    // CS_DBLCLKS is needed for OnLButtonDblClk to be called at all. There is no background brush;
    // OnDrawSplitter fills the client area itself.
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    if (!CWnd::Create(cls, nullptr, style, rect, pParentWnd, nID)) return FALSE;
    if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST)) return FALSE;
    if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST)) return FALSE;
    return TRUE;
}

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID)
{
    // The view class is remembered for later splits, so a dynamic splitter cannot start without
    // one.
    if (!pContext || !pContext->m_pNewViewClass) return FALSE;
    if (nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 || nMaxCols > 2) return FALSE;
    m_nMaxRows = nMaxRows;
    m_nMaxCols = nMaxCols;
    m_pDynamicViewClass = pContext->m_pNewViewClass;
    if (!CreateCommon(pParentWnd, sizeMin, dwStyle | SPLS_DYNAMIC_SPLIT, nID)) return FALSE;
    // Set before CreateView, which refuses a cell outside the current rows and columns. The
    // dynamic splitter starts as one pane and grows up to the maximum.
    m_nRows = m_nCols = 1;
    if (!CreateView(0, 0, pContext->m_pNewViewClass, CSize(0, 0), pContext)) return FALSE;
    m_rowInfo[0].nIdealSize = m_rowInfo[0].nCurSize;
    m_colInfo[0].nIdealSize = m_colInfo[0].nCurSize;
    RecalcLayout();
    return TRUE;
}

// Sets a fixed grid, with every row and column present from the start, but creates no panes. The
// caller fills the cells with CreateView; the minimum sizes start at 0 and can be changed with
// SetRowInfo and SetColumnInfo.
BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    if (nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16) return FALSE;
    m_nMaxRows = m_nRows = nRows;
    m_nMaxCols = m_nCols = nCols;
    if (!CreateCommon(pParentWnd, CSize(0, 0), dwStyle & ~SPLS_DYNAMIC_SPLIT, nID)) return FALSE;
    // Every row and column gets its bar when the splitter has them.
    for (int r = 1; r < nRows; ++r)
        if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + r)) return FALSE;
    for (int c = 1; c < nCols; ++c)
        if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + c)) return FALSE;
    return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID)
{
    auto* bar = new CScrollBar;
    if (!bar->Create(dwStyle | WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, nID)) {
        delete bar;
        return FALSE;
    }
    // The bar joins the list after its window exists, so a failed one is deleted above and never
    // seen by ScrollBarById.
    m_scrollBars.push_back(bar);
    return TRUE;
}

// Bars whose windows have been destroyed are still listed; the handle test passes over them, so an
// id can be used again by a later split.
CWnd* CSplitterWnd::ScrollBarById(UINT nID) const
{
    for (CScrollBar* bar : m_scrollBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
    return nullptr;
}

// Creates one pane as a child whose id gives its cell. Fails for a cell outside the grid, a cell
// already filled, or a class that is not a window.
BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass) return FALSE;
    if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;  // the pane is taken
    CCreateContext made;
    // With a context from the caller, the initial update is left to the caller. A pane made later
    // by a split has nobody else to send it, so it is sent here.
    const bool sendInitialUpdate = pContext == nullptr;
    if (!pContext) {
        // A pane made by a split shows what the active pane shows.
        CWnd* old = GetActivePane();
        if (auto* oldView = old ? dynamic_cast<CView*>(old) : nullptr) {
            made.m_pLastView = oldView;
            made.m_pCurrentDoc = oldView->GetDocument();
            if (made.m_pCurrentDoc) made.m_pNewDocTemplate = made.m_pCurrentDoc->GetDocTemplate();
        }
        pContext = &made;
    }
    // The class is known only at run time, so the object is made first and then checked; one that
    // is not a CWnd is deleted again.
    CObject* obj = pViewClass->CreateObject();
    auto* wnd = obj ? dynamic_cast<CWnd*>(obj) : nullptr;
    if (!wnd) {
        delete obj;
        return FALSE;
    }
    const CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
    // A window that fails to create has deleted itself.
    if (!wnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, rect, this, IdFromRowCol(row, col), pContext))
        return FALSE;
    if (sendInitialUpdate) wnd->SendMessage(WM_INITIALUPDATE);
    return TRUE;
}

// --- Rows, columns and panes ------------------------------------------------------------

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = m_rowInfo.at(static_cast<size_t>(row)).nCurSize;
    cyMin = m_rowInfo.at(static_cast<size_t>(row)).nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    m_rowInfo.at(static_cast<size_t>(row)).nIdealSize = cyIdeal;
    m_rowInfo.at(static_cast<size_t>(row)).nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = m_colInfo.at(static_cast<size_t>(col)).nCurSize;
    cxMin = m_colInfo.at(static_cast<size_t>(col)).nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    m_colInfo.at(static_cast<size_t>(col)).nIdealSize = cxIdeal;
    m_colInfo.at(static_cast<size_t>(col)).nMinSize = cxMin;
}

// Returns null for a cell outside the grid, an empty cell, or a child window that has no CWnd
// object attached to it.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    if (!m_hWnd || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return h ? CWnd::FromHandlePermanent(h) : nullptr;
}

// The inverse of the id given to a pane: an offset of 18 from the first pane id is row 1, column
// 2, since a row spans 16 ids. The parent test comes first because ids are unique just within one
// parent.
BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    if (!pWnd || !pWnd->m_hWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd) return FALSE;
    const int id = pWnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
    if (pRow) *pRow = id / 16;
    if (pCol) *pCol = id % 16;
    return TRUE;
}

// Asks the frame for its active view and falls back on the window with the focus. A window that is
// no direct pane of this splitter gives null, and then pRow and pCol are not written.
CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* pane = nullptr;
    if (CFrameWnd* frame = GetParentFrame()) pane = frame->GetActiveView();
    if (!pane) pane = CWnd::FromHandlePermanent(::GetFocus());
    if (pane && !IsChildPane(pane, pRow, pCol)) pane = nullptr;
    return pane;
}

// A view is activated through the frame so that the frame's record agrees with the focus; a pane
// that is no view just takes the focus. If pWnd is given, row and col are not used.
void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (!pane) return;
    CFrameWnd* frame = GetParentFrame();
    if (auto* view = dynamic_cast<CView*>(pane); view && frame) frame->SetActiveView(view);
    else pane->SetFocus();
}

// A horizontal bar belongs to a column and a vertical one to a row, so the other index plays no
// part.
CScrollBar* CSplitterWnd::GetPaneScrollBar(int nBar, int row, int col) const
{
    if (nBar == SB_HORZ && m_bHasHScroll) return static_cast<CScrollBar*>(ScrollBarById(AFX_IDW_HSCROLL_FIRST + col));
    if (nBar == SB_VERT && m_bHasVScroll) return static_cast<CScrollBar*>(ScrollBarById(AFX_IDW_VSCROLL_FIRST + row));
    return nullptr;
}

// Gives a splitter when the window is a direct pane of one. A window nested deeper, or a
// splitter's own scroll bar, gives null.
CSplitterWnd* CSplitterWnd::GetParentSplitter(const CWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd) return nullptr;
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(pWnd->m_hWnd));
    auto* splitter = parent ? dynamic_cast<CSplitterWnd*>(parent) : nullptr;
    return splitter && splitter->IsChildPane(const_cast<CWnd*>(pWnd), nullptr, nullptr) ? splitter : nullptr;
}

// --- Splitting and removing --------------------------------------------------------------

BOOL CSplitterWnd::SplitRow(int cyBefore)
{
    // Splits the last row; cyBefore is a position in the splitter's client area. Nothing has
    // changed yet when the checks here or the size test below fail.
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nRows >= m_nMaxRows || !m_pDynamicViewClass) return FALSE;
    // The pane starts one border down from the top, so a bar at 102 with a border of 2 leaves it
    // 100 high.
    cyBefore -= m_cyBorder;
    const int rowNew = m_nRows;
    const int cyNew = SizeAfterSplit(m_rowInfo[static_cast<size_t>(rowNew - 1)], cyBefore, m_cySplitterGap);
    if (cyNew < 0) return FALSE;
    // The bar first, so that the new views find it while they are created.
    if (m_bHasVScroll && !CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + rowNew)) return FALSE;
    // Raised before the panes are made, because CreateView and GetPane check against it.
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col) {
        const CSize size(m_colInfo[static_cast<size_t>(col)].nCurSize, cyNew);
        if (!CreateView(rowNew, col, m_pDynamicViewClass, size, nullptr)) {
            // Undoes a partial split. DeleteView finds the panes through GetPane, so the row count
            // may drop only after they are gone.
            for (int c = 0; c < col; ++c) DeleteView(rowNew, c);
            --m_nRows;
            if (CWnd* bar = ScrollBarById(AFX_IDW_VSCROLL_FIRST + rowNew)) bar->DestroyWindow();
            return FALSE;
        }
    }
    // Both parts get ideal sizes, so the first keeps its height in the layout that follows.
    m_rowInfo[static_cast<size_t>(rowNew - 1)].nIdealSize = cyBefore;
    m_rowInfo[static_cast<size_t>(rowNew)].nIdealSize = cyNew;
    RecalcLayout();
    return TRUE;
}

// Works as SplitRow does, along the other axis: the bar first, then one new pane for each row,
// then the ideal sizes, with the same undoing on failure.
BOOL CSplitterWnd::SplitColumn(int cxBefore)
{
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_nCols >= m_nMaxCols || !m_pDynamicViewClass) return FALSE;
    cxBefore -= m_cxBorder;
    const int colNew = m_nCols;
    const int cxNew = SizeAfterSplit(m_colInfo[static_cast<size_t>(colNew - 1)], cxBefore, m_cxSplitterGap);
    if (cxNew < 0) return FALSE;
    if (m_bHasHScroll && !CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + colNew)) return FALSE;
    ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        const CSize size(cxNew, m_rowInfo[static_cast<size_t>(row)].nCurSize);
        if (!CreateView(row, colNew, m_pDynamicViewClass, size, nullptr)) {
            for (int r = 0; r < row; ++r) DeleteView(r, colNew);
            --m_nCols;
            if (CWnd* bar = ScrollBarById(AFX_IDW_HSCROLL_FIRST + colNew)) bar->DestroyWindow();
            return FALSE;
        }
    }
    m_colInfo[static_cast<size_t>(colNew - 1)].nIdealSize = cxBefore;
    m_colInfo[static_cast<size_t>(colNew)].nIdealSize = cxNew;
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pane = GetPane(row, col);
    if (!pane) return;
    // The frame's active view moves to another pane before this one goes.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == pane) {
        // The first other pane found, row by row, takes over. If there is none, or it is not a
        // view, the frame is left with no active view rather than a pointer to one being
        // destroyed.
        CWnd* next = nullptr;
        for (int r = 0; r < m_nRows && !next; ++r)
            for (int c = 0; c < m_nCols && !next; ++c)
                if ((r != row || c != col) && GetPane(r, c)) next = GetPane(r, c);
        if (auto* view = next ? dynamic_cast<CView*>(next) : nullptr) frame->SetActiveView(view);
        else frame->SetActiveView(nullptr);
    }
    pane->DestroyWindow();
}

void CSplitterWnd::DeleteRow(int rowDelete)
{
    // The last remaining row cannot be deleted. The minimum sizes move along with the rows,
    // because the whole table entry is copied.
    if (m_nRows <= 1 || rowDelete < 0 || rowDelete >= m_nRows) return;
    // Looked up before the renumbering, after which this id belongs to the bar of the next row.
    CWnd* barGone = m_bHasVScroll ? ScrollBarById(AFX_IDW_VSCROLL_FIRST + rowDelete) : nullptr;
    for (int col = 0; col < m_nCols; ++col) DeleteView(rowDelete, col);
    // The rows below move up: their panes and bars take the ids of the row above.
    for (int row = rowDelete + 1; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
        if (CWnd* bar = m_bHasVScroll ? ScrollBarById(AFX_IDW_VSCROLL_FIRST + row) : nullptr)
            bar->SetDlgCtrlID(static_cast<int>(AFX_IDW_VSCROLL_FIRST) + row - 1);
        m_rowInfo[static_cast<size_t>(row - 1)] = m_rowInfo[static_cast<size_t>(row)];
    }
    // Lowered after the loop, since GetPane would not find the last row's panes with the smaller
    // count.
    --m_nRows;
    if (barGone) barGone->DestroyWindow();
    RecalcLayout();
}

void CSplitterWnd::DeleteColumn(int colDelete)
{
    // The column counterpart of DeleteRow, with the same order: find the bar, destroy the panes,
    // renumber the columns to the right, lower the count, then lay out again.
    if (m_nCols <= 1 || colDelete < 0 || colDelete >= m_nCols) return;
    CWnd* barGone = m_bHasHScroll ? ScrollBarById(AFX_IDW_HSCROLL_FIRST + colDelete) : nullptr;
    for (int row = 0; row < m_nRows; ++row) DeleteView(row, colDelete);
    for (int col = colDelete + 1; col < m_nCols; ++col) {
        for (int row = 0; row < m_nRows; ++row)
            if (CWnd* pane = GetPane(row, col)) pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
        if (CWnd* bar = m_bHasHScroll ? ScrollBarById(AFX_IDW_HSCROLL_FIRST + col) : nullptr)
            bar->SetDlgCtrlID(static_cast<int>(AFX_IDW_HSCROLL_FIRST) + col - 1);
        m_colInfo[static_cast<size_t>(col - 1)] = m_colInfo[static_cast<size_t>(col)];
    }
    --m_nCols;
    if (barGone) barGone->DestroyWindow();
    RecalcLayout();
}

// --- Layout --------------------------------------------------------------------------------

void CSplitterWnd::GetInsideRect(CRect& rect) const
{
    // The area left for panes, their borders and the gaps, once the strips for the shared bars are
    // taken off the right and the bottom.
    GetClientRect(&rect);
    if (m_bHasVScroll) rect.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_bHasHScroll) rect.bottom -= ::GetSystemMetrics(SM_CYHSCROLL);
    // In a very small window the bars are wider than the client area; the rectangle then becomes
    // empty instead of inverted.
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
}

// Works out the current sizes from the ideal ones and places the panes and bars to match. It has
// to run after a change of rows, columns or ideal sizes, as the splits and deletions here do.
void CSplitterWnd::RecalcLayout()
{
    // Size messages can arrive while the splitter is being created, before a dynamic splitter has
    // its first row and column.
    if (!m_hWnd || m_nRows < 1 || m_nCols < 1) return;
    CRect inside;
    GetInsideRect(inside);
    // The outer borders come off both sides: with a width of 400 and a border of 2, the columns
    // and gaps share 396.
    LayoutAxis(m_colInfo, m_nCols, inside.Width() - 2 * m_cxBorder, m_cxSplitterGap);
    LayoutAxis(m_rowInfo, m_nRows, inside.Height() - 2 * m_cyBorder, m_cySplitterGap);
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    const int cxV = ::GetSystemMetrics(SM_CXVSCROLL), cyH = ::GetSystemMetrics(SM_CYHSCROLL);
    int y = inside.top + m_cyBorder;
    for (int row = 0; row < m_nRows; ++row) {
        const int cy = m_rowInfo[static_cast<size_t>(row)].nCurSize;
        int x = inside.left + m_cxBorder;
        for (int col = 0; col < m_nCols; ++col) {
            const int cx = m_colInfo[static_cast<size_t>(col)].nCurSize;
            if (CWnd* pane = GetPane(row, col)) pane->SetWindowPos(nullptr, x, y, cx, cy, kFlags);
            x += cx + m_cxSplitterGap;
        }
        if (CWnd* bar = m_bHasVScroll ? ScrollBarById(AFX_IDW_VSCROLL_FIRST + row) : nullptr) {
            // The first row's bar leaves room for the split box above it.
            int top = y - m_cyBorder;
            // The box shows just while another row can be added, so after the split the bar takes
            // that space back.
            if (row == 0 && dynamic && m_nMaxRows > 1 && m_nRows < m_nMaxRows) top += m_cySplitter;
            // The bar spans the pane and its two borders. With y 2, a height of 100 and a border
            // of 2 it runs from 0 to 104; with a box of 7 above it, it starts at 7 and is 97 long.
            bar->SetWindowPos(nullptr, inside.right, top, cxV, std::max(0, y + cy + m_cyBorder - top), kFlags);
        }
        y += cy + m_cySplitterGap;
    }
    if (m_bHasHScroll) {
        int x = inside.left + m_cxBorder;
        for (int col = 0; col < m_nCols; ++col) {
            const int cx = m_colInfo[static_cast<size_t>(col)].nCurSize;
            if (CWnd* bar = ScrollBarById(AFX_IDW_HSCROLL_FIRST + col)) {
                // As with the vertical bars, the first one starts after the split box while a
                // further column is possible.
                int left = x - m_cxBorder;
                if (col == 0 && dynamic && m_nMaxCols > 1 && m_nCols < m_nMaxCols) left += m_cxSplitter;
                bar->SetWindowPos(nullptr, left, inside.bottom, std::max(0, x + cx + m_cxBorder - left), cyH, kFlags);
            }
            x += cx + m_cxSplitterGap;
        }
    }
    // The gaps, borders and boxes between the panes are the splitter's own.
    Invalidate();
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no useful size; laying out then would squeeze the panes for nothing.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// --- Hit testing and painting --------------------------------------------------------------

void CSplitterWnd::GetHitRect(int ht, CRect& rect) const
{
    CRect inside;
    GetInsideRect(inside);
    // Stays empty for a part that is not there, such as a box when no further split is possible,
    // and an empty rectangle contains no point.
    rect.SetRectEmpty();
    const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    if (ht == vSplitterBox) {
        if (dynamic && m_bHasVScroll && m_nRows < m_nMaxRows)
            rect = CRect(inside.right, inside.top, inside.right + ::GetSystemMetrics(SM_CXVSCROLL), inside.top + m_cySplitter);
    } else if (ht == hSplitterBox) {
        if (dynamic && m_bHasHScroll && m_nCols < m_nMaxCols)
            rect = CRect(inside.left, inside.bottom, inside.left + m_cxSplitter, inside.bottom + ::GetSystemMetrics(SM_CYHSCROLL));
    } else if (ht >= vSplitterBar1 && ht < vSplitterBar1 + m_nRows - 1) {
        // Adds up the rows above the bar and the gaps between them. For the second bar, with rows
        // of 50 and 60, a border of 2 and a gap of 7, it starts at 2 + 110 + 7 = 119.
        int y = inside.top + m_cyBorder;
        for (int row = 0; row <= ht - vSplitterBar1; ++row) y += m_rowInfo[static_cast<size_t>(row)].nCurSize;
        y += (ht - vSplitterBar1) * m_cySplitterGap;
        rect = CRect(inside.left, y, inside.right, y + m_cySplitterGap);
    } else if (ht >= hSplitterBar1 && ht < hSplitterBar1 + m_nCols - 1) {
        int x = inside.left + m_cxBorder;
        for (int col = 0; col <= ht - hSplitterBar1; ++col) x += m_colInfo[static_cast<size_t>(col)].nCurSize;
        x += (ht - hSplitterBar1) * m_cxSplitterGap;
        rect = CRect(x, inside.top, x + m_cxSplitterGap, inside.bottom);
    }
}

// Drawing, hit testing and tracking all take their rectangles from GetHitRect, so what the user
// sees and what can be grabbed agree.
int CSplitterWnd::HitTest(CPoint pt) const
{
    CRect rect;
    for (int ht : {static_cast<int>(vSplitterBox), static_cast<int>(hSplitterBox)}) {
        GetHitRect(ht, rect);
        if (rect.PtInRect(pt)) return ht;
    }
    // Both directions are searched before answering, because a point where two bars cross lies in
    // both.
    int rowBar = -1, colBar = -1;
    for (int r = 0; r < m_nRows - 1; ++r) {
        GetHitRect(vSplitterBar1 + r, rect);
        if (rect.PtInRect(pt)) rowBar = r;
    }
    for (int c = 0; c < m_nCols - 1; ++c) {
        GetHitRect(hSplitterBar1 + c, rect);
        if (rect.PtInRect(pt)) colBar = c;
    }
    // Sixteen rows or columns have at most 15 bars, hence the factor. Row bar 2 and column bar 3
    // give an offset of 33, and StartTracking and StopTracking get them back as 33 / 15 and 33 %
    // 15.
    if (rowBar >= 0 && colBar >= 0) return splitterIntersection1 + rowBar * 15 + colBar;
    if (rowBar >= 0) return vSplitterBar1 + rowBar;
    if (colBar >= 0) return hSplitterBar1 + colBar;
    return noHit;
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, const CRect& client)
{
    // Fills the whole area first, so gaps and borders need no drawing of their own; the edges go
    // on top.
    pDC->FillSolidRect(&client, ::GetSysColor(COLOR_3DFACE));
    const COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW), light = ::GetSysColor(COLOR_3DHILIGHT);
    // A sunken edge around every pane, its scroll bars included.
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col)) {
                CRect rc;
                pane->GetWindowRect(&rc);
                ScreenToClient(&rc);
                // The edge lies in the border just outside the pane, space that RecalcLayout keeps
                // free.
                rc.InflateRect(m_cxBorder, m_cyBorder);
                pDC->DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
            }
    for (int ht : {static_cast<int>(vSplitterBox), static_cast<int>(hSplitterBox)}) {
        CRect box;
        GetHitRect(ht, box);
        if (!box.IsRectEmpty()) pDC->Draw3dRect(&box, light, shadow);
    }
}

void CSplitterWnd::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* dc = BeginPaint(&ps);
    CRect client;
    GetClientRect(&client);
    if (dc) OnDrawSplitter(dc, client);
    // Called even without a DC, since it is paired with BeginPaint.
    EndPaint(&ps);
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Over a pane, pWnd is the pane, and the base class decides.
    if (pWnd == this && nHitTest == HTCLIENT) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // While a bar is dragged the cursor stays as it was at the start, even when the pointer
        // runs ahead of the bar.
        const int ht = m_bTracking ? m_htTrack : HitTest(pt);
        LPCTSTR id = nullptr;
        // The range tests here and in the tracking code need the hit codes in this order: row
        // bars, column bars, then intersections.
        if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht < hSplitterBar1)) id = IDC_SIZENS;
        else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht < splitterIntersection1)) id = IDC_SIZEWE;
        else if (ht == bothSplitterBox || ht >= splitterIntersection1) id = IDC_SIZEALL;
        if (id) {
            ::SetCursor(::LoadCursor(nullptr, id));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// --- Tracking ------------------------------------------------------------------------------

void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
    // Inverting the same rectangle twice restores the pixels, so one call shows the bar and the
    // next one takes it away. Callers must pair them on the same rectangle.
    if (rect.IsRectEmpty()) return;
    // Drawn over the panes too, as the user drags.
    HDC hdc = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!hdc) return;
    ::InvertRect(hdc, &rect);
    ::ReleaseDC(m_hWnd, hdc);
}

// Begins a drag for a box, a bar or a crossing. m_rectTracker holds the bar that moves; when both
// directions move, it is the horizontal band and m_rectTracker2 the vertical one.
void CSplitterWnd::StartTracking(int ht)
{
    if (ht == noHit || m_bTracking) return;
    CRect inside;
    GetInsideRect(inside);
    m_htTrack = ht;
    // Cleared each time, so a second band from an earlier drag is not drawn again.
    m_bTracking2 = false;
    m_rectLimit = inside;
    const CRect rowBand(inside.left, 0, inside.right, m_cySplitter);
    const CRect colBand(0, inside.top, m_cxSplitter, inside.bottom);
    if (ht == vSplitterBox || ht == bothSplitterBox) {
        m_rectTracker = rowBand;
        // A split box has no bar yet, so the new one appears in the middle and follows the pointer
        // from there.
        m_rectTracker.OffsetRect(0, inside.Height() / 2);
    } else if (ht == hSplitterBox) {
        m_rectTracker = colBand;
        m_rectTracker.OffsetRect(inside.Width() / 2, 0);
    } else if (ht >= vSplitterBar1 && ht < hSplitterBar1) {
        GetHitRect(ht, m_rectTracker);
    } else if (ht >= hSplitterBar1 && ht < splitterIntersection1) {
        GetHitRect(ht, m_rectTracker);
    } else {
        const int idx = ht - splitterIntersection1;
        GetHitRect(vSplitterBar1 + idx / 15, m_rectTracker);
        GetHitRect(hSplitterBar1 + idx % 15, m_rectTracker2);
        m_bTracking2 = true;
    }
    if (ht == bothSplitterBox) {
        m_rectTracker2 = colBand;
        m_rectTracker2.OffsetRect(inside.Width() / 2, 0);
        m_bTracking2 = true;
    }
    m_bTracking = true;
    // With the capture, moves and the button release arrive here even when the pointer is over a
    // pane.
    SetCapture();
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
}

// Moves the bands to the pointer while keeping them inside the limits set at the start. The panes
// do not change until StopTracking.
void CSplitterWnd::TrackTo(CPoint pt)
{
    const bool rowBand = m_htTrack == vSplitterBox || m_htTrack == bothSplitterBox ||
                         (m_htTrack >= vSplitterBar1 && m_htTrack < hSplitterBar1) || m_htTrack >= splitterIntersection1;
    if (rowBand) {
        // Centres the band on the pointer: at 150 with a height of 7 the top becomes 147.
        const int top = std::clamp(pt.y - m_rectTracker.Height() / 2, m_rectLimit.top,
                                   m_rectLimit.bottom - m_rectTracker.Height());
        if (top != m_rectTracker.top) {
            // Taken away at the old place before it moves, then shown at the new one; changing the
            // rectangle in between would leave a stripe behind.
            OnInvertTracker(m_rectTracker);
            m_rectTracker.OffsetRect(0, top - m_rectTracker.top);
            OnInvertTracker(m_rectTracker);
        }
    } else {
        const int left = std::clamp(pt.x - m_rectTracker.Width() / 2, m_rectLimit.left,
                                    m_rectLimit.right - m_rectTracker.Width());
        if (left != m_rectTracker.left) {
            OnInvertTracker(m_rectTracker);
            m_rectTracker.OffsetRect(left - m_rectTracker.left, 0);
            OnInvertTracker(m_rectTracker);
        }
    }
    // The second band follows x while the first follows y, so a crossing moves freely in both
    // directions.
    if (m_bTracking2) {
        const int left = std::clamp(pt.x - m_rectTracker2.Width() / 2, m_rectLimit.left,
                                    m_rectLimit.right - m_rectTracker2.Width());
        if (left != m_rectTracker2.left) {
            OnInvertTracker(m_rectTracker2);
            m_rectTracker2.OffsetRect(left - m_rectTracker2.left, 0);
            OnInvertTracker(m_rectTracker2);
        }
    }
}

// Ends the drag and, if bAccept is TRUE, applies it. Calling it with no drag going on does
// nothing, so the handlers need not check first.
void CSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking) return;
    // The bands are taken away before panes move or go, while the pixels beneath them are still
    // those that were inverted.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2) OnInvertTracker(m_rectTracker2);
    // Cleared before the capture and focus change, so that a message they cause cannot end the
    // same drag a second time.
    m_bTracking = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_hWndPrevFocus) {
        // Set only by a split begun from the keyboard. The window may have been destroyed in the
        // meantime, hence the test.
        HWND prev = m_hWndPrevFocus;
        m_hWndPrevFocus = nullptr;
        if (::IsWindow(prev)) ::SetFocus(prev);
    }
    const int ht = m_htTrack;
    m_htTrack = noHit;
    if (!bAccept) return;
    CRect inside;
    GetInsideRect(inside);
    const auto resize = [&](std::vector<CRowColInfo>& info, int index, int bandStart, int paneStart, bool rows) {
        // The part before the bar takes the new size; a part dragged below
        // its minimum goes away in a dynamic splitter.
        const int count = rows ? m_nRows : m_nCols;
        const int size = bandStart - paneStart;
        const bool dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
        // The two neighbours share what they had before, as the gap does not change. With sizes
        // 100 and 150, a pane start of 2 and the bar dropped at 132, the first becomes 130 and the
        // second 120.
        const int after = info[static_cast<size_t>(index)].nCurSize + info[static_cast<size_t>(index + 1)].nCurSize - size;
        if (size < info[static_cast<size_t>(index)].nMinSize) {
            if (dynamic) {
                rows ? DeleteRow(index) : DeleteColumn(index);
                return;
            }
            // A static splitter never deletes a part: one dragged under its minimum collapses to
            // 0, and its panes stay.
            info[static_cast<size_t>(index)].nIdealSize = 0;
        } else if (after < info[static_cast<size_t>(index + 1)].nMinSize && index + 1 == count - 1 && dynamic) {
            // Applies to the last part alone; one further in keeps its ideal size, and the layout
            // pushes the parts after it along.
            rows ? DeleteRow(index + 1) : DeleteColumn(index + 1);
            return;
        } else {
            info[static_cast<size_t>(index)].nIdealSize = size;
        }
        RecalcLayout();
    };
    // Where a row begins, by the same sum RecalcLayout uses; subtracting it from the bar's
    // position gives the row's new height.
    const auto paneTop = [&](int row) {
        int y = inside.top + m_cyBorder;
        for (int r = 0; r < row; ++r) y += m_rowInfo[static_cast<size_t>(r)].nCurSize + m_cySplitterGap;
        return y;
    };
    const auto paneLeft = [&](int col) {
        int x = inside.left + m_cxBorder;
        for (int c = 0; c < col; ++c) x += m_colInfo[static_cast<size_t>(c)].nCurSize + m_cxSplitterGap;
        return x;
    };
    if (ht == vSplitterBox) {
        SplitRow(m_rectTracker.top);
    } else if (ht == hSplitterBox) {
        SplitColumn(m_rectTracker.left);
    } else if (ht == bothSplitterBox) {
        // The row goes first, so the column split then makes a pane in both rows, four in all. The
        // two are independent: if the row cannot be split, the column still may be.
        SplitRow(m_rectTracker.top);
        SplitColumn(m_rectTracker2.left);
    } else if (ht >= vSplitterBar1 && ht < hSplitterBar1) {
        const int row = ht - vSplitterBar1;
        resize(m_rowInfo, row, m_rectTracker.top, paneTop(row), true);
    } else if (ht >= hSplitterBar1 && ht < splitterIntersection1) {
        const int col = ht - hSplitterBar1;
        resize(m_colInfo, col, m_rectTracker.left, paneLeft(col), false);
    } else if (ht >= splitterIntersection1) {
        const int idx = ht - splitterIntersection1;
        const int row = idx / 15, col = idx % 15;
        // Measured before the row change, which runs the layout again.
        const int colStart = paneLeft(col);
        resize(m_rowInfo, row, m_rectTracker.top, paneTop(row), true);
        if (col < m_nCols - 1) resize(m_colInfo, col, m_rectTracker2.left, colStart, false);
    }
}

BOOL CSplitterWnd::DoKeyboardSplit()
{
    // Starts a split without the mouse; the arrow keys or the pointer then move the bars and Enter
    // accepts. Returns FALSE in a static splitter or when the grid is already at its maximum.
    int ht = noHit;
    const bool canRow = m_nRows < m_nMaxRows, canCol = m_nCols < m_nMaxCols;
    if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return FALSE;
    if (canRow && canCol) ht = bothSplitterBox;
    else if (canRow) ht = vSplitterBox;
    else if (canCol) ht = hSplitterBox;
    if (ht == noHit) return FALSE;
    // The keys reach OnKeyDown only while the splitter has the focus. The window that had it is
    // kept for StopTracking to give it back.
    m_hWndPrevFocus = ::SetFocus(m_hWnd);
    StartTracking(ht);
    // The pointer goes where the bars are, so that moving it moves them.
    CPoint pt(m_bTracking2 ? m_rectTracker2.CenterPoint().x : m_rectTracker.CenterPoint().x,
              m_rectTracker.CenterPoint().y);
    ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    return TRUE;
}

// --- Mouse and keys --------------------------------------------------------------------------

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    // During a split begun from the keyboard a press does not start over; the release that follows
    // accepts the position.
    if (m_bTracking) return;
    StartTracking(HitTest(point));
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_bTracking) TrackTo(point);
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint point)
{
    // A double click on a split box splits in the middle.
    StopTracking(FALSE);
    CRect inside;
    GetInsideRect(inside);
    const int ht = HitTest(point);
    if (ht == vSplitterBox) SplitRow(inside.Height() / 2);
    else if (ht == hSplitterBox) SplitColumn(inside.Width() / 2);
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bTracking) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // Eight pixels a press, or one with Ctrl held for fine placing.
    const int step = ::GetKeyState(VK_CONTROL) < 0 ? 1 : 8;
    CPoint pt;
    ::GetCursorPos(&pt);
    switch (nChar) {
    case VK_RETURN: StopTracking(TRUE); return;
    case VK_ESCAPE: StopTracking(FALSE); return;
    case VK_LEFT: pt.x -= step; break;
    case VK_RIGHT: pt.x += step; break;
    case VK_UP: pt.y -= step; break;
    case VK_DOWN: pt.y += step; break;
    // Other keys are swallowed during a drag instead of going to the base class.
    default: return;
    }
    ::SetCursorPos(pt.x, pt.y);
    // TrackTo works in client coordinates, while the pointer position is in screen ones.
    ScreenToClient(&pt);
    TrackTo(pt);
}

void CSplitterWnd::OnCancelMode()
{
    // Something else needs the mouse, so the drag is dropped and the layout stays as it was.
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}

// --- Shared scroll bars ------------------------------------------------------------------------

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Without a control there is no id to tell the column from.
    if (!pScrollBar) return;
    const int col = pScrollBar->GetDlgCtrlID() - static_cast<int>(AFX_IDW_HSCROLL_FIRST);
    const int oldPos = pScrollBar->GetScrollPos();
    // Every pane of the column scrolls from the same place.
    for (int row = 0; row < m_nRows; ++row) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(pScrollBar->m_hWnd));
        // If a pane moves the shared bar from 40 to 50, the next pane must also start at 40 or it
        // would end at 60. After the last pane the bar keeps its new position.
        if (row < m_nRows - 1) pScrollBar->SetScrollPos(oldPos, FALSE);
    }
}

// The same scheme by row: the bar's id gives the row, and the panes across its columns get the
// message in turn, each starting from the old position.
void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (!pScrollBar) return;
    const int row = pScrollBar->GetDlgCtrlID() - static_cast<int>(AFX_IDW_VSCROLL_FIRST);
    const int oldPos = pScrollBar->GetScrollPos();
    for (int col = 0; col < m_nCols; ++col) {
        if (CWnd* pane = GetPane(row, col))
            pane->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), reinterpret_cast<LPARAM>(pScrollBar->m_hWnd));
        if (col < m_nCols - 1) pScrollBar->SetScrollPos(oldPos, FALSE);
    }
}
