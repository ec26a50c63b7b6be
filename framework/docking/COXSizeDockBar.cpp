/*
 * Arranges the control bars docked at one edge of a frame in rows and lets the user size them with
 * splitters. In m_arrBars a null opens the array and another ends each row. OnSizeParent tidies
 * the rows, shares out their length if the length or the row signature changed, then calls the
 * base class; CalcFixedLayout places the windows and rebuilds the splitters. Splitter drags and
 * expanding change the bars' stored sizes, then ask the frame for a layout. Row arithmetic is done
 * by the dockrow functions on copies made by ModelOf.
 */
#include "framework/docking/COXSizeDockBar.h"

#include "controlpack/COXRectTracker.h"
#include "framework/docking/COXSizeControlBar.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxres.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_DYNAMIC(COXSizeDockBar, CDockBar)

BEGIN_MESSAGE_MAP(COXSizeDockBar, CDockBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {

constexpr int kSplit = dockrow::kSplitter;

// Values this small are no object pointers. The null that ends a row passes this test too, so code
// that looks for the end of a row has to compare with null itself.
bool IsPlaceholder(void* p) { return reinterpret_cast<uintptr_t>(p) < 0x10000; }

} // namespace

void COXSplitterRect::Draw(CDC* pDC) const
{
    // The right and bottom edges are excluded by the fill, hence the extra pixel: a rectangle from
    // 10 to 14 colours pixels 10 to 14.
    CRect r = m_rect;
    r.right += 1;
    r.bottom += 1;
    pDC->FillSolidRect(&r, ::GetSysColor(COLOR_WINDOWFRAME));
}

COXSizeDockBar::COXSizeDockBar() : CDockBar(FALSE) {}

COXSizeDockBar::~COXSizeDockBar()
{
    // The splitter list owns its rectangles; the bars in m_arrBars are not deleted here.
    for (INT_PTR i = 0; i < m_arrSplitters.GetSize(); ++i) delete static_cast<COXSplitterRect*>(m_arrSplitters[i]);
    m_arrSplitters.RemoveAll();
}

// --- Rows ------------------------------------------------------------------------------------

CControlBar* COXSizeDockBar::GetVisibleBar(int nPos, CPtrArray& arrBars) const
{
    // A position outside the array is a caller's error and throws; an entry that is no visible bar
    // is an ordinary case and gives null.
    if (nPos < 0 || nPos >= arrBars.GetSize()) AfxThrowInvalidArgException();
    void* p = arrBars[nPos];
    if (IsPlaceholder(p)) return nullptr;
    auto* pBar = static_cast<CControlBar*>(p);
    // The bar's own style bit is tested, so a bar still counts as visible while its frame is
    // hidden.
    if (!pBar->m_hWnd || !::IsWindow(pBar->m_hWnd) || !(pBar->GetStyle() & WS_VISIBLE)) return nullptr;
    return pBar;
}

BOOL COXSizeDockBar::IsSizeable(CControlBar* pBar)
{
    return pBar && pBar->IsKindOf(RUNTIME_CLASS(COXSizeControlBar));
}

BOOL COXSizeDockBar::IsSplitBar(CControlBar* pBar)
{
    // Sizeable toolbars share the length but draw no splitters; they say so
    // by their class name, which lives with the dialog-bar classes.
    if (!IsSizeable(pBar)) return FALSE;
    // The walk goes from the bar's own class up through its bases, so classes derived from the
    // toolbar class are turned down as well.
    for (CRuntimeClass* c = pBar->GetRuntimeClass(); c; c = c->m_pBaseClass)
        if (c->m_lpszClassName && std::string_view(c->m_lpszClassName) == "COXSizeToolBar") return FALSE;
    return TRUE;
}

// Returns the positions of a row's visible bars; pEnd receives the position of the closing null,
// or the array size if there is none. For {null, A, hidden B, C, null, D, null} and start 1 the
// result is {1, 3} with end 4, and the next row starts at end + 1 = 5.
std::vector<int> COXSizeDockBar::GetRowBars(int nStart, CPtrArray& arrBars, int* pEnd) const
{
    std::vector<int> bars;
    int i = std::max(nStart, 0);
    // Start 0 is the null that opens the array, not the end of an empty row, so the search begins
    // behind it.
    if (i < arrBars.GetSize() && arrBars[i] == nullptr && i == 0) ++i;
    for (; i < arrBars.GetSize() && arrBars[i] != nullptr; ++i)
        if (GetVisibleBar(i, arrBars)) bars.push_back(i);
    if (pEnd) *pEnd = i;
    return bars;
}

// Steps back to the entry just behind the previous null. Given the position of a closing null it
// finds the start of the row which that null ends: in {null, A, B, null, C, null} position 3 gives
// 1. The row splitters rely on this.
int COXSizeDockBar::GetRowStart(int nPos, CPtrArray& arrBars) const
{
    int i = nPos;
    while (i > 0 && arrBars[i - 1] != nullptr) --i;
    return i;
}

// Describes a bar independently of the dock bar's direction: length runs along the dock bar,
// thickness across it. A sizeable bar stored as 200 by 50 has length 200 in a horizontal dock bar;
// stored as 50 by 200 in m_sizeVert it has the same length in a vertical one.
dockrow::Bar COXSizeDockBar::ModelOf(CControlBar* pBar) const
{
    dockrow::Bar bar;
    CRect rect;
    pBar->GetWindowRect(&rect);
    const bool horz = IsHorz();
    bar.length = horz ? rect.Width() : rect.Height();
    bar.thickness = horz ? rect.Height() : rect.Width();
    bar.sizeable = IsSizeable(pBar) != FALSE;
    bar.toolbar = bar.sizeable && !IsSplitBar(pBar);
    if (bar.sizeable) {
        // The size the bar will be laid out at, which may be ahead of its window.
        auto* pSize = static_cast<COXSizeControlBar*>(pBar);
        const CSize size = horz ? pSize->m_sizeHorz : pSize->m_sizeVert;
        bar.length = horz ? size.cx : size.cy;
        bar.thickness = horz ? size.cy : size.cx;
    }
    // Set only while OnLButtonDown works out the limits of a row splitter; otherwise the bars are
    // not asked for their minimum size.
    if (m_bAskMinTrack) {
        MINMAXINFO mmi{};
        pBar->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        bar.minTrackWidth = mmi.ptMinTrackSize.x;
        bar.minTrackHeight = mmi.ptMinTrackSize.y;
    }
    return bar;
}

// Writes a row result back into the stored size for this direction; bars that are not sizeable
// keep theirs. The window follows at once only if bResize is set, no mere size query is running
// and both sides exceed 10. A size of 300 by 8 is stored but not applied to the window here.
void COXSizeDockBar::ApplyModel(CControlBar* pBar, const dockrow::Bar& bar, BOOL bResize)
{
    if (!IsSizeable(pBar)) return;
    auto* pSize = static_cast<COXSizeControlBar*>(pBar);
    const CSize size = IsHorz() ? CSize(bar.length, bar.thickness) : CSize(bar.thickness, bar.length);
    if (IsHorz()) pSize->m_sizeHorz = size;
    else pSize->m_sizeVert = size;
    if (bResize && !m_bLayoutQuery && size.cx > 10 && size.cy > 10)
        pBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

dockrow::RowInfo COXSizeDockBar::GetRowInfo(int nStart, CPtrArray& arrBars)
{
    std::vector<dockrow::Bar> row;
    for (int i : GetRowBars(nStart, arrBars)) row.push_back(ModelOf(GetVisibleBar(i, arrBars)));
    return dockrow::ComputeRowInfo(row);
}

BOOL COXSizeDockBar::DistributeRow(int nNewLength, int nStart, CPtrArray& arrBars)
{
    // idx and row run in parallel: row[k] models the bar at idx[k]. Both must keep their order
    // until the results are written back. If dockrow refuses the length, no bar is changed.
    const std::vector<int> idx = GetRowBars(nStart, arrBars);
    std::vector<dockrow::Bar> row;
    for (int i : idx) row.push_back(ModelOf(GetVisibleBar(i, arrBars)));
    if (!dockrow::DistributeRow(row, nNewLength)) return FALSE;
    for (size_t k = 0; k < idx.size(); ++k) ApplyModel(GetVisibleBar(idx[k], arrBars), row[k], TRUE);
    return TRUE;
}

void COXSizeDockBar::DistributeAllRows(int nNewLength)
{
    // Each null except one at the very end opens a row. In {null, A, null, B, null} the nulls at 0
    // and 2 start rows at 1 and 3, and the one at 4 is skipped.
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        if (m_arrBars[i] != nullptr || i + 1 >= m_arrBars.GetSize()) continue;
        DistributeRow(nNewLength, i + 1, m_arrBars);
    }
}

void COXSizeDockBar::EqualizeAllRows()
{
    // The length is the one the last OnSizeParent noted. Only stored sizes change here, so the
    // windows follow with the next layout.
    const int length = IsHorz() ? m_nLastWidth : m_nLastHeight;
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        if (m_arrBars[i] != nullptr || i + 1 >= m_arrBars.GetSize()) continue;
        const std::vector<int> idx = GetRowBars(i + 1, m_arrBars);
        std::vector<dockrow::Bar> row;
        for (int k : idx) row.push_back(ModelOf(GetVisibleBar(k, m_arrBars)));
        dockrow::EqualizeRow(row, length);
        for (size_t k = 0; k < idx.size(); ++k) ApplyModel(GetVisibleBar(idx[k], m_arrBars), row[k], FALSE);
    }
}

void COXSizeDockBar::MakeRoomForBar(CControlBar* pBar)
{
    const int nPos = FindBar(pBar);
    // Position 0 holds the opening null, so a bar's position is at least 1; anything lower means
    // the bar is not in this dock bar.
    if (nPos <= 0) return;
    const int nStart = GetRowStart(nPos, m_arrBars);
    // The row's other visible bars are copied into an array of their own, framed by nulls like a
    // real row, so that GetRowInfo and DistributeRow can work on them from position 1 while
    // m_arrBars stays as it is.
    CPtrArray others;
    others.Add(nullptr);
    bool sizeableLeft = false;
    for (int i : GetRowBars(nStart, m_arrBars)) {
        if (i == nPos) continue;
        CControlBar* p = GetVisibleBar(i, m_arrBars);
        others.Add(p);
        sizeableLeft = sizeableLeft || IsSplitBar(p);
    }
    others.Add(nullptr);
    const dockrow::RowInfo info = GetRowInfo(1, others);
    // A bar dropped with the length of a whole row (dropped past the row's
    // bars, where it would have had a row of its own) takes no more than
    // its share, so that the bars already there keep a usable length.
    dockrow::Bar mine = ModelOf(pBar);
    const int kept = dockrow::DroppedBarLength(info, mine.length);
    if (IsSizeable(pBar) && kept != mine.length) {
        mine.length = kept;
        ApplyModel(pBar, mine, FALSE);
    }
    // The others give up the new bar's length and, if a splitter will stand between them, its
    // width too. With a total of 900 and a bar of 200 they are left 700, less kSplit. The max
    // keeps the result from going negative.
    int length = mine.length;
    if (IsSplitBar(pBar) && sizeableLeft) length += kSplit;
    DistributeRow(std::max(0, info.total - length), 1, others);
}

// Takes a point in client coordinates and adds up the rows' thicknesses until it lies before the
// running edge. With rows of 40 and 60, a coordinate of 50 across the dock bar is past 40 but
// before 100, so the second row's start is returned. Past the last row the result is -1.
int COXSizeDockBar::RowStartAtPoint(CPoint pt)
{
    const bool horz = IsHorz();
    int edge = 0;
    int rowStart = 1;
    int thickness = 0;
    for (int i = 1; i < m_arrBars.GetSize(); ++i) {
        if (m_arrBars[i] != nullptr) {
            if (CControlBar* pBar = GetVisibleBar(i, m_arrBars)) {
                CRect r;
                pBar->GetWindowRect(&r);
                thickness = std::max<int>(thickness, horz ? r.Height() : r.Width());
            }
            continue;
        }
        edge += thickness;
        if ((horz ? pt.y : pt.x) < edge) return rowStart;
        rowStart = i + 1;
        thickness = 0;
    }
    return -1;
}

int COXSizeDockBar::CountOtherBarsInRow(CControlBar* pBar, const CRect& rectScreen)
{
    CPoint pt = rectScreen.CenterPoint();
    ScreenToClient(&pt);
    const int nStart = RowStartAtPoint(pt);
    if (nStart < 0) return 0;
    int n = 0;
    // Unlike GetRowBars this counts hidden bars too, as long as they have a window. Placeholders
    // and pBar itself are left out.
    for (int i = nStart; i < m_arrBars.GetSize() && m_arrBars[i] != nullptr; ++i) {
        void* p = m_arrBars[i];
        if (IsPlaceholder(p) || p == pBar) continue;
        auto* pOther = static_cast<CControlBar*>(p);
        if (pOther->m_hWnd && ::IsWindow(pOther->m_hWnd)) ++n;
    }
    return n;
}

// Expanding shrinks the row's other sizeable bars to kCollapsed and gives what they lose to pBar,
// so the sum stays the same: with lengths 200, 300 and 400, the first gets 900 less twice
// kCollapsed. Collapsing restores the sizes saved in m_sizeBeforeExpand, so it must follow an
// expand.
void COXSizeDockBar::ExpandBar(COXSizeControlBar* pBar, BOOL bExpand)
{
    if (!pBar || !pBar->m_hWnd) return;
    CRect rect;
    pBar->GetWindowRect(&rect);
    CPoint pt = rect.CenterPoint();
    ScreenToClient(&pt);
    const int nStart = RowStartAtPoint(pt);
    if (nStart < 0) return;
    const bool horz = IsHorz();
    const std::vector<int> idx = GetRowBars(nStart, m_arrBars);
    // If another bar of the row is already expanded, the present sizes are collapsed ones. Saving
    // them would overwrite the sizes from before the first expand, and a later restore could not
    // bring those back.
    bool save = true;
    if (bExpand)
        for (int i : idx) {
            CControlBar* p = GetVisibleBar(i, m_arrBars);
            if (p != pBar && IsSizeable(p) && static_cast<COXSizeControlBar*>(p)->m_bExpanded) save = false;
        }
    int gained = 0;
    for (int i : idx) {
        CControlBar* p = GetVisibleBar(i, m_arrBars);
        if (p == pBar || !IsSizeable(p)) continue;
        auto* pOther = static_cast<COXSizeControlBar*>(p);
        CSize& docked = horz ? pOther->m_sizeHorz : pOther->m_sizeVert;
        if (bExpand) {
            if (save) pOther->m_sizeBeforeExpand = docked;
            LONG& length = horz ? docked.cx : docked.cy;
            gained += length - dockrow::kCollapsed;
            length = dockrow::kCollapsed;
        } else {
            docked = pOther->m_sizeBeforeExpand;
        }
        pOther->SetExpanded(FALSE);
    }
    CSize& mine = horz ? pBar->m_sizeHorz : pBar->m_sizeVert;
    if (bExpand) {
        if (save) pBar->m_sizeBeforeExpand = mine;
        (horz ? mine.cx : mine.cy) += gained;
    } else {
        mine = pBar->m_sizeBeforeExpand;
    }
    // The stored sizes must be complete before this call, since the layout reads them.
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
    pBar->SetExpanded(bExpand);
}

// Condenses the row ends, the visible bars and which of them split into one number. Sizes are left
// out on purpose of the comparison in OnSizeParent: a splitter drag does not change the signature,
// so the following layout does not share the row out again and the dragged sizes stay.
int COXSizeDockBar::RowSignature()
{
    std::vector<dockrow::Entry> list;
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        dockrow::Entry e;
        if (m_arrBars[i] == nullptr) {
            e.rowEnd = true;
        } else if (CControlBar* p = GetVisibleBar(i, m_arrBars)) {
            e.visible = true;
            e.splits = IsSplitBar(p) != FALSE;
        }
        list.push_back(e);
    }
    return dockrow::RowSignature(list);
}

// Moves a bar that was dropped beside another one into that bar's row, judged by window positions.
// For two wide bars, one ending at x 200 with top 0 and one starting at x 205 with top 3, both
// gaps are under 10, so they join. Behind the last bar of a row, nearly equal tops are enough. At
// most one bar is moved per call.
BOOL COXSizeDockBar::JoinDroppedBar()
{
    for (int b = 1; b < m_arrBars.GetSize(); ++b) {
        CControlBar* pB = GetVisibleBar(b, m_arrBars);
        if (!pB) continue;
        CRect rb;
        pB->GetWindowRect(&rb);
        ScreenToClient(&rb);
        // Direct neighbours need no move, so the bar at b has to be at least two positions behind
        // a.
        for (int a = 1; a + 2 <= b; ++a) {
            CControlBar* pA = GetVisibleBar(a, m_arrBars);
            if (!pA) continue;
            CRect ra;
            pA->GetWindowRect(&ra);
            ScreenToClient(&ra);
            const bool lastOfRow = a + 1 < m_arrBars.GetSize() && m_arrBars[a + 1] == nullptr;
            bool join = false;
            if (ra.Width() > ra.Height() && rb.Width() > rb.Height()) {
                join = (std::abs(rb.top - ra.top) < 10 && std::abs(rb.left - ra.right) < 10) ||
                       (lastOfRow && std::abs(rb.top - ra.top) < 5);
            } else if (ra.Width() < ra.Height() && rb.Width() < rb.Height()) {
                join = (std::abs(rb.top - ra.bottom) < 10 && std::abs(rb.left - ra.left) < 10) ||
                       (lastOfRow && std::abs(rb.left - ra.left) < 5);
            }
            if (!join) continue;
            // Since b is greater than a, removing it leaves a valid and the bar can go in at a +
            // 1.
            m_arrBars.RemoveAt(b);
            // A row left empty goes with it.
            if (b < m_arrBars.GetSize() && m_arrBars[b - 1] == nullptr && m_arrBars[b] == nullptr) m_arrBars.RemoveAt(b);
            m_arrBars.InsertAt(a + 1, pB);
            return TRUE;
        }
    }
    return FALSE;
}

// Splits rows that hold both panels and plain toolbars, moving one toolbar per pass into a row of
// its own. It goes before the panels if its middle lies in the first half of their extent: with
// panels from 0 to 100, a middle of 30 goes before, 70 after. This ends because each move takes a
// toolbar out of a panel row.
BOOL COXSizeDockBar::GiveToolbarsRowsOfTheirOwn()
{
    const bool horz = IsHorz();
    BOOL moved = FALSE;
    for (int start = 1; start < m_arrBars.GetSize();) {
        int end = start;
        const std::vector<int> row = GetRowBars(start, m_arrBars, &end);
        // The panels' extent across the dock bar, and the first toolbar.
        int lo = INT32_MAX, hi = INT32_MIN, toolbar = -1;
        for (int i : row) {
            CControlBar* pBar = GetVisibleBar(i, m_arrBars);
            if (IsSplitBar(pBar)) {
                CRect r;
                pBar->GetWindowRect(&r);
                ScreenToClient(&r);
                lo = std::min<int>(lo, horz ? r.top : r.left);
                hi = std::max<int>(hi, horz ? r.bottom : r.right);
            } else if (!IsSizeable(pBar) && toolbar < 0) {
                toolbar = i;
            }
        }
        // lo stays above hi when the row has no panel; such a row, or one without a plain toolbar,
        // is left alone.
        if (lo > hi || toolbar < 0) {
            start = end + 1;
            continue;
        }
        auto* pBar = static_cast<CControlBar*>(m_arrBars[toolbar]);
        CRect r;
        pBar->GetWindowRect(&r);
        ScreenToClient(&r);
        const int middle = horz ? r.CenterPoint().y : r.CenterPoint().x;
        const int rowStart = GetRowStart(start, m_arrBars);
        m_arrBars.RemoveAt(toolbar);
        // Keeps end on the row's closing null after the removal.
        --end;
        if (middle < (lo + hi) / 2) {
            // Two inserts at the same place come out in reverse: first the null, then the bar
            // before it. {null, P, null} becomes {null, T, null, P, null}.
            m_arrBars.InsertAt(rowStart, static_cast<void*>(nullptr));
            m_arrBars.InsertAt(rowStart, pBar);
        } else {
            // After the row's closing gap: a row of its own that ends with one.
            m_arrBars.InsertAt(end + 1, pBar);
            m_arrBars.InsertAt(end + 2, static_cast<void*>(nullptr));
        }
        moved = TRUE;
        // The same row again: it may hold another toolbar.
        start = rowStart;
        // If the toolbar went in front, the panel row now begins two entries later, behind the
        // toolbar and its null.
        if (m_arrBars[rowStart] == pBar) start = rowStart + 2;
    }
    return moved;
}

// --- Layout ------------------------------------------------------------------------------

LRESULT COXSizeDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const CRect rect(lpLayout->rect);
    // Returning before the last sizes are updated keeps the previous length for comparison with
    // the next real rectangle.
    if (rect.Width() == 0) return 0;
    const bool horz = IsHorz();
    const int oldLength = horz ? m_nLastWidth : m_nLastHeight;
    m_nLastWidth = rect.Width();
    m_nLastHeight = rect.Height();
    const int newLength = horz ? m_nLastWidth : m_nLastHeight;
    const bool lengthChanged = newLength != oldLength;

    // The flag is cleared first, so joining is tried once per finished drag and not on every
    // layout.
    if (CDockContext::s_bDragEnded) {
        CDockContext::s_bDragEnded = FALSE;
        JoinDroppedBar();
    }
    // Joining and splitting rows must come before the signature is taken, so that a changed
    // arrangement leads to a new distribution below.
    GiveToolbarsRowsOfTheirOwn();

    // Bars shown again take their length back from their row's other bars.
    auto wasHidden = [&](CControlBar* p) {
        for (INT_PTR k = 0; k < m_arrHiddenBars.GetSize(); ++k)
            if (m_arrHiddenBars[k] == p) return true;
        return false;
    };
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        if (m_arrBars[i] != nullptr || i + 1 >= m_arrBars.GetSize()) continue;
        // m_arrHiddenBars still lists the bars that were hidden at the last call, so one that is
        // visible now has just been shown. If the others total 900 and the returning bars need
        // 300, the others are shared out over 600.
        int back = 0;
        CPtrArray others;
        others.Add(nullptr);
        for (int k : GetRowBars(i + 1, m_arrBars)) {
            CControlBar* p = GetVisibleBar(k, m_arrBars);
            if (wasHidden(p)) back += ModelOf(p).length;
            else others.Add(p);
        }
        others.Add(nullptr);
        // The two framing nulls are always there, so more than two entries means at least one bar
        // can give up length.
        if (back > 0 && others.GetSize() > 2) {
            const dockrow::RowInfo info = GetRowInfo(1, others);
            DistributeRow(std::max(0, info.total - back), 1, others);
        }
    }
    // The list is rebuilt only now, after the comparison above, for use by the next call.
    m_arrHiddenBars.RemoveAll();
    for (int i = 0; i < m_arrBars.GetSize(); ++i) {
        void* p = m_arrBars[i];
        if (IsPlaceholder(p)) continue;
        auto* pBar = static_cast<CControlBar*>(p);
        if (pBar->m_hWnd && ::IsWindow(pBar->m_hWnd) && !(pBar->GetStyle() & WS_VISIBLE)) m_arrHiddenBars.Add(pBar);
    }

    const int signature = RowSignature();
    if (lengthChanged || signature != m_nLastSignature) {
        const BOOL savedQuery = m_bLayoutQuery;
        // Without an hDWP the frame only asks for the size. The flag then keeps ApplyModel from
        // moving windows, and the earlier value is put back afterwards.
        m_bLayoutQuery = lpLayout->hDWP == nullptr;
        DistributeAllRows(newLength);
        m_bLayoutQuery = savedQuery;
        m_nLastSignature = signature;
        for (INT_PTR k = 0; k < m_arrSplitters.GetSize(); ++k)
            InvalidateRect(&static_cast<COXSplitterRect*>(m_arrSplitters[k])->m_rect, TRUE);
    }
    return CDockBar::OnSizeParent(wParam, lParam);
}

// The list owns the new rectangle. nPos ties the splitter to m_arrBars: the bar behind a bar
// splitter, the start of the row behind a row splitter, or the last entry for the splitter that
// closes the near sides.
void COXSizeDockBar::AddSplitter(const CRect& rect, short type, int nPos)
{
    auto* pSplitter = new COXSplitterRect(rect, type);
    pSplitter->m_nPos = nPos;
    m_arrSplitters.Add(pSplitter);
}

CSize COXSizeDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
    if (m_arrBars.GetSize() <= 1) return sizeFixed;
    const bool horz = IsHorz();
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    const bool farSide = align == CBRS_ALIGN_BOTTOM || align == CBRS_ALIGN_RIGHT;

    CSize sizeMax;
    if (!m_rectLayout.IsRectEmpty()) {
        sizeMax = m_rectLayout.Size();
    } else {
        // With no layout rectangle at hand, the space is the frame's client area less its visible
        // top and bottom dock bars. A client height of 600 with a top dock bar ending at 50 leaves
        // 550.
        CRect rc(0, 0, 0, 0);
        if (CFrameWnd* pFrame = GetParentFrame()) {
            pFrame->GetClientRect(&rc);
            for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
                auto* p = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
                const UINT id = p->m_hWnd ? static_cast<UINT>(p->GetDlgCtrlID()) : 0;
                if (id < 0xE800 || id > 0xE8FF || !p->IsDockBar() || !(p->GetStyle() & WS_VISIBLE)) continue;
                CRect r;
                p->GetWindowRect(&r);
                pFrame->ScreenToClient(&r);
                if (p->m_dwStyle & CBRS_ALIGN_TOP) rc.top = std::max<LONG>(rc.top, r.bottom);
                else if (p->m_dwStyle & CBRS_ALIGN_BOTTOM) rc.bottom = std::min<LONG>(rc.bottom, r.top);
            }
        }
        sizeMax = rc.Size();
    }
    const int limit = horz ? sizeMax.cx : sizeMax.cy;

    AFX_SIZEPARENTPARAMS layout{};
    // Moves are collected and carried out together by EndDeferWindowPos. In a query there is no
    // handle, and the windows stay where they are.
    layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));
    // Each layout replaces the splitter objects, so a splitter pointer must not be used after a
    // layout has run.
    for (INT_PTR k = 0; k < m_arrSplitters.GetSize(); ++k) delete static_cast<COXSplitterRect*>(m_arrSplitters[k]);
    m_arrSplitters.RemoveAll();

    int cross = 0;              // where the current row starts across the dock bar
    bool prevRowSplits = false; // the row before held a splitting bar
    bool anyRow = false;
    std::vector<COXSplitterRect*> rowSplitters;
    for (int nStart = 1; nStart < m_arrBars.GetSize();) {
        int nEnd = nStart;
        std::vector<int> idx = GetRowBars(nStart, m_arrBars, &nEnd);
        if (idx.empty()) {
            // Hidden bars still get their delayed show or hide.
            for (int i = nStart; i < nEnd; ++i)
                if (!IsPlaceholder(m_arrBars[i])) static_cast<CControlBar*>(m_arrBars[i])->RecalcDelayShow(&layout);
            // A row without visible bars takes no space and leaves prevRowSplits as it was, so the
            // splitter decision looks past it.
            nStart = nEnd + 1;
            continue;
        }
        bool rowSplits = false;
        for (int i : idx) rowSplits = rowSplits || IsSplitBar(GetVisibleBar(i, m_arrBars));
        CControlBar* pFirst = GetVisibleBar(idx.front(), m_arrBars);
        const bool firstIsSizeToolbar = IsSizeable(pFirst) && !IsSplitBar(pFirst);
        // A row splitter before the row: on the far sides before every row
        // with a panel, on the near sides between a panel row and the next.
        if ((farSide && rowSplits && !firstIsSizeToolbar) || (!farSide && prevRowSplits)) {
            // The band's length is not known yet and stays 0 here; it is filled in once all rows
            // are measured.
            CRect r = horz ? CRect(0, cross, 0, cross + kSplit) : CRect(cross, 0, cross + kSplit, 0);
            AddSplitter(r, horz ? COXSplitterRect::kHorizontal : COXSplitterRect::kVertical, nStart);
            rowSplitters.push_back(static_cast<COXSplitterRect*>(m_arrSplitters[m_arrSplitters.GetSize() - 1]));
            cross += kSplit;
        }
        int along = 0;
        int thickness = 0;
        bool prevSplits = false;
        std::vector<COXSplitterRect*> barSplitters;
        bool wrapped = false;
        for (size_t k = 0; k < idx.size(); ++k) {
            const int nPos = idx[k];
            CControlBar* pBar = GetVisibleBar(nPos, m_arrBars);
            const bool splits = IsSplitBar(pBar) != FALSE;
            if (splits && prevSplits) {
                // The band gets its place along the row now, and its extent across only when the
                // row's thickness is known.
                CRect r = horz ? CRect(along, cross, along + kSplit, cross) : CRect(cross, along, cross, along + kSplit);
                AddSplitter(r, horz ? COXSplitterRect::kVertical : COXSplitterRect::kHorizontal, nPos);
                barSplitters.push_back(static_cast<COXSplitterRect*>(m_arrSplitters[m_arrSplitters.GetSize() - 1]));
                along += kSplit;
            }
            DWORD dwMode = 0;
            if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING)) dwMode = LM_HORZ | LM_MRUWIDTH;
            else if (pBar->m_dwStyle & CBRS_ORIENT_HORZ) dwMode = LM_HORZ | LM_HORZDOCK;
            else dwMode = LM_VERTDOCK;
            const CSize size = pBar->CalcDynamicLayout(-1, dwMode);
            const int length = horz ? size.cx : size.cy;
            int pos = along;
            if (!IsSizeable(pBar)) {
                CRect now;
                pBar->GetWindowRect(&now);
                ScreenToClient(&now);
                const int nowPos = horz ? now.left : now.top;
                // A toolbar keeps where it was put in a row without panels.
                if (nowPos > pos && !rowSplits && !prevSplits) pos = nowPos;
                // A toolbar reaching past the end is pulled back, but not over the bar before it.
                // With limit 800, length 200 and position 700 it moves to 600, or to along if that
                // is larger.
                if (pos + length > limit) pos = std::max(limit - length, along);
            }
            if (pos >= limit && k > 0 && limit > 0 && (horz || IsSizeable(pBar))) {
                // Past the end of the row: it starts a row of its own from the
                // next layout; here it goes to the start of the line.
                m_arrBars.InsertAt(nPos, static_cast<void*>(nullptr));
                for (size_t j = k; j < idx.size(); ++j) ++idx[j];
                ++nEnd;
                if (IsSizeable(pBar)) DistributeRow(limit, nPos + 1, m_arrBars);
                pos = 0;
                wrapped = true;
            }
            CRect rect = horz ? CRect(pos, cross, pos + size.cx, cross + size.cy)
                              : CRect(cross, pos, cross + size.cx, pos + size.cy);
            CRect rectBar;
            pBar->GetWindowRect(&rectBar);
            ScreenToClient(&rectBar);
            // Bars already in place are not moved again.
            if (rect != rectBar && !m_bLayoutQuery) AfxRepositionWindow(&layout, pBar->m_hWnd, &rect);
            along = (horz ? rect.right : rect.bottom);
            thickness = std::max<int>(thickness, horz ? size.cy : size.cx);
            // Records where the bar is docked, for a later return to the same place; a query
            // places nothing, so it records nothing.
            if (pBar->m_pDockContext && !m_bLayoutQuery) {
                pBar->m_pDockContext->m_rectMRUDockPos = rect;
                pBar->m_pDockContext->m_uMRUDockID = static_cast<UINT>(GetDlgCtrlID());
            }
            prevSplits = splits;
            (void)wrapped;
        }
        // This covers the whole row, hidden bars included, and uses the nEnd adjusted by a wrap.
        for (int i = nStart; i < nEnd; ++i)
            if (!IsPlaceholder(m_arrBars[i])) static_cast<CControlBar*>(m_arrBars[i])->RecalcDelayShow(&layout);
        for (COXSplitterRect* s : barSplitters) {
            if (horz) s->m_rect.bottom = cross + thickness;
            else s->m_rect.right = cross + thickness;
        }
        cross += thickness;
        if (horz) {
            sizeFixed.cx = std::max<LONG>(sizeFixed.cx, along);
            sizeFixed.cy = std::max<LONG>(sizeFixed.cy, cross);
        } else {
            sizeFixed.cx = std::max<LONG>(sizeFixed.cx, cross);
            sizeFixed.cy = std::max<LONG>(sizeFixed.cy, along);
        }
        anyRow = true;
        prevRowSplits = rowSplits;
        nStart = nEnd + 1;
    }
    // On the near sides splitters stand behind panel rows, so the last such row needs one more at
    // the dock bar's inner edge.
    if (anyRow && prevRowSplits && !farSide) {
        CRect r = horz ? CRect(0, cross, 0, cross + kSplit) : CRect(cross, 0, cross + kSplit, 0);
        AddSplitter(r, horz ? COXSplitterRect::kHorizontal : COXSplitterRect::kVertical,
                    static_cast<int>(m_arrBars.GetSize()) - 1);
        rowSplitters.push_back(static_cast<COXSplitterRect*>(m_arrSplitters[m_arrSplitters.GetSize() - 1]));
        if (horz) sizeFixed.cy += kSplit;
        else sizeFixed.cx += kSplit - 1;
    }
    if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
    // Row splitters cross the whole dock bar, even where the rows end earlier, so they need the
    // final size.
    for (COXSplitterRect* s : rowSplitters) {
        if (horz) s->m_rect.right = std::max<LONG>(sizeFixed.cx, limit);
        else s->m_rect.bottom = std::max<LONG>(sizeFixed.cy, limit);
    }
    CRect inside;
    CalcInsideRect(inside, bHorz);
    // The borders are added in each direction except the one the bar is stretched in; a size of 0
    // stays 0.
    if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += inside.left - inside.right;
    if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += inside.top - inside.bottom;
    return sizeFixed;
}

// --- Splitters ------------------------------------------------------------------------------

COXSplitterRect* COXSizeDockBar::HitTestSplitter(CPoint point)
{
    // Searched from the newest, so where two bands overlap the one added later wins.
    for (INT_PTR k = m_arrSplitters.GetSize() - 1; k >= 0; --k) {
        auto* s = static_cast<COXSplitterRect*>(m_arrSplitters[k]);
        if (s->m_rect.PtInRect(point)) return s;
    }
    return nullptr;
}

void COXSizeDockBar::OnPaint()
{
    // Nothing is painted in the client area; taking the paint validates it.
    CPaintDC dc(this);
}

void COXSizeDockBar::OnMouseMove(UINT, CPoint point)
{
    COXSplitterRect* s = HitTestSplitter(point);
    // A vertical band moves left and right, hence the west-east cursor. Both split cursors are
    // loaded on first use and kept.
    if (s && s->m_type == COXSplitterRect::kVertical) {
        if (!m_hcurHorzSplit) m_hcurHorzSplit = ::LoadCursor(nullptr, IDC_SIZEWE);
        ::SetCursor(m_hcurHorzSplit);
    } else if (s) {
        if (!m_hcurVertSplit) m_hcurVertSplit = ::LoadCursor(nullptr, IDC_SIZENS);
        ::SetCursor(m_hcurVertSplit);
    } else {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
    Default();
}

BOOL COXSizeDockBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT)
{
    // OnMouseMove chooses the cursor for the client area; passing this message on would let the
    // default handling replace it.
    if (pWnd == this && nHitTest == HTCLIENT) return TRUE;
    return static_cast<BOOL>(Default());
}

// Works out how far the splitter under the pointer may move, tracks the mouse and passes the shift
// to ApplySplitterDrag. A press beside the splitters gets the default handling.
void COXSizeDockBar::OnLButtonDown(UINT, CPoint point)
{
    if (m_pDragSplitter) return;
    COXSplitterRect* s = HitTestSplitter(point);
    if (!s) {
        Default();
        return;
    }
    m_pDragSplitter = s;
    const bool horz = IsHorz();
    const bool vertBand = s->m_type == COXSplitterRect::kVertical;
    CRect band = s->m_rect;
    if (vertBand) band.DeflateRect(2, 0);
    else band.DeflateRect(0, 2);
    band.right = std::min<LONG>(band.right, m_nLastWidth);
    band.bottom = std::min<LONG>(band.bottom, m_nLastHeight);

    COXRectTracker tracker(&band, 0);
    tracker.m_nStyle = vertBand ? COXRectTracker::horizontalOnly : COXRectTracker::verticalOnly;
    CRect limit(0, 0, 0, 0);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame) {
        // The frame's client area, converted to this window's coordinates, is the outer limit; the
        // row or the neighbouring bars narrow it below.
        pFrame->GetClientRect(&limit);
        pFrame->ClientToScreen(&limit);
        ScreenToClient(&limit);
    }
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // A band running along the dock bar separates rows and changes thickness; one running across
    // it separates two bars and changes their lengths.
    const bool rowSplitter = horz ? !vertBand : vertBand;
    if (rowSplitter) {
        // The row the band sizes: before it on the near sides, after it on the far ones.
        const bool nearSide = align == CBRS_ALIGN_TOP || align == CBRS_ALIGN_LEFT;
        int nRow = s->m_nPos;
        // In {null, A, null, B, null} the splitter before B has position 3, and position 2 leads
        // back to A's row. The closing splitter has position 4, and 3 leads to B's row.
        if (nearSide) nRow = GetRowStart(std::max(1, s->m_nPos - 1), m_arrBars);
        // Makes ModelOf ask the bars for their minimum size during this one call.
        m_bAskMinTrack = TRUE;
        const dockrow::RowInfo info = GetRowInfo(nRow, m_arrBars);
        m_bAskMinTrack = FALSE;
        const int T = info.maxThickness, F = info.maxOtherThickness;
        if (align == CBRS_ALIGN_TOP) {
            // The row may shrink by T - F at most: with T 120, F 30 and the band at 120, the band
            // stops at 30.
            limit.top = std::max<LONG>(limit.top, band.top - (T - F));
            if (info.maxMinTrackHeight > 0) limit.top = std::max<LONG>(limit.top, band.top - (T - info.maxMinTrackHeight));
        } else if (align == CBRS_ALIGN_LEFT) {
            limit.left = std::max<LONG>(limit.left, band.left - (T - F));
            if (info.maxMinTrackWidth > 0) limit.left = std::max<LONG>(limit.left, band.left - (T - info.maxMinTrackWidth));
        } else if (align == CBRS_ALIGN_BOTTOM) {
            // On the far sides the row lies behind the band, so dragging towards the frame's edge
            // shrinks it and the opposite limit applies.
            limit.bottom = std::min<LONG>(limit.bottom, band.top + (T - F));
            if (info.maxMinTrackHeight > 0) limit.bottom = std::min<LONG>(limit.bottom, T - info.maxMinTrackHeight + 10);
        } else {
            limit.right = std::min<LONG>(limit.right, band.left + (T - F));
            if (info.maxMinTrackWidth > 0) limit.right = std::min<LONG>(limit.right, T - info.maxMinTrackWidth);
        }
    } else {
        const int nStart = GetRowStart(s->m_nPos, m_arrBars);
        const std::vector<int> idx = GetRowBars(nStart, m_arrBars);
        std::vector<dockrow::Bar> row;
        // Counts the bars before the splitter, which is also the index in row of the first bar
        // behind it: positions {1, 2, 3} and a splitter at 3 give 2.
        int split = 0;
        int end = 0;
        for (int i : idx) {
            CControlBar* p = GetVisibleBar(i, m_arrBars);
            row.push_back(ModelOf(p));
            if (i < s->m_nPos) ++split;
            CRect r;
            p->GetWindowRect(&r);
            ScreenToClient(&r);
            end = horz ? r.right : r.bottom;
        }
        // Length left unused behind the row's last bar, measured from its window; never negative.
        const int freeAfter = std::max(0, (horz ? m_nLastWidth : m_nLastHeight) - end);
        const dockrow::SplitterReach reach = dockrow::BarSplitterReach(row, split, freeAfter);
        if (vertBand) {
            limit.left = std::max<LONG>(limit.left, band.left - reach.before);
            limit.right = std::min<LONG>(limit.right, band.left + reach.after);
        } else {
            limit.top = std::max<LONG>(limit.top, band.top - reach.before);
            limit.bottom = std::min<LONG>(limit.bottom, band.top + reach.after);
        }
    }
    tracker.m_rectLimit = limit;
    if (tracker.TrackMove(this, pFrame, point)) {
        const int d = vertBand ? tracker.m_rect.left - band.left : tracker.m_rect.top - band.top;
        ApplySplitterDrag(s, d);
    }
    // Cleared after an abandoned drag as well, since OnLButtonDown ignores presses while it is
    // set.
    m_pDragSplitter = nullptr;
}

// Turns a shift of d pixels into new stored sizes, finding the row by the same rules as
// OnLButtonDown. The windows are not resized here; the layout at the end does that.
void COXSizeDockBar::ApplySplitterDrag(COXSplitterRect* s, int d)
{
    if (!s || d == 0) return;
    const bool horz = IsHorz();
    const bool vertBand = s->m_type == COXSplitterRect::kVertical;
    const bool rowSplitter = horz ? !vertBand : vertBand;
    const DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (rowSplitter) {
        const bool nearSide = align == CBRS_ALIGN_TOP || align == CBRS_ALIGN_LEFT;
        int nRow = s->m_nPos;
        if (nearSide) nRow = GetRowStart(std::max(1, s->m_nPos - 1), m_arrBars);
        const dockrow::RowInfo info = GetRowInfo(nRow, m_arrBars);
        const int t = dockrow::RowThicknessAfterDrag(info, d, nearSide);
        // The row's sizeable bars all get the same thickness; others keep their own size.
        for (int i : GetRowBars(nRow, m_arrBars)) {
            CControlBar* p = GetVisibleBar(i, m_arrBars);
            if (!IsSizeable(p)) continue;
            auto* pSize = static_cast<COXSizeControlBar*>(p);
            if (horz) pSize->m_sizeHorz.cy = t;
            else pSize->m_sizeVert.cx = t;
        }
    } else {
        const int nStart = GetRowStart(s->m_nPos, m_arrBars);
        const std::vector<int> idx = GetRowBars(nStart, m_arrBars);
        std::vector<dockrow::Bar> row;
        int split = 0, end = 0;
        for (int i : idx) {
            CControlBar* p = GetVisibleBar(i, m_arrBars);
            row.push_back(ModelOf(p));
            if (i < s->m_nPos) ++split;
            CRect r;
            p->GetWindowRect(&r);
            ScreenToClient(&r);
            end = horz ? r.right : r.bottom;
        }
        const int freeAfter = std::max(0, (horz ? m_nLastWidth : m_nLastHeight) - end);
        // Unlike a row splitter, this changes only lengths along the row, starting from the same
        // model and free length that set the drag's limits.
        dockrow::DragBarSplitter(row, split, d, freeAfter);
        for (size_t k = 0; k < idx.size(); ++k) ApplyModel(GetVisibleBar(idx[k], m_arrBars), row[k], FALSE);
    }
    Invalidate();
    // This has to stay last: the layout deletes the splitter objects, s among them.
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->RecalcLayout();
}
